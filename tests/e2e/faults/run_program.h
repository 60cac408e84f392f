// Runs one of the real programs as a shell would: in a folder, with no controlling
// terminal, standard input from /dev/null, standard output and error caught. A run that
// does not end in time is killed and reported as a hang.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace faults {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct RunResult {
  bool Exited = false;  // ended by itself, not by a signal or the time limit
  int ExitCode = -1;
  int Signal = 0;
  bool TimedOut = false;
  std::string Output;  // standard output and standard error together
};

// uid/gid other than -1: the program runs as that user (for folders root may write).
inline RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                            const fs::path& folder, int uid = -1, int gid = -1,
                            std::chrono::seconds limit = std::chrono::seconds(180)) {
  char pattern[] = "/tmp/faults-out-XXXXXX";
  int outFd = ::mkstemp(pattern);
  const std::string outPath = pattern;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    if (gid >= 0 && ::setgid(static_cast<gid_t>(gid)) != 0) ::_exit(125);
    if (uid >= 0 && ::setuid(static_cast<uid_t>(uid)) != 0) ::_exit(125);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(outFd, 1);
    ::dup2(outFd, 2);
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(outFd);
  RunResult run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      run.TimedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!run.TimedOut && WIFEXITED(status)) {
    run.Exited = true;
    run.ExitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.Signal = WTERMSIG(status);
  }
  run.Output = ReadFile(outPath);
  ::unlink(outPath.c_str());
  return run;
}

// True when the user uid may run program (every folder on its path searchable by them).
inline bool RunnableAs(int uid, int gid, const std::string& program) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(static_cast<gid_t>(gid)) != 0 || ::setuid(static_cast<uid_t>(uid)) != 0)
      ::_exit(2);
    ::_exit(::access(program.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace faults
