// The terminal backend: presents display memory on the controlling terminal through
// ncursesw and turns the terminal's input into BIOS key codes.
#pragma once

#include <termios.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "platform/colour_map.h"
#include "platform/keyboard.h"
#include "platform/pc_display.h"

struct screen;  // ncurses SCREEN

namespace platform {

class TerminalBackend : public Backend {
 public:
  // fd: the terminal, open for reading and writing; saved: its modes before we start.
  TerminalBackend(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
  ~TerminalBackend() override { Stop(); }
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Starts ncurses on the terminal, with mouse reporting when mouse is true and the
  // terminal has it. On failure says why and leaves the terminal as it was.
  bool Start(std::string& why, bool mouse = true);
  // Drains unread input, switches mouse reporting off, ends ncurses and restores the
  // saved modes. Idempotent.
  void Stop();

  // While the terminal is smaller than 80x25, a notice takes the place of the screen and
  // keys and mouse events are dropped unread by the program; growing back redraws display
  // memory whole.
  KeyEvent ReadKey() override;
  bool KeyWaiting() override;

  // Sends the changes of display memory (the cursor and pending bells too).
  void Present();
  bool Monochrome() const { return colours_ == ColourSupport::None; }
  bool MouseReporting() const { return mouse_; }

 private:
  // One input from ncurses: a character, a key number, or a mouse event of ours.
  struct Input {
    bool IsKey = false;
    int Value = 0;
    bool IsMouse = false;
    MouseEvent Mouse{};
  };
  enum class Wait { Block, Poll };
  // Next input; Key outcome with the input filled, or Interrupted/Gone; a Poll that
  // finds nothing gives Key with got = false.
  KeyOutcome NextInput(Wait wait, Input& in, bool& got);
  std::optional<std::uint16_t> Decode(const Input& in);
  // The key sequences ncurses does not know from the terminal description, taught before
  // the first key is read (not before the first frame, which would wait for them).
  void TeachSequences();
  // Switches mouse reporting on where the terminal has it; the bytes that switch it off.
  std::string StartMouse();
  // With reporting off, a report that comes anyway is read to its end and dropped.
  void DropReportTail();
  void SetUpColours();
  // The colour pair of a combination, set up on its first use.
  int PairFor(int combination);
  void Resize();
  // In place of the screen while the terminal is smaller than 80x25: what size is needed.
  void ShowSizeNotice();
  // How the cells of one attribute byte show.
  struct CellLook {
    std::uint32_t Attrs = 0;  // curses attributes (attr_t)
    short Pair = 0;
    bool Hidden = false;
  };
  CellLook LookOf(std::uint8_t attr);
  // Sends count cells of display memory from column x of row y (0-based); looks holds what
  // this update has worked out of each attribute byte.
  void SendRun(int x, int y, const std::uint16_t* cells, int count,
               std::array<std::optional<CellLook>, 256>& looks);

  int fd_;
  termios saved_;
  ::screen* screen_ = nullptr;
  std::FILE* tty_ = nullptr;  // the stream ncurses reads and writes
  bool utf8_ = true;
  ColourSupport colours_ = ColourSupport::None;
  PairAllocator pairs_;
  std::array<std::uint16_t, kCells> shown_{};  // cells as last sent
  bool fullRedraw_ = true;
  int cursorLevel_ = -1;  // curs_set level last set
  int bellsRung_ = 0;
  std::deque<Input> pending_;  // read ahead (after an Esc) and not yet delivered
  bool gone_ = false;
  bool tooSmall_ = false;  // smaller than 80x25: the notice shows, keys are dropped
  bool mouse_ = false;     // mouse reporting is on
  bool taught_ = false;    // TeachSequences has run for this screen
};

// The notice shown while the terminal is cols x rows, smaller than 80x25.
std::string SizeNotice(int cols, int rows);

// True when NO_COLOR is set to anything but the empty string.
bool NoColorRequested();

}  // namespace platform
