// The eight help pages, laid over the screen from row 3 until a key is pressed. The pages
// are held as texts and built once into three 24-row images of cells, as they are stored.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/box_chars.h"
#include "console/kit.h"
#include "platform/pc_display.h"

namespace console {
namespace {

// FirstRow - 1 plus the rows of a page must stay within these 24 rows, as BuildPage writes without
// checking. The page at row 18 of image 1 has 7 rows and ends exactly on row 24.
constexpr int kImageRows = 24;
constexpr int kCols = platform::kColumns;
// Counted from 1, so ShowHelp subtracts 1 before turning it into a cell index. The tallest page,
// with 16 rows, covers screen rows 3 to 18.
constexpr int kFirstScreenRow = 3;

constexpr std::uint8_t kFrameAttr = 0x09;
constexpr std::uint8_t kBodyAttr = 0x0F;
constexpr std::uint8_t kStepAttr = 0x0C;
constexpr std::uint8_t kTitleAttr = 0x0E;
constexpr std::uint8_t kKeyNameAttr = 0x0B;
constexpr std::uint8_t kMustAttr = 0x0A;
constexpr std::uint8_t kPressAttr = 0x70;

using Image = std::array<std::uint16_t, kImageRows * kCols>;

// Image counts from 0 but FirstRow from 1. Lines does not own its strings: the arrays behind it
// last because they belong to the initialiser of HelpPages, so a page built inside a function and
// kept afterwards would refer to dead storage.
struct HelpPage {
  int Image;
  int FirstRow;  // within the image, 1-based
  // Text rows from column 2; the page has these rows plus its top and bottom edges.
  std::initializer_list<std::string_view> Lines;
};

// The position in this table is the page number passed to ShowHelp, so reordering entries changes
// which help a caller gets. Pages sharing an image must not overlap: in image 0 they take rows
// 1-8, 9-15 and 16-23. A line has room for 78 characters between the frame sides, and its leading
// blanks and first words decide its colours in BuildTextRow.
const std::array<HelpPage, 8> HelpPages = {{
    {0,
     16,
     {" STEP 1. Select the database hierarchy.", "",
      " Select the name of the top level database.  When you move on to other levels",
      " the databases already selected for prior levels will be removed from the",
      " list of choices.  When you get to Last lelvel database and there is only one",
      " database left to choose from, this question will be skipped."}},
    {0,
     9,
     {" STEP 2. The data entry screens.", "",
      " Select the screen or screens that will be used to enter data into",
      " the database.  The screen will be selected from the list of all",
      " screens entered into the Generator Startup Screen."}},
    {0,
     1,
     {" STEP 3. Link to prior database.", "",
      " Select a field that links the current to the previous, higher database.",
      " You will be presented with a menu of all fields belonging to the previous,",
      " higher level database.  If the field selected does not already belong to the",
      " current database, it will automatically be added by the template."}},
    {1,
     18,
     {"  If you exit now, the generator will not be able to generate the application",
      "  because at least one of the database have not been defined fully.",
      "    The following information MUST be supplied in order to define it fully:",
      "      You MUST Enter a Database name, a Link Field (if database level>1),",
      "   at least one Data Entry screen and at least one Index per database level"}},
    {1,
     10,
     {" STEP 4. Search Criteria screen. (Optional)", "",
      " One of ways the generated program allows the user to search for records",
      " is to enter values into a specially designed Search Criteria screen.",
      " A separate Search Criteria screen can be used for each database level. Only",
      " fields in the database that the screen is being used for will be active."}},
    {1,
     1,
     {" STEP 5. Indexes for the database.", "",
      " Create indexes for the database. Up to three separate indexes can be",
      " created.  The generated code allows the user to select which index is",
      " active at any given time. Up to 10 fields can be combined to form one",
      " index. When you have completed the index, select <Exit> from the menu.",
      " Or select <Exit> if you want to stop creating indexes."}},
    {2,
     17,
     {" STEP 6. Enter desciption of the index.", "",
      " Once the index is completed, you will be prompted to enter a description",
      " of the index.  This will be used as a prompt in the generated program",
      " when you are using the 'Set Index' feature. After one index is done,",
      " you can then enter another, until all three have been set."}},
    {2,
     1,
     {" STEP 7. Use one of the following keys:", "",
      "{PgDn} - Moves to the next database level and allows you to enter data",
      "         for that database.",
      "{PgUp} - Moves to the previous, higher level database (if any), and allows",
      "         you to view data for that level.",
      "{F9}   - Allows you to re-enter data for the currently displayed level.",
      "         When you re-enter data, the cursor automatically moves to the",
      "         previously selected choices.",
      "{F10}  - Exits from the database definition screen and returns to the program",
      "         generator.  You must enter all of the required information or the",
      "         program generator will not continue.",
      "      You MUST Enter a Database name, a Link Field (if database level>1),",
      "   at least one Data Entry screen and at least one Index per database level"}},
}};

// The two extra rows are the frame edges: a page of 5 lines takes 7 rows.
int PageRows(const HelpPage& page) {
  return static_cast<int>(page.Lines.size()) + 2;
}

// The attribute goes in the high byte and the character in the low one, so 'A' in 0x0F gives
// 0x0F41. The cast to an unsigned byte matters for the box characters: where char is signed, a
// code above 0x7F would be sign-extended and overwrite the attribute.
std::uint16_t Cell(char c, std::uint8_t attr) {
  return static_cast<std::uint16_t>((attr << 8) | static_cast<std::uint8_t>(c));
}

// Writes text into the image row from column x (1-based) in attr.
void Put(std::uint16_t* row, int x, std::string_view text, std::uint8_t attr) {
  for (char c : text) {
    // The rows lie end to end in one flat image, so a longer text would otherwise run on into
    // column 1 of the next row.
    if (x > kCols) break;
    row[x - 1] = Cell(c, attr);
    ++x;
  }
}

// Recolours columns from to to, both included, and keeps the characters, so it has to run after
// the text is in place. Nothing here stops at column 80; callers pass columns inside the row.
void Colour(std::uint16_t* row, int from, int to, std::uint8_t attr) {
  for (int x = from; x <= to; ++x) row[x - 1] = Cell(static_cast<char>(row[x - 1] & 0xFF), attr);
}

// A text shorter than head is simply unequal, since substr shortens its count to what is there. An
// empty line therefore gives false.
bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// Builds one row in layers, each overwriting the one before: frame side, blanks, text, right side,
// then colours.
void BuildTextRow(std::uint16_t* row, std::string_view line) {
  Put(row, 1, box::Text(box::DoubleVertical), kFrameAttr);
  // Blanks the 78 inner cells first, so a short or empty line still gets the body attribute right
  // up to the frame.
  Put(row, 2, std::string(kCols - 2, ' '), kBodyAttr);
  Put(row, 2, line, kBodyAttr);
  // Stored after the text so that a line reaching column 80 cannot break the frame.
  Put(row, kCols, box::Text(box::DoubleVertical), kFrameAttr);
  // The text starts in column 2, so a line of 38 characters ends in column 39.
  int lastColumn = 1 + static_cast<int>(line.size());
  if (StartsWith(line, " STEP ")) {
    // In " STEP 1." the blank is in column 2 and "STEP 1." fills columns 3 to 9, so the title
    // colour begins at 10. These columns fit a step number of one digit.
    Colour(row, 3, 9, kStepAttr);
    Colour(row, 10, lastColumn, kTitleAttr);
  } else if (StartsWith(line, "{")) {
    // Columns 2 to 8 hold a key name padded to seven characters, as in "{PgDn} " or "{F10}  ".
    Colour(row, 2, 8, kKeyNameAttr);
  }
  // For an empty or blank line the search returns npos, and substr would throw on it. Taking the
  // smaller of npos and the size gives an empty body instead.
  std::string_view body = line.substr(std::min(line.find_first_not_of(' '), line.size()));
  if (StartsWith(body, "You MUST Enter") || StartsWith(body, "at least one Data Entry")) {
    // Colours the full inside width rather than just the text, leaving the frame sides in columns
    // 1 and 80 as they are.
    Colour(row, 2, kCols - 1, kMustAttr);
  }
}

// Draws one page at its place in the image: top edge, one row per line, bottom edge. For FirstRow
// 16 the first cell is 15 * 80 = 1200.
void BuildPage(Image& image, const HelpPage& page) {
  std::uint16_t* top = &image[(page.FirstRow - 1) * kCols];
  Put(top, 1,
      box::DoubleTopLeft + std::string(kCols - 2, box::DoubleHorizontal) + box::DoubleTopRight,
      kFrameAttr);
  std::uint16_t* row = top + kCols;
  for (std::string_view line : page.Lines) {
    BuildTextRow(row, line);
    row += kCols;
  }
  // The bottom edge is put together from three pieces that must add up to 80 columns: corner and
  // line in 1-27, the 27-character prompt in 28-54, line and corner in 55-80. A change to the
  // prompt's length moves the other two.
  Put(row, 1, box::DoubleBottomLeft + std::string(26, box::DoubleHorizontal), kFrameAttr);
  Put(row, 28, " Press any key to continue ", kPressAttr);
  Put(row, 55, std::string(25, box::DoubleHorizontal) + box::DoubleBottomRight, kFrameAttr);
}

// The images are built on the first call and kept for the rest of the run, so showing a page later
// is just a copy.
const std::array<Image, 3>& HelpImages() {
  static const std::array<Image, 3> images = [] {
    std::array<Image, 3> built;
    // A std::array declared this way starts with indeterminate cells, and the pages do not cover
    // every row: row 24 of image 0 belongs to none.
    for (Image& image : built) image.fill(Cell(' ', kBodyAttr));
    for (const HelpPage& page : HelpPages) BuildPage(built[page.Image], page);
    return built;
  }();
  return images;
}

}  // namespace

void ShowHelp(int page) {
  // An unknown page number returns at once, with the screen untouched and no key waited for.
  if (page < 0 || page >= static_cast<int>(HelpPages.size())) return;
  const HelpPage& p = HelpPages[page];
  const auto count = static_cast<std::uint16_t>(PageRows(p) * kCols);
  std::uint16_t* area = &platform::Display().Memory[(kFirstScreenRow - 1) * kCols];
  // Sized for a whole image, though only the first count cells are filled and later copied back.
  std::array<std::uint16_t, kImageRows * kCols> saved;
  const bool wait = Kit().SnowCheck;
  // The screen has to be saved before the page is laid over it, since this copy is the sole source
  // for putting it back.
  MoveScreenWords(area, saved.data(), count, wait);
  MoveScreenWords(&HelpImages()[p.Image][(p.FirstRow - 1) * kCols], area, count, wait);
  try {
    // Any key or click ends the page; the wheel does not.
    for (;;) {
      const Input in = WaitInput();
      if (!in.IsMouse || in.Mouse.Kind == platform::MouseKind::Click) break;
    }
  } catch (...) {
    // A key wait that ends without a key still gives the screen back.
    MoveScreenWords(saved.data(), area, count, wait);
    // The exception goes on to the caller once the screen is restored, so a key wait that failed
    // is not taken for a key press.
    throw;
  }
  MoveScreenWords(saved.data(), area, count, wait);
}

}  // namespace console
