// dbdef as a user waits for it, each figure against its own floor, in paired rounds in a
// random order:
// - the first frame on a pseudo-terminal of 80x25: from the start of the process to the
//   last byte of its first screen (the output then stays quiet), against a C++ program
//   that prints one line there;
// - dbdef --batch --from PREVIOUS on the larger example (the shop's work files, made by
//   scrscan), against a C++ program that writes a file of the include file's size with
//   the same durable steps (temporary file, fsync, rename, fsync of the folder).
// Both floors are built with the project's flags, the C++ runtime linked as usual. Prints
// the medians, the ratios as the median of the rounds' ratios with their spread, and the
// batch run's instructions under callgrind and its pread calls under strace when those
// tools are installed.
//
// Usage: dbdef_bench [ROUNDS]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_stats.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::Median;
using bench::Millis;
using bench::Percentile;

constexpr double kTarget = 1.1;
constexpr int kQuietMs = 150;  // no output for this long: the frame is complete

std::string Get(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "dbdef_bench: %s\n", what.c_str());
  std::exit(1);
}

// Runs argv in dir and waits: standard input from /dev/null, output thrown away, in a
// session of its own (no controlling terminal), env as given. Returns the wall time in ms
// and the exit code in rc.
double Run(const std::vector<std::string>& argv, const fs::path& dir,
           const std::vector<std::string>& env, int& rc) {
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  pid_t pid = 0;
  auto t0 = Clock::now();
  int err = posix_spawn(&pid, args[0], &actions, &attr, args.data(), envp.data());
  int status = 0;
  if (err == 0) waitpid(pid, &status, 0);
  double ms = Millis(Clock::now() - t0);
  fs::current_path(here);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) Fail("cannot start " + argv[0]);
  rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ms;
}

// Starts argv in dir on a pseudo-terminal of 80x25 and returns the time in ms from the
// start to the last byte it wrote before its output stayed quiet (or it ended); then ends
// it. bytes is what it wrote.
double FirstFrame(const std::vector<std::string>& argv, const fs::path& dir, std::size_t& bytes) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  auto t0 = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) Fail("forkpty failed");
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  auto last = t0;
  bytes = 0;
  char buffer[65536];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, kQuietMs) <= 0) break;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes += static_cast<std::size_t>(n);
    last = Clock::now();
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return Millis(last - t0);
}

// Runs command (a shell command line) and returns the first number after `marker` in
// what it writes on standard error, -1 when there is none.
double Figure(const std::string& command, const char* marker, bool lastColumn = false) {
  FILE* out = ::popen((command + " 2>&1 >/dev/null").c_str(), "r");
  if (out == nullptr) return -1;
  char line[1024];
  double figure = -1;
  while (std::fgets(line, sizeof line, out) != nullptr) {
    const char* at = std::strstr(line, marker);
    if (at == nullptr) continue;
    if (lastColumn) {
      // strace -c: "calls" is the fourth column of the line that ends with the marker.
      std::istringstream fields(line);
      std::vector<std::string> words;
      for (std::string w; fields >> w;) words.push_back(w);
      if (words.size() >= 5) figure = std::stod(words[3]);
      continue;
    }
    std::string digits;
    for (const char* c = at + std::strlen(marker); *c != '\0' && *c != '\n'; ++c)
      if (*c >= '0' && *c <= '9') digits += *c;
    if (!digits.empty()) figure = std::stod(digits);
  }
  ::pclose(out);
  return figure;
}

void Report(const char* what, const std::vector<double>& v) {
  bench::ReportTimes(what, v, 24);
}

