// The line console and the terminal backend on a pseudo-terminal: the bytes a terminal
// sends go in at the master side, the key codes come out of the backend.
#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/cp437.h"
#include "platform/line_console.h"
#include "platform/pc_display.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "tests/support/key_queue.h"

namespace platform {
namespace {

class Pty {
 public:
  Pty() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    reader_ = std::thread([this] { Drain(); });
  }
  ~Pty() {
    stop_ = true;
    reader_.join();
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  int Slave() const { return slave_; }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Resize(int cols, int rows) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  void HangUp() {
    stop_ = true;
    reader_.join();
    close(master_);
    master_ = -1;
    reader_ = std::thread([] {});
  }
  // Bytes the program sent to the terminal so far, then forgets them.
  std::string TakeOutput() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(output_, {});
  }
  // Waits (up to a second) until n typed bytes are readable at the slave side.
  void WaitArrived(std::size_t n) {
    for (int i = 0; i < 100 && Unread() < static_cast<int>(n); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Waits (up to a second) until the program has read every typed byte.
  void WaitTaken() {
    for (int i = 0; i < 100 && Unread() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Bytes typed but not yet read by the program.
  int Unread() const {
    int n = -1;
    ioctl(slave_, FIONREAD, &n);
    return n;
  }

 private:
  void Drain() {
    char buf[4096];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      std::lock_guard<std::mutex> lock(mutex_);
      output_.append(buf, static_cast<std::size_t>(n));
    }
  }
  int master_ = -1, slave_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
};

TEST(SafeConsoleText, ControlBytesNeverPassRaw) {
  struct Case {
    std::string in;
    std::string utf8;
    std::string narrow;
  };
  const Case cases[] = {
      {"plain text\r\n", "plain text\r\n", "plain text\r\n"},
      {"bell\a", "bell\a", "bell\a"},
      {"\033[2J", "←[2J", "<[2J"},
      {"a\bb", "a◘b", "a#b"},
      {"\x9b"
       "31m",
       "¢31m", "c31m"},  // a C1 control in 8-bit terminals
      {"\x7f\x01", "⌂☺", "^o"},
      {"\xc9\xcd\xbb", "╔═╗", "+=+"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SafeConsoleText(c.in, true), c.utf8) << testing::PrintToString(c.in);
    EXPECT_EQ(SafeConsoleText(c.in, false), c.narrow) << testing::PrintToString(c.in);
  }
}

TEST(LineConsole, NoTerminalEndsTheWaitAtOnce) {
  LineConsole console(-1);
  EXPECT_EQ(console.ReadKey().Outcome, KeyOutcome::Gone);
}

TEST(LineConsole, ReadsOneWholeKeyAndRestoresTheModes) {
  struct Case {
    std::string typed;
    std::uint16_t code;
    int left;  // bytes of later keys left unread
  };
  const Case cases[] = {
      {"\033[21~", 0x4400, 0},                         // F10
      {"\033OP", 0x3B00, 0},                           // F1
      {"\033", 0x011B, 0},                             // a lone Esc
      {"\033c", 0x2E00, 0},                            // Alt-C
      {"\r", 0x1C0D, 0},         {"ab", 0x1E61, 1},    // one key per wait
      {"\033[1;5Dx", 0x7300, 1}, {"\x03", 0x2E03, 0},  // Ctrl-C is a key, not a signal
  };
  for (const Case& c : cases) {
    Pty pty;
    termios before{};
    tcgetattr(pty.Slave(), &before);
    LineConsole console(pty.Slave());
    // typed while the wait runs, as a user does
    std::thread typist([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      pty.Type(c.typed);
    });
    KeyEvent e = console.ReadKey();
    typist.join();
    pty.WaitArrived(static_cast<std::size_t>(c.left));
    EXPECT_EQ(e.Outcome, KeyOutcome::Key) << testing::PrintToString(c.typed);
    EXPECT_EQ(e.Code, c.code) << testing::PrintToString(c.typed);
    EXPECT_EQ(pty.Unread(), c.left) << testing::PrintToString(c.typed);
    termios after{};
    tcgetattr(pty.Slave(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
  }
}

TEST(LineConsole, HangUpEndsTheWait) {
  Pty pty;
  LineConsole console(pty.Slave());
  pty.HangUp();
  EXPECT_EQ(console.ReadKey().Outcome, KeyOutcome::Gone);
}

TEST(LineConsole, EchoIsMadeSafe) {
  Pty pty;
  LineConsole console(pty.Slave());
  console.Echo("name\033]0;x\a\r\n");
  std::string out = pty.TakeOutput();
  EXPECT_EQ(out.find('\033'), std::string::npos) << testing::PrintToString(out);
  EXPECT_NE(out.find("name"), std::string::npos);
}

class TerminalTest : public ::testing::Test {
 public:
  virtual const char* Term() const { return "xterm-256color"; }
  virtual bool Mouse() const { return true; }
  void SetUp() override {
    setenv("TERM", Term(), 1);
    unsetenv("NO_COLOR");
    signals::Install();
    Display() = PcDisplay{};
    tcgetattr(pty_.Slave(), &saved_);
    backend_ = std::make_unique<TerminalBackend>(pty_.Slave(), saved_);
    std::string why;
    ASSERT_TRUE(backend_->Start(why, Mouse())) << why;
  }
  void TearDown() override { backend_.reset(); }
  std::uint16_t Key() {
    KeyEvent e = backend_->ReadKey();
    EXPECT_EQ(e.Outcome, KeyOutcome::Key);
    return e.Code;
  }
  // The next input, which must be a mouse event, as "kind column row".
  std::string MouseInput() {
    KeyEvent e = backend_->ReadKey();
    if (e.Outcome != KeyOutcome::Mouse) return "not a mouse event";
    static const char* const kinds[] = {"click", "up", "down"};
    return std::string(kinds[static_cast<int>(e.Mouse.Kind)]) + " " +
           std::to_string(e.Mouse.Column) + " " + std::to_string(e.Mouse.Row);
  }
  Pty pty_;
  termios saved_{};
  std::unique_ptr<TerminalBackend> backend_;
};

TEST_F(TerminalTest, KeysAndEsc) {
  struct Case {
    std::string typed;
    std::vector<std::uint16_t> codes;
  };
  const std::vector<Case> cases = {
      {"\033OP", {0x3B00}},
      {"\033[21~", {0x4400}},
      {"\033[1;5D", {0x7300}},
      {"\033[1~", {0x4700}},  // Home as tmux sends it; xterm's entry lacks it
      {"\033[4~", {0x4F00}},
      {"\033[Z", {0x0F00}},
      {"\033c", {0x2E00}},
      {"\0331", {0x3B00}},  // Alt-1 .. Alt-0 stand for F1 .. F10
      {"\0335", {0x3F00}},
      {"\0330", {0x4400}},
      {"\033", {0x011B}},
      {"\033\0330", {0x011B, 0x4400}},   // Esc, then Alt-0: a lone Esc is still Esc
      {"\033\033OP", {0x011B, 0x3B00}},  // Esc, then F1: neither lost
      {"\033[", {0x011B, 0x1A5B}},       // Esc with a character that is no Alt key
      {"a\x7f\b\r\t", {0x1E61, 0x0E08, 0x0E08, 0x1C0D, 0x0F09}},
      {"\xc3\xa9", {0x0082}},
  };
  for (const Case& c : cases) {
    pty_.Type(c.typed);
    for (std::uint16_t want : c.codes) EXPECT_EQ(Key(), want) << testing::PrintToString(c.typed);
    EXPECT_FALSE(backend_->KeyWaiting()) << testing::PrintToString(c.typed);
  }
}

// Under rxvt the terminfo entry gives Ctrl-End the bytes of "clear to end of line", and
// the shifted keys their own key numbers: each still arrives as the PC key.
class RxvtTerminalTest : public TerminalTest {
 protected:
  const char* Term() const override { return "rxvt-unicode-256color"; }
};

TEST_F(RxvtTerminalTest, KeysUnderOtherNames) {
  struct Case {
    std::string typed;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"\033[8^", 0x7500},  // Ctrl-End
      {"\033[7^", 0x7700},  // Ctrl-Home
      {"\033[5^", 0x8400},  // Ctrl-PgUp
      {"\033[6^", 0x7600},  // Ctrl-PgDn
      {"\033Od", 0x7300},   // Ctrl-Left
      {"\033Oc", 0x7400},   // Ctrl-Right
      {"\033[7~", 0x4700},  // Home
      {"\033[8~", 0x4F00},  // End
      {"\033[8$", 0x4F00},  // Shift-End
      {"\033[7$", 0x4700},  // Shift-Home
      {"\033[d", 0x4B00},   // Shift-Left
      {"\033OM", 0x1C0D},   // Enter on the keypad
      {"\0330", 0x4400},    // Alt-0
  };
  for (const Case& c : cases) {
    // A key that is lost leaves the x to be read in its place, so the test never hangs.
    pty_.Type(c.typed + "x");
    EXPECT_EQ(Key(), c.code) << testing::PrintToString(c.typed);
    EXPECT_EQ(Key(), 0x2D78) << testing::PrintToString(c.typed);
  }
}

// Mouse reports as the terminal sends them, one gesture at a time (bytes of one burst
// reach ncurses as one gesture): presses of the left button and the wheel arrive at once,
// with no wait for a double click, each as an event of its own; a burst of two clicks
// gives both; releases and other buttons are nothing. An x after each shows that nothing
// more came of it. Giving the terminal back switches reporting off.
struct MouseCase {
  std::string bytes;
  std::vector<std::string> events;
};

void CheckMouseCases(TerminalTest& test, Pty& pty, const std::vector<MouseCase>& cases) {
  for (const MouseCase& c : cases) {
    pty.Type(c.bytes);
    for (const std::string& e : c.events)
      EXPECT_EQ(test.MouseInput(), e) << testing::PrintToString(c.bytes);
    pty.Type("x");
    EXPECT_EQ(test.Key(), 0x2D78) << testing::PrintToString(c.bytes);
  }
}

TEST_F(TerminalTest, MouseReportsSgr) {
  CheckMouseCases(*this, pty_,
                  {
                      {"\033[<0;22;5M", {"click 22 5"}},
                      {"\033[<0;22;5m", {}},
                      {"\033[<0;1;1M\033[<0;1;1m", {"click 1 1"}},
                      {"\033[<0;80;25M\033[<0;80;25m\033[<0;80;25M\033[<0;80;25m",
                       {"click 80 25", "click 80 25"}},
                      {"\033[<64;40;12M", {"up 40 12"}},
                      {"\033[<65;3;4M", {"down 3 4"}},
                      {"\033[<2;9;9M\033[<2;9;9m", {}},
                  });
  EXPECT_NE(pty_.TakeOutput().find("\033[?1006;1000h"), std::string::npos);
  // A mouse event is not a waiting key.
  pty_.Type("\033[<0;3;3M");
  pty_.WaitArrived(1);
  EXPECT_FALSE(backend_->KeyWaiting());
  backend_->Stop();
  EXPECT_NE(pty_.TakeOutput().find("\033[?1006;1000l"), std::string::npos);
}

// The older X10 form (tmux, screen, the linux console): ESC [ M and three bytes, each the
// value + 32: button (3 a release, 64 and 65 the wheel), column, row.
class X10TerminalTest : public TerminalTest {
 protected:
  const char* Term() const override { return "tmux-256color"; }
};

std::string X10(int button, int column, int row) {
  return std::string("\033[M") + char(32 + button) + char(32 + column) + char(32 + row);
}

TEST_F(X10TerminalTest, MouseReportsX10) {
  CheckMouseCases(*this, pty_,
                  {
                      {X10(0, 22, 5) + X10(3, 22, 5), {"click 22 5"}},
                      {X10(64, 1, 2), {"up 1 2"}},
                      {X10(65, 80, 25), {"down 80 25"}},
                      {X10(2, 9, 9) + X10(3, 9, 9), {}},
                  });
  EXPECT_NE(pty_.TakeOutput().find("\033[?1000h"), std::string::npos);
  backend_->Stop();
  EXPECT_NE(pty_.TakeOutput().find("\033[?1000l"), std::string::npos);
}

// With the mouse left off, reporting is never asked for, and a report that comes anyway
// is no key.
class NoMouseTerminalTest : public TerminalTest {
 protected:
  bool Mouse() const override { return false; }
};

TEST_F(NoMouseTerminalTest, NoReportingAndNoStrayKeys) {
  pty_.Type("\033[<0;22;5Mx");
  EXPECT_EQ(Key(), 0x2D78);
  EXPECT_EQ(pty_.TakeOutput().find("\033[?1006;1000h"), std::string::npos);
  EXPECT_FALSE(backend_->MouseReporting());
}

class NoMouseX10TerminalTest : public NoMouseTerminalTest {
 protected:
  const char* Term() const override { return "tmux-256color"; }
};

TEST_F(NoMouseX10TerminalTest, NoReportingAndNoStrayKeys) {
  pty_.Type(X10(0, 22, 5) + X10(3, 22, 5) + "x");
  EXPECT_EQ(Key(), 0x2D78);
  EXPECT_EQ(pty_.TakeOutput().find("\033[?1000h"), std::string::npos);
}

TEST_F(TerminalTest, KeyWaitingSeesTypedKeysWithoutLosingThem) {
  EXPECT_FALSE(backend_->KeyWaiting());
  pty_.Type("\033[6~x");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(backend_->KeyWaiting());
  EXPECT_EQ(Key(), 0x5100);
  EXPECT_EQ(Key(), 0x2D78);
}

TEST_F(TerminalTest, PresentSendsGlyphsAndOnlyChanges) {
  CellAt(1, 1) = 0x1FC9;  // ╔
  CellAt(2, 1) = 0x1F1B;  // a raw Esc byte in a name shows as its glyph
  pty_.Type("x");
  Key();
  std::string first = pty_.TakeOutput();
  EXPECT_NE(first.find("╔←"), std::string::npos);
  SetCursorShape(0x20, 0x20);
  CellAt(40, 12) = 0x0741;
  pty_.Type("x");
  Key();
  std::string second = pty_.TakeOutput();
  EXPECT_NE(second.find('A'), std::string::npos);
  EXPECT_LT(second.size(), 40u) << testing::PrintToString(second);
}

// A terminal backend started under the locale Locale() names, the one before put back after.
class LocaleTerminalTest : public TerminalTest {
 public:
  virtual const char* Locale() const = 0;
  void SetUp() override {
    if (const char* was = std::getenv("LC_ALL")) saved_ = was;
    setenv("LC_ALL", Locale(), 1);
    TerminalTest::SetUp();
  }
  void TearDown() override {
    TerminalTest::TearDown();
    if (saved_)
      setenv("LC_ALL", saved_->c_str(), 1);
    else
      unsetenv("LC_ALL");
  }
  // Fills the screen with runs of letters and double lines in two colour combinations,
  // presents it, then changes runs of cells with unchanged ones between them (at both ends
  // of a row, and the last cell) and presents again; check(when) looks after each.
  template <typename Check>
  void PresentTwice(Check check) {
    for (int y = 1; y <= kRows; ++y)
      for (int x = 1; x <= kColumns; ++x)
        CellAt(x, y) = static_cast<std::uint16_t>(((x / 7 + y) % 4 == 0 ? 0x1E : 0x17) << 8 |
                                                  (x % 5 == 0 ? 0xCD : 'a' + (x + y) % 26));
    backend_->Present();
    check("the first screen");
    for (int x : {1, 2, 3, 9, 40, 41, 79, 80}) CellAt(x, 7) = 0x4F41;
    CellAt(1, 8) = 0x1FC9;
    CellAt(80, 25) = 0x2E62;
    backend_->Present();
    check("after the changes");
  }
  // The attributes and pair of each cell must be alike exactly where its attribute bytes are.
  static void SameLooksForSameAttributes(const char* when, int x, int y, attr_t attrs, short pair) {
    static std::map<std::uint8_t, std::pair<attr_t, short>> looks;
    static std::map<std::pair<attr_t, short>, std::uint8_t> attrOf;
    if (x == 1 && y == 1) looks.clear(), attrOf.clear();
    const auto attr = static_cast<std::uint8_t>(CellAt(x, y) >> 8);
    const std::pair<attr_t, short> look{attrs, pair};
    EXPECT_EQ(looks.emplace(attr, look).first->second, look)
        << when << ": attribute " << int{attr} << " at " << x << "," << y;
    EXPECT_EQ(attrOf.emplace(look, attr).first->second, attr)
        << when << ": attribute " << int{attr} << " looks like another at " << x << "," << y;
  }

 private:
  std::optional<std::string> saved_;
};

class Utf8TerminalTest : public LocaleTerminalTest {
 public:
  const char* Locale() const override { return "C.UTF-8"; }
};

class NarrowTerminalTest : public LocaleTerminalTest {
 public:
  const char* Locale() const override { return "C"; }
};

TEST_F(Utf8TerminalTest, PresentPlacesEveryRunOfChangesWhereItBelongs) {
  PresentTwice([](const char* when) {
    for (int y = 1; y <= kRows; ++y) {
      for (int x = 1; x <= kColumns; ++x) {
        cchar_t cc;
        ASSERT_NE(mvwin_wch(stdscr, y - 1, x - 1, &cc), ERR);
        wchar_t text[CCHARW_MAX + 1] = {};
        attr_t attrs = 0;
        short pair = 0;
        getcchar(&cc, text, &attrs, &pair, nullptr);
        ASSERT_EQ(static_cast<char32_t>(text[0]), kCp437ToUnicode[CellAt(x, y) & 0xFF])
            << when << " at " << x << "," << y;
        SameLooksForSameAttributes(when, x, y, attrs & ~A_CHARTEXT, pair);
      }
    }
  });
}

TEST_F(NarrowTerminalTest, PresentPlacesEveryRunOfChangesWhereItBelongs) {
  // Without UTF-8 letters stay letters and the frame's lines are the terminal's own.
  PresentTwice([](const char* when) {
    for (int y = 1; y <= kRows; ++y) {
      for (int x = 1; x <= kColumns; ++x) {
        const chtype c = mvwinch(stdscr, y - 1, x - 1);
        ASSERT_NE(c, static_cast<chtype>(ERR));
        const auto ch = static_cast<std::uint8_t>(CellAt(x, y) & 0xFF);
        if (ch < 0x80)
          ASSERT_EQ(static_cast<char>(c & A_CHARTEXT), static_cast<char>(ch))
              << when << " at " << x << "," << y;
        else
          ASSERT_NE(c & A_ALTCHARSET, 0u) << when << ": no line at " << x << "," << y;
        SameLooksForSameAttributes(when, x, y, c & A_ATTRIBUTES & ~A_ALTCHARSET & ~A_COLOR,
                                   static_cast<short>(PAIR_NUMBER(c)));
      }
    }
  });
}

TEST(SizeNotice, NamesTheSizeNeededAndTheSizeFound) {
  EXPECT_EQ(SizeNotice(60, 20), "Enlarge the window to 80x25 (now 60x20)");
  EXPECT_EQ(SizeNotice(80, 24), "Enlarge the window to 80x25 (now 80x24)");
}

// Smaller than 80x25: a notice instead of the screen, and keys typed meanwhile are not
// the program's. Large enough again: display memory drawn whole, keys delivered again.
TEST_F(TerminalTest, TooSmallShowsANoticeDropsKeysAndGrowingBackRedraws) {
  for (int x = 1; x <= 80; ++x) CellAt(x, 25) = static_cast<std::uint16_t>(0x0700 | ('0' + x % 10));
  pty_.Type("x");
  Key();
  pty_.TakeOutput();

  struct Step {
    int cols, rows;
    std::vector<std::string> notice;  // its lines, as wrapped to the width
  };
  const Step steps[] = {
      {60, 20, {"Enlarge the window to 80x25 (now 60x20)"}},
      {79, 30, {"Enlarge the window to 80x25 (now 79x30)"}},
      {20, 8, {"Enlarge the window", "to 80x25 (now 20x8)"}},
  };
  for (const Step& step : steps) {
    pty_.Resize(step.cols, step.rows);
    raise(SIGWINCH);
    std::string smallOutput;
    std::thread grower([&] {
      pty_.Type("y\033[<0;5;5M");  // typed and clicked at the notice: dropped
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      pty_.WaitTaken();
      smallOutput = pty_.TakeOutput();
      pty_.Resize(80, 25);
      raise(SIGWINCH);
      pty_.Type("z");
    });
    std::uint16_t key = Key();
    grower.join();
    EXPECT_EQ(key, 0x2C7A) << step.cols << "x" << step.rows << ": a key typed at the notice";
    for (const std::string& line : step.notice)
      EXPECT_NE(smallOutput.find(line), std::string::npos)
          << line << " not in " << testing::PrintToString(smallOutput);
    EXPECT_EQ(smallOutput.find("1234567890"), std::string::npos) << "the screen drawn while small";
    std::string redraw = pty_.TakeOutput();
    EXPECT_NE(redraw.find("1234567890123456789"), std::string::npos)
        << "row 25 not drawn again: " << testing::PrintToString(redraw);
    EXPECT_EQ(redraw.find("Enlarge"), std::string::npos);
  }
}

TEST_F(TerminalTest, BellsAndCursorShapes) {
  pty_.Type("x");
  Key();
  pty_.TakeOutput();
  SoundBell();
  SoundBell();
  pty_.Type("x");
  Key();
  std::string rung = pty_.TakeOutput();
  EXPECT_EQ(std::count(rung.begin(), rung.end(), '\a'), 2) << testing::PrintToString(rung);
  pty_.Type("x");
  Key();
  std::string quiet = pty_.TakeOutput();
  EXPECT_EQ(quiet.find('\a'), std::string::npos) << "a bell rung twice";

  // xterm: civis hides, cvvis is the tall cursor, cnorm the normal one
  struct Case {
    std::uint8_t start, end;
    const char* sequence;
  };
  const Case cases[] = {
      {0x20, 0x20, "\033[?25l"},
      {3, 7, "\033[?12;25h"},
      {6, 7, "\033[?12l\033[?25h"},
  };
  for (const Case& c : cases) {
    SetCursorShape(c.start, c.end);
    pty_.Type("x");
    Key();
    std::string out = pty_.TakeOutput();
    EXPECT_NE(out.find(c.sequence), std::string::npos) << testing::PrintToString(out);
  }
}

TEST_F(TerminalTest, HangUpEndsTheWait) {
  pty_.HangUp();
  EXPECT_EQ(backend_->ReadKey().Outcome, KeyOutcome::Gone);
  EXPECT_EQ(backend_->ReadKey().Outcome, KeyOutcome::Gone);
}

TEST_F(TerminalTest, StopRestoresModesAndDrainsInput) {
  pty_.Type("typed ahead");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  backend_->Stop();
  backend_->Stop();  // a second stop does nothing more
  termios after{};
  tcgetattr(pty_.Slave(), &after);
  EXPECT_EQ(after.c_lflag, saved_.c_lflag);
  EXPECT_EQ(after.c_iflag, saved_.c_iflag);
  EXPECT_EQ(after.c_oflag, saved_.c_oflag);
  EXPECT_EQ(pty_.Unread(), 0);
}

using TerminalDeathTest = TerminalTest;

// A terminating signal during the wait ends it as interrupted (in a child process, as
// the flag stays set for the rest of the run).
TEST_F(TerminalDeathTest, SignalEndsTheWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::thread([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          kill(getpid(), SIGTERM);
        }).detach();
        KeyEvent e = backend_->ReadKey();
        std::_Exit(e.Outcome == KeyOutcome::Interrupted ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// With a backend already in place (a test's), starting the display starts nothing and
// reports the mode the test set; the line console does not replace it either.
TEST(StartVideo, KeepsAnInstalledBackend) {
  test_support::KeyQueue headless;
  test_support::ScopedBackend scoped(headless);
  Display().VideoMode = kModeMonoColour;
  VideoProbe probe = StartVideo();
  EXPECT_EQ(probe.Mode, kModeMonoColour);
  EXPECT_EQ(CurrentBackend(), &headless);
  StartLineConsole();
  EXPECT_EQ(CurrentBackend(), &headless);
  StopVideo();
  EXPECT_EQ(CurrentBackend(), &headless);
}

}  // namespace
}  // namespace platform
