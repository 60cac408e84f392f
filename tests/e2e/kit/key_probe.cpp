// key_probe OUTFILE: starts the display on the terminal, draws a box in code page 437
// characters, and writes the code of every key that arrives to OUTFILE (one hex code a
// line) and onto the screen, until Ctrl-Q; Ctrl-K crashes it (SIGSEGV). A mouse event is
// written as "MOUSE click|up|down COLUMN ROW". A wait that ends without a key is written as
// "END Interrupted" or "END Gone". With DBDEF_NO_MOUSE=1 mouse reporting stays off.
// key_probe --line OUTFILE: the plain-line console used before the screen starts: writes
// a line (with an escape sequence in it, which must not act) and waits for one key.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/keyboard.h"
#include "platform/pc_display.h"
#include "platform/video.h"

namespace {

using platform::CellAt;

void Put(int x, int y, std::uint8_t attr, const std::string& text) {
  for (unsigned char c : text) {
    if (x > platform::kColumns) break;
    CellAt(x++, y) = static_cast<std::uint16_t>((attr << 8) | c);
  }
}

void DrawBox(int left, int top, int width, int height, bool dbl, std::uint8_t attr) {
  const unsigned char* p = dbl ? reinterpret_cast<const unsigned char*>("\xC9\xCD\xBB\xBA\xC8\xBC")
                               : reinterpret_cast<const unsigned char*>("\xDA\xC4\xBF\xB3\xC0\xD9");
  int right = left + width - 1, bottom = top + height - 1;
  for (int x = left; x <= right; ++x) {
    CellAt(x, top) = static_cast<std::uint16_t>((attr << 8) | p[1]);
    CellAt(x, bottom) = static_cast<std::uint16_t>((attr << 8) | p[1]);
  }
  for (int y = top; y <= bottom; ++y) {
    CellAt(left, y) = static_cast<std::uint16_t>((attr << 8) | p[3]);
    CellAt(right, y) = static_cast<std::uint16_t>((attr << 8) | p[3]);
  }
  CellAt(left, top) = static_cast<std::uint16_t>((attr << 8) | p[0]);
  CellAt(right, top) = static_cast<std::uint16_t>((attr << 8) | p[2]);
  CellAt(left, bottom) = static_cast<std::uint16_t>((attr << 8) | p[4]);
  CellAt(right, bottom) = static_cast<std::uint16_t>((attr << 8) | p[5]);
}

}  // namespace

int LineConsole(std::FILE* out) {
  platform::VideoGuard guard;
  platform::StartLineConsole();
  platform::ConsoleWrite(" Line console \x1b[2J\x1b]0;title\x07 shown safely\r\n");
  platform::ConsoleWrite(" press F10 to abort\r\n");
  try {
    std::fprintf(out, "%04X\n", platform::BiosReadKey());
  } catch (const platform::KeyWaitEnded& e) {
    std::fprintf(out, "END %s\n",
                 e.Outcome == platform::KeyOutcome::Interrupted ? "Interrupted" : "Gone");
  }
  std::fclose(out);
  return 0;
}

int main(int argc, char** argv) {
  bool line = argc == 3 && std::string(argv[1]) == "--line";
  if (argc != 2 && !line) {
    std::fprintf(stderr, "usage: key_probe [--line] OUTFILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[argc - 1], "w");
  if (out == nullptr) return 2;
  if (line) return LineConsole(out);
  platform::VideoGuard guard;
  const char* noMouse = std::getenv("DBDEF_NO_MOUSE");
  platform::SetMouseWanted(noMouse == nullptr || std::string(noMouse) != "1");
  platform::VideoProbe probe = platform::StartVideo();
  if (probe.Mode == platform::kModeInvalid) {
    std::fprintf(out, "INVALID %s\n", probe.Why.c_str());
    std::fclose(out);
    return 3;
  }
  std::fprintf(out, "MODE %d PID %d\n", probe.Mode, static_cast<int>(getpid()));
  std::fflush(out);

  platform::Display().ConsoleAttr = 0x07;
  platform::ConsoleClearScreen();
  Put(1, 1, 0x0F, "KEY PROBE READY");
  DrawBox(1, 3, 30, 5, true, 0x1F);
  Put(3, 4, 0x1E, "Double \xB0\xB1\xB2\xDB \x10\x11 end");
  Put(3, 5, 0x9C, "Blink bright");
  DrawBox(40, 3, 20, 4, false, 0x0A);
  Put(42, 4, 0x70, "Single \x01\x02\x03");
  platform::SetCursorShape(0x20, 0x20);  // hidden

  int count = 0;
  try {
    for (;;) {
      const platform::KeyEvent e = platform::BiosReadInput();
      if (e.Outcome == platform::KeyOutcome::Mouse) {
        static const char* const kinds[] = {"click", "up", "down"};
        std::fprintf(out, "MOUSE %s %d %d\n", kinds[static_cast<int>(e.Mouse.Kind)], e.Mouse.Column,
                     e.Mouse.Row);
        std::fflush(out);
        continue;
      }
      const std::uint16_t code = e.Code;
      if (code == 0x1011) break;           // Ctrl-Q
      if (code == 0x250B) raise(SIGSEGV);  // Ctrl-K
      char hex[16];
      std::snprintf(hex, sizeof hex, "%04X", code);
      std::fprintf(out, "%s\n", hex);
      std::fflush(out);
      ++count;
      Put(1, 10, 0x07, "LAST " + std::string(hex) + " COUNT " + std::to_string(count) + "   ");
      Put(1 + ((count - 1) % 16) * 5, 12 + (count - 1) / 16, 0x07, hex);
    }
  } catch (const platform::KeyWaitEnded& e) {
    std::fprintf(out, "END %s\n",
                 e.Outcome == platform::KeyOutcome::Interrupted ? "Interrupted" : "Gone");
    std::fclose(out);
    return 8;
  }
  std::fprintf(out, "DONE\n");
  std::fclose(out);
  return 0;
}
