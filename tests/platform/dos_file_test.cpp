#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class DosFileTest : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const std::string& bytes) {
    std::string p = dir_ + "/" + name;
    test_support::WriteFile(p, bytes);
    return p;
  }
  static std::string Slurp(const std::string& p) { return test_support::ReadFile(p); }

  test_support::TempDir temp_{"dosfile"};
  std::string dir_ = temp_.Path().string();
};

TEST_F(DosFileTest, BackslashesAreFolders) {
  EXPECT_EQ(HostPath("\\"), "/");
  EXPECT_EQ(HostPath("work\\sub\\kte$$$$$.tmp"), "work/sub/kte$$$$$.tmp");
}

TEST_F(DosFileTest, ProgramMadeNamesMatchAnyCase) {
  Put("ktp$$$$$.tmp", "x");
  std::string dosDir = dir_ + "\\";
  EXPECT_EQ(ResolvePath(dosDir, "KTP$$$$$.TMP", NameMatch::AnyCase), dir_ + "/ktp$$$$$.tmp");
  // A name from the command line is taken exactly as given.
  EXPECT_EQ(ResolvePath(dosDir, "KTP$$$$$.TMP", NameMatch::Exact), dir_ + "/KTP$$$$$.TMP");
  // An exact match wins; of several spellings the first in byte order is taken.
  Put("Ab.atr", "1");
  Put("aB.ATR", "2");
  EXPECT_EQ(ResolvePath(dosDir, "AB.ATR", NameMatch::AnyCase), dir_ + "/Ab.atr");
  Put("AB.ATR", "3");
  EXPECT_EQ(ResolvePath(dosDir, "AB.ATR", NameMatch::AnyCase), dir_ + "/AB.ATR");
  // Nothing matches: the name as made.
  EXPECT_EQ(ResolvePath(dosDir, "NONE.ATR", NameMatch::AnyCase), dir_ + "/NONE.ATR");
}

TEST_F(DosFileTest, OpenStatusesAreDosErrorNumbers) {
  TextReader r;
  EXPECT_EQ(r.Open(dir_ + "/missing"), kFileNotFound);
  EXPECT_EQ(r.Open(dir_ + "/nodir/missing"), kPathNotFound);
  EXPECT_EQ(r.Open(dir_), kAccessDenied);  // a folder is not a file
  std::string p = Put("plain", "x");
  EXPECT_EQ(r.Open(p + "/below"), kPathNotFound);
  TextWriter w;
  EXPECT_EQ(w.Create(dir_ + "/nodir/out"), kPathNotFound);
  EXPECT_EQ(w.Create(dir_), kAccessDenied);
  if (::geteuid() != 0) {
    ::chmod(p.c_str(), 0);
    EXPECT_EQ(r.Open(p), kAccessDenied);
  }
}

TEST_F(DosFileTest, LinesEndAtLineFeed) {
  // CR LF and LF end lines; a lone CR inside a line stays; a last line needs no end.
  std::string p = Put("t", "ab\r\ncd\nx\ry\r\n0123456789\nlast");
  TextReader r;
  ASSERT_EQ(r.Open(p), 0);
  std::string line;
  EXPECT_EQ(r.ReadLine(line, 80), 0);
  EXPECT_EQ(line, "ab");
  r.ReadLine(line, 80);
  EXPECT_EQ(line, "cd");
  r.ReadLine(line, 80);
  EXPECT_EQ(line, "x\ry");
  r.ReadLine(line, 4);  // a longer line gives its first characters; the rest is skipped
  EXPECT_EQ(line, "0123");
  EXPECT_FALSE(r.Eof());
  r.ReadLine(line, 80);
  EXPECT_EQ(line, "last");
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(r.ReadLine(line, 80), 0);  // past the end: empty, no failure
  EXPECT_EQ(line, "");
}

