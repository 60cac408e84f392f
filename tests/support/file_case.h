// Whole runs of a program on real files, each in a folder of its own: the files laid out
// before the run, the arguments, and what the run must leave (the exit code, the include
// file, every other entry of the folder, a text on standard error).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace test_support {

// text with every "@" replaced by dosDir (a folder as a DOS directory, ending in "\").
inline std::string ExpandFolder(std::string text, const std::string& dosDir) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
    text.replace(at, 1, dosDir);
    at += dosDir.size();
  }
  return text;
}

struct FileCase {
  std::string What;
  // The files before the run, by path in the folder ("@" in a text: the folder as a DOS
  // directory); a name ending in "/" makes an empty folder.
  std::map<std::string, std::string> Before;
  std::vector<std::string> Args;
  int ExitCode;
  std::optional<std::string> Include;  // what the include file holds; nullopt: none is made
  // Every entry left besides the include file: each file by its path, each empty folder
  // by its path and "/". A file also in Before must hold what it held.
  std::vector<std::string> Remaining;
  std::string StderrHas;  // a text standard error must hold ("%": the folder, with "/")
};

// The regular files below folder with their contents, and each empty folder as "NAME/".
inline std::map<std::string, std::string> EntriesIn(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(e.path(), folder).string();
    if (e.is_regular_file()) {
      entries[name] = ReadFile(e.path());
    } else if (e.is_directory() && fs::is_empty(e.path())) {
      entries[name + "/"] = "";
    }
  }
  return entries;
}

class FileCaseRunner {
 public:
  FileCaseRunner(std::string program, const std::string& tempName,
                 std::string includeName = "app.inc")
      : program_(std::move(program)), temp_(tempName), includeName_(std::move(includeName)) {}

  const std::filesystem::path& Root() const { return temp_.Path(); }
  // The folder of the latest run.
  const std::filesystem::path& Folder() const { return folder_; }

  void Check(const FileCase& c) {
    namespace fs = std::filesystem;
    SCOPED_TRACE(c.What);
    folder_ = Root() / std::to_string(++runs_);
    fs::create_directories(folder_);
    const std::string dosDir = folder_.string() + "\\";
    for (const auto& [name, text] : c.Before) {
      if (name.ends_with("/")) {
        fs::create_directories(folder_ / name);
      } else {
        WriteFile(folder_ / name, ExpandFolder(text, dosDir));
      }
    }

    const RunResult run = RunProgram(program_, c.Args, folder_);

    ASSERT_FALSE(run.TimedOut) << program_ << " did not end";
    EXPECT_EQ(run.ShellStatus(), c.ExitCode) << run.Output;
    auto left = EntriesIn(folder_);
    if (c.Include) {
      ASSERT_TRUE(left.count(includeName_)) << "no include file";
      EXPECT_EQ(left[includeName_], *c.Include);
      left.erase(includeName_);
    } else {
      EXPECT_FALSE(left.count(includeName_)) << "an include file was made";
    }
    std::vector<std::string> names;
    for (const auto& [name, text] : left) names.push_back(name);
    EXPECT_EQ(names, c.Remaining);
    for (const auto& name : c.Remaining) {
      if (!name.ends_with("/") && c.Before.count(name)) {
        EXPECT_EQ(left[name], ExpandFolder(c.Before.at(name), dosDir)) << name << " was changed";
      }
    }
    if (!c.StderrHas.empty()) {
      std::string has = c.StderrHas;
      const std::string linuxDir = folder_.string() + "/";
      for (std::size_t at = has.find('%'); at != std::string::npos; at = has.find('%', at)) {
        has.replace(at, 1, linuxDir);
        at += linuxDir.size();
      }
      EXPECT_NE(run.Output.find(has), std::string::npos) << run.Output;
    }
  }

 private:
  std::string program_;
  TempDir temp_;
  std::string includeName_;
  std::filesystem::path folder_;
  int runs_ = 0;
};

}  // namespace test_support
