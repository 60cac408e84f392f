// Runs one of the real programs as a shell would: in a folder, in a session of its own
// with no controlling terminal (so a screen message never waits for a key), standard
// input from /dev/null, its output caught. A run that does not end in time is killed
// and reported as a hang.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

struct RunOptions {
  // Other than -1: the program runs as that user (for folders root may write).
  int Uid = -1;
  int Gid = -1;
  std::chrono::seconds Limit = std::chrono::seconds(180);
  // 0 or more: every file the program writes is capped at that many bytes, and a write
  // past the cap fails (instead of raising SIGXFSZ).
  long FileSizeLimit = -1;
  // Catch standard error only; standard output goes to /dev/null.
  bool ErrorOnly = false;
};

struct RunResult {
  bool Exited = false;  // ended by itself, not by a signal or the time limit
  int ExitCode = -1;
  int Signal = 0;
  bool TimedOut = false;
  std::string Output;  // standard output and standard error together (or error only)

  // The exit code as a shell reports it: 128 + the signal for a killed program.
  int ShellStatus() const { return Exited ? ExitCode : 128 + Signal; }
};

inline RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& folder, const RunOptions& options = {}) {
  // A pipe, not a file: a file size limit on the program must not cap what it tells.
  int out[2];
  if (::pipe(out) != 0) return {};
  std::vector<std::string> argvText = {program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    if (options.Gid >= 0 && ::setgid(static_cast<gid_t>(options.Gid)) != 0) ::_exit(125);
    if (options.Uid >= 0 && ::setuid(static_cast<uid_t>(options.Uid)) != 0) ::_exit(125);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    if (options.FileSizeLimit >= 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const auto cap = static_cast<rlim_t>(options.FileSizeLimit);
      const rlimit limit{cap, cap};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    const int in = ::open("/dev/null", O_RDONLY);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(options.ErrorOnly ? null : out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  RunResult run;
  const auto deadline = std::chrono::steady_clock::now() + options.Limit;
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 5) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;  // every writer gone
      run.Output.append(buffer, static_cast<std::size_t>(n));
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      run.TimedOut = true;
      break;
    }
  }
  ::close(out[0]);
  int status = 0;
  while (!run.TimedOut && ::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      run.TimedOut = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (run.TimedOut) ::waitpid(pid, &status, 0);
  if (!run.TimedOut && WIFEXITED(status)) {
    run.Exited = true;
    run.ExitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.Signal = WTERMSIG(status);
  }
  return run;
}

// True when the user uid may run program (every folder on its path searchable by them).
inline bool RunnableAs(int uid, int gid, const std::string& program) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(static_cast<gid_t>(gid)) != 0 || ::setuid(static_cast<uid_t>(uid)) != 0)
      ::_exit(2);
    ::_exit(::access(program.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace test_support
