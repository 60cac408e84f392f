// The help pages as pictures: each page's rows and colours as it stands over the screen
// from row 3, its texts whole (their old spellings included), and the screen given back.
#include <string>
#include <vector>

#include "kit_fixture.h"

namespace console::testing {
namespace {

using test_support::AttrPicture;
using test_support::ScreenPicture;
using test_support::Window;

// b light blue frame, W white body, R light red step number, Y yellow title, c light cyan
// key name, G light green, i black on light grey (the press-a-key note); all on black.
const test_support::AttrLegend kHelpColours = {{0x09, 'b'}, {0x0F, 'W'}, {0x0C, 'R'}, {0x0E, 'Y'},
                                               {0x0B, 'c'}, {0x0A, 'G'}, {0x70, 'i'}};

// The expected picture of one help page, compared with the screen as it stands when ShowHelp waits
// for its key. Text and Colours describe the same rows, so a row added to one needs its partner in
// the other: PageRows measures the page by Text alone, and the colours are cut from the screen
// with that same window.
struct Page {
  int Number;
  // The number of strings decides how many screen rows are compared and where the untouched area
  // below the page begins, so a row missing here also shifts the check of the rows beneath it.
  std::vector<std::string> Text;     // the page's rows from row 3, frame included
  // One letter stands for one cell, so a string here lines up with the string of the same index in
  // Text. In the second row of page 0, b is the frame, W the blank, seven R cover "STEP 1." and
  // the Y run covers the space and title after it.
  std::vector<std::string> Colours;  // the same rows in kHelpColours
};

// Each entry stands at the index equal to its Number, and the monochrome test relies on that when
// it calls ShowHelp(0) and compares with kPages[0]. The numbers run from 0 to 7 without a gap; a
// new page 8 would also break UnknownPageDoesNothing, which uses 8 as the first number that has no
// page.
const Page kPages[] = {
    {0,
     {
         "╔══════════════════════════════════════════════════════════════════════════════╗",
         "║ STEP 1. Select the database hierarchy.                                       ║",
         "║                                                                              ║",
         "║ Select the name of the top level database.  When you move on to other levels ║",
         "║ the databases already selected for prior levels will be removed from the     ║",
         "║ list of choices.  When you get to Last lelvel database and there is only one ║",
         "║ database left to choose from, this question will be skipped.                 ║",
         "╚══════════════════════════ Press any key to continue ═════════════════════════╝",
     },
     {
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
         "bWRRRRRRRYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbiiiiiiiiiiiiiiiiiiiiiiiiiiibbbbbbbbbbbbbbbbbbbbbbbbbb",
     }},
    {1,
     {
         "╔══════════════════════════════════════════════════════════════════════════════╗",
         "║ STEP 2. The data entry screens.                                              ║",
         "║                                                                              ║",
         "║ Select the screen or screens that will be used to enter data into            ║",
         "║ the database.  The screen will be selected from the list of all              ║",
         "║ screens entered into the Generator Startup Screen.                           ║",
         "╚══════════════════════════ Press any key to continue ═════════════════════════╝",
     },
     {
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
         "bWRRRRRRRYYYYYYYYYYYYYYYYYYYYYYYYWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbiiiiiiiiiiiiiiiiiiiiiiiiiiibbbbbbbbbbbbbbbbbbbbbbbbbb",
     }},
    {2,
     {
         "╔══════════════════════════════════════════════════════════════════════════════╗",
         "║ STEP 3. Link to prior database.                                              ║",
         "║                                                                              ║",
         "║ Select a field that links the current to the previous, higher database.      ║",
         "║ You will be presented with a menu of all fields belonging to the previous,   ║",
         "║ higher level database.  If the field selected does not already belong to the ║",
         "║ current database, it will automatically be added by the template.            ║",
         "╚══════════════════════════ Press any key to continue ═════════════════════════╝",
     },
     {
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
         "bWRRRRRRRYYYYYYYYYYYYYYYYYYYYYYYYWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbiiiiiiiiiiiiiiiiiiiiiiiiiiibbbbbbbbbbbbbbbbbbbbbbbbbb",
     }},
    {3,
     {
         "╔══════════════════════════════════════════════════════════════════════════════╗",
         "║  If you exit now, the generator will not be able to generate the application ║",
         "║  because at least one of the database have not been defined fully.           ║",
         "║    The following information MUST be supplied in order to define it fully:   ║",
         "║      You MUST Enter a Database name, a Link Field (if database level>1),     ║",
         "║   at least one Data Entry screen and at least one Index per database level   ║",
         "╚══════════════════════════ Press any key to continue ═════════════════════════╝",
     },
     {
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGb",
         "bGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGb",
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbiiiiiiiiiiiiiiiiiiiiiiiiiiibbbbbbbbbbbbbbbbbbbbbbbbbb",
     }},
    {4,
     {
         "╔══════════════════════════════════════════════════════════════════════════════╗",
         "║ STEP 4. Search Criteria screen. (Optional)                                   ║",
         "║                                                                              ║",
         "║ One of ways the generated program allows the user to search for records      ║",
         "║ is to enter values into a specially designed Search Criteria screen.         ║",
         "║ A separate Search Criteria screen can be used for each database level. Only  ║",
         "║ fields in the database that the screen is being used for will be active.     ║",
         "╚══════════════════════════ Press any key to continue ═════════════════════════╝",
     },
     {
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
         "bWRRRRRRRYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbiiiiiiiiiiiiiiiiiiiiiiiiiiibbbbbbbbbbbbbbbbbbbbbbbbbb",
     }},
    {5,
     {
         "╔══════════════════════════════════════════════════════════════════════════════╗",
         "║ STEP 5. Indexes for the database.                                            ║",
         "║                                                                              ║",
         "║ Create indexes for the database. Up to three separate indexes can be         ║",
         "║ created.  The generated code allows the user to select which index is        ║",
         "║ active at any given time. Up to 10 fields can be combined to form one        ║",
         "║ index. When you have completed the index, select <Exit> from the menu.       ║",
         "║ Or select <Exit> if you want to stop creating indexes.                       ║",
         "╚══════════════════════════ Press any key to continue ═════════════════════════╝",
     },
     {
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
         "bWRRRRRRRYYYYYYYYYYYYYYYYYYYYYYYYYYWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbiiiiiiiiiiiiiiiiiiiiiiiiiiibbbbbbbbbbbbbbbbbbbbbbbbbb",
     }},
    {6,
     {
         "╔══════════════════════════════════════════════════════════════════════════════╗",
         "║ STEP 6. Enter desciption of the index.                                       ║",
         "║                                                                              ║",
         "║ Once the index is completed, you will be prompted to enter a description     ║",
         "║ of the index.  This will be used as a prompt in the generated program        ║",
         "║ when you are using the 'Set Index' feature. After one index is done,         ║",
         "║ you can then enter another, until all three have been set.                   ║",
         "╚══════════════════════════ Press any key to continue ═════════════════════════╝",
     },
     {
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
         "bWRRRRRRRYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbiiiiiiiiiiiiiiiiiiiiiiiiiiibbbbbbbbbbbbbbbbbbbbbbbbbb",
     }},
    {7,
     {
         "╔══════════════════════════════════════════════════════════════════════════════╗",
         "║ STEP 7. Use one of the following keys:                                       ║",
         "║                                                                              ║",
         "║{PgDn} - Moves to the next database level and allows you to enter data        ║",
         "║         for that database.                                                   ║",
         "║{PgUp} - Moves to the previous, higher level database (if any), and allows    ║",
         "║         you to view data for that level.                                     ║",
         "║{F9}   - Allows you to re-enter data for the currently displayed level.       ║",
         "║         When you re-enter data, the cursor automatically moves to the        ║",
         "║         previously selected choices.                                         ║",
         "║{F10}  - Exits from the database definition screen and returns to the program ║",
         "║         generator.  You must enter all of the required information or the    ║",
         "║         program generator will not continue.                                 ║",
         "║      You MUST Enter a Database name, a Link Field (if database level>1),     ║",
         "║   at least one Data Entry screen and at least one Index per database level   ║",
         "╚══════════════════════════ Press any key to continue ═════════════════════════╝",
     },
     {
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
         "bWRRRRRRRYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bcccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bcccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bcccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bcccccccWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWb",
         "bGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGb",
         "bGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGb",
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbiiiiiiiiiiiiiiiiiiiiiiiiiiibbbbbbbbbbbbbbbbbbbbbbbbbb",
     }},
};

// The window counts rows from 1 and includes both ends, hence the minus one. Page 0 has 8 strings
// and so stands on rows 3 to 10; page 7, the tallest, has 16 and reaches row 18. Left and Right
// are not set here and keep the defaults of Window.
Window PageRows(const Page& p) {
  return {.Top = 3, .Bottom = 3 + static_cast<int>(p.Text.size()) - 1};
}

// Whether rows top..bottom of two screens hold the same cells.
bool SameRows(const Memory& a, const Memory& b, int top, int bottom) {
  // Rows count from 1 and cells from 0, so row top starts at (top - 1) * kColumns and the loop
  // stops just before the first cell of row bottom + 1. With 80 columns, rows 1 to 2 are cells 0
  // to 159.
  for (int i = (top - 1) * platform::kColumns; i < bottom * platform::kColumns; ++i) {
    // A cell holds the character and its attribute in one value, so a change of colour alone
    // counts as a difference too.
    if (a[i] != b[i]) return false;
  }
  // An empty range, with top greater than bottom, also ends here and counts as equal. A page
  // reaching down to the last screen row would therefore pass the check of the rows below it.
  return true;
}

// Adds nothing to KitTest; deriving a class only gives these tests their own suite name while they
// share its key queue and reset.
class HelpPages : public KitTest {};

// Each page goes through the same round: fill the screen with a pattern, copy it, show the page
// with one key queued, then compare the copy with the screen afterwards and the recorded screen
// with the expected picture.
TEST_F(HelpPages, EachPageStandsFromRow3AndTheScreenComesBack) {
  for (const Page& p : kPages) {
    SCOPED_TRACE(::testing::Message() << "page " << p.Number);
    // The framework runs SetUp once for the whole test, so the loop calls it again for each page.
    // Without it keys_.Screens would keep the earlier pages' pictures, and the size check below
    // would fail from the second page on.
    SetUp();
    // Neighbouring cells differ in letter and attribute, and so do cells one row apart, so a page
    // restored one column or one row out of place would be noticed. A blank screen would hide such
    // a shift.
    FillPattern();
    // A copy, not a reference: ShowHelp writes to the live display memory, and a reference would
    // compare that memory with itself.
    const Memory before = platform::Display().Memory;
    // The key has to be queued before the call, because ShowHelp returns only after its wait. With
    // an empty queue the wait throws KeyWaitEnded, as the last test of this suite shows.
    keys_.Push({Char('a')});
    ShowHelp(p.Number);
    EXPECT_EQ(platform::Display().Memory, before);  // restored exactly
    // The page consumes the key that ends it, so the caller does not see that key again as input
    // of its own.
    EXPECT_EQ(keys_.Pending(), 0u);
    // One recorded screen means one key wait. ASSERT is used because the next line indexes the
    // vector; a failure leaves the whole test, so the remaining pages are then not tried.
    ASSERT_EQ(keys_.Screens.size(), 1u);
    // The page can be seen only in the copy made at the key wait, since the live screen has its
    // old contents back by the time ShowHelp returns.
    const Memory& shown = keys_.Screens[0];
    EXPECT_EQ(ScreenPicture(shown, PageRows(p)), p.Text);
    EXPECT_EQ(AttrPicture(shown, kHelpColours, PageRows(p)), p.Colours);
    // Rows above and below the page are never touched.
    EXPECT_TRUE(SameRows(shown, before, 1, 2));
    // The range begins right under the bottom frame: row 11 for page 0 and row 19 for page 7.
    EXPECT_TRUE(SameRows(shown, before, PageRows(p).Bottom + 1, platform::kRows));
  }
}

// The expected colours are the same strings as in the colour test: with the mono flag and mode
// set, the page's attributes still reach display memory unchanged, unlike the pick list, whose
// monochrome picture has a legend of its own.
TEST_F(HelpPages, MonochromeLeavesThePageAsStored) {
  SetMono();
  keys_.Push({Char('a')});
  ShowHelp(0);
  // at() throws when no screen was recorded, so a page that never waited fails the test cleanly
  // instead of reading past the end of an empty vector.
  EXPECT_EQ(AttrPicture(keys_.Screens.at(0), kHelpColours, PageRows(kPages[0])), kPages[0].Colours);
}

// The numbers tried are the two next to the valid range of 0 to 7. For both, ShowHelp must neither
// draw nor wait.
TEST_F(HelpPages, UnknownPageDoesNothing) {
  FillPattern();
  const Memory before = platform::Display().Memory;
  // The queued key is there to be left alone. If either call waited it would take the key and the
  // count at the end would be 0; with no key queued the wait would throw instead.
  keys_.Push({Char('a')});
  ShowHelp(8);
  ShowHelp(-1);
  EXPECT_EQ(platform::Display().Memory, before);
  EXPECT_EQ(keys_.Pending(), 1u);
}

// A click anywhere takes the page away as a key does; the wheel leaves it.
TEST_F(HelpPages, AClickEndsThePageTheWheelDoesNot) {
  // Page 3 covers rows 3 to 9, so the wheel events at column 40, row 5 fall on the page itself,
  // and they still do not end it.
  FillPattern();
  const Memory before = platform::Display().Memory;
  keys_.PushMouse(platform::MouseKind::WheelDown, 40, 5);
  keys_.PushMouse(platform::MouseKind::WheelUp, 40, 5);
  // The click is in the bottom right corner of the screen, well off the page, which shows that its
  // position plays no part in ending it.
  keys_.Click(80, 25);
  keys_.Push({keys::Enter});
  ShowHelp(3);
  // One wait for each event taken: wheel down, wheel up and the click. The Enter behind them stays
  // queued, so the page ended on the click and not on the key.
  EXPECT_EQ(keys_.Waits(), 3);
  EXPECT_EQ(keys_.Pending(), 1u);
  EXPECT_EQ(platform::Display().Memory, before);
}

// With nothing queued, the wait inside ShowHelp ends in an exception. The old screen has to be put
// back while that exception passes through, so restoring cannot depend on reaching the code after
// the wait.
TEST_F(HelpPages, KeyWaitEndingStillRestoresTheScreen) {
  FillPattern();
  const Memory before = platform::Display().Memory;
  // Page 7 is the tallest, 16 rows, so this covers the largest area that has to be put back.
  EXPECT_THROW(ShowHelp(7), platform::KeyWaitEnded);
  EXPECT_EQ(platform::Display().Memory, before);
}

}  // namespace
}  // namespace console::testing
