// The real scrscan on bad input: broken selection files, screen attribute files that are
// empty, binary, endless or cut short, more databases than it can number, the largest
// run, and a work directory it may not write. Every run must end by itself with exit
// code 0, tell what went wrong (message log or standard error), and leave work files a
// later program can trust: a message log closed by its byte 26, a screen parameter file
// of whole records whose chain reaches every field record once, and a database list file
// only after a run that was not fatal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "common/records.h"
#include "tests/support/atr_file.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::CrLf;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::WriteFile;
namespace fs = std::filesystem;

const std::string kSel = "kte$$$$$.tmp";
const std::string kKtp = "ktp$$$$$.tmp";
const std::string kQwd = "qwd$$$$$.tmp";
const std::string kFileError = "  A file error has occured while processing";

// One field block of a screen attribute file, with the lines the scanner reads.
struct Field {
  Field(std::string name, std::string database = "DB", std::string type = "S", int length = 10,
        std::string picture = "")
      : Block(test_support::atr::Field(std::move(name), std::move(database), std::move(type),
                                       length, std::move(picture))) {}
  test_support::atr::Block Block;
};

std::vector<std::string> BlockLines(const Field& f) {
  return f.Block.Lines();
}

// A whole screen attribute file; count is the header's field count (the number of
// blocks when negative).
std::string Atr(const std::vector<Field>& fields, int count = -1, std::string_view eol = "\r\n") {
  std::vector<test_support::atr::Block> blocks;
  for (const Field& f : fields) blocks.push_back(f.Block);
  return test_support::atr::File(count < 0 ? static_cast<int>(fields.size()) : count, blocks,
                                 test_support::atr::kTag, eol);
}

// What a run must leave.
struct Expect {
  std::optional<int> Status;           // the header's Status; nullopt: no screen parameter file
  std::vector<std::string> Log;        // texts the message log holds (each as a whole line)
  std::vector<std::string> OutputHas;  // texts standard error must hold
  bool ListFile = false;               // a database list file is written
  std::optional<int> Fields;           // number of field records, when it matters
  std::optional<int> Databases;        // the header's database count, when it matters
  bool SelectionUnchanged = false;     // the selection file is left as it was

  Expect& Logs(std::vector<std::string> lines) { return Log = std::move(lines), *this; }
  Expect& Says(std::string text) { return OutputHas.push_back(std::move(text)), *this; }
  Expect& Listed() { return ListFile = true, *this; }
  Expect& FieldRecords(int n) { return Fields = n, *this; }
  Expect& DatabaseCount(int n) { return Databases = n, *this; }
  Expect& KeepsSelection() { return SelectionUnchanged = true, *this; }
};

// A run that writes the screen parameter file with this Status, or none.
Expect Header(int status) {
  Expect e;
  e.Status = status;
  return e;
}
Expect NoParamFile() {
  return Expect();
}

struct Case {
  using Layout = std::function<std::optional<std::string>(const fs::path& folder)>;
  Case(std::string what, Layout setup, Expect want, bool asOtherUser = false)
      : What(std::move(what)),
        Setup(std::move(setup)),
        Want(std::move(want)),
        AsOtherUser(asOtherUser) {}
  std::string What;
  // Lays out the run in folder (the work directory) and returns the selection file's
  // text, or nullopt for none.
  std::function<std::optional<std::string>(const fs::path& folder)> Setup;
  Expect Want;
  bool AsOtherUser = false;  // run by a user who may not write the work directory
};

class ScrscanBadInputTest : public ::testing::Test {
 protected:
  // Another user may pass through the folder to the work directories inside.
  void SetUp() override {
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }

  static std::string Dos(const fs::path& p) { return p.string() + "\\"; }