bool Ratio(const char* what, const std::vector<double>& v) {
  const double m = Median(v);
  std::printf("  ratio %-30s %.2f  (25-75%% %.2f-%.2f, min %.2f, max %.2f); target at most "
              "%.1f: %s\n",
              what, m, Percentile(v, 0.25), Percentile(v, 0.75),
              *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()),
              kTarget, m <= kTarget ? "met" : "MISSED");
  return m <= kTarget;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  char tmpl[] = "/tmp/dbdef_benchXXXXXX";
  const fs::path root = ::mkdtemp(tmpl);
  const fs::path work = root / "work";
  fs::create_directories(work);

  // The shop's work files, as the harness makes them.
  std::string selection;
  std::vector<std::string> screens;
  {
    std::istringstream list(Get(fs::path(EXAMPLES_DIR) / "shop" / "screens.lst"));
    for (std::string line; std::getline(list, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      screens.push_back(line);
    }
  }
  selection = std::to_string(screens.size()) + "\r\n" + EXAMPLES_DIR + "/shop\\\r\n";
  for (const std::string& s : screens) selection += s + "\r\n";
  Put(work / "kte$$$$$.tmp", selection);
  int rc = 0;
  Run({SCRSCAN_BINARY, SCRSCAN_WORD, work.string() + "\\"}, work, {}, rc);
  Put(work / "dbdef.par", work.string() + "\\\r\n");
  const std::vector<std::string> names = {"kte$$$$$.tmp", "ktp$$$$$.tmp", "qwd$$$$$.tmp",
                                          "dbdef.par"};
  std::vector<std::string> saved;
  for (const std::string& n : names) {
    if (!fs::exists(work / n)) Fail("scrscan did not write " + n);
    saved.push_back(Get(work / n));
  }
  auto restore = [&] {
    for (std::size_t i = 0; i < names.size(); ++i) Put(work / names[i], saved[i]);
    fs::remove(work / "app.inc");
    fs::remove(work / "app.inc~");
  };
  const std::string previous = (root / "previous.inc").string();
  fs::copy_file(PREVIOUS_INCLUDE, previous);
  const std::vector<std::string> batch = {DBDEF_BINARY, "--batch", "--from", previous,
                                          (work / "app.inc").string(), (work / "dbdef.par").string()};
  restore();
  Run(batch, work, {}, rc);
  if (rc != 0) Fail("the batch run ended with " + std::to_string(rc));
  const std::uintmax_t includeBytes = fs::file_size(work / "app.inc");
  const std::vector<std::string> writer = {DURABLE_WRITER_BINARY, (work / "floor.inc").string(),
                                           std::to_string(includeBytes)};
  const std::vector<std::string> interactive = {DBDEF_BINARY, (work / "app.inc").string(),
                                                (work / "dbdef.par").string()};
  const std::vector<std::string> hello = {HELLO_BINARY};

  std::array<std::vector<double>, 4> times;  // frame, hello, batch, writer
  std::vector<double> frameRatios, batchRatios;
  std::size_t frameBytes = 0, helloBytes = 0;
  std::mt19937 shuffle(11);
  for (int r = 0; r < rounds; ++r) {
    std::array<int, 4> order = {0, 1, 2, 3};
    std::shuffle(order.begin(), order.end(), shuffle);
    std::array<double, 4> t{};
    for (int which : order) {
      restore();
      switch (which) {
        case 0: t[0] = FirstFrame(interactive, work, frameBytes); break;
        case 1: t[1] = FirstFrame(hello, work, helloBytes); break;
        case 2:
          t[2] = Run(batch, work, {}, rc);
          if (rc != 0) Fail("the batch run ended with " + std::to_string(rc));
          break;
        default:
          t[3] = Run(writer, work, {}, rc);
          if (rc != 0) Fail("the durable writer failed");
          break;
      }
    }
    for (int k = 0; k < 4; ++k) times[k].push_back(t[k]);
    frameRatios.push_back(t[0] / t[1]);
    batchRatios.push_back(t[2] / t[3]);
  }

  std::printf("dbdef on the shop example (%zu screens), %d paired rounds in random order\n",
              screens.size(), rounds);
  std::printf("first frame on an 80x25 pseudo-terminal (%zu bytes; the floor's %zu bytes):\n",
              frameBytes, helloBytes);
  Report("dbdef", times[0]);
  Report("C++ hello", times[1]);
  bool met = Ratio("dbdef / hello:", frameRatios);
  std::printf("dbdef --batch --from PREVIOUS (an include file of %ju bytes):\n", includeBytes);
  Report("dbdef --batch", times[2]);
  Report("durable writer", times[3]);
  met = Ratio("dbdef --batch / durable writer:", batchRatios) && met;

  std::string command = "cd '" + work.string() + "' &&";
  std::string line;
  for (const std::string& a : batch) line += " '" + a + "'";
  restore();
  const double instructions =
      Figure(command + " valgrind --tool=callgrind --callgrind-out-file=/dev/null" + line,
             "Collected :");
  restore();
  const double preads = Figure(command + " strace -f -c -e trace=pread64" + line, "pread64", true);
  if (instructions >= 0)
    std::printf("  batch run's instructions (callgrind, whole process): %.2f M\n",
                instructions / 1e6);
  if (preads >= 0) std::printf("  batch run's pread calls (strace): %.0f\n", preads);
  fs::remove_all(root);
  return met ? 0 : 1;
}
