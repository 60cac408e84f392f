// scrscan on the largest input the format allows: 36 screens of 255 field blocks each, once
// with the field keys ascending in writing order and once in random order.
//
// What a user waits for is the whole process, so each round starts four programs the same
// way (posix_spawn, output to /dev/null, the work directory as current directory), in a
// random order: scrscan; a durable floor (a C program that reads every input as scrscan
// does and makes scrscan's durable steps: the folder's lock, the former list file removed
// and the folder synced, a write of each screen's records, the header, the parameter file
// synced, the list file through a temporary file, synced, renamed and the folder synced);
// a plain I/O floor (reads every input, writes output files of scrscan's sizes, nothing
// synced); and an empty C++ program (what starting a process costs). Before each start the
// selection file is put back, untimed. Prints the medians, the ratios scrscan / durable
// floor and scrscan / plain floor as the median of the rounds' ratios with their spread,
// the file system and what an fsync costs there, and scrscan's instruction count under
// callgrind (the whole process, user space) when valgrind is installed.
//
// Usage: scrscan_bench [ROUNDS [DIR]]: with DIR the inputs are made there and kept (DIR/ascending,
// DIR/random), to look at a scan with other tools.
#include <fcntl.h>
#include <spawn.h>
#include <sys/statfs.h>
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
#include <iomanip>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "scrscan/driver.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::Median;
using bench::Millis;
using bench::Percentile;

constexpr int kScreens = 36;
constexpr int kFields = 255;
constexpr double kTarget = 1.5;             // scrscan / durable floor
constexpr double kInstructionTarget = 8e6;  // scrscan's instructions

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

// The file system that holds path, by name where it is a common one.
std::string FileSystem(const fs::path& path) {
  struct statfs st {};
  if (statfs(path.c_str(), &st) != 0) return "unknown";
  switch (static_cast<unsigned long>(st.f_type)) {
    case 0xEF53:
      return "ext2/3/4";
    case 0x01021994:
      return "tmpfs";
    case 0x58465342:
      return "xfs";
    case 0x9123683E:
      return "btrfs";
    case 0x794C7630:
      return "overlayfs";
    case 0x65735546:
      return "fuse";
    case 0x6969:
      return "nfs";
    case 0x2FC12FC1:
      return "zfs";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "type 0x%lx", static_cast<unsigned long>(st.f_type));
      return hex;
    }
  }
}

// The median time of writing 4 KiB to a file in dir and fsync'ing it.
double FsyncCost(const fs::path& dir) {
  const fs::path p = dir / "fsync-probe";
  std::vector<double> times;
  const std::string block(4096, 'x');
  for (int i = 0; i < 15; ++i) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return -1;
    auto t0 = Clock::now();
    bool ok = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size()) &&
              ::fsync(fd) == 0;
    times.push_back(Millis(Clock::now() - t0));
    ::close(fd);
    if (!ok) return -1;
  }
  fs::remove(p);
  return Median(times);
}

// scrscan's instructions under callgrind, the whole process in user space; -1 without
// valgrind.
double Instructions(const std::vector<std::string>& scan) {
  std::string command = "valgrind --tool=callgrind --callgrind-out-file=/dev/null";
  for (const std::string& a : scan) command += " '" + a + "'";
  command += " 2>&1 >/dev/null";
  FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) return -1;
  char line[512];
  double count = -1;
  while (std::fgets(line, sizeof line, out) != nullptr) {
    if (const char* at = std::strstr(line, "Collected :")) {
      std::string digits;
      for (const char* c = at + 11; *c != '\0'; ++c)
        if (*c >= '0' && *c <= '9') digits += *c;
      if (!digits.empty()) count = std::stod(digits);
    }
  }
  return ::pclose(out) == 0 ? count : -1;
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
  bench::ReportTimes(what, v, 18);
}