TEST_F(DosFileTest, CtrlZEndsTheFileOnlyWhenAsked) {
  std::string p = Put("z", "one\r\ntw\x1Ao\r\nthree\r\n");
  TextReader r;
  std::string line;
  ASSERT_EQ(r.Open(p, true), 0);
  r.ReadLine(line, 80);
  r.ReadLine(line, 80);
  EXPECT_EQ(line, "tw");
  EXPECT_TRUE(r.Eof());
  ASSERT_EQ(r.Open(p, false), 0);
  r.ReadLine(line, 80);
  r.ReadLine(line, 80);
  EXPECT_EQ(line, "tw\x1Ao");
}

TEST_F(DosFileTest, IntegerLines) {
  struct Case {
    const char* line;
    int status;
    std::int32_t value;
  } cases[] = {
      {"42", 0, 42},   {"   -7 rest", 0, -7}, {"+3", 0, 3},    {"12abc", 0, 12},
      {"300", 0, 300}, {"", 106, 0},          {"   ", 106, 0}, {"abc", 106, 0},
      {"- 5", 106, 0}, {"\t5", 106, 0},       {"7", 0, 7},     {"123456789", 0, 123456789},
      {"1x", 0, 1},
  };
  for (const Case& c : cases) {
    // The rule on a line already read: the same with the CR of its line end left on, and
    // HoldsInteger as its status.
    for (const std::string& line : {std::string(c.line), std::string(c.line) + "\r"}) {
      std::int32_t value = -1;
      bool outOfRange = true;
      EXPECT_EQ(TextReader::ParseIntegerLine(line, value, outOfRange), c.status) << c.line;
      if (c.status == 0) {
        EXPECT_EQ(value, c.value) << c.line;
      }
      EXPECT_EQ(TextReader::HoldsInteger(line), c.status == 0) << c.line;
    }
    std::string p = Put("i", std::string(c.line) + "\r\nnext\r\n");
    TextReader r;
    ASSERT_EQ(r.Open(p), 0);
    std::int32_t v = -1;
    EXPECT_EQ(r.ReadIntegerLine(v), c.status) << c.line;
    if (c.status == 0) {
      EXPECT_EQ(v, c.value) << c.line;
    }
    std::string next;
    r.ReadLine(next, 80);
    EXPECT_EQ(next, "next") << c.line;  // the integer line is consumed whole
  }
  // Huge numbers keep their low bits.
  std::string p = Put("big", "4294967551\r\n");
  TextReader r;
  ASSERT_EQ(r.Open(p), 0);
  std::int32_t v = 0;
  EXPECT_EQ(r.ReadIntegerLine(v), 0);
  EXPECT_EQ(v & 0xFF, 0xFF);
  EXPECT_TRUE(r.IntegerOutOfRange());
  for (const char* fits : {"2147483647", "-2147483648"}) {
    std::string q = Put("fits", std::string(fits) + "\r\n");
    TextReader f;
    ASSERT_EQ(f.Open(q), 0);
    EXPECT_EQ(f.ReadIntegerLine(v), 0);
    EXPECT_FALSE(f.IntegerOutOfRange()) << fits;
  }
}

TEST_F(DosFileTest, NumberRule) {
  struct Case {
    std::string bytes;
    int status;
    std::int16_t value;
  } cases[] = {
      {"2\r\nA\r\n", 0, 2},
      {"  \t\r\n\r\n  -12 x\r\n", 0, -12},  // blanks, control characters and line ends skipped
      {"", 0, 0},                           // end of file before a number: 0, no failure
      {"  \r\n", 0, 0},
      {"12x\r\n", 106, 0},
      {"abc\r\n", 106, 0},
      {"+\r\n", 106, 0},
      {"32767\r\n", 0, 32767},
      {"-32768\r\n", 0, -32768},
      {"32768\r\n", 106, 0},  // out of range is a failure, not a wrapped value
      {"99999999999999999999999\r\n", 106, 0},
  };
  for (const Case& c : cases) {
    std::string p = Put("n", c.bytes);
    TextReader r;
    ASSERT_EQ(r.Open(p), 0);
    std::int16_t v = -1;
    EXPECT_EQ(r.ReadNumber(v), c.status) << c.bytes;
    if (c.status == 0) {
      EXPECT_EQ(v, c.value) << c.bytes;
    }
  }
}

