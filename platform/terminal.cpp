#include "platform/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/signals.h"

namespace platform {
namespace {

// A lone Esc arrives after this many milliseconds; the keys of a sequence come faster.
constexpr int kEscapeDelayMs = 25;

std::string TermString(const char* capName) {
  char* s = tigetstr(const_cast<char*>(capName));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

chtype LineChar(LinePiece p) {
  switch (p) {
    case LinePiece::Horizontal:
      return ACS_HLINE;
    case LinePiece::Vertical:
      return ACS_VLINE;
    case LinePiece::TopLeft:
      return ACS_ULCORNER;
    case LinePiece::TopRight:
      return ACS_URCORNER;
    case LinePiece::BottomLeft:
      return ACS_LLCORNER;
    case LinePiece::BottomRight:
      return ACS_LRCORNER;
    case LinePiece::TeeRight:
      return ACS_LTEE;
    case LinePiece::TeeLeft:
      return ACS_RTEE;
    case LinePiece::TeeDown:
      return ACS_TTEE;
    case LinePiece::TeeUp:
      return ACS_BTEE;
    case LinePiece::Cross:
      return ACS_PLUS;
    case LinePiece::Shade:
      return ACS_CKBOARD;
    case LinePiece::None:
      break;
  }
  return 0;
}

// What ncurses reports for a mouse event (its button state and 0-based cell), as one of
// the events the programs know; none for the rest (releases, other buttons).
std::optional<MouseEvent> MouseEventOf(unsigned long state, int x, int y) {
  MouseEvent e;
  e.Column = x + 1;
  e.Row = y + 1;
  constexpr unsigned long kLeft =
      BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_TRIPLE_CLICKED;
  if (state & kLeft) {
    e.Kind = MouseKind::Click;
  } else if (state & BUTTON4_PRESSED) {
    e.Kind = MouseKind::WheelUp;
  } else if (state & BUTTON5_PRESSED) {
    e.Kind = MouseKind::WheelDown;
  } else {
    return std::nullopt;
  }
  if (e.Column < 1 || e.Row < 1) return std::nullopt;
  return e;
}

}  // namespace

bool NoColorRequested() {
  const char* v = std::getenv("NO_COLOR");
  return v != nullptr && v[0] != '\0';
}

bool TerminalBackend::Start(std::string& why, bool mouse) {
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  // One stream of its own for ncurses, read and written (it reads and writes the
  // descriptor itself).
  const int ttyFd = dup(fd_);
  if (ttyFd >= 0) tty_ = fdopen(ttyFd, "r+");
  if (tty_ == nullptr) {
    why = std::string("cannot use the terminal: ") + std::strerror(errno);
    if (ttyFd >= 0) close(ttyFd);
    return false;
  }
  // On the linux console ncurses would load the gpm library for the mouse (which leaves
  // its allocations behind); the console's own X10 reports, which gpm hands to programs
  // that ask for them, take the same way as every other terminal's. A user's setting stays.
  setenv("NCURSES_GPM_TERMS", "", 0);
  screen_ = newterm(nullptr, tty_, tty_);
  if (screen_ == nullptr) {
    const char* term = std::getenv("TERM");
    why = std::string("terminal type \"") + (term != nullptr ? term : "") +
          "\" is not known; an 80x25 text terminal is needed";
    std::fclose(tty_);
    tty_ = nullptr;
    tcsetattr(fd_, TCSANOW, &saved_);
    return false;
  }
  set_term(screen_);
  // Until its first endwin ncurses sends what it has after every cursor movement, a write
  // for each piece of a frame. Suspended and resumed at once (before colours are on, so
  // that the resume leaves the terminal's palette alone), each frame leaves in one write.
  endwin();
  doupdate();
  if (TermString("cup").empty()) {
    const char* term = std::getenv("TERM");
    why = std::string("terminal type \"") + (term != nullptr ? term : "") +
          "\" cannot address the cursor; an 80x25 text terminal is needed";
    Stop();
    return false;
  }
  if (COLS < kColumns || LINES < kRows) {
    why = "terminal is " + std::to_string(COLS) + "x" + std::to_string(LINES) +
          "; at least 80x25 is needed";
    Stop();
    return false;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  wtimeout(stdscr, 0);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  taught_ = false;
  SetUpColours();
  const std::string mouseOff = mouse ? StartMouse() : std::string();

  // What a crash sends to put the screen back before the signal goes on.
  std::string reset = mouseOff + TermString("sgr0") + TermString("cnorm") + TermString("rmkx") +
                      TermString("rmcup");
  signals::SetCrashRestore(fd_, saved_, reset);
  fullRedraw_ = true;
  return true;
}

void TerminalBackend::TeachSequences() {
  auto seqs = KnownSequences();
  for (std::size_t i = 0; i < seqs.size(); ++i) {
    std::string s(seqs[i].Bytes);
    if (key_defined(s.c_str()) == 0) define_key(s.c_str(), kTaughtKeyBase + static_cast<int>(i));
  }
}

std::string TerminalBackend::StartMouse() {
  // Only a terminal that describes its mouse reports (kmous) is asked to send them.
  if (TermString("kmous").empty()) return {};
  // Every button event, so that ncurses never drops part of a run of reports; the
  // presses of the left button and the wheel are taken, the rest ignored.
  const mmask_t wanted = ALL_MOUSE_EVENTS;
  if (mousemask(wanted, nullptr) == 0) return {};
  // Each press at once: a click on the item under the bar is told by position, not time.
  mouseinterval(0);
  mouse_ = true;
  // The bytes ncurses switches reporting with (XM, or xterm's mode 1000), for "off".
  std::string xm = TermString("XM");
  if (xm.empty()) xm = "\033[?1000%?%p1%{1}%=%th%el%;";
  const char* off = tiparm(xm.c_str(), 0);
  return off != nullptr ? std::string(off) : std::string("\033[?1000l");
}

void TerminalBackend::DropReportTail() {
  // ncurses stops at the report's start (kmous) while its mouse is off; the rest of the
  // report would come as typed characters. SGR: digits and ';' up to M or m; X10: three
  // bytes. A short wait for each: the bytes of one report come together.
  const bool sgr = TermString("kmous").find('<') != std::string::npos;
  wtimeout(stdscr, 50);
  for (int n = 0; n < (sgr ? 16 : 3); ++n) {
    wint_t wch = 0;
    int r = wget_wch(stdscr, &wch);
    if (r != OK) break;
    if (sgr && !(wch == ';' || (wch >= '0' && wch <= '9'))) {
      if (wch != 'M' && wch != 'm') pending_.push_back({false, static_cast<int>(wch)});
      break;
    }
  }
  wtimeout(stdscr, 0);
}

void TerminalBackend::SetUpColours() {
  colours_ = ColourSupport::None;
  if (NoColorRequested() || !has_colors()) return;
  if (start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS >= PairsNeeded(ColourSupport::Sixteen)) {
    colours_ = ColourSupport::Sixteen;
  } else if (COLORS >= 8 && COLOR_PAIRS >= PairsNeeded(ColourSupport::Eight)) {
    colours_ = ColourSupport::Eight;
  } else {
    return;
  }
  // Every cell names its colours, so pair 0 can stay the terminal's own: the reset at the
  // end of each update is then short. Pairs are set up as the cells first need them.
  if (use_default_colors() == ERR) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  pairs_.Reset(COLOR_PAIRS, PairsNeeded(colours_));
}

int TerminalBackend::PairFor(int combination) {
  int pair = pairs_.Find(combination);
  if (pair != 0) return pair;
  // Asked only when every pair is taken: which combinations display memory shows.
  std::vector<bool> shown;
  pair = pairs_.Give(combination, [&](int held) {
    if (shown.empty()) {
      shown.assign(static_cast<std::size_t>(PairsNeeded(colours_)), false);
      for (std::uint16_t cell : Display().Memory)
        shown[static_cast<std::size_t>(
            MapAttribute(static_cast<std::uint8_t>(cell >> 8), colours_).Pair)] = true;
    }
    return static_cast<bool>(shown[static_cast<std::size_t>(held)]);
  });
  if (pair != 0) {
    int fg = 0, bg = 0;
    PairColours(colours_, combination, fg, bg);
    init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
  }
  return pair;
}

void TerminalBackend::Stop() {
  if (screen_ != nullptr) {
    set_term(screen_);
    if (mouse_) {
      mousemask(0, nullptr);  // the shell's terminal never gets mouse reports
      mouse_ = false;
    }
    tcflush(fd_, TCIFLUSH);  // no typed-ahead bytes for the shell
    curs_set(1);
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    signals::ClearCrashRestore();
  }
  if (tty_ != nullptr) std::fclose(tty_);
  tty_ = nullptr;
  tcsetattr(fd_, TCSAFLUSH, &saved_);
}

static_assert(sizeof(attr_t) <= sizeof(std::uint32_t));

TerminalBackend::CellLook TerminalBackend::LookOf(std::uint8_t attr) {
  TerminalStyle st = MapAttribute(attr, colours_);
  CellLook look;
  if (st.Bold) look.Attrs |= A_BOLD;
  if (st.Blink) look.Attrs |= A_BLINK;
  if (st.Reverse) look.Attrs |= A_REVERSE;
  look.Hidden = st.Hidden;
  look.Pair = colours_ == ColourSupport::None ? 0 : static_cast<short>(PairFor(st.Pair));
  return look;
}

void TerminalBackend::SendRun(int x, int y, const std::uint16_t* cells, int count,
                              std::array<std::optional<CellLook>, 256>& looks) {
  // Cells in a row mostly repeat (blanks, frame lines): each new cell is worked out once
  // and its neighbours copy it.
  std::array<cchar_t, kColumns> wide;
  std::array<chtype, kColumns> narrow;
  std::uint16_t last = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint16_t cell = cells[i];
    if (i > 0 && cell == last) {
      if (utf8_)
        wide[i] = wide[i - 1];
      else
        narrow[i] = narrow[i - 1];
      continue;
    }
    last = cell;
    const auto attr = static_cast<std::uint8_t>(cell >> 8);
    if (!looks[attr]) looks[attr] = LookOf(attr);
    const CellLook& look = *looks[attr];
    const auto ch = look.Hidden ? std::uint8_t{' '} : static_cast<std::uint8_t>(cell & 0xFF);
    if (utf8_) {
      wchar_t text[2] = {static_cast<wchar_t>(kCp437ToUnicode[ch]), L'\0'};
      setcchar(&wide[i], text, static_cast<attr_t>(look.Attrs), look.Pair, nullptr);
    } else {
      NarrowGlyph g = Cp437Narrow(ch);
      chtype c = g.Piece != LinePiece::None ? LineChar(g.Piece) : 0;
      if (c == 0) c = static_cast<unsigned char>(g.Ascii);
      narrow[i] = c | static_cast<attr_t>(look.Attrs) | COLOR_PAIR(look.Pair);
    }
  }
  // Placed as they are: no wrapping and no cursor movement, every glyph one column wide.
  if (utf8_)
    mvwadd_wchnstr(stdscr, y, x, wide.data(), count);
  else
    mvwaddchnstr(stdscr, y, x, narrow.data(), count);
}

std::string SizeNotice(int cols, int rows) {
  return "Enlarge the window to " + std::to_string(kColumns) + "x" + std::to_string(kRows) +
         " (now " + std::to_string(cols) + "x" + std::to_string(rows) + ")";
}

void TerminalBackend::ShowSizeNotice() {
  // The words wrapped to the width, the lines centred; what does not fit is cut.
  std::vector<std::string> textRows;
  std::string word, row;
  std::string text = SizeNotice(COLS, LINES) + " ";
  for (char c : text) {
    if (c != ' ') {
      word.push_back(c);
      continue;
    }
    if (!row.empty() && static_cast<int>(row.size() + 1 + word.size()) > COLS) {
      textRows.push_back(row);
      row.clear();
    }
    row += (row.empty() ? "" : " ") + word;
    word.clear();
  }
  if (!row.empty()) textRows.push_back(row);
  werase(stdscr);
  int top = std::max(0, (LINES - static_cast<int>(textRows.size())) / 2);
  for (std::size_t i = 0; i < textRows.size() && top + static_cast<int>(i) < LINES; ++i) {
    int width = std::min(static_cast<int>(textRows[i].size()), COLS);
    mvwaddnstr(stdscr, top + static_cast<int>(i), std::max(0, (COLS - width) / 2),
               textRows[i].c_str(), width);
  }
  clearok(curscr, TRUE);  // the terminal may have cut or moved what it showed
  leaveok(stdscr, TRUE);
  if (cursorLevel_ != 0) {
    curs_set(0);
    cursorLevel_ = 0;
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalBackend::Present() {
  if (screen_ == nullptr) return;
  if (tooSmall_) return;  // the notice stays until the terminal is large enough
  const PcDisplay& d = Display();
  int rows = std::min(LINES, kRows);
  int cols = std::min(COLS, kColumns);
  // Each run of changed cells in a row goes to ncurses at once.
  std::array<std::optional<CellLook>, 256> looks;
  for (int y = 0; y < rows; ++y) {
    const std::size_t rowStart = static_cast<std::size_t>(y * kColumns);
    const std::uint16_t* memory = d.Memory.data() + rowStart;
    std::uint16_t* shown = shown_.data() + rowStart;
    for (int x = 0; x < cols;) {
      if (!fullRedraw_ && shown[x] == memory[x]) {
        ++x;
        continue;
      }
      const int first = x;
      while (x < cols && (fullRedraw_ || shown[x] != memory[x])) {
        shown[x] = memory[x];
        ++x;
      }
      SendRun(first, y, memory + first, x - first, looks);
    }
  }
  if (fullRedraw_) clearok(curscr, TRUE);
  fullRedraw_ = false;

  bool visible = d.CursorX <= cols && d.CursorY <= rows;
  int level = (CursorHidden() || !visible) ? 0 : CursorTall() ? 2 : 1;
  // A hidden cursor stays wherever the update left it: no bytes spent on moving it.
  leaveok(stdscr, level == 0 ? TRUE : FALSE);
  if (level != 0) wmove(stdscr, d.CursorY - 1, d.CursorX - 1);
  if (level != cursorLevel_) {
    if (curs_set(level) == ERR && level == 2) curs_set(1);
    cursorLevel_ = level;
  }
  wnoutrefresh(stdscr);
  doupdate();
  // Bells after the screen, so that the sound comes with what caused it; a burst rings
  // a few times at most.
  int bells = std::min(d.Bells - bellsRung_, 3);
  for (int i = 0; i < bells; ++i) beep();
  bellsRung_ = d.Bells;
}

void TerminalBackend::Resize() {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
  resize_term(ws.ws_row, ws.ws_col);
  werase(stdscr);
  tooSmall_ = COLS < kColumns || LINES < kRows;
  if (tooSmall_) {
    ShowSizeNotice();
    return;
  }
  fullRedraw_ = true;  // all of display memory again
  Present();
}

KeyOutcome TerminalBackend::NextInput(Wait wait, Input& in, bool& got) {
  got = false;
  if (!pending_.empty()) {
    in = pending_.front();
    pending_.pop_front();
    got = true;
    return KeyOutcome::Key;
  }
  if (!taught_) {
    TeachSequences();
    taught_ = true;
  }
  for (;;) {
    if (signals::Interrupted()) return KeyOutcome::Interrupted;
    if (gone_) return KeyOutcome::Gone;
    if (signals::TakeResize()) Resize();
    wint_t wch = 0;
    int r = wget_wch(stdscr, &wch);
    if (r == KEY_CODE_YES) {
      if (wch == KEY_RESIZE) {
        Resize();
        continue;
      }
      if (wch == KEY_MOUSE && !mouse_) {
        DropReportTail();
        continue;
      }
      if (wch == KEY_MOUSE) {
        MEVENT m{};
        if (getmouse(&m) != OK) continue;
        std::optional<MouseEvent> e = MouseEventOf(m.bstate, m.x, m.y);
        if (!e) continue;  // a release, another button: nothing the programs use
        in = {};
        in.IsMouse = true;
        in.Mouse = *e;
        // Reports that come in one burst reach us as one gesture: a double or triple
        // click is that many clicks, each of which counts.
        const int more = (m.bstate & BUTTON1_TRIPLE_CLICKED)   ? 2
                         : (m.bstate & BUTTON1_DOUBLE_CLICKED) ? 1
                                                               : 0;
        for (int i = 0; i < more; ++i) pending_.push_front(in);
        got = true;
        return KeyOutcome::Key;
      }
      in = {true, static_cast<int>(wch)};
      got = true;
      return KeyOutcome::Key;
    }
    if (r == OK) {
      in = {false, static_cast<int>(wch)};
      got = true;
      return KeyOutcome::Key;
    }
    if (wait == Wait::Poll) return KeyOutcome::Key;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {signals::WakeFd(), POLLIN, 0}};
    int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      gone_ = true;
      continue;
    }
    if (fds[1].fd >= 0 && (fds[1].revents & POLLIN)) signals::DrainWake();
    if (fds[0].revents & (POLLERR | POLLNVAL)) {
      gone_ = true;
    } else if (fds[0].revents & (POLLIN | POLLHUP)) {
      int avail = 0;
      // Readable with nothing to read: the terminal has hung up.
      if (ioctl(fd_, FIONREAD, &avail) != 0 || avail == 0) gone_ = true;
    }
  }
}

std::optional<std::uint16_t> TerminalBackend::Decode(const Input& in) {
  if (in.IsKey) {
    const char* name = keyname(in.Value);
    return CursesKeyCode(in.Value, name != nullptr ? name : "");
  }
  return TypedCharCode(static_cast<char32_t>(in.Value));
}

KeyEvent TerminalBackend::ReadKey() {
  Present();
  for (;;) {
    Input in;
    bool got = false;
    KeyOutcome o = NextInput(Wait::Block, in, got);
    if (o != KeyOutcome::Key) return {o, 0};
    if (!got || tooSmall_) continue;  // keys typed at the notice are not the program's
    if (in.IsMouse) {
      KeyEvent e{KeyOutcome::Mouse, 0};
      e.Mouse = in.Mouse;
      return e;
    }
    if (!in.IsKey && in.Value == 27) {
      // Esc and a character at once is Alt with it (Alt-digits are the F-keys); a lone
      // Esc stays Esc, and whatever came after it is kept for the next read.
      Input next;
      bool more = false;
      KeyOutcome o2 = NextInput(Wait::Poll, next, more);
      if (o2 == KeyOutcome::Key && more) {
        if (!next.IsKey && !next.IsMouse) {
          if (auto alt = EscCharKeyCode(static_cast<char32_t>(next.Value))) return {o2, *alt};
        }
        pending_.push_front(next);
      }
      return {KeyOutcome::Key, 0x011B};
    }
    if (auto code = Decode(in)) return {KeyOutcome::Key, *code};
    // anything else (keys the programs do not know) is not a key
  }
}

bool TerminalBackend::KeyWaiting() {
  for (;;) {
    while (!pending_.empty() && pending_.front().IsMouse) pending_.pop_front();
    if (!pending_.empty()) return true;
    Input in;
    bool got = false;
    if (NextInput(Wait::Poll, in, got) != KeyOutcome::Key || !got) return false;
    if (tooSmall_ || in.IsMouse) continue;  // only a wait for input uses a mouse event
    if ((!in.IsKey && in.Value == 27) || Decode(in)) {
      pending_.push_back(in);
      return true;
    }
  }
}

}  // namespace platform
