// Loading of the work files that scrscan left: the database list file, the header of the
// screen parameter file and its field records. Every failure ends the run through
// ReportError.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "platform/dos_path.h"

namespace dbdef {

// Reads directory + "QWD$$$$$.TMP" (directory ends in a backslash) into the model:
// DatabaseCount, Databases[].Name and .Free, ScreenCount, ScreenNames and
// ListedWorkDirectory. InputText names the file from the open on and is closed on return.
// Reports error 1 on a failed open or read, and on counts the model cannot hold. The name
// is looked up in listings (the run's listing of the folder, taken once).
void LoadDatabaseList(std::string_view directory, platform::FolderListings& listings);

// Opens ListedWorkDirectory + "KTP$$$$$.TMP" as ScreenParamFile and reads its header into
// ScreenParamRecord; reports error 2 when the header's database count is not
// DatabaseCount (a file that cannot be opened or read counts as 0 databases).
void CheckScreenParamHeader(platform::FolderListings& listings);

// The field records of the open ScreenParamFile, one after another: they follow the header
// and the ScreenCount screen records to the end of the file, and a torn last record (part
// of one) is none. Each record passes through ScreenParamRecord. A record that exists but
// cannot be read ends the run with error 1 (a disk read error, IoStatus set): a shorter
// list would let a definition be written without the fields it lacks.
class FieldRecordReader {
 public:
  // Reads the header (record 0) first, whatever it holds, when the file has one.
  FieldRecordReader();
  // The next field record; false after the last.
  bool Next(common::FieldRecord& field);

 private:
  std::uint32_t next_ = 0;
  std::uint32_t count_ = 0;
  // The records from chunkFirst_ on, read in one request or few.
  std::vector<common::RecordBytes> chunk_;
  std::uint32_t chunkFirst_ = 0;
  std::size_t chunkCount_ = 0;
};

}  // namespace dbdef
