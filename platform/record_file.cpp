/*
 * Moves fixed-size records between memory and a file by record number, with positioned reads and
 * writes, so no call depends on where the last one ended. The single-record calls go through the
 * multi-record ones, and these through Transfer, which carries on after short transfers and gives
 * the status. A file must be opened or created first; without one, transfers report it as not open
 * and RecordCount gives 0.
 */
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_calls.h"
#include "platform/system_calls.h"

namespace platform {

using file_calls::OpenFd;
using file_calls::SyncFd;
using file_calls::WriteError;

RecordFile::~RecordFile() {
  Close();
}

int RecordFile::Create(const std::string& hostPath) {
  Close();
  return OpenFd(hostPath, O_RDWR | O_CREAT | O_TRUNC, fd_, sysError_);
}

int RecordFile::Open(const std::string& hostPath, bool writable) {
  // An earlier file is given up even if the new open then fails, and the status of closing it is
  // dropped.
  Close();
  // Records are read from a regular file only: a pipe or a device under the name is refused
  // at once instead of holding the run.
  off_t size = -1;
  const int st =
      OpenFd(hostPath, (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK, fd_, sysError_, &size);
  if (st != kDosOk) return st;
  // The descriptor is open by now, so a refusal has to close it and reset fd_, or IsOpen would
  // still say true.
  if (size < 0) {
    Sys().Close(fd_);
    fd_ = -1;
    sysError_ = EINVAL;
    return kAccessDenied;
  }
  return kDosOk;
}

int RecordFile::NotOpen() {
  sysError_ = EBADF;
  return kFileNotOpen;
}

int RecordFile::Transfer(bool write, std::uint32_t recordNo, char* data, std::size_t count,
                         std::size_t& done) {
  static_assert(sizeof(common::RecordBytes) == common::kRecordSize, "records lie back to back");
  done = 0;
  if (fd_ < 0) return NotOpen();
  const std::size_t size = count * common::kRecordSize;
  // Record 3 starts at byte 366 (3 * 122).
  const off_t offset = static_cast<off_t>(recordNo) * common::kRecordSize;
  std::size_t moved = 0;
  int status = kDosOk;
  while (moved < size) {
    const off_t at = offset + static_cast<off_t>(moved);
    const ssize_t n = write ? Sys().PWrite(fd_, data + moved, size - moved, at)
                            : Sys().PRead(fd_, data + moved, size - moved, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      sysError_ = errno;
      status = write ? WriteError(sysError_) : kDiskReadError;
      break;
    }
    if (n == 0) {  // a read past the end, or of a torn last record
      sysError_ = 0;
      status = write ? kDiskWriteError : kDiskReadError;
      break;
    }
    moved += static_cast<std::size_t>(n);
  }
  // Only whole records count: if 300 bytes came in before the end of the file, done is 2, and the
  // 56 bytes of the third record stay in the buffer uncounted.
  done = moved / common::kRecordSize;
  return status;
}

int RecordFile::Read(std::uint32_t recordNo, common::RecordBytes& bytes) {
  std::size_t got = 0;
  return ReadRecords(recordNo, &bytes, 1, got);
}

int RecordFile::Write(std::uint32_t recordNo, const common::RecordBytes& bytes) {
  return WriteRecords(recordNo, &bytes, 1);
}

int RecordFile::ReadRecords(std::uint32_t recordNo, common::RecordBytes* records, std::size_t count,
                            std::size_t& got) {
  return Transfer(false, recordNo, reinterpret_cast<char*>(records), count, got);
}

int RecordFile::WriteRecords(std::uint32_t recordNo, const common::RecordBytes* records,
                             std::size_t count) {
  // The bytes are only read: the one loop takes them as it takes a read's buffer.
  std::size_t put = 0;
  return Transfer(true, recordNo, const_cast<char*>(reinterpret_cast<const char*>(records)), count,
                  put);
}

std::uint32_t RecordFile::RecordCount() const {
  if (fd_ < 0) return 0;
  struct stat st;
  if (Sys().Fstat(fd_, &st) != 0) return 0;
  // The division leaves out a torn last record.
  return static_cast<std::uint32_t>(st.st_size / common::kRecordSize);
}

int RecordFile::Sync() {
  if (fd_ < 0) return NotOpen();
  if (const int err = SyncFd(fd_); err != 0) {
    sysError_ = err;
    return WriteError(err);
  }
  return kDosOk;
}

int RecordFile::Close() {
  if (fd_ < 0) return NotOpen();
  int rc = Sys().Close(fd_);
  // The descriptor is forgotten even when close fails: Linux has released it by then, and a second
  // close could hit one opened since by other code.
  fd_ = -1;
  if (rc == 0) return kDosOk;
  sysError_ = errno;
  return kDiskWriteError;
}

}  // namespace platform
