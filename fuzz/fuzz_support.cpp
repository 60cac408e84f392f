#include "fuzz/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fuzz {
namespace {

struct Scratch {
  std::string dir;
  Scratch() {
    char tmpl[] = "/tmp/dbtools-fuzz-XXXXXX";
    dir = std::string(::mkdtemp(tmpl)) + "/";
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

const std::string& ScratchDir() {
  static Scratch scratch;
  return scratch.dir;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string_view Parts::Next() {
  constexpr std::string_view kSeparator = "\n--\n";
  std::size_t at = rest_.find(kSeparator);
  std::string_view part = rest_.substr(0, at);
  rest_ = at == std::string_view::npos ? std::string_view() : rest_.substr(at + kSeparator.size());
  return part;
}

}  // namespace fuzz
