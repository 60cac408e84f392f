// A private folder under /tmp for one test, removed with everything in it when the
// object goes (folders a test made read-only included).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test_support {

class TempDir {
 public:
  // The folder is /tmp/PREFIX-XXXXXX.
  explicit TempDir(std::string_view prefix = "dbtools-test") : prefix_(prefix) { Make(); }
  ~TempDir() { Remove(); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder as a DOS directory: ends in a backslash.
  std::string Dos() const { return path_.string() + "\\"; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  // Removes the folder and makes a new, empty one (under another name).
  void Renew() {
    Remove();
    Make();
  }

 private:
  void Make() {
    std::string pattern = "/tmp/" + prefix_ + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary folder " + pattern);
    }
    path_ = pattern;
  }
  void Remove() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path_.empty()) return;
    // A folder the test made read-only must be writable again to be emptied.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto& e : fs::recursive_directory_iterator(path_, ec)) {
      if (e.is_directory(ec) && !e.is_symlink(ec))
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
    path_.clear();
  }

  std::string prefix_;
  std::filesystem::path path_;
};

}  // namespace test_support
