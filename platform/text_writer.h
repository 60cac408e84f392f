// Writing text files: a buffered writer whose first failure sticks, and a file written
// whole under a temporary name and renamed into place. Lines end with CR LF.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_path.h"

namespace platform {

class TextWriter {
 public:
  TextWriter() = default;
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates (or empties) a host path for writing.
  int Create(const std::string& hostPath);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // Buffered writes; the first failure sticks and is returned by every later call.
  int Write(std::string_view bytes);
  int WriteLine(std::string_view text) {
    Write(text);
    return Write("\r\n");
  }
  int Flush();
  // Flushes and makes the bytes durable (fsync).
  int Sync();
  // Gives the file the permission bits mode (a best effort).
  void SetMode(int mode);
  // Cuts the file back to empty, dropping anything buffered. Works on a full disk.
  int Truncate();
  // Flushes, syncs nothing, closes. Returns the first failure of the writer's life.
  int Close();
  int Status() const { return status_; }
  // errno behind the first failure (or of a failed Create or Truncate); 0 for none.
  int SysError() const { return sysError_; }

 private:
  int fd_ = -1;
  int status_ = 0;
  int sysError_ = 0;
  std::string path_;
  std::string buffer_;
};

// Writes a file under a temporary name in the same folder and renames it into place on
// Commit, once it is whole and on disk, so that a reader finds either the whole new file
// or the old one.
class AtomicTextFile {
 public:
  AtomicTextFile() = default;
  ~AtomicTextFile();
  AtomicTextFile(const AtomicTextFile&) = delete;
  AtomicTextFile& operator=(const AtomicTextFile&) = delete;

  // mode: the permission bits the file gets, or -1 for those of a new file.
  int Create(const std::string& hostPath, int mode = -1);
  TextWriter& Writer() { return writer_; }
  // Syncs and closes the temporary file, renames it over the target and syncs the target's
  // folder. On a failure up to the rename the temporary file is removed and the target
  // left as it was. A failure of the folder's sync is returned too, with SysError, but the
  // new file is then already in place under the target's name (only its durability
  // across a power cut is in doubt).
  int Commit();
  // Drops the temporary file; the target is left as it was.
  void Abandon();
  // Whether the last Commit put the new file in place (its folder's sync may still have
  // failed).
  bool Placed() const { return placed_; }
  // errno of the failure of Create or Commit (a write, the close, the rename or the sync of
  // the folder).
  int SysError() const { return sysError_ != 0 ? sysError_ : writer_.SysError(); }

  // Removes the temporary files of hostTarget that earlier runs left (the names Create
  // makes: "." + name + "." + digits + ".new", in the target's folder); other files are
  // left alone. For a run that holds the folder's lock, before its own Create. Returns the
  // DOS status of the first failure. listings, when given, lends the folder's entries: a
  // run that has listed the folder already does not list it again.
  static int RemoveStale(const std::string& hostTarget, FolderListings* listings = nullptr);

 private:
  // The temporary names of hostTarget, up to the digits.
  static std::string TempPrefix(const std::string& hostTarget);

  int sysError_ = 0;
  TextWriter writer_;
  std::string target_;
  std::string temp_;
  bool pending_ = false;  // a temporary file exists that is ours to remove
  bool placed_ = false;
};

}  // namespace platform
