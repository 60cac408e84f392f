// The field editor: one line of text edited under a mask, with insert and overwrite,
// the refusal messages on row 25 and the keys that end editing.
#include <algorithm>
#include <array>
#include <string_view>

#include "console/keys.h"
#include "console/kit.h"
#include "platform/pc_display.h"

namespace console {
namespace {

// Mask characters that take typing; any other, lower-case letters included, is a literal that is
// displayed and skipped. Keep this in step with CheckChar: a character added here without a case
// there accepts everything.
constexpr std::string_view MaskInputChars = "X!YL#9AN";
constexpr int kMaxLen = 80;

bool IsInput(char maskChar) {
  return MaskInputChars.find(maskChar) != std::string_view::npos;
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsAlpha(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether the mask position takes ch, and the message when it does not.
struct Check {
  bool Accepted;
  char Stored;
  std::string_view Refusal;
};

// Refusal is filled in even for an accepted character, so test Accepted first. Stored may differ
// from ch: under 'Y', typing n is accepted and stored as N.
Check CheckChar(char maskChar, char ch) {
  switch (maskChar) {
    case '!':
      return {true, Upper(ch), {}};
    case 'Y':
      return {std::string_view("YNyn").find(ch) != std::string_view::npos, Upper(ch), "Only Y,N"};
    case 'L':
      return {std::string_view("TFYNtfyn").find(ch) != std::string_view::npos, Upper(ch),
              "Only T,F,Y,N"};
    case '#':
      return {ch == ' ' || IsDigit(ch) || ch == '-' || ch == '+' || ch == '.', ch,
              "Only 0 thru 9, spaces and (-,+) allowed"};
    case '9':
      return {IsDigit(ch), ch, "Only 0 thru 9 allowed"};
    case 'A':
      return {ch == ' ' || IsAlpha(ch), ch, "Only alpha characters allowed"};
    case 'N':
      return {ch == ' ' || IsDigit(ch) || IsAlpha(ch), ch, "Only alphanumeric characters allowed"};
    default:  // X
      return {true, ch, {}};
  }
}

// Edits one field held in work_, with mask_ beside it, both indexed from 1. The order is
// constructor, Load, Show, Run if the field is editable, then Result. Run takes keys from
// GetValidKey, which lets through only acceptable characters and listed keys; TypeChar and Command
// then change the text and position_, and raise an exit flag to end the loop. The arrays hold
// kMaxLen characters, so len must be 1 to 80, as EditField ensures.
class Editor {
 public:
  Editor(int row, int col, int len, std::string_view mask, std::uint8_t fg, std::uint8_t bg)
      : row_(row), col_(col), len_(len), fg_(fg), bg_(bg) {
    // Makes mask.back() below valid for an empty mask.
    if (mask.empty()) mask = "X";
    mask = mask.substr(0, kMaxLen);
    for (int p = 1; p <= len_; ++p) {
      // A short mask repeats its last character: "A9" over four positions acts as "A999".
      mask_[p] = p <= static_cast<int>(mask.size()) ? mask[p - 1] : mask.back();
    }
  }

  // Literals replace the text's character at their position rather than pushing it along: "12345"
  // under "99/99" becomes "12/45".
  void Load(std::string_view text) {
    for (int p = 1; p <= len_; ++p) {
      work_[p] = p <= static_cast<int>(text.size()) ? text[p - 1] : ' ';
      if (!IsInput(mask_[p])) work_[p] = mask_[p];
    }
  }

  void Show() {
    SetRawColor(fg_, bg_);
    CursorOff();
    GotoXY(col_, row_);
    WriteGlyphs(Work());
    GotoXY(col_, row_);
    CursorOn();
  }

  // Runs the edit; returns the key that ended it, or 0 when no position takes input.
  std::uint16_t Run() {
    first_ = 0;
    for (int p = 1; p <= len_ && first_ == 0; ++p) {
      if (IsInput(mask_[p])) first_ = p;
    }
    // From here on first_ and last_ are both input positions, which is what stops the
    // literal-skipping loops in FieldLeft, FieldRight and EndKey.
    if (first_ == 0) return 0;
    last_ = len_;
    while (last_ > first_ && !IsInput(mask_[last_])) --last_;
    position_ = first_;
    PlaceCursor();

    std::uint16_t key = 0;
    do {
      exitLeft_ = exitRight_ = exitCommand_ = false;
      bool typed = false;
      key = GetValidKey(typed);
      if (typed) {
        TypeChar(keys::CharOf(key));
      } else {
        Command(key);
      }
    } while (!exitLeft_ && !exitRight_ && !exitCommand_);
    return key;
  }

  // Drops trailing blanks, so a blank field without other literals gives an empty text. The view
  // points into work_ and must be copied before the editor goes away.
  std::string_view Result() {
    int end = len_;
    while (end >= 1 && work_[end] == ' ') --end;
    return std::string_view(&work_[1], static_cast<std::size_t>(end));
  }

 private:
  std::string_view Work() const {
    return std::string_view(&work_[1], static_cast<std::size_t>(len_));
  }

  void PlaceCursor() const { GotoXY(col_ + position_ - 1, row_); }

  // The last input position of the run that starts at p, before the next literal.
  int RunEnd(int p) const {
    while (p < last_ && IsInput(mask_[p + 1])) ++p;
    return p;
  }

  void FieldLeft() {
    if (position_ == first_) {
      exitLeft_ = true;
      return;
    }
    do --position_;
    while (!IsInput(mask_[position_]));
  }

  void FieldRight() {
    if (position_ == last_) {
      exitRight_ = true;
      return;
    }
    do ++position_;
    while (!IsInput(mask_[position_]));
  }

  void Rewrite() const {
    GotoXY(col_, row_);
    WriteGlyphs(Work());
  }

  void TypeChar(char ch) {
    if (!insert_) {
      WriteGlyphs(std::string_view(&ch, 1));
      work_[position_] = ch;
    } else {
      int end = RunEnd(position_);
      // Moves the rest of the run right, from its end backwards because the ranges overlap: typing
      // X on the B of "ABCD" gives "AXBC". Literals and what follows them stay put.
      std::copy_backward(&work_[position_], &work_[end], &work_[end] + 1);  // work_[end] is lost
      work_[position_] = ch;
      CursorOff();
      Rewrite();
    }
    // On the last input position this raises exitRight_, so filling the field ends the edit, with
    // the typed character as the returned key.
    FieldRight();
    PlaceCursor();
    CursorOn();
  }

  void Delete() {
    int end = RunEnd(position_);
    // Closes the gap within the run only: deleting the 1 of "12/34" under "99/99" gives "2 /34".
    std::copy(&work_[position_] + 1, &work_[end] + 1, &work_[position_]);
    work_[end] = ' ';
    CursorOff();
    Rewrite();
    PlaceCursor();
    CursorOn();
  }

  void EndKey() {
    int p = last_;
    while (p >= first_ && work_[p] == ' ') --p;
    // One past the last filled position, or last_ when the field is full. If all is blank, p has
    // stopped at first_ - 1 and this gives first_.
    p = std::min(p + 1, last_);
    while (!IsInput(mask_[p])) --p;  // a space literal: back to the input before it
    position_ = p;
    PlaceCursor();
  }

  void Command(std::uint16_t key) {
    switch (key) {
      case keys::Left:
        FieldLeft();
        PlaceCursor();
        break;
      case keys::Right:
        FieldRight();
        PlaceCursor();
        break;
      case keys::Backspace:
        FieldLeft();
        // Backspace on the first position must not end the edit as Left does there.
        exitLeft_ = false;
        Delete();
        break;
      case keys::Del:
        Delete();
        break;
      case keys::Ins:
        insert_ = !insert_;
        if (insert_) {
          InsertCursor();
        } else {
          NormalCursor();
        }
        break;
      case keys::Home:
        position_ = first_;
        PlaceCursor();
        break;
      case keys::End:
        EndKey();
        break;
      default:
        // Any other listed key ends the edit and is returned by Run for the caller to act on.
        exitCommand_ = true;
    }
  }

  std::uint16_t GetValidKey(bool& typed) {
    for (;;) {
      std::uint16_t key = WaitKey();
      // Each key first clears the last refusal in the message colours. The cursor and field
      // colours are then put back, because TypeChar in overwrite mode writes straight at the
      // cursor.
      SetRawColor(7, 0);
      ClearMessage();
      PlaceCursor();
      SetRawColor(fg_, bg_);
      // The list must also hold the editing keys that Command handles, since a key without a
      // printable character reaches Command only through it.
      if (KeyInList(key, EditExitKeys.data())) {
        if (key == keys::F1) {
          ShowHelp(6);
          continue;
        }
        typed = false;
        return key;
      }
      char ch = static_cast<char>(keys::CharOf(key));
      // Control characters and Alt+keypad characters (scan code 0) are ignored.
      if (keys::CharOf(key) < 0x20 || keys::CharOf(key) > 0x7E || keys::ScanOf(key) == 0) continue;
      Check check = CheckChar(mask_[position_], ch);
      if (check.Accepted) {
        typed = true;
        // Keeps the scan code and swaps in the stored character: n under 'Y' changes from 0x316E
        // to 0x314E.
        return static_cast<std::uint16_t>((key & 0xFF00) | static_cast<std::uint8_t>(check.Stored));
      }
      SetRawColor(7, 0);
      Kit().MessageShown = true;
      ClearMessage();
      ShowMessage(check.Refusal);
      PlaceCursor();
      SetRawColor(fg_, bg_);
    }
  }

  int row_, col_, len_;
  std::uint8_t fg_, bg_;
  std::array<char, kMaxLen + 1> work_{};  // 1-based
  std::array<char, kMaxLen + 1> mask_{};
  int first_ = 0, last_ = 0, position_ = 0;
  // Belongs to one edit, so every field starts in overwrite mode, matching the NormalCursor call
  // before it.
  bool insert_ = false;
  bool exitLeft_ = false, exitRight_ = false, exitCommand_ = false;
};

}  // namespace

// Shows the field and, if editable, edits it. text is rewritten in both cases: cut to len,
// literals put in, trailing blanks dropped. key is set only for an editable field, and is 0 when
// nothing could be typed.
void EditField(common::ShortString<80>& text, int row, int col, int len, std::string_view mask,
               bool editable, std::uint8_t fg, std::uint8_t bg, std::uint16_t& key) {
  // The field stays on the screen: within column 80, and off column 80 of row 25, where
  // console output would scroll the whole screen.
  row = std::clamp(row, 1, platform::kRows);
  col = std::clamp(col, 1, platform::kColumns);
  int lastColumn = row == platform::kRows ? platform::kColumns - 1 : platform::kColumns;
  // On row 25 at column 70, a len of 20 becomes 79 - 70 + 1 = 10.
  len = std::min({len, kMaxLen, lastColumn - col + 1});
  if (len < 1) {
    if (editable) key = 0;
    return;
  }
  if (static_cast<int>(text.size()) > len)
    text = text.View().substr(0, static_cast<std::size_t>(len));

  NormalCursor();
  Editor editor(row, col, len, mask, fg, bg);
  editor.Load(text);
  editor.Show();
  std::uint16_t lastKey = editable ? editor.Run() : 0;
  NormalCursor();
  text = editor.Result();
  if (editable) key = lastKey;
}

}  // namespace console
