// Files of 122-byte records addressed by record number, as the screen parameter file is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/records.h"
#include "platform/dos_path.h"

namespace platform {

// A file of 122-byte records addressed by record number (from 0).
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  int Create(const std::string& hostPath);  // read/write, emptied
  // A regular file only: anything else is refused (access denied, EINVAL) without waiting.
  int Open(const std::string& hostPath, bool writable = false);
  bool IsOpen() const { return fd_ >= 0; }

  // A record beyond the end (or a part of one) reads as a failure (100).
  int Read(std::uint32_t recordNo, common::RecordBytes& bytes);
  int Write(std::uint32_t recordNo, const common::RecordBytes& bytes);
  // Reads up to count consecutive records from recordNo on, as few requests as it takes;
  // got is the number of whole records read. The status is that of the first record not
  // read, when fewer than count came in (100 past the end).
  int ReadRecords(std::uint32_t recordNo, common::RecordBytes* records, std::size_t count,
                  std::size_t& got);
  // Writes count consecutive records from recordNo on in one request.
  int WriteRecords(std::uint32_t recordNo, const common::RecordBytes* records, std::size_t count);
  // Whole records in the file.
  std::uint32_t RecordCount() const;
  // Makes the records written so far durable (fsync); a file system that cannot sync
  // counts as done.
  int Sync();
  int Close();
  // errno of the last failure; 0 when a read found the file too short for the record.
  int SysError() const { return sysError_; }

 private:
  int NotOpen();
  // The one loop of every read and write: count records at recordNo moved whole, in as
  // few requests as it takes; done is the number of whole records moved.
  int Transfer(bool write, std::uint32_t recordNo, char* data, std::size_t count,
               std::size_t& done);

  int fd_ = -1;
  int sysError_ = 0;
};

}  // namespace platform
