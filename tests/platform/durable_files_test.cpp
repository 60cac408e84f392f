// Folder syncs, durable removal, stale temporary files and the folder lock, on real
// temporary folders; the system calls counted and failed through the platform's table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/dos_file.h"
#include "platform/folder_lock.h"
#include "tests/support/file_faults.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::FileCall;
using test_support::ScopedFileFaults;

class DurableFilesTest : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const std::string& bytes = "x") {
    const std::string p = dir_ + "/" + name;
    test_support::WriteFile(p, bytes);
    return p;
  }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }

  test_support::TempDir temp_{"durable"};
  std::string dir_ = temp_.Path().string();
};

TEST_F(DurableFilesTest, CommitSyncsTheFileAndThenItsFolder) {
  const std::string target = Put("qwd$$$$$.tmp", "old\r\n");
  AtomicTextFile f;
  ASSERT_EQ(f.Create(target), kDosOk);
  f.Writer().WriteLine("new");
  ScopedFileFaults counting({FileCall::Open, 0, EIO, dir_});
  ASSERT_EQ(f.Commit(), kDosOk);
  EXPECT_EQ(counting.Count(FileCall::Open), 1);  // the folder, opened on its own path
  EXPECT_EQ(counting.Count(FileCall::Fsync), 1);
  EXPECT_EQ(test_support::ReadFile(target), "new\r\n");
}

// The folder's sync comes after the rename: its failure is told, the new file is in place.
TEST_F(DurableFilesTest, AFailedFolderSyncFailsTheCommitWithTheFileInPlace) {
  struct Case {
    FileCall call;
    int err;
    bool fails;
  };
  for (const Case c : {Case{FileCall::Fsync, EIO, true}, Case{FileCall::Open, EACCES, true},
                       Case{FileCall::Fsync, EINVAL, false}, Case{FileCall::Fsync, EROFS, false},
                       Case{FileCall::Fsync, EOPNOTSUPP, false}}) {
    SCOPED_TRACE(std::string(test_support::Name(c.call)) + " " + std::strerror(c.err));
    const std::string target = Put("list", "old\r\n");
    AtomicTextFile f;
    ASSERT_EQ(f.Create(target), kDosOk);
    f.Writer().WriteLine("new");
    int status = 0;
    {
      ScopedFileFaults failing({c.call, 1, c.err, dir_});
      status = f.Commit();
      EXPECT_TRUE(failing.Fired());
    }
    EXPECT_EQ(status != kDosOk, c.fails);
    EXPECT_EQ(f.SysError(), c.fails ? c.err : 0);
    EXPECT_EQ(test_support::ReadFile(target), "new\r\n");
    EXPECT_EQ(Entries(), std::set<std::string>{"list"});
  }
}

TEST_F(DurableFilesTest, SyncFolderOfABareNameIsTheCurrentFolder) {
  ScopedFileFaults counting({FileCall::Open, 0, EIO, "."});
  int err = -1;
  EXPECT_EQ(SyncFolderOf("qwd$$$$$.tmp", &err), kDosOk);
  EXPECT_EQ(SyncFolderOf("", &err), kDosOk);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(counting.Count(FileCall::Open), 2);
  EXPECT_EQ(SyncFolder(dir_ + "/none", &err), kPathNotFound);
  EXPECT_EQ(err, ENOENT);
}

TEST_F(DurableFilesTest, DeleteFileDurablyRemovesAndSyncsTheFolder) {
  const std::string p = Put("qwd$$$$$.tmp");
  int err = -1;
  {
    ScopedFileFaults counting;
    EXPECT_EQ(DeleteFileDurably(p, &err), kDosOk);
    EXPECT_EQ(counting.Count(FileCall::Unlink), 1);
    EXPECT_EQ(counting.Count(FileCall::Fsync), 1);
  }
  EXPECT_FALSE(fs::exists(p));
  EXPECT_EQ(DeleteFileDurably(p, &err), kDosOk);  // nothing there: nothing to do
  EXPECT_EQ(err, 0);

  fs::create_directory(dir_ + "/sub");
  EXPECT_EQ(DeleteFileDurably(dir_ + "/sub", &err), kAccessDenied);
  EXPECT_EQ(err, EISDIR);
  EXPECT_TRUE(fs::exists(dir_ + "/sub"));

  Put("qwd$$$$$.tmp");
  for (FileCall call : {FileCall::Unlink, FileCall::Fsync, FileCall::Lstat}) {
    SCOPED_TRACE(test_support::Name(call));
    ScopedFileFaults failing({call, 1, EIO, ""});
    EXPECT_NE(DeleteFileDurably(p, &err), kDosOk);
    EXPECT_EQ(err, EIO);
  }
}

