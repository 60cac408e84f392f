// The calls the file services share: opening a file as DOS would, writing a buffer
// whole, syncing, and the folder of a path. For the file services' own sources.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform::file_calls {

// The size in which text files are read and written.
inline constexpr std::size_t kChunk = 64 * 1024;

// The folder of a host path: "." for a bare name, "/" for one in the root.
std::string ParentOf(const std::string& p);

// Writes size bytes whole; 0, or the errno of the failure.
int WriteAll(int fd, const char* data, std::size_t size);
// The DOS error number for the errno of a failed write.
int WriteError(int err);

// A file system that cannot sync has nothing more to give: its fsync counts as done.
bool CannotSync(int err);
// fsync that counts a file system without it as done; the errno of a failure, else 0.
int SyncFd(int fd);

// Opens hostPath with flags; a folder is refused as access denied, as DOS refuses it (a
// read-only open of a folder succeeds on Linux).
// regularSize: the size of a regular file, -1 for anything else.
// sysError: the errno of a failure, 0 after success.
int OpenFd(const std::string& hostPath, int flags, int& fd, int& sysError,
           off_t* regularSize = nullptr);

}  // namespace platform::file_calls
