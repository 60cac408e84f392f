// The figures both benchmarks print of their paired rounds: milliseconds, the median and a
// percentile of a set of times or ratios, and a line of a set of times.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace bench {

inline double Millis(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The value at fraction q (0..1) of the sorted values, the nearest one.
inline double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

// "  WHAT  median M ms  (min A, max B)", WHAT filled to width columns.
inline void ReportTimes(const char* what, const std::vector<double>& v, int width) {
  std::printf("  %-*s median %8.3f ms  (min %.3f, max %.3f)\n", width, what, Median(v),
              *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
}

}  // namespace bench