TEST_F(DosFileTest, TextWriterEndsLinesWithCrLfAndReportsFailures) {
  std::string p = dir_ + "/out.txt";
  TextWriter w;
  ASSERT_EQ(w.Create(p), 0);
  w.WriteLine("<<**>>");
  w.Write("x");
  EXPECT_EQ(w.Close(), 0);
  EXPECT_EQ(Slurp(p), "<<**>>\r\nx");

  TextWriter full;
  ASSERT_EQ(full.Create("/dev/full"), 0);
  full.WriteLine("lost");
  EXPECT_EQ(full.Flush(), kDiskWriteError);
  EXPECT_EQ(full.WriteLine("more"), kDiskWriteError);  // the failure sticks
  EXPECT_EQ(full.Truncate(), 0);
  EXPECT_EQ(full.Close(), kDiskWriteError);
}

TEST_F(DosFileTest, TruncateEmptiesTheFile) {
  std::string p = dir_ + "/inc";
  TextWriter w;
  ASSERT_EQ(w.Create(p), 0);
  w.WriteLine("first");
  w.Flush();
  w.WriteLine("buffered");
  EXPECT_EQ(w.Truncate(), 0);
  w.Close();
  EXPECT_EQ(Slurp(p), "");
}

TEST_F(DosFileTest, AtomicFileReplacesWholeOrNotAtAll) {
  std::string p = Put("qwd$$$$$.tmp", "old\r\n");
  {
    AtomicTextFile f;
    ASSERT_EQ(f.Create(p), 0);
    f.Writer().WriteLine("new");
    EXPECT_EQ(Slurp(p), "old\r\n");  // nothing seen before the commit
    EXPECT_EQ(f.Commit(), 0);
  }
  EXPECT_EQ(Slurp(p), "new\r\n");
  {
    AtomicTextFile f;  // dropped without a commit: the target stays, no temporary is left
    ASSERT_EQ(f.Create(p), 0);
    f.Writer().WriteLine("abandoned");
  }
  EXPECT_EQ(Slurp(p), "new\r\n");
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir_)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(DosFileTest, RecordFileAddressesRecordsByNumber) {
  std::string p = dir_ + "/ktp";
  RecordFile f;
  ASSERT_EQ(f.Create(p), 0);
  common::RecordBytes a{}, b{}, got{};
  a[0] = 1;
  b[121] = 2;
  EXPECT_EQ(f.Write(0, a), 0);
  EXPECT_EQ(f.Write(2, b), 0);
  EXPECT_EQ(f.RecordCount(), 3u);
  EXPECT_EQ(f.Read(2, got), 0);
  EXPECT_EQ(got, b);
  EXPECT_EQ(f.Read(1, got), 0);  // the gap reads as zeros
  EXPECT_EQ(got, common::RecordBytes{});
  EXPECT_EQ(f.Read(3, got), kDiskReadError);
  f.Close();
  EXPECT_EQ(fs::file_size(p), 3u * 122u);
  // A torn last record is not a record.
  Put("torn", std::string(122 + 50, 'x'));
  RecordFile t;
  ASSERT_EQ(t.Open(dir_ + "/torn"), 0);
  EXPECT_EQ(t.RecordCount(), 1u);
  EXPECT_EQ(t.Read(1, got), kDiskReadError);
}

