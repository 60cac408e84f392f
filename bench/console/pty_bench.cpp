// Drives the kit's pick_demo in a pseudo-terminal of 80x25 and prints, for each step, the bytes
// sent to the terminal and the time from the key press to the finished update (as the
// terminal side sees it, and the processing inside the program).
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
  std::size_t Bytes = 0;
  std::string Sent;          // the bytes themselves
  double KeyToUpdateMs = 0;  // key written to the pty until the update is sent
  double ProcessingMs = 0;   // inside the program: key read until the update is sent
  bool Ok = false;
};

class Session {
 public:
  Session(const char* program, const char* term) {
    int report[2];
    if (pipe(report) != 0) std::exit(2);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) {
      std::perror("forkpty");
      std::exit(2);
    }
    if (pid_ == 0) {
      if (report[0] != 3) close(report[0]);
      if (report[1] != 3) {
        dup2(report[1], 3);
        close(report[1]);
      }
      setenv("TERM", term, 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      unsetenv("NO_COLOR");
      execl(program, program, "--report-fd", "3", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(report[1]);
    report_ = report[0];
  }
  ~Session() {
    close(master_);
    close(report_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

  // Sends keys (none for the first draw) and waits for the program's next key wait.
  Result Step(const std::string& keys) {
    Result r;
    last_.clear();
    auto t0 = Clock::now();
    if (!keys.empty() && write(master_, keys.data(), keys.size()) < 0) return r;
    std::string line;
    for (;;) {
      pollfd fds[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};
      if (poll(fds, 2, 5000) <= 0) return r;  // the program did not answer
      if (fds[0].revents & POLLIN) r.Bytes += Drain();
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        char c;
        if (read(report_, &c, 1) != 1) return r;
        if (c == '\n') break;
        line.push_back(c);
      }
    }
    r.KeyToUpdateMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    // The update was written before the report: collect what is still in the pty.
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) break;
      std::size_t n = Drain();
      if (n == 0) break;
      r.Bytes += n;
    }
    r.Sent = last_;
    r.ProcessingMs = std::atof(line.c_str() + 6) / 1000.0;  // "ready N"
    r.Ok = line.rfind("ready ", 0) == 0;
    return r;
  }
  void Finish(const std::string& keys) {
    ssize_t n = write(master_, keys.data(), keys.size());
    (void)n;
    char buf[4096];
    while (true) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0 || read(master_, buf, sizeof buf) <= 0) break;
    }
  }

 private:
  std::size_t Drain() {
    char buf[8192];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return 0;
    last_.append(buf, static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n);
  }
  std::string last_;
  pid_t pid_ = -1;
  int master_ = -1;
  int report_ = -1;
};

bool dump = false;  // DUMP=1 in the environment: show the bytes of each step

void Print(const char* what, const Result& r) {
  if (dump) {
    std::string shown;
    for (unsigned char c : r.Sent) {
      if (c == 27) {
        shown += "\\E";
      } else if (c < 32 || c == 127) {
        shown += "^" + std::string(1, static_cast<char>(c ^ 64));
      } else {
        shown.push_back(static_cast<char>(c));
      }
    }
    std::printf("    %s\n", shown.c_str());
  }
  std::printf("  %-44s %6zu bytes  %7.3f ms key to update  %7.3f ms processing%s\n", what, r.Bytes,
              r.KeyToUpdateMs, r.ProcessingMs, r.Ok ? "" : "  (no answer)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: console_pty_bench PICK_DEMO [TERM...]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  dump = std::getenv("DUMP") != nullptr;
  std::vector<const char*> terms(argv + 2, argv + argc);
  if (terms.empty())
    terms = {"xterm-256color", "tmux-256color", "screen-256color", "screen", "linux", "vt220"};
  const std::string right = "\033[C", left = "\033[D", down = "\033[B", f1 = "\033OP",
                    f10 = "\033[21~";
  bool met = true;
  for (const char* term : terms) {
    std::printf("TERM=%s: pick list of 40 items in 3 rows of 4, help page 7\n", term);
    Session s(argv[1], term);
    Result first = s.Step("");
    Print("first full draw (frame, title, page)", first);
    Result move = s.Step(right);
    Print("bar move within a page (Right)", move);
    Print("bar move within a page (Down)", s.Step(down));
    s.Step(down);
    Result scroll = s.Step(down);
    Print("move that scrolls the grid (Down)", scroll);
    Result shown = s.Step(f1);
    Print("help page 7 shown (F1)", shown);
    Result removed = s.Step("x");
    Print("help page 7 removed (a key)", removed);

    // Repeated moves within the first row for steadier figures.
    s.Step("\033[H");  // Home: back to the first page
    std::vector<double> times, work;
    std::size_t most = 0;
    for (int i = 0; i < 50; ++i) {
      Result r = s.Step(i % 2 == 0 ? right : left);
      times.push_back(r.KeyToUpdateMs);
      work.push_back(r.ProcessingMs);
      most = std::max(most, r.Bytes);
      met = met && r.Ok;
    }
    std::sort(times.begin(), times.end());
    std::sort(work.begin(), work.end());
    std::printf(
        "  50 bar moves: at most %zu bytes; key to update median %.3f ms, max %.3f ms; "
        "processing median %.3f ms, max %.3f ms\n",
        most, times[times.size() / 2], times.back(), work[work.size() / 2], work.back());
    double helpMs = shown.ProcessingMs + removed.ProcessingMs;
    bool bytesOk = move.Bytes <= 80 && most <= 80;
    bool helpOk = helpMs < 5.0;
    std::printf("  target: bar move within a page <= 80 bytes: %s (%zu, at most %zu)\n",
                bytesOk ? "met" : "MISSED", move.Bytes, most);
    std::printf("  target: help page 7 shown and removed < 5 ms processing: %s (%.3f ms)\n",
                helpOk ? "met" : "MISSED", helpMs);
    met = met && bytesOk && helpOk && first.Ok && scroll.Ok && shown.Ok && removed.Ok;
    s.Finish(f10);
  }
  return met ? 0 : 1;
}
