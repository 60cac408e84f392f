// scrscan on the largest input the format allows: 36 screens of 255 field blocks each, once
// with the field keys ascending in writing order and once in random order.
//
// What a user waits for is the whole process, so each round starts three programs the same
// way (posix_spawn, output to /dev/null, the work directory as current directory), in a
// random order: scrscan, an I/O floor (a C program that reads every input file and writes
// output files of the sizes scrscan writes) and an empty C++ program (what starting a
// process costs). Before each start the selection file is put back, untimed. Prints the
// medians and the ratio scrscan / floor, as the median of the rounds' ratios; then the
// median of a scan run inside this process.
//
// Usage: scrscan_bench [ROUNDS [DIR]]: with DIR the inputs are made there and kept (DIR/ascending,
// DIR/random), to look at a scan with other tools.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "scrscan/driver.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kScreens = 36;
constexpr int kFields = 255;
constexpr double kTarget = 2.5;

enum class Keys { Ascending, Random };

std::string RandomName(std::mt19937& rng) {
  static const char kFirst[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static const char kRest[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
  std::string name(1, kFirst[rng() % (sizeof kFirst - 1)]);
  int length = 2 + static_cast<int>(rng() % 9);
  for (int i = 1; i < length; ++i) name += kRest[rng() % (sizeof kRest - 1)];
  if (rng() % 8 == 0) {
    name += '(';
    name += std::to_string(1 + rng() % 9);
    name += ')';
  }
  return name;
}

// Screen s (from 0). With ascending keys the databases come in blocks, first none, each
// numbered as it first occurs, and the names rise within each block.
std::string Screen(std::mt19937& rng, Keys keys, int s) {
  static const char kTypes[] = "SMGIBRLD";
  static const char* kDatabases[] = {"", "CUSTOMER", "orders", "Items", "  STOCK", "SUPPLIER"};
  constexpr int kAll = kScreens * kFields;
  std::ostringstream out;
  out << "<<KTV2.00>>\r\n";
  for (int i = 0; i < 8; ++i) out << "0\r\n";
  out << kFields << "\r\n";
  for (int f = 0; f < kFields; ++f) {
    const int g = s * kFields + f;
    int kind = static_cast<int>(rng() % 5);
    std::string name, database;
    if (keys == Keys::Ascending) {
      std::ostringstream n;
      n << "F" << std::setw(5) << std::setfill('0') << g;
      if (rng() % 8 == 0) n << "(" << 1 + rng() % 9 << ")";
      name = n.str();
      database = kDatabases[g * 6 / kAll];
    } else {
      name = RandomName(rng);
      database = kDatabases[rng() % 6];
    }
    out << "<<FIELD>>\r\n"
        << (1 + f % 20) << "\r\n"
        << (1 + f % 60) << "\r\n"
        << (1 + rng() % 40) << "\r\n"
        << name << "\r\n"
        << (rng() % 2 ? "Y" : "N") << "\r\n"
        << kTypes[rng() % 8] << "\r\n"
        << rng() % 4 << "\r\n"
        << "@!\r\n"
        << (rng() % 3 ? "" : "'x'") << "\r\n"
        << "0\r\n"
        << "N\r\n"
        << "\r\n"
        << database << "\r\n"
        << "\r\n"
        << kind << "\r\n";
    if (kind == 2) out << "Yes\r\nNo\r\n";
    if (kind == 3 || kind == 4) out << "list\r\n";
    out << "\r\n\r\n\r\n\r\n";
  }
  out << "<<END>>\r\n";
  return out.str();
}

void Put(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

double Millis(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Starts argv with its output thrown away and waits for it; the wall time in ms.
double TimeProcess(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  auto t0 = Clock::now();
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  int status = 0;
  if (rc == 0) waitpid(pid, &status, 0);
  double ms = Millis(Clock::now() - t0);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "scrscan_bench: %s failed\n", argv[0].c_str());
    std::exit(1);
  }
  return ms;
}

struct Input {
  fs::path Dir;
  std::string Selection;  // the selection file's bytes
  std::vector<fs::path> Files;
  std::uintmax_t Bytes = 0;
};

Input MakeInput(Keys keys, const fs::path& dir) {
  std::mt19937 rng(20240611);
  Input in;
  in.Dir = dir;
  fs::create_directories(dir);
  in.Selection = std::to_string(kScreens) + "\r\n" + dir.string() + "\\\r\n";
  in.Files.push_back(dir / "kte$$$$$.tmp");
  for (int s = 1; s <= kScreens; ++s) {
    // Names in the list in capitals, files on disk in small letters: found in any case.
    std::string name = "SCR" + std::to_string(s);
    in.Selection += name + "\r\n";
    std::string bytes = Screen(rng, keys, s - 1);
    in.Bytes += bytes.size();
    in.Files.push_back(dir / ("scr" + std::to_string(s) + ".atr"));
    Put(in.Files.back(), bytes);
  }
  in.Bytes += in.Selection.size();
  return in;
}

void Report(const char* what, const std::vector<double>& v) {
  std::printf("  %-22s median %8.3f ms  (min %.3f, max %.3f)\n", what, Median(v),
              *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
}

// Whole processes in turns; returns whether the target was met.
bool Measure(Keys keys, const fs::path& root, int rounds) {
  const Input in = MakeInput(keys, root / (keys == Keys::Ascending ? "ascending" : "random"));
  const fs::path kte = in.Dir / "kte$$$$$.tmp";
  const std::string dosDir = in.Dir.string() + "\\";
  if (chdir(in.Dir.c_str()) != 0) std::exit(1);

  const std::vector<std::string> scan = {SCRSCAN_BINARY, scrscan::kLauncherWord, dosDir};
  Put(kte, in.Selection);
  TimeProcess(scan);  // warm-up, and the sizes of what a scan writes
  const std::array<fs::path, 3> outputs = {kte, in.Dir / "ktp$$$$$.tmp", in.Dir / "qwd$$$$$.tmp"};
  std::vector<std::string> floor = {IO_FLOOR_BINARY, in.Dir.string()};
  for (const fs::path& p : outputs) {
    if (!fs::exists(p)) {
      std::fprintf(stderr, "scrscan_bench: the scan did not write %s\n", p.c_str());
      std::exit(1);
    }
    floor.push_back(std::to_string(fs::file_size(p)));
  }
  floor.push_back("--");
  for (const fs::path& p : in.Files) floor.push_back(p.string());
  const std::vector<std::string> empty = {EMPTY_BINARY};
  const std::uintmax_t paramBytes = fs::file_size(outputs[1]);

  std::array<std::vector<double>, 3> times;  // scan, floor, empty
  std::vector<double> ratios;
  std::array<int, 3> order = {0, 1, 2};
  std::mt19937 shuffle(7);
  for (int r = 0; r < rounds; ++r) {
    std::shuffle(order.begin(), order.end(), shuffle);
    std::array<double, 3> t{};
    for (int which : order) {
      Put(kte, in.Selection);
      t[which] = TimeProcess(which == 0 ? scan : which == 1 ? floor : empty);
    }
    for (int k = 0; k < 3; ++k) times[k].push_back(t[k]);
    ratios.push_back(t[0] / t[1]);
  }

  // In-process figures: the scan alone, without starting a process.
  std::vector<double> inside;
  for (int r = 0; r < std::min(rounds, 15); ++r) {
    Put(kte, in.Selection);
    std::ostringstream err;
    auto t0 = Clock::now();
    scrscan::Run({scrscan::kLauncherWord, dosDir}, err, dosDir);
    inside.push_back(Millis(Clock::now() - t0));
  }

  const double ratio = Median(ratios);
  std::printf(
      "keys %s: %d screens x %d fields, %ju input bytes, %ju bytes of screen parameter "
      "file; %d rounds\n",
      keys == Keys::Ascending ? "ascending" : "in random order", kScreens, kFields, in.Bytes,
      paramBytes, rounds);
  Report("scrscan (process)", times[0]);
  Report("I/O floor (process)", times[1]);
  Report("empty C++ (process)", times[2]);
  Report("scrscan (in process)", inside);
  std::printf(
      "  ratio scrscan / I/O floor: %.2f (median of the rounds; medians give %.2f); "
      "target at most %.1f: %s\n",
      ratio, Median(times[0]) / Median(times[1]), kTarget, ratio <= kTarget ? "met" : "MISSED");
  return ratio <= kTarget;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  char tmpl[] = "/tmp/scrscan_benchXXXXXX";
  const bool keep = argc > 2;
  const fs::path root = keep ? fs::absolute(argv[2]) : fs::path(::mkdtemp(tmpl));
  bool met = Measure(Keys::Ascending, root, rounds);
  met = Measure(Keys::Random, root, rounds) && met;
  if (chdir("/") != 0) return 1;
  if (!keep) fs::remove_all(root);
  return met ? 0 : 1;
}