  void Check(const Case& c) {
    SCOPED_TRACE(c.What);
    const fs::path folder = root_ / std::to_string(++n_);
    fs::create_directories(folder / "scr");
    std::optional<std::string> selection = c.Setup(folder);
    if (selection) WriteFile(folder / kSel, *selection);
    std::map<std::string, std::string> before;
    for (auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) before[e.path().filename()] = ReadFile(e.path());

    int uid = -1, gid = -1;
    if (c.AsOtherUser) {
      if (::geteuid() == 0) uid = gid = 65534;  // root may write anywhere: run as nobody
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    test_support::RunResult run =
        RunProgram(SCRSCAN_BINARY, {SCRSCAN_WORD, Dos(folder)}, folder, {.Uid = uid, .Gid = gid});
    fs::permissions(folder, fs::perms::owner_all);

    ASSERT_FALSE(run.TimedOut) << "scrscan did not end";
    ASSERT_TRUE(run.Exited) << "scrscan ended by signal " << run.Signal << "\n" << run.Output;
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    for (const std::string& text : c.Want.OutputHas)
      EXPECT_NE(run.Output.find(text), std::string::npos) << text << " not in " << run.Output;
    if (c.Want.SelectionUnchanged && selection) {
      EXPECT_EQ(ReadFile(folder / kSel), *selection) << "the selection file was changed";
    }

    const bool madeLog = !c.Want.SelectionUnchanged && selection.has_value();
    if (madeLog) CheckLog(ReadFile(folder / kSel), c.Want.Log);
    CheckParamFile(folder, c.Want);
    CheckListFile(folder, c.Want, Dos(folder));
    // Files a run must not touch: the screen attribute files, and in a run that refuses
    // its input every file of the work directory.
    for (auto& [name, text] : before) {
      if (name == kSel || (name == kKtp && c.Want.Status) || name == kQwd) continue;
      EXPECT_EQ(ReadFile(folder / name), text) << name << " was changed";
    }
  }

  // The log is closed by one byte 26, after lines that each end in CR LF.
  static void CheckLog(const std::string& log, const std::vector<std::string>& want) {
    ASSERT_FALSE(log.empty()) << "the message log is empty";
    EXPECT_EQ(log.back(), '\x1a') << "the message log has no closing byte 26";
    std::string body = log.substr(0, log.size() - 1);
    EXPECT_TRUE(body.empty() || body.ends_with("\r\n")) << body;
    for (const auto& line : want) {
      EXPECT_NE(body.find(line + "\r\n"), std::string::npos) << "log lacks \"" << line << "\"\n"
                                                             << body;
    }
    if (want.empty()) {
      EXPECT_EQ(body, "") << "unexpected messages";
    }
  }

  // Whole records; the chain runs from FirstField through every field record once, in
  // database order, and ends with 0.
  static void CheckParamFile(const fs::path& folder, const Expect& want) {
    const fs::path path = folder / kKtp;
    if (!want.Status) {
      EXPECT_FALSE(fs::exists(path)) << "a screen parameter file was made";
      return;
    }
    ASSERT_TRUE(fs::exists(path)) << "no screen parameter file";
    const std::string bytes = ReadFile(path);
    ASSERT_EQ(bytes.size() % common::kRecordSize, 0u) << "a torn record: " << bytes.size();
    ASSERT_GE(bytes.size(), static_cast<std::size_t>(common::kRecordSize));
    auto record = [&](std::size_t r) {
      common::RecordBytes b{};
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(r * common::kRecordSize),
                  common::kRecordSize, b.begin());
      return b;
    };
    const std::size_t records = bytes.size() / common::kRecordSize;
    const common::ParamHeader header = common::ParamHeader::Decode(record(0));
    EXPECT_EQ(header.Status, *want.Status);
    EXPECT_EQ(header.Finished, 1);
    if (want.Databases) {
      EXPECT_EQ(header.DatabaseCount, *want.Databases);
    }

    // The field records are those after the screens of the run; the chain's first one
    // tells nothing about n, so take the smallest record number it visits.
    std::set<std::size_t> seen;
    std::uint16_t lastDb = 0;
    for (std::size_t r = header.FirstField; r != 0;) {
      ASSERT_LT(r, records) << "the chain leaves the file";
      ASSERT_TRUE(seen.insert(r).second) << "the chain visits record " << r << " twice";
      common::FieldRecord f = common::FieldRecord::Decode(record(r));
      EXPECT_GE(f.DatabaseNo, lastDb) << "the chain is out of database order at " << r;
      EXPECT_LE(f.DatabaseNo, header.DatabaseCount) << "a database number beyond the count";
      lastDb = f.DatabaseNo;
      r = f.NextField;
    }
    if (!seen.empty()) {
      EXPECT_EQ(*seen.rbegin(), records - 1) << "field records off the chain";
      EXPECT_EQ(seen.size(), records - *seen.begin()) << "field records off the chain";
    }
    if (want.Fields) {
      EXPECT_EQ(static_cast<int>(seen.size()), *want.Fields);
    }
  }

