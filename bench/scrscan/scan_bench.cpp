// scrscan on the largest input the format allows: 36 screens of 255 field blocks each.
// Prints the median time of a scan, the I/O floor measured in the same run (reading every
// input file and writing output files of the sizes the scan produced) and their ratio.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "scrscan/driver.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kScreens = 36;
constexpr int kFields = 255;
constexpr int kRuns = 15;

std::string RandomName(std::mt19937& rng) {
  static const char kFirst[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static const char kRest[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
  std::string name(1, kFirst[rng() % (sizeof kFirst - 1)]);
  int length = 2 + static_cast<int>(rng() % 9);
  for (int i = 1; i < length; ++i) name += kRest[rng() % (sizeof kRest - 1)];
  if (rng() % 8 == 0) name += "(" + std::to_string(1 + rng() % 9) + ")";
  return name;
}

std::string Screen(std::mt19937& rng) {
  static const char kTypes[] = "SMGIBRLD";
  static const char* kDatabases[] = {"CUSTOMER", "orders", "Items", "  STOCK", "", "SUPPLIER"};
  std::ostringstream out;
  out << "<<KTV2.00>>\r\n";
  for (int i = 0; i < 8; ++i) out << "0\r\n";
  out << kFields << "\r\n";
  for (int f = 0; f < kFields; ++f) {
    int kind = static_cast<int>(rng() % 5);
    out << "<<FIELD>>\r\n"
        << (1 + f % 20) << "\r\n"
        << (1 + f % 60) << "\r\n"
        << (1 + rng() % 40) << "\r\n"
        << RandomName(rng) << "\r\n"
        << (rng() % 2 ? "Y" : "N") << "\r\n"
        << kTypes[rng() % 8] << "\r\n"
        << rng() % 4 << "\r\n"
        << "@!\r\n"
        << (rng() % 3 ? "" : "'x'") << "\r\n"
        << "0\r\n"
        << "N\r\n"
        << "\r\n"
        << kDatabases[rng() % 6] << "\r\n"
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
  return v[v.size() / 2];
}

// Reads a whole file with plain system calls.
std::size_t ReadAll(const fs::path& p, std::vector<char>& buffer) {
  int fd = ::open(p.c_str(), O_RDONLY);
  std::size_t total = 0;
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += n;
  ::close(fd);
  return total;
}

void WriteAll(const fs::path& p, const std::vector<char>& bytes, std::size_t size) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (::write(fd, bytes.data(), size) != static_cast<ssize_t>(size)) std::perror("write");
  ::close(fd);
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/scrscan_benchXXXXXX";
  fs::path dir = ::mkdtemp(tmpl);
  std::mt19937 rng(20240611);
  std::string selection = std::to_string(kScreens) + "\r\n" + dir.string() + "\\\r\n";
  std::vector<fs::path> inputs;
  for (int s = 1; s <= kScreens; ++s) {
    std::string name = "SCR" + std::to_string(s);
    selection += name + "\r\n";
    inputs.push_back(dir / (name + ".ATR"));
    Put(inputs.back(), Screen(rng));
  }
  const fs::path kte = dir / "kte$$$$$.tmp";
  const fs::path ktp = dir / "ktp$$$$$.tmp";
  const fs::path qwd = dir / "qwd$$$$$.tmp";
  inputs.push_back(kte);
  const std::string dosDir = dir.string() + "\\";

  std::vector<double> scans, floors;
  std::vector<char> buffer(1 << 20);
  std::uintmax_t inputBytes = 0;
  for (int run = 0; run < kRuns; ++run) {
    Put(kte, selection);
    auto t0 = Clock::now();
    scrscan::Run({scrscan::kLauncherWord, dosDir}, std::cerr, dosDir);
    scans.push_back(Millis(Clock::now() - t0));

    // The floor: the same input files read, output files of the same sizes written.
    std::vector<std::size_t> sizes = {fs::file_size(kte), fs::file_size(ktp), fs::file_size(qwd)};
    std::vector<char> out(*std::max_element(sizes.begin(), sizes.end()), 'x');
    Put(kte, selection);
    auto t1 = Clock::now();
    inputBytes = 0;
    for (const fs::path& p : inputs) inputBytes += ReadAll(p, buffer);
    WriteAll(dir / "floor1", out, sizes[0]);
    WriteAll(dir / "floor2", out, sizes[1]);
    WriteAll(dir / "floor3", out, sizes[2]);
    floors.push_back(Millis(Clock::now() - t1));
  }
  const double scan = Median(scans);
  const double floor = Median(floors);
  std::printf(
      "scrscan: %d screens x %d fields, %ju input bytes, %ju bytes of screen parameter file\n",
      kScreens, kFields, inputBytes, static_cast<std::uintmax_t>(fs::file_size(ktp)));
  std::printf("median scan     %8.3f ms (%d runs)\n", scan, kRuns);
  std::printf("median I/O floor %7.3f ms\n", floor);
  std::printf("ratio           %8.2f (target: at most 5)\n", scan / floor);
  fs::remove_all(dir);
  return 0;
}