// Whole processes in turns; returns whether the targets were met.
bool Measure(Keys keys, const fs::path& root, int rounds) {
  const Input in = MakeInput(keys, root / (keys == Keys::Ascending ? "ascending" : "random"));
  const fs::path kte = in.Dir / "kte$$$$$.tmp";
  const std::string dosDir = in.Dir.string() + "\\";
  if (chdir(in.Dir.c_str()) != 0) std::exit(1);

  const std::vector<std::string> scan = {SCRSCAN_BINARY, scrscan::kLauncherWord, dosDir};
  Put(kte, in.Selection);
  TimeProcess(scan);  // warm-up, and the sizes of what a scan writes
  const std::array<fs::path, 3> outputs = {kte, in.Dir / "ktp$$$$$.tmp", in.Dir / "qwd$$$$$.tmp"};
  std::vector<std::string> plain = {IO_FLOOR_BINARY, in.Dir.string()};
  for (const fs::path& p : outputs) {
    if (!fs::exists(p)) {
      std::fprintf(stderr, "scrscan_bench: the scan did not write %s\n", p.c_str());
      std::exit(1);
    }
    plain.push_back(std::to_string(fs::file_size(p)));
  }
  plain.push_back("--");
  for (const fs::path& p : in.Files) plain.push_back(p.string());
  const std::uintmax_t paramBytes = fs::file_size(outputs[1]);
  // Every field of the input is stored, the same number on every screen.
  const std::uintmax_t firstBytes = 122u * (1 + kScreens);
  const std::uintmax_t screenBytes = (paramBytes - firstBytes) / kScreens;
  if (firstBytes + screenBytes * kScreens != paramBytes) {
    std::fprintf(stderr, "scrscan_bench: the screens stored different numbers of fields\n");
    std::exit(1);
  }
  std::vector<std::string> durable = {DURABLE_FLOOR_BINARY,
                                      in.Dir.string(),
                                      std::to_string(fs::file_size(outputs[0])),
                                      std::to_string(fs::file_size(outputs[2])),
                                      std::to_string(firstBytes),
                                      std::to_string(screenBytes),
                                      "--"};
  for (const fs::path& p : in.Files) durable.push_back(p.string());
  const std::vector<std::string> empty = {EMPTY_BINARY};
  const std::array<const std::vector<std::string>*, 4> programs = {&scan, &durable, &plain, &empty};

  std::array<std::vector<double>, 4> times;  // scan, durable floor, plain floor, empty
  std::vector<double> durableRatios, plainRatios;
  std::array<int, 4> order = {0, 1, 2, 3};
  std::mt19937 shuffle(7);
  for (int r = 0; r < rounds; ++r) {
    std::shuffle(order.begin(), order.end(), shuffle);
    std::array<double, 4> t{};
    for (int which : order) {
      Put(kte, in.Selection);
      t[which] = TimeProcess(*programs[which]);
    }
    for (int k = 0; k < 4; ++k) times[k].push_back(t[k]);
    durableRatios.push_back(t[0] / t[1]);
    plainRatios.push_back(t[0] / t[2]);
  }

  Put(kte, in.Selection);
  const double instructions = Instructions(scan);

  const double ratio = Median(durableRatios);
  std::printf(
      "keys %s: %d screens x %d fields, %ju input bytes, %ju bytes of screen parameter "
      "file; %d paired rounds in random order\n",
      keys == Keys::Ascending ? "ascending" : "in random order", kScreens, kFields, in.Bytes,
      paramBytes, rounds);
  Report("scrscan", times[0]);
  Report("durable floor", times[1]);
  Report("plain I/O floor", times[2]);
  Report("empty C++", times[3]);
  auto ratioLine = [](const char* what, const std::vector<double>& v) {
    std::printf("  %-34s %.2f  (25-75%% %.2f-%.2f, min %.2f, max %.2f)\n", what, Median(v),
                Percentile(v, 0.25), Percentile(v, 0.75), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
  };
  ratioLine("ratio scrscan / durable floor:", durableRatios);
  ratioLine("ratio scrscan / plain I/O floor:", plainRatios);
  std::printf("  target scrscan / durable floor at most %.1f: %s\n", kTarget,
              ratio <= kTarget ? "met" : "MISSED");
  bool met = ratio <= kTarget;
  if (instructions < 0) {
    std::printf("  scrscan instructions: not counted (valgrind not found)\n");
  } else {
    std::printf(
        "  scrscan instructions (callgrind, whole process): %.2f M, %.1f per input byte, "
        "%.0f per field; target at most %.0f M: %s\n",
        instructions / 1e6, instructions / static_cast<double>(in.Bytes),
        instructions / (kScreens * kFields), kInstructionTarget / 1e6,
        instructions <= kInstructionTarget ? "met" : "MISSED");
    met = met && instructions <= kInstructionTarget;
  }
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  char tmpl[] = "/tmp/scrscan_benchXXXXXX";
  const bool keep = argc > 2;
  const fs::path root = keep ? fs::absolute(argv[2]) : fs::path(::mkdtemp(tmpl));
  fs::create_directories(root);
  std::printf("file system: %s at %s; write of 4 KiB and fsync: median %.3f ms\n",
              FileSystem(root).c_str(), root.c_str(), FsyncCost(root));
  bool met = Measure(Keys::Ascending, root, rounds);
  met = Measure(Keys::Random, root, rounds) && met;
  if (chdir("/") != 0) return 1;
  if (!keep) fs::remove_all(root);
  return met ? 0 : 1;
}