  // Written in whole, agreeing with the header, or not at all.
  static void CheckListFile(const fs::path& folder, const Expect& want, const std::string& dos) {
    const fs::path path = folder / kQwd;
    if (!want.ListFile) {
      EXPECT_FALSE(fs::exists(path)) << "a database list file was written";
      return;
    }
    ASSERT_TRUE(fs::exists(path)) << "no database list file";
    const std::string text = ReadFile(path);
    EXPECT_TRUE(text.ends_with(dos + "\r\n")) << text;
    const common::ParamHeader header = [&] {
      common::RecordBytes b{};
      std::string ktp = ReadFile(folder / kKtp);
      std::copy_n(ktp.begin(), common::kRecordSize, b.begin());
      return common::ParamHeader::Decode(b);
    }();
    EXPECT_EQ(text.substr(0, text.find('\r')), std::to_string(header.DatabaseCount));
  }

  test_support::TempDir temp_{"scrscan-faults"};
  fs::path root_ = temp_.Path();
  int n_ = 0;
};

// A selection file naming the screens, all in folder/scr.
std::string Selection(const fs::path& folder, const std::vector<std::string>& names) {
  std::vector<std::string> lines = {std::to_string(names.size()), (folder / "scr").string() + "\\"};
  for (auto& n : names) lines.push_back(n);
  return CrLf(lines);
}

// One screen A whose file holds these bytes.
std::function<std::optional<std::string>(const fs::path&)> ScreenA(std::string atr) {
  return [atr](const fs::path& folder) -> std::optional<std::string> {
    WriteFile(folder / "scr" / "A.ATR", atr);
    return Selection(folder, {"A"});
  };
}

std::function<std::optional<std::string>(const fs::path&)> SelectionText(std::string text) {
  return [text](const fs::path&) -> std::optional<std::string> { return text; };
}

const std::vector<std::string> kNotValidA = {"< Fatal error > in screen A",
                                             "  Not a valid A.ATR file."};
const std::vector<std::string> kFileErrorA = {"< Fatal error > in screen A", kFileError};

