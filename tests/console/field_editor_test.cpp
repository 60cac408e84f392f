/*
 * Drives EditField with scripted keys and checks the text, the ending key, the cursor and the
 * screen. Keys wait in the fixture's queue keys_, which also records the screen at the key waits,
 * so Screens[0] is the field before the first key acts. Edit covers the usual editable field at
 * kRow, kCol; tests needing another place, other colours or a field that is not editable call
 * EditField themselves.
 */
#include <string>
#include <vector>

#include "kit_fixture.h"

namespace console::testing {
namespace {

using namespace keys;
using test_support::AttrPicture;
using test_support::ScreenPicture;
using test_support::Window;
using Picture = std::vector<std::string>;

// i black on light grey (the field being edited, a message), W white on blue, w light grey
// on black, R yellow on red (what stood on row 25), - a cell never written (black).
const test_support::AttrLegend kColours = {
    {0x70, 'i'}, {0x1F, 'W'}, {0x07, 'w'}, {0x4E, 'R'}, {0x00, '-'}};

// Key codes of typed characters, with their US-keyboard scan codes.
constexpr std::uint16_t Ch(char c) {
  // The index in the string gives the scan code, which goes into the high byte above the
  // character: '1' becomes 0x0231, and '0' at index 9 gets scan code 0x0B.
  const char* row1 = "1234567890-";
  const char* letters = "qwertyuiop";  // scan 10h..19h
  for (int i = 0; row1[i]; ++i) {
    if (row1[i] == c) return static_cast<std::uint16_t>((0x02 + i) << 8 | c);
  }
  for (int i = 0; letters[i]; ++i) {
    // For example 'q' becomes 0x1071 and 'y', at index 5, becomes 0x1579.
    if (letters[i] == c) return static_cast<std::uint16_t>((0x10 + i) << 8 | c);
  }
  // Others: any non-zero scan code makes a typed character.
  return static_cast<std::uint16_t>(0x1E00 | static_cast<std::uint8_t>(c));
}

// Valid for the letters a to z alone. The scan code stays and the character changes, so 0x1579 for
// y becomes 0x1559: the key EditField hands back when a mask has raised the letter to upper case.
constexpr std::uint16_t UpperKey(std::uint16_t key) {
  return static_cast<std::uint16_t>((key & 0xFF00) | ((key & 0xFF) - 'a' + 'A'));
}

constexpr int kRow = 6, kCol = 3;
// The field's row, columns 1-10: the field from column 3 and the cells either side of it.
const Window kFieldRow{.Top = kRow, .Bottom = kRow, .Right = 10};
// Covers the full 80 columns, as the row pictures below do.
const Window kRow25{.Top = 25, .Bottom = 25};

class FieldEditor : public KitTest {
 protected:
  // Adds its keys behind those already queued, so a test can put mouse events or single keys in
  // first. The final arguments 0 and 7 are the text and background colours, giving attribute 0x70.
  std::uint16_t Edit(std::string_view initial, int len, std::string_view mask,
                     std::initializer_list<std::uint16_t> keys) {
    keys_.Push(keys);
    text_ = initial;
    // A value no case expects, so that an EditField which never sets the key is noticed, also
    // where the expected key is 0.
    std::uint16_t key = 0xFFFF;
    EditField(text_, kRow, kCol, len, mask, true, 0, 7, key);
    return key;
  }
  // A member, so that tests can look at the edited text after Edit has returned.
  common::ShortString<80> text_;
};

// Runs a table of editing cases, each with a start text, length, mask and keys, then the text and
// key expected at the end. Trailing blanks are missing from the expected texts, while mask
// literals remain: an empty 99-99 field gives two blanks and the dash.
TEST_F(FieldEditor, Editing) {
  struct Case {
    const char* name;
    const char* text;
    int len;
    const char* mask;
    // After a refused character the keys already waiting are dropped, so cases with a refusal put
    // kPause before the keys that must still count.
    std::vector<std::uint16_t> keys;
    const char* result;
    // The key that ended the edit, a command key or the character typed into the last input
    // position; 0 when the mask has no input position and no key is read.
    std::uint16_t key;
  };
  // Literals split the field into parts that insert and Del do not cross: inserting 9 into 12-34
  // pushes out the 2 and gives 91-34, and Del closes up the first part and leaves a blank, 2 -34.
  // A mask shorter than the field goes on with its last character, so 99-9 at length 6 works as
  // 99-999. End stops on the last input position before a literal, which is why z replaces the b
  // of ab under XX XX.
  const std::vector<Case> cases = {
      {"End goes past the text; typing the last position ends",
       "ab",
       5,
       "X",
       {End, Ch('c'), Ch('d'), Ch('e')},
       "abcde",
       Ch('e')},
      {"End then one character", "ab", 5, "X", {End, Ch('c'), Enter}, "abc", Enter},
      {"Home then Del", "ab", 5, "X", {End, Home, Del, Enter}, "b", Enter},
      {"Backspace at the first position deletes and goes on",
       "ab",
       5,
       "X",
       {Backspace, Enter},
       "b",
       Enter},
      {"Backspace deletes left of the cursor",
       "abc",
       5,
       "X",
       {Right, Right, Backspace, Enter},
       "ac",
       Enter},
      {"insert loses the last character",
       "abcde",
       5,
       "X",
       {Right, Ins, Ch('x'), Enter},
       "axbcd",
       Enter},
      {"insert toggled off overwrites",
       "abcde",
       5,
       "X",
       {Ins, Ins, Ch('x'), Enter},
       "xbcde",
       Enter},
      {"Left at the first position ends", "ab", 5, "X", {Left}, "ab", Left},
      {"Right at the last position ends", "ab", 2, "X", {Right, Right}, "ab", Right},
      {"Esc ends with the text so far", "ab", 5, "X", {Ch('z'), Esc}, "zb", Esc},
      {"every other command key ends", "", 5, "X", {F5}, "", F5},
      {"mask 99-99 skips the literal",
       "",
       5,
       "99-99",
       {Ch('1'), Ch('2'), Ch('3'), Ch('4')},
       "12-34",
       Ch('4')},
      {"mask 99-99 refuses a letter", "", 5, "99-99", {Ch('a'), kPause, Esc}, "  -", Esc},
      {"a short mask repeats its last character",
       "",
       6,
       "99-9",
       {Ch('1'), Ch('2'), Ch('3'), Ch('4'), Ch('5')},
       "12-345",
       Ch('5')},
      {"insert stops at the literal", "12-34", 5, "99-99", {Ins, Ch('9'), Enter}, "91-34", Enter},
      {"Del stops at the literal", "12-34", 5, "99-99", {Del, Enter}, "2 -34", Enter},
      {"End before a space literal", "ab", 5, "XX XX", {End, Ch('z'), Enter}, "az", Enter},
      {"mask Y makes upper case", "", 1, "Y", {Ch('y')}, "Y", UpperKey(Ch('y'))},
      {"mask Y refuses x", "", 1, "Y", {Ch('x'), kPause, Enter}, "", Enter},
      {"mask ! makes upper case", "", 3, "!", {Ch('q'), Ch('1'), Enter}, "Q1", Enter},
      {"a refusal leaves the position",
       "",
       3,
       "9",
       {Ch('1'), Ch('x'), kPause, Ch('2'), Enter},
       "12",
       Enter},
      {"mask L", "", 2, "L", {Ch('t'), Ch('n')}, "TN", UpperKey(Ch('n'))},
      {"mask #", "", 4, "#", {Ch('-'), Ch('1'), Ch('.'), Ch('+')}, "-1.+", Ch('+')},
      {"mask A takes letters and spaces", "", 3, "A", {Ch('w'), Ch(' '), Ch('Q')}, "w Q", Ch('Q')},
      {"mask N", "", 2, "N", {Ch('7'), Ch('e')}, "7e", Ch('e')},
      {"control and keypad characters are ignored",
       "",
       3,
       "X",
       {0x1E01, 0x0041, 0x1E7F, Ch('k'), Enter},
       "k",
       Enter},
      {"an empty mask means X", "", 2, "", {Ch('%'), Ch('~')}, "%~", Ch('~')},
      {"a longer text is cut", "abcdefgh", 5, "X", {Enter}, "abcde", Enter},
      {"leading spaces stay", "  ab  ", 6, "X", {Enter}, "  ab", Enter},
      {"F1 shows help and editing goes on",
       "ab",
       5,
       "X",
       {Right, F1, Ch('x'), Ch('z'), Enter},
       "az",
       Enter},
      {"a literal at the end: the last input position ends",
       "",
       4,
       "(99)",
       {Ch('1'), Ch('2')},
       "(12)",
       Ch('2')},
      {"End on a field ending in a literal", "(1", 4, "(99)", {End, Ch('5')}, "(15)", Ch('5')},
      {"no input position", "", 3, "(-)", {}, "(-)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework sets up once for the whole loop, so this gives each case a fresh start by
    // hand.
    SetUp();
    // Pushed one at a time because a vector cannot be passed as the initializer list Edit takes.
    for (auto k : c.keys) keys_.Push({k});
    std::uint16_t key = Edit(c.text, c.len, c.mask, {});
    EXPECT_EQ(text_.View(), c.result);
    EXPECT_EQ(key, c.key);
    // A leftover key would mean that the edit ended too early.
    EXPECT_EQ(keys_.Pending(), 0u);
    EXPECT_FALSE(platform::CursorHidden());
    // Holds also for the cases that end with insert mode still on.
    EXPECT_FALSE(platform::CursorTall());
  }
}

// The mask's dash is on screen before anything is typed. The five cells from column 3 have the
// field's colours and the cells beside them stay unwritten.
TEST_F(FieldEditor, ShowsTheFieldWithLiteralsInFieldColours) {
  Edit("", 5, "99-99", {Esc});
  ASSERT_EQ(keys_.Screens.size(), 1u);
  EXPECT_EQ(ScreenPicture(keys_.Screens[0], kFieldRow), Picture({"¤¤  -  ¤¤¤"}));
  EXPECT_EQ(AttrPicture(keys_.Screens[0], kColours, kFieldRow), Picture({"--iiiii---"}));
  EXPECT_EQ(platform::Display().CursorX, kCol);  // on the first input position
}

TEST_F(FieldEditor, TypedCharactersShowAndTrailingSpacesStayOnScreen) {
  // The inserted x moves abc one place right. On screen the field keeps its width of six with two
  // blanks at the end, which the returned text drops.
  Edit("abc", 6, "X", {Ins, Ch('x'), Enter});
  EXPECT_EQ(ScreenPicture(kFieldRow), Picture({"¤¤xabc  ¤¤"}));
  EXPECT_EQ(text_.View(), "xabc");
  EXPECT_EQ(platform::Display().CursorX, kCol + 1);
}

// TallAtWait has one entry per key, taken while that key is awaited, so the effect of Ins shows in
// the entry after it.
TEST_F(FieldEditor, InsertModeShowsTheTallCursor) {
  Edit("", 5, "X", {Ins, Ch('a'), Ins, Enter});
  // Normal at the start, tall after Ins, normal after the second Ins and on return.
  EXPECT_EQ(keys_.TallAtWait, (std::vector<bool>{false, true, true, false}));
  EXPECT_FALSE(platform::CursorTall());
}

// A refusal's message stands centred on row 25 in black on light grey, over a row blanked
// in light grey on black (column 80 excepted); the next key clears it.
TEST_F(FieldEditor, RefusalMessages) {
  struct Case {
    const char* mask;
    char typed;
    // The message's colours reach one blank beyond it at each end: ten i cells for the eight
    // characters of Only Y,N.
    std::string row25, colours;  // row 25 at the key wait after the refusal
  };
  const Case cases[] = {
      {"9", 'a', "                             Only 0 thru 9 allowed                             #",
       "wwwwwwwwwwwwwwwwwwwwwwwwwwwwiiiiiiiiiiiiiiiiiiiiiiiwwwwwwwwwwwwwwwwwwwwwwwwwwwwR"},
      {"Y", 'x', "                                    Only Y,N                                   #",
       "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwiiiiiiiiiiwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwR"},
      {"L", 'q', "                                  Only T,F,Y,N                                 #",
       "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwiiiiiiiiiiiiiiwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwR"},
      {"#", 'a', "                    Only 0 thru 9, spaces and (-,+) allowed                    #",
       "wwwwwwwwwwwwwwwwwwwiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiwwwwwwwwwwwwwwwwwwwR"},
      {"A", '1', "                         Only alpha characters allowed                         #",
       "wwwwwwwwwwwwwwwwwwwwwwwwiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiwwwwwwwwwwwwwwwwwwwwwwwwR"},
      {"N", '-', "                      Only alphanumeric characters allowed                     #",
       "wwwwwwwwwwwwwwwwwwwwwiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiwwwwwwwwwwwwwwwwwwwwR"},
  };
  // Row 25 once the next key has cleared the message.
  const Picture cleared = {
      "                                                                               #"};
  // Clearing leaves blanks in light grey on black; it does not bring back the red row that stood
  // there before.
  const Picture clearedColours = {
      "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwR"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row25);
    SetUp();
    // Fills row 25 with yellow # on red, so that a cell not written shows at once. The one in
    // column 80 must survive.
    for (int x = 1; x <= 80; ++x) platform::CellAt(x, 25) = 0x4E00 | '#';
    // Without kPause the Enter would be dropped together with the refused character's other
    // waiting keys, and the edit would not end.
    std::uint16_t key = Edit("", 3, c.mask, {Ch(c.typed), kPause, Enter});
    EXPECT_EQ(key, Enter);
    EXPECT_EQ(text_.View(), "");
    ASSERT_EQ(keys_.Screens.size(), 2u);
    // The second recorded screen is the wait for Enter, with the message still up. The pictures
    // after it read the live screen, where Enter has cleared the message.
    EXPECT_EQ(ScreenPicture(keys_.Screens[1], kRow25), Picture({c.row25}));
    EXPECT_EQ(AttrPicture(keys_.Screens[1], kColours, kRow25), Picture({c.colours}));
    EXPECT_EQ(ScreenPicture(kRow25), cleared);
    EXPECT_EQ(AttrPicture(kColours, kRow25), clearedColours);
    EXPECT_FALSE(Kit().MessageShown);
  }
}

TEST_F(FieldEditor, RefusalDropsKeysTypedAhead) {
  // The 1, 2 and first Enter are already waiting when a is refused, so they are lost. The 3 comes
  // after the pause and is the first character to enter the field.
  Edit("", 3, "9", {Ch('a'), Ch('1'), Ch('2'), Enter, kPause, Ch('3'), Enter});
  EXPECT_EQ(text_.View(), "3");
  EXPECT_EQ(keys_.Pending(), 0u);
}

// Clicks (on the field, on a footer's F10) and the wheel neither type, move nor end.
TEST_F(FieldEditor, TheMouseDoesNothing) {
  keys_.Push({Ch('a')});
  keys_.Click(kCol, kRow);
  keys_.Click(33, 24);
  keys_.PushMouse(platform::MouseKind::WheelUp, kCol + 1, kRow);
  keys_.PushMouse(platform::MouseKind::WheelDown, kCol + 1, kRow);
  // Edit queues b and Enter behind the mouse events. The result ab shows that the clicks and wheel
  // turns between the two letters neither moved the cursor nor ended the field.
  EXPECT_EQ(Edit("", 5, "X", {Ch('b'), Enter}), Enter);
  EXPECT_EQ(text_.View(), "ab");
  EXPECT_EQ(keys_.Pending(), 0u);
  EXPECT_EQ(platform::Display().Bells, 0);
}

TEST_F(FieldEditor, HelpPageSixCoversTheFieldAndGivesItBack) {
  Edit("ab", 5, "X", {F1, Ch('x'), Enter});
  // Three waits: for F1 in the field, for the x that closes the help without being typed, and for
  // Enter in the field again. The third screen must equal the first, cell for cell.
  ASSERT_EQ(keys_.Screens.size(), 3u);
  EXPECT_EQ(ScreenPicture(keys_.Screens[1], {.Top = 3, .Bottom = 4}),
            Picture({
                "╔══════════════════════════════════════════════════════════════════════════════╗",
                "║ STEP 6. Enter desciption of the index.                                       ║",
            }));
  EXPECT_EQ(keys_.Screens[2], keys_.Screens[0]);
}

// The text is first cut to 12345, then the literal replaces its third character, giving 12-45. No
// key is read and the caller's key keeps its value. Colours 15 on 1 make attribute 0x1F, W in the
// legend.
TEST_F(FieldEditor, NotEditableShowsAndNormalises) {
  text_ = "12345678";
  std::uint16_t key = 0x1234;
  EditField(text_, kRow, kCol, 5, "99-99", false, 15, 1, key);
  EXPECT_EQ(key, 0x1234);
  EXPECT_EQ(text_.View(), "12-45");
  EXPECT_EQ(ScreenPicture(kFieldRow), Picture({"¤¤12-45¤¤¤"}));
  EXPECT_EQ(AttrPicture(kColours, kFieldRow), Picture({"--WWWWW---"}));
  EXPECT_EQ(keys_.Waits(), 0);
}

// Twenty cells from column 70 would run to column 89, but the field is shown in columns 70 to 79.
// Column 80 keeps the pattern's X, since writing the last cell could scroll the screen, and row 1
// is compared to catch that.
TEST_F(FieldEditor, FieldStaysOffTheLastCellOfTheScreen) {
  FillPattern();
  const Picture row1 = ScreenPicture({.Top = 1, .Bottom = 1});
  text_ = "";
  std::uint16_t key = 0;
  keys_.Push({Enter});
  EditField(text_, 25, 70, 20, "X", true, 0, 7, key);
  EXPECT_EQ(ScreenPicture({.Top = 1, .Bottom = 1}), row1);  // no scroll
  EXPECT_EQ(ScreenPicture({.Top = 25, .Left = 70, .Bottom = 25}), Picture({"          X"}));
  EXPECT_EQ(key, Enter);
}

}  // namespace
}  // namespace console::testing

namespace console {
namespace {

using testing::KitTest;

// Bell, backspace, line feed and carriage return in a mask literal or in the text show
// as glyphs in the field; they never move the cursor out of it.
TEST_F(KitTest, FieldControlBytesStayInsideTheField) {
  // Fills the screen with A in light grey on black, so a cell written outside the field stands
  // out.
  platform::Display().Memory.fill(0x0741);
  common::ShortString<80> text("a\x07\x08");
  std::uint16_t key = 0;
  // The mask puts its literals at positions 2 to 5, over the text's own characters there. The
  // field therefore shows a, the two glyphs, two dashes and a blank for the last input position.
  // Row 7 must stay all A, which shows that the line feed did not move the output down.
  EditField(text, 6, 18, 6, "X\r\n--X", false, 0, 7, key);
  EXPECT_EQ(test_support::ScreenPicture({.Top = 6, .Bottom = 7}),
            (std::vector<std::string>{
                "AAAAAAAAAAAAAAAAAa♪◙-- AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
            }));
}

}  // namespace
}  // namespace console
