#include "dbdef/model/work_file_loader.h"

#include <algorithm>
#include <string>

#include "common/work_files.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/model/error_protocol.h"

namespace dbdef {
namespace {

// Takes a status of the database list file into IoStatus; a failure ends the run with
// error 1. what: the item being read, for a failure with no system error behind it.
void Check(platform::TextReader& in, int status, std::string_view what) {
  Model().IoStatus = static_cast<std::int16_t>(status);
  if (status == 0) return;
  if (in.NotRegular()) {
    NoteCause("cannot read " + in.Path() + ": not a regular file");
  } else if (in.SysError() != 0) {
    NoteCause("cannot read " + in.Path(), in.SysError());
  } else {
    NoteCause(in.Path() + ": " + std::string(what) + " is not a number");
  }
  ReportError(1);
}

// A count line: the number rule, then the rest of the line is skipped.
std::int16_t ReadCount(platform::TextReader& in, std::string_view what) {
  std::int16_t value = 0;
  Check(in, in.ReadNumber(value), what);
  Check(in, in.SkipLine(), what);
  return value;
}

}  // namespace

void LoadDatabaseList(std::string_view directory, platform::FolderListings& listings) {
  DefinitionModel& m = Model();
  ModelFiles& files = Files();
  platform::TextReader& in = files.InputText;

  files.InputName = platform::ResolvePath(directory, common::kDbdefDatabaseListFileName,
                                          platform::NameMatch::AnyCase, listings);
  // Only a regular file: a pipe or a device planted under its name would hold the run.
  Check(in, in.OpenRegular(files.InputName), "");

  // Counts the tables cannot hold are refused before they reach the model.
  const std::int16_t databases = ReadCount(in, "the number of databases");
  if (databases > kMaxDatabases) {
    RefuseInput(files.InputName + " lists " + std::to_string(databases) + " databases; at most " +
                std::to_string(kMaxDatabases) + " can be defined");
  }
  m.DatabaseCount = databases;
  std::string line;
  for (int i = 1; i <= m.DatabaseCount; ++i) {
    Check(in, in.ReadLine(line, decltype(DatabaseEntry::Name)::kCapacity), "");
    m.Databases[i].Name = line;
    m.Databases[i].Free = true;
  }

  const std::int16_t screens = ReadCount(in, "the number of screens");
  if (screens < 0 || screens > kMaxScreens) {
    RefuseInput(files.InputName + " lists " + std::to_string(screens) + " screens; 0 to " +
                std::to_string(kMaxScreens) + " are allowed");
  }
  m.ScreenCount = screens;
  for (int i = 1; i <= m.ScreenCount; ++i) {
    Check(in, in.ReadLine(line, decltype(DatabaseEntry::Name)::kCapacity), "");
    m.ScreenNames[i] = line;
  }

  // One character more than the model holds tells a directory that would be cut.
  constexpr std::size_t kDirMax = decltype(DefinitionModel::ListedWorkDirectory)::kCapacity;
  Check(in, in.ReadLine(line, kDirMax + 1), "");
  if (line.size() > kDirMax) {
    RefuseInput(files.InputName + ": the work directory is longer than " + std::to_string(kDirMax) +
                " characters");
  }
  m.ListedWorkDirectory = line;
  in.Close();
}

void CheckScreenParamHeader(platform::FolderListings& listings) {
  DefinitionModel& m = Model();
  ModelFiles& files = Files();
  std::string path = platform::ResolvePath(m.ListedWorkDirectory, common::kDbdefScreenParamFileName,
                                           platform::NameMatch::AnyCase, listings);
  files.ScreenParamName = path;
  // The open and the read are not tested on their own: a header that cannot be had
  // leaves the record all zeros, whose database count of 0 never matches. The line for
  // standard error tells a failed open or read from a count that differs.
  bool failed = true;
  if (files.ScreenParamFile.Open(path) == 0) {
    common::RecordBytes header{};
    if (files.ScreenParamFile.Read(0, header) == 0) {
      files.ScreenParamRecord = header;
      failed = false;
    }
  }
  const std::uint16_t counted = common::GetWord(files.ScreenParamRecord, 3);
  if (counted != static_cast<std::uint16_t>(m.DatabaseCount)) {
    const int err = files.ScreenParamFile.SysError();
    if (failed && err != 0) {
      NoteCause("cannot read " + path, err);
    } else if (failed) {
      NoteCause(path + ": the file ends before its header record");
    } else {
      NoteCause("the database count in " + path + " (" + std::to_string(counted) +
                ") differs from the one in " + files.InputName + " (" +
                std::to_string(m.DatabaseCount) + ")");
    }
    ReportError(2);
  }
}

namespace {

// A record of the screen parameter file that exists but cannot be read: error 1.
[[noreturn]] void RecordUnreadable(std::uint32_t recordNo, int status) {
  ModelFiles& files = Files();
  Model().IoStatus = static_cast<std::int16_t>(status);
  const int err = files.ScreenParamFile.SysError();
  NoteCause("cannot read record " + std::to_string(recordNo) + " of " + files.ScreenParamName +
                (err == 0 ? ": the file ends inside it" : ""),
            err);
  ReportError(1);
}

void ReadScreenParamRecord(std::uint32_t recordNo) {
  ModelFiles& files = Files();
  const int status = files.ScreenParamFile.Read(recordNo, files.ScreenParamRecord);
  if (status != 0) RecordUnreadable(recordNo, status);
}

}  // namespace

FieldRecordReader::FieldRecordReader() {
  ModelFiles& files = Files();
  files.ScreenParamRecord = common::RecordBytes{};
  count_ = files.ScreenParamFile.RecordCount();
  if (count_ > 0) ReadScreenParamRecord(0);
  const std::int16_t screens = Model().ScreenCount;
  next_ = 1 + static_cast<std::uint32_t>(screens > 0 ? screens : 0);
}

bool FieldRecordReader::Next(common::FieldRecord& field) {
  if (next_ >= count_) return false;
  ModelFiles& files = Files();
  if (next_ - chunkFirst_ >= chunkCount_) {
    // The field records come in chunks; a record of the chunk that cannot be read ends
    // the run when its turn comes, after the records before it.
    constexpr std::uint32_t kChunk = 512;
    chunk_.resize(std::min(kChunk, count_ - next_));
    chunkFirst_ = next_;
    const int status =
        files.ScreenParamFile.ReadRecords(next_, chunk_.data(), chunk_.size(), chunkCount_);
    if (chunkCount_ == 0) RecordUnreadable(next_, status);
  }
  files.ScreenParamRecord = chunk_[next_++ - chunkFirst_];
  field = common::FieldRecord::Decode(files.ScreenParamRecord);
  return true;
}

}  // namespace dbdef