TEST_F(ScrscanBadInputTest, SelectionFiles) {
  const std::string fatal = "< Fatal error > in the selection file";
  const std::vector<Case> cases = {
      {"missing: nothing is made, standard error says why",
       [](const fs::path&) { return std::optional<std::string>(); },
       NoParamFile()
           .Says("scrscan: cannot read the selection file ")
           .Says("/kte$$$$$.tmp: No such file or directory\n")},
      {"empty", SelectionText(""),
       Header(2).Logs({fatal, "  Line 1 does not hold the number of screens"}).Says("Line 1")},
      {"a count that is not a number", SelectionText(CrLf({"three", "/tmp\\", "A", "B", "C"})),
       Header(2).Logs({fatal, "  Line 1 does not hold the number of screens"})},
      {"a negative count", SelectionText(CrLf({"-1", "/tmp\\"})),
       Header(2).Logs({fatal, "  The number of screens must be 0 to 36, not -1"})},
      {"a count above 36", SelectionText(CrLf({"37", "/tmp\\"})),
       Header(2).Logs({fatal, "  The number of screens must be 0 to 36, not 37"})},
      {"fewer names than the count", SelectionText(CrLf({"3", "/tmp\\", "A"})),
       Header(2).Logs({fatal, "  The list of screens ends before screen 2"})},
      {"a screen directory that does not exist: the screens have no fields",
       SelectionText(CrLf({"2", "/nonexistent/screens\\", "A", "B"})),
       Header(0).Listed().FieldRecords(0).DatabaseCount(0)},
      {"names that hold terminal commands reach standard error as \\xNN",
       SelectionText(CrLf({"2", "/nonexistent/\x1b]0;title\x07\\",
                           "\x1b"
                           "c",
                           "\x9b"
                           "2J"})),
       Header(0)
           .Listed()
           .Says("scrscan: screen \\x1bc: no screen attribute file "
                 "/nonexistent/\\x1b]0;title\\x07/\\x1bc.ATR\n")
           .Says("scrscan: screen \\x9b2J: no screen attribute file "
                 "/nonexistent/\\x1b]0;title\\x07/\\x9b2J.ATR\n")},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(ScrscanBadInputTest, DamagedScreenFiles) {
  std::mt19937 random(7);
  std::string binary(4096, '\0');
  for (char& b : binary) b = static_cast<char>(random());
  const std::string good = Atr({{"CUSTNO"}, {"NAME"}});
  std::string withNul = good;
  withNul.replace(withNul.find("NAME"), 4, std::string("NA\0E", 4));
  const std::string hugeLine(1 << 20, 'x');
  std::string ctrlZInBlock = good;
  ctrlZInBlock.insert(ctrlZInBlock.find("NAME"), "\x1a");
  std::string ctrlZAfterBlock = good;
  ctrlZAfterBlock.insert(ctrlZAfterBlock.rfind("<<FIELD>>"), "\x1a");

  const std::vector<Case> cases = {
      {"empty", ScreenA(""), Header(2).Logs(kNotValidA)},
      {"binary bytes", ScreenA(binary), Header(2).Logs(kNotValidA)},
      {"a NUL byte in the version tag",
       ScreenA(std::string("<<KTV2.\0"
                           "00>>\r\n",
                           14)),
       Header(2).Logs(kNotValidA)},
      {"a NUL byte in a variable name: stored, and warned about", ScreenA(withNul),
       Header(1)
           .Logs({"< Warning > in screen A", std::string("  Invalid variable name NA\0E", 28)})
           .Listed()
           .FieldRecords(2)},
      {"a single line of a megabyte", ScreenA(hugeLine), Header(2).Logs(kNotValidA)},
      {"a megabyte picture line is skipped past",
       ScreenA(Atr({{"CUSTNO", "DB", "S", 10, hugeLine}})), Header(0).Listed().FieldRecords(1)},
      {"a megabyte of digits where the field count is",
       ScreenA("<<KTV2.00>>\r\n" + CrLf(std::vector<std::string>(8, "0")) +
               std::string(1 << 20, '9') + "\r\n<<END>>\r\n"),
       Header(0).Listed().FieldRecords(0)},
      {"no line ends at all", ScreenA([&] {
         std::string s = good;
         std::erase(s, '\r');
         std::erase(s, '\n');
         return s;
       }()),
       Header(2).Logs(kNotValidA)},
      {"a byte 26 inside a field block ends the file there", ScreenA(ctrlZInBlock),
       Header(2).Logs(kFileErrorA).FieldRecords(1)},
      {"a byte 26 between blocks ends the screen cleanly", ScreenA(ctrlZAfterBlock),
       Header(0).Listed().FieldRecords(1)},
      {"a header cut before its field count", ScreenA("<<KTV2.00>>\r\n0\r\n0\r\n"),
       Header(2).Logs(kFileErrorA).FieldRecords(0)},
  };
  for (const auto& c : cases) Check(c);
}

// LF-only line ends read as CR LF do: the same screen parameter file, byte for byte.
TEST_F(ScrscanBadInputTest, LfOnlyLineEndsReadAsCrLf) {
  const std::vector<Field> fields = {{"CUSTNO", "CUSTOMER", "I", 6}, {"NAME", "CUSTOMER"}};
  std::vector<std::string> ktp;
  for (std::string_view eol : {"\r\n", "\n"}) {
    Check({"line ends of " + std::to_string(eol.size()) + " bytes", ScreenA(Atr(fields, -1, eol)),
           Header(0).Listed().FieldRecords(2).DatabaseCount(1)});
    ktp.push_back(ReadFile(root_ / std::to_string(n_) / kKtp));
  }
  EXPECT_EQ(ktp[0], ktp[1]);
}

// The second of two blocks cut after each of its lines: cut before its first line the
// file just ends; cut inside it the screen is fatal; either way the first block stays
// stored and on the chain, and the second never half stored.
TEST_F(ScrscanBadInputTest, FieldBlockCutOffAtEveryLine) {
  const std::string first = Atr({{"CUSTNO"}}, 2);
  const std::string head = first.substr(0, first.rfind("<<END>>")) + "<<FIELD>>\r\n";
  const std::vector<std::string> second = BlockLines({"NAME"});
  for (std::size_t cut = 0; cut <= second.size(); ++cut) {
    std::string atr = head;
    for (std::size_t i = 0; i < cut; ++i) atr += second[i] + "\r\n";
    const bool whole = cut == second.size();
    Expect want = (cut == 0 || whole) ? Header(0).Listed().FieldRecords(whole ? 2 : 1)
                                      : Header(2).Logs(kFileErrorA).FieldRecords(1);
    Check({"cut after line " + std::to_string(cut) + " of the block", ScreenA(atr), want});
    // The same cut without the last line's end.
    if (cut > 0 && !whole) {
      atr.resize(atr.size() - 2);
      Check({"cut inside line " + std::to_string(cut), ScreenA(atr), want});
    }
  }
}

TEST_F(ScrscanBadInputTest, MoreThan128Databases) {
  std::vector<Field> fields;
  for (int i = 1; i <= 130; ++i)
    fields.push_back({"F" + std::to_string(i), "D" + std::to_string(i)});
  Check({"130 databases named in one screen", ScreenA(Atr(fields)),
         Header(1)
             .Logs({"< Warning > in screen A",
                    "  More than 128 databases, D129 of F129 is not numbered",
                    "  More than 128 databases, D130 of F130 is not numbered"})
             .Listed()
             .FieldRecords(130)
             .DatabaseCount(128)});
  const std::string list = ReadFile(root_ / std::to_string(n_) / kQwd);
  EXPECT_NE(list.find("\r\nD128\r\n1\r\nA\r\n"), std::string::npos) << list;
  EXPECT_EQ(list.find("D129"), std::string::npos) << list;
}

TEST_F(ScrscanBadInputTest, ThirtySixScreensOf255Fields) {
  Check({"36 screens of 255 fields each, over 10 databases",
         [](const fs::path& folder) -> std::optional<std::string> {
           std::vector<std::string> names;
           for (int s = 1; s <= 36; ++s) {
             std::vector<Field> fields;
             for (int f = 1; f <= 255; ++f)
               fields.push_back({"V" + std::to_string(f % 97) + "_" + std::to_string(s),
                                 "DB" + std::to_string((s + f) % 10)});
             names.push_back("S" + std::to_string(s));
             WriteFile(folder / "scr" / (names.back() + ".ATR"), Atr(fields));
           }
           return Selection(folder, names);
         },
         Header(0).Listed().FieldRecords(36 * 255).DatabaseCount(10)});
}

// A work directory that scrscan may not write (made read-only, and the run done as an
// unprivileged user when the tests run as root): standard error says what failed, and
// nothing is left that looks like a finished run.
TEST_F(ScrscanBadInputTest, ReadOnlyWorkDirectory) {
  if (::geteuid() == 0 && !test_support::RunnableAs(65534, 65534, SCRSCAN_BINARY))
    GTEST_SKIP() << "an unprivileged user cannot reach " << SCRSCAN_BINARY;
  auto layout = [](bool logWritable, bool paramWritable) {
    return [=](const fs::path& folder) -> std::optional<std::string> {
      WriteFile(folder / "scr" / "A.ATR", Atr({{"CUSTNO"}}));
      std::string sel = Selection(folder, {"A"});
      WriteFile(folder / kSel, sel);
      const auto all = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                       fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
      const auto ro = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
      fs::permissions(folder / kSel, logWritable ? all : ro);
      if (paramWritable) {
        WriteFile(folder / kKtp, "");
        fs::permissions(folder / kKtp, all);
      }
      return sel;
    };
  };
  Case cases[] = {
      {"the selection file cannot be rewritten as the message log", layout(false, false),
       NoParamFile()
           .Says("scrscan: cannot create the message log ")
           .Says("/kte$$$$$.tmp: Permission denied\n")
           .KeepsSelection(),
       true},
      {"no screen parameter file can be made", layout(true, false),
       NoParamFile()
           .Logs({"< Fatal error > in the screen parameter file"})
           .Says("scrscan: cannot create the screen parameter file ")
           .Says("/ktp$$$$$.tmp: Permission denied\n"),
       true},
      {"the database list file cannot be made beside the others", layout(true, true),
       Header(2)
           .Logs({"< Fatal error > in the database list file", kFileError})
           .Says("scrscan: cannot write the database list file qwd$$$$$.tmp: Permission denied\n")
           .FieldRecords(1),
       true},
  };
  for (const auto& c : cases) Check(c);
}

}  // namespace