TEST_F(DosFileTest, RecordFileWritesRunsOfRecords) {
  std::string p = dir_ + "/ktp";
  RecordFile f;
  ASSERT_EQ(f.Create(p), 0);
  std::vector<common::RecordBytes> run(3);
  for (std::size_t i = 0; i < run.size(); ++i) run[i].fill(static_cast<std::uint8_t>(i + 1));
  EXPECT_EQ(f.WriteRecords(1, run.data(), run.size()), 0);
  EXPECT_EQ(f.RecordCount(), 4u);
  common::RecordBytes got{};
  for (std::uint32_t r = 1; r <= 3; ++r) {
    EXPECT_EQ(f.Read(r, got), 0);
    EXPECT_EQ(got, run[r - 1]);
  }
  f.Close();
  EXPECT_EQ(f.WriteRecords(0, run.data(), 1), kFileNotOpen);
}

TEST_F(DosFileTest, LinesAcrossTheReadBuffer) {
  // Line ends and CRs that fall on the boundary of the 64 KiB read buffer.
  const std::size_t chunk = 64 * 1024;
  for (std::size_t at : {chunk - 2, chunk - 1, chunk, chunk + 1}) {
    std::string first(at - 1, 'a');
    std::string bytes = first + "\r\n" + "x\ry\r\n" + "tail\r";
    std::string p = Put("big", bytes);
    for (bool ctrlZ : {false, true}) {
      TextReader r;
      ASSERT_EQ(r.Open(p, ctrlZ), 0);
      std::string line;
      EXPECT_EQ(r.ReadLine(line, chunk * 2), 0);
      EXPECT_EQ(line, first) << at;
      r.ReadLine(line, 80);
      EXPECT_EQ(line, "x\ry") << at;
      r.ReadLine(line, 80);
      EXPECT_EQ(line, "tail") << at;  // a CR before the end of the file ends the line
      EXPECT_TRUE(r.Eof());
    }
  }
  // A CR at the boundary followed by text stays in the line.
  std::string p = Put("cr", std::string(chunk - 1, 'b') + "\rc\r\n");
  TextReader r;
  ASSERT_EQ(r.Open(p), 0);
  std::string line;
  r.ReadLine(line, chunk * 2);
  EXPECT_EQ(line, std::string(chunk - 1, 'b') + "\rc");
}

TEST_F(DosFileTest, BatchesOfLinesAreTheLinesOneByOne) {
  // Lines of every length around the eight bytes searched at a time, CRs inside and at the
  // end, a byte 26 inside: taken in batches of several sizes, they are what NextLine gives.
  std::string bytes;
  for (int len = 0; len <= 19; ++len) {
    bytes += std::string(static_cast<std::size_t>(len), static_cast<char>('a' + len));
    bytes += len % 3 == 0 ? "\n" : "\r\n";
    if (len == 9) bytes += "in\rside\r\r\n\n";
  }
  bytes += "after\r\nz\x1Ahidden\r\nlast\r";
  const std::string p = Put("batch", bytes);
  for (bool ctrlZ : {false, true}) {
    std::vector<std::string> expected;
    TextReader one;
    ASSERT_EQ(one.Open(p, ctrlZ), 0);
    std::string_view line;
    while (one.NextLine(line)) expected.emplace_back(line);
    for (std::size_t batch : {1u, 2u, 3u, 7u, 15u, 64u}) {
      TextReader r;
      ASSERT_EQ(r.Open(p, ctrlZ), 0);
      std::vector<std::string> got;
      std::vector<std::string_view> lines(batch);
      for (;;) {
        std::size_t n = r.NextLines(lines.data(), batch);
        for (std::size_t k = 0; k < n; ++k) got.emplace_back(lines[k]);
        if (n == batch) continue;
        if (!r.NextLine(line)) break;  // what a batch leaves, one line at a time
        got.emplace_back(line);
      }
      EXPECT_EQ(got, expected) << "batch " << batch << " ctrlZ " << ctrlZ;
      EXPECT_TRUE(r.Eof());
    }
    EXPECT_EQ(expected.back(), ctrlZ ? "z" : "last");
  }
}

