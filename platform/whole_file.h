// Whole files: a small regular file read at once, and a file copied whole beside another.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct WholeRead {
  int Status = 0;           // DOS status; 0 when bytes hold the whole file
  int SysError = 0;         // errno of the failed call, 0 for none
  bool NotRegular = false;  // a folder, a device, a pipe: refused unread
  bool TooLarge = false;    // more than the limit: refused, bytes hold the first limit
};

// Reads the regular file hostPath whole, at most limit bytes. It is opened without
// blocking, so that a pipe or a device given by mistake never holds the run, and checked
// to be a regular file before a byte is read.
WholeRead ReadRegularFile(const std::string& hostPath, std::size_t limit, std::string& bytes);

// Copies the regular file `from` to `to`: written under a temporary name beside `to`,
// synced and renamed into place once whole, with the permission bits mode. A failure leaves
// `to` as it was. Returns a DOS status; sysError gets the errno behind a failure.
int CopyFileWhole(const std::string& from, const std::string& to, int mode, int& sysError);

}  // namespace platform
