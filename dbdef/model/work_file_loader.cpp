#include "dbdef/model/work_file_loader.h"

#include <string>

#include "common/work_files.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/model/error_protocol.h"

namespace dbdef {
namespace {

// Takes a status into IoStatus; a failure ends the run with error 1.
void Check(int status) {
  Model().IoStatus = static_cast<std::int16_t>(status);
  if (status != 0) ReportError(1);
}

// A count line: the number rule, then the rest of the line is skipped.
std::int16_t ReadCount(platform::TextReader& in) {
  std::int16_t value = 0;
  Check(in.ReadNumber(value));
  Check(in.SkipLine());
  return value;
}

}  // namespace

void LoadDatabaseList(std::string_view directory) {
  DefinitionModel& m = Model();
  ModelFiles& files = Files();
  platform::TextReader& in = files.InputText;

  files.InputName = platform::ResolvePath(directory, common::kDbdefDatabaseListFileName,
                                          platform::NameMatch::AnyCase);
  Check(in.Open(files.InputName));

  // Counts the tables cannot hold are refused before they reach the model.
  const std::int16_t databases = ReadCount(in);
  if (databases > kMaxDatabases) {
    RefuseInput("the database list file lists " + std::to_string(databases) +
                " databases; at most " + std::to_string(kMaxDatabases) + " can be defined");
  }
  m.DatabaseCount = databases;
  std::string line;
  for (int i = 1; i <= m.DatabaseCount; ++i) {
    Check(in.ReadLine(line, decltype(DatabaseEntry::Name)::kCapacity));
    m.Databases[i].Name = line;
    m.Databases[i].Free = true;
  }

  const std::int16_t screens = ReadCount(in);
  if (screens < 0 || screens > kMaxScreens) {
    RefuseInput("the database list file lists " + std::to_string(screens) + " screens; 0 to " +
                std::to_string(kMaxScreens) + " are allowed");
  }
  m.ScreenCount = screens;
  for (int i = 1; i <= m.ScreenCount; ++i) {
    Check(in.ReadLine(line, decltype(DatabaseEntry::Name)::kCapacity));
    m.ScreenNames[i] = line;
  }

  // One character more than the model holds tells a directory that would be cut.
  constexpr std::size_t kDirMax = decltype(DefinitionModel::ListedWorkDirectory)::kCapacity;
  Check(in.ReadLine(line, kDirMax + 1));
  if (line.size() > kDirMax) {
    RefuseInput("the work directory in the database list file is longer than " +
                std::to_string(kDirMax) + " characters");
  }
  m.ListedWorkDirectory = line;
  in.Close();
}

void CheckScreenParamHeader() {
  DefinitionModel& m = Model();
  ModelFiles& files = Files();
  std::string path = platform::ResolvePath(m.ListedWorkDirectory, common::kDbdefScreenParamFileName,
                                           platform::NameMatch::AnyCase);
  // The open and the read are not tested on their own: a header that cannot be had
  // leaves the record all zeros, whose database count of 0 never matches.
  if (files.ScreenParamFile.Open(path) == 0) {
    common::RecordBytes header{};
    if (files.ScreenParamFile.Read(0, header) == 0) files.ScreenParamRecord = header;
  }
  if (common::GetWord(files.ScreenParamRecord, 3) != static_cast<std::uint16_t>(m.DatabaseCount))
    ReportError(2);
}

namespace {

void ReadScreenParamRecord(std::uint32_t recordNo) {
  ModelFiles& files = Files();
  const int status = files.ScreenParamFile.Read(recordNo, files.ScreenParamRecord);
  if (status != 0) {
    Model().IoStatus = static_cast<std::int16_t>(status);
    ReportError(1);
  }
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
  ReadScreenParamRecord(next_++);
  field = common::FieldRecord::Decode(Files().ScreenParamRecord);
  return true;
}

}  // namespace dbdef