TEST_F(DurableFilesTest, RemoveStaleTakesOnlyTheTargetsTemporaryFiles) {
  const std::string target = dir_ + "/qwd$$$$$.tmp";
  const std::set<std::string> kept = {"qwd$$$$$.tmp",          ".qwd$$$$$.tmp..new",
                                      ".qwd$$$$$.tmp.12a.new", ".qwd$$$$$.tmp.12.new~",
                                      ".ktp$$$$$.tmp.12.new",  "qwd$$$$$.tmp.12.new",
                                      ".QWD$$$$$.TMP.12.new"};
  for (const std::string& name : kept) Put(name);
  fs::create_directory(dir_ + "/.qwd$$$$$.tmp.77.new");  // not a file: left alone
  std::set<std::string> want = kept;
  want.insert(".qwd$$$$$.tmp.77.new");
  // The folder listed here, or the listing a run has kept of it.
  for (const bool lent : {false, true}) {
    SCOPED_TRACE(lent ? "a kept listing" : "listed here");
    for (const char* name : {".qwd$$$$$.tmp.123.new", ".qwd$$$$$.tmp.9.new"}) Put(name);
    FolderListings listings;
    EXPECT_EQ(AtomicTextFile::RemoveStale(target, lent ? &listings : nullptr), kDosOk);
    EXPECT_EQ(Entries(), want);

    // A bare name: the current folder.
    Put(".qwd$$$$$.tmp.5.new");
    const fs::path here = fs::current_path();
    fs::current_path(dir_);
    EXPECT_EQ(AtomicTextFile::RemoveStale("qwd$$$$$.tmp", lent ? &listings : nullptr), kDosOk);
    fs::current_path(here);
    EXPECT_EQ(Entries(), want);

    EXPECT_NE(AtomicTextFile::RemoveStale(dir_ + "/none/x", lent ? &listings : nullptr), kDosOk);
  }
}

// Only a regular file is opened: a FIFO without a writer, a device or a folder is refused at
// once, without waiting.
TEST_F(DurableFilesTest, OpenRegularRefusesWhatIsNoRegularFile) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::symlink("/dev/zero", (dir_ + "/zero").c_str());
  fs::create_directory(dir_ + "/folder");
  struct Case {
    std::string path;
    int status;
    bool notRegular;
    int sysError;
  };
  const Case cases[] = {
      {Put("file", "line\r\n"), kDosOk, false, 0},
      {fifo, kAccessDenied, true, 0},
      {dir_ + "/zero", kAccessDenied, true, 0},
      {"/dev/null", kAccessDenied, true, 0},
      {dir_ + "/folder", kAccessDenied, false, EISDIR},
      {dir_ + "/none", kFileNotFound, false, ENOENT},
  };
  TextReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(reader.OpenRegular(c.path), c.status);
    EXPECT_EQ(reader.NotRegular(), c.notRegular);
    EXPECT_EQ(reader.SysError(), c.sysError);
    EXPECT_EQ(reader.IsOpen(), c.status == kDosOk);
  }
  EXPECT_EQ(reader.Open("/dev/null"), kDosOk);  // a plain Open takes a device
  EXPECT_FALSE(reader.NotRegular());
}

// A child process that takes the folder's lock and holds it until it is killed; its pid once
// it holds the lock, -1 when it could not take it.
pid_t ChildHolding(const std::string& folder) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    FolderLock lock;
    const char held = lock.Take(folder) == FolderLock::kHeld ? 'y' : 'n';
    (void)!::write(ready[1], &held, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char held = 'n';
  (void)!::read(ready[0], &held, 1);
  ::close(ready[0]);
  return held == 'y' ? pid : -1;
}

TEST_F(DurableFilesTest, OneHolderOfAFolderLockAtATime) {
  Put("ktp$$$$$.tmp");
  const std::set<std::string> before = Entries();
  const pid_t child = ChildHolding(dir_);
  ASSERT_GT(child, 0);
  FolderLock lock;
  EXPECT_EQ(lock.Take(dir_), FolderLock::kBusy);
  EXPECT_EQ(lock.SysError(), EWOULDBLOCK);
  EXPECT_FALSE(lock.Held());
  // A killed holder's lock goes with it.
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(lock.Take(dir_), FolderLock::kHeld);
  EXPECT_TRUE(lock.Held());
  // A second open of the folder, in this process too, finds it taken.
  FolderLock second;
  EXPECT_EQ(second.Take(dir_ + "/"), FolderLock::kBusy);
  lock.Release();
  EXPECT_EQ(second.Take(dir_), FolderLock::kHeld);
  EXPECT_EQ(Entries(), before);  // nothing was made in the folder
}

TEST_F(DurableFilesTest, AFolderThatCannotBeLocked) {
  FolderLock lock;
  EXPECT_EQ(lock.Take(dir_ + "/none"), FolderLock::kNoFolder);
  EXPECT_EQ(lock.SysError(), ENOENT);
  EXPECT_EQ(lock.Take(Put("file")), FolderLock::kNoFolder);
  EXPECT_EQ(lock.SysError(), ENOTDIR);
  {
    ScopedFileFaults failing({FileCall::Flock, 1, ENOLCK, ""});
    EXPECT_EQ(lock.Take(dir_), FolderLock::kNotLockable);
    EXPECT_TRUE(failing.Fired());
  }
  EXPECT_EQ(lock.SysError(), ENOLCK);
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(lock.Take(dir_), FolderLock::kHeld);  // the failed try left nothing held
}

}  // namespace
}  // namespace platform