TEST_F(DosFileTest, DeleteRemovesOnlyRegularFiles) {
  std::string p = Put("f", "x");
  fs::create_directory(dir_ + "/sub");
  EXPECT_EQ(DeleteFile(dir_ + "/sub"), kAccessDenied);
  EXPECT_TRUE(fs::exists(dir_ + "/sub"));
  EXPECT_EQ(DeleteFile(p), 0);
  EXPECT_FALSE(fs::exists(p));
  EXPECT_EQ(DeleteFile(p), kFileNotFound);
  // A pipe, as a device would be, stays, with either way of deleting.
  const std::string fifo = dir_ + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(DeleteFile(fifo), kAccessDenied);
  int err = 0;
  EXPECT_EQ(DeleteFileDurably(fifo, &err), kAccessDenied);
  EXPECT_TRUE(fs::is_fifo(fifo));
  // A link in a file's place goes, its target stays.
  const std::string target = Put("target", "x");
  fs::create_symlink(target, dir_ + "/link");
  EXPECT_EQ(DeleteFileDurably(dir_ + "/link", &err), kDosOk);
  EXPECT_FALSE(fs::is_symlink(dir_ + "/link"));
  EXPECT_TRUE(fs::exists(target));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Beside the DOS status, each file object keeps the errno of its failure, so that a
// person can be told the real cause.
TEST_F(DosFileTest, FailuresKeepTheSystemError) {
  Put("file", "abc\n");
  ::mkdir((dir_ + "/folder").c_str(), 0700);
  struct Case {
    const char* what;
    int status;
    int sysError;
  };
  std::vector<Case> got;
  TextReader reader;
  got.push_back({"missing file", reader.Open(dir_ + "/none"), reader.SysError()});
  got.push_back({"missing folder", reader.Open(dir_ + "/no/none"), reader.SysError()});
  got.push_back({"a folder", reader.Open(dir_ + "/folder"), reader.SysError()});
  std::string line;
  got.push_back({"read after no open", reader.ReadLine(line, 10), reader.SysError()});
  got.push_back({"an existing file", reader.Open(dir_ + "/file"), reader.SysError()});
  std::int16_t n = 0;
  got.push_back({"a line that is no number", reader.ReadNumber(n), reader.SysError()});
  TextWriter writer;
  got.push_back({"create in a missing folder", writer.Create(dir_ + "/no/out"), writer.SysError()});
  got.push_back({"create on a folder", writer.Create(dir_ + "/folder"), writer.SysError()});
  if (writer.Create("/dev/full") == 0) {
    writer.Write("x");
    got.push_back({"a full disk", writer.Flush(), writer.SysError()});
    writer.Close();
  }
  RecordFile records;
  got.push_back({"records of a missing file", records.Open(dir_ + "/none"), records.SysError()});
  ASSERT_EQ(records.Open(dir_ + "/file"), kDosOk);
  common::RecordBytes bytes{};
  got.push_back({"a record past the end", records.Read(0, bytes), records.SysError()});
  records.Close();
  got.push_back({"a record of a closed file", records.Read(0, bytes), records.SysError()});

  const std::vector<Case> want = {
      {"missing file", kFileNotFound, ENOENT},
      {"missing folder", kPathNotFound, ENOENT},
      {"a folder", kAccessDenied, EISDIR},
      {"read after no open", kFileNotOpen, EBADF},
      {"an existing file", kDosOk, 0},
      {"a line that is no number", kInvalidNumericFormat, 0},
      {"create in a missing folder", kPathNotFound, ENOENT},
      {"create on a folder", kAccessDenied, EISDIR},
      {"a full disk", kDiskWriteError, ENOSPC},
      {"records of a missing file", kFileNotFound, ENOENT},
      {"a record past the end", kDiskReadError, 0},
      {"a record of a closed file", kFileNotOpen, EBADF},
  };
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_STREQ(got[i].what, want[i].what);
    EXPECT_EQ(got[i].status, want[i].status) << want[i].what;
    EXPECT_EQ(got[i].sysError, want[i].sysError) << want[i].what;
  }
}

}  // namespace
}  // namespace platform
