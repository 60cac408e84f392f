// Random work directories scanned by scrscan and by a small reference model written here
// from the file formats alone; the three work files must agree byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>

#include "tests/scrscan/scan_fixture.h"

namespace scrscan::testing {
namespace {

using Bytes = std::array<std::uint8_t, 122>;

// ---- The reference model ----

std::optional<long> ModelInteger(const std::string& line) {
  // At most nine digits are taken, so the value fits a long on every platform. Text after the
  // number is ignored: "  12 rest" gives 12, while "", "x" and " -" give no number at all.
  static const std::regex number("^ *([+-]?)([0-9]{1,9})");
  std::smatch m;
  if (!std::regex_search(line, m, number)) return std::nullopt;
  long v = std::stol(m[2].str());
  return m[1] == "-" ? -v : v;
}

// Changes ASCII letters only, whatever the locale, so other bytes stay as they are.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A field that will get a record. database and screen count from 1, with database 0 for none; base
// is the length of the name before a subscript, or of the whole name.
struct ModelField {
  std::string type, name, initial;
  int length = 0, decimals = 0, base = 0, database = 0, screen = 0;
  // Sort key: the database number right-aligned in five columns, so that text order is numeric
  // order, then the name without its subscript. Database 2 with "ABC(2)" and base 3 gives "
  // 2ABC". The padding needs a number of at most five digits; DatabaseNo stops at 128.
  std::string Key() const {
    std::string number = std::to_string(database);
    return std::string(5 - number.size(), ' ') + number + name.substr(0, base);
  }
};

// Expected result of one run. Screen must be called for screens 1, 2, 3... in order and no more
// once status is 2; Params then builds the parameter file from what has gathered. status is 0 for
// a clean run, 1 after a warning, 2 after a fatal error.
struct Model {
  int status = 0;
  std::string log;
  std::vector<std::string> databases;
  std::vector<ModelField> fields;                 // in writing order
  std::vector<std::optional<Bytes>> screenBytes;  // nullopt: never written
  std::vector<std::array<std::uint8_t, 26>> flags;
  std::vector<int> counts;

  // The maximum keeps a later warning from lowering a fatal status.
  void Warn(const std::string& screen, const std::string& text) {
    log += "< Warning > in screen " + screen + "\r\n  " + text + "\r\n\r\n";
    status = std::max(status, 1);
  }
  void FileError(const std::string& screen) {
    log += "< Fatal error > in screen " + screen +
           "\r\n  A file error has occured while processing\r\n";
    status = 2;
  }

  // Returns the 1-based number of a database, adding it on first use. Leading blanks and case
  // don't count but trailing blanks do: "  Cust" and "cust" share a number, "CUST " gets its own.
  // A blank name gives 0, and so does a new name once 128 are known, while known names are still
  // found.
  int DatabaseNo(std::string name) {
    name.erase(0, std::min(name.find_first_not_of(' '), name.size()));
    if (name.empty()) return 0;
    name = Upper(name);
    auto at = std::find(databases.begin(), databases.end(), name);
    if (at != databases.end()) return static_cast<int>(at - databases.begin()) + 1;
    if (databases.size() >= 128) return 0;
    databases.push_back(name);
    return static_cast<int>(databases.size());
  }

  // One screen: its file as lines (nullopt when there is no file).
  void Screen(int i, const std::string& name, const std::optional<std::vector<std::string>>& file) {
    std::array<std::uint8_t, 26> f{};
    // Default for a screen that Params doesn't revise; after a run without fatal error it is
    // worked out afresh there.
    f[18] = 1;
    int count = 0;
    // Each way out of Screen must call this exactly once: the three vectors grow together and are
    // indexed by screen number less one.
    auto done = [&](bool written) {
      flags.push_back(f);
      counts.push_back(count);
      // Only the presence of a value matters here; Params fills in the bytes from flags and
      // counts.
      screenBytes.push_back(written ? std::optional<Bytes>(Bytes{}) : std::nullopt);
    };
    // A missing file is no error for the model: the screen gets a record with count 0, and status
    // stays as it was.
    if (!file) return done(true);
    const std::vector<std::string>& lines = *file;
    std::size_t pos = 0;
    auto more = [&] { return pos < lines.size(); };
    // Uses up the whole line even when it is cut to width, and gives an empty string past the end.
    auto next = [&](std::size_t width) {
      return more() ? lines[pos++].substr(0, width) : std::string();
    };
    // The tag must match exactly, so a trailing blank or an empty file is fatal.
    std::string tag = next(80);
    if (tag != "<<QW01.00>>" && tag != "<<KTV2.00>>") {
      log += "< Fatal error > in screen " + name + "\r\n  Not a valid " + name + ".ATR file.\r\n";
      status = 2;
      return done(false);
    }
    std::optional<long> number;
    for (int l = 2; l <= 10; ++l) {
      number = ModelInteger(next(300));
      if (!number) {
        FileError(name);
        return done(false);
      }
    }
    // Only the low byte counts: 258 means 2 fields.
    count = static_cast<int>(*number & 0xFF);
    // Moves just past the next field marker and tells whether a block follows. The marker must be
    // the whole line, so " <<END>>" is passed over. A field marker on the very last line starts no
    // block, and running out of lines ends the screen without an error.
    auto skip = [&] {
      while (more()) {
        std::string l = next(80);
        if (l == "<<FIELD>>") return more();
        if (l == "<<END>>") return false;
      }
      return false;
    };
    bool blocks = skip();
    // Stops at the count or at the last block, whichever comes first; too few blocks is not an
    // error.
    for (int k = 1; blocks && k <= count; ++k) {
      std::vector<std::string> b;  // lines 1..15, then 17..20
      bool failed = false;
      // Once one line fails, later calls do nothing, so failed need only be tested after a run of
      // calls. The integer test comes before the line is used up.
      auto take = [&](std::size_t width, bool integer) {
        if (failed) return;
        if (!more() || (integer && !ModelInteger(lines[pos]))) {
          failed = true;
          return;
        }
        b.push_back(next(width));
      };
      // Widths matter to the outcome: "Yes" cut to one character counts as "Y", and type "Sx"
      // becomes the valid "S".
      for (auto [width, integer] : std::vector<std::pair<std::size_t, bool>>{{300, true},
                                                                             {300, true},
                                                                             {300, true},
                                                                             {16, false},
                                                                             {1, false},
                                                                             {1, false},
                                                                             {300, true},
                                                                             {80, false},
                                                                             {80, false},
                                                                             {300, true},
                                                                             {1, false},
                                                                             {10, false},
                                                                             {8, false},
                                                                             {4, false},
                                                                             {300, true}})
        take(width, integer);
      // After a failure b may be shorter than 15, so b[14] must not be read. The low byte decides:
      // 259 acts as option 3.
      int option = failed ? 0 : static_cast<int>(*ModelInteger(b[14]) & 0xFF);
      int extra = option == 2 ? 2 : (option == 3 || option == 4) ? 1 : 0;
      // The extra lines must be present, but their text is dropped so that the indexes after b[14]
      // are the same for each option.
      for (int e = 0; e < extra; ++e) {
        take(15, false);
        if (!failed) b.pop_back();
      }
      for (std::size_t width : {80, 10, 10, 10}) take(width, false);
      // Fields stored from earlier blocks of this screen remain and still get records, although
      // the screen itself gets none.
      if (failed) {
        FileError(name);
        return done(false);
      }
      std::string type = b[5];
      auto yes = [](const std::string& s) { return s == "Y"; };
      // Flags gather over all blocks of the screen: a block can set one but never clear it. They
      // are set before the type is checked, so a field that isn't stored counts too.
      if (yes(b[4])) f[0] = 1;
      if (yes(b[10])) f[1] = 1;
      if (option == 2) f[2] = 1;
      if (option == 3) f[3] = 1;
      if (option == 4) f[4] = 1;
      if (!b[15].empty()) f[5] = 1;
      // The position gives the flag: L sets f[6], R f[7], and so on to S at f[13]. A type not
      // listed sets none of them.
      const std::string letters = "LRBIGDMS";
      for (std::size_t t = 0; t < letters.size(); ++t)
        if (type == std::string(1, letters[t])) f[6 + t] = 1;
      if (!b[11].empty()) f[14] = 1;
      if (!b[16].empty()) f[15] = 1;
      if (!b[17].empty()) f[16] = 1;
      if (!b[18].empty()) f[17] = 1;
      if (type == "B" || type == "G" || type == "I" || type == "R") f[19] = 1;
      if (option >= 2 && option <= 4) f[21] = 1;
      if (!b[12].empty()) f[22] = 1;
      if (!b[13].empty()) f[23] = 1;
      if (!b[8].empty()) f[25] = 1;

      ModelField field;
      field.screen = i;
      // Length and decimals are stored as one byte: 300 becomes 44, and -1 becomes 255.
      field.length = static_cast<int>(*ModelInteger(b[2]) & 0xFF);
      field.decimals = static_cast<int>(*ModelInteger(b[6]) & 0xFF);
      // The name was cut to 16 characters before its leading blanks go, so "
      // VeryLongVariableName" ends up as "VeryLongVariab". A blank name is made from the numbers
      // of screen and block: block 2 of screen 3 gives "S3F2".
      field.name = b[3];
      field.name.erase(0, std::min(field.name.find_first_not_of(' '), field.name.size()));
      if (field.name.empty()) field.name = "S" + std::to_string(i) + "F" + std::to_string(k);
      // Stored type and default initial value for each field type. Built anew for each field
      // because the default for "S" contains the field's length.
      const std::map<std::string, std::pair<std::string, std::string>> types = {
          {"S", {"C", "space(" + std::to_string(field.length) + ")"}},
          {"M", {"M", " "}},
          {"G", {"N", "0"}},
          {"I", {"N", "0"}},
          {"B", {"N", "0.0"}},
          {"R", {"N", "0.0"}},
          {"L", {"L", ".t."}},
          {"D", {"D", "ctod('  /  /  ')"}}};
      auto rule = types.find(type);
      // The field is left out before DatabaseNo is called, so its database takes no number from
      // this block.
      if (rule == types.end()) {
        Warn(name, "Invalid field type " + (type.empty() ? std::string("(none)") : type) + " of " +
                       field.name + ", field not stored");
      } else {
        field.type = rule->second.first;
        // A value of blanks only is not empty and replaces the default.
        field.initial = b[8].empty() ? rule->second.second : b[8];
        // A letter, then letters, digits or underscores, then perhaps a subscript. The brackets
        // need not be of the same kind, so "(i]" passes; "X()" and "[(]" fail because the
        // character before the closing bracket may not be an opening one.
        static const std::regex valid(R"(^[A-Za-z][A-Za-z0-9_]*([(\[].*[^(\[][)\]])?$)");
        const std::string& n = field.name;
        field.base = static_cast<int>(n.size());
        // The subscript is cut off only if the name starts with a letter and the first character
        // outside letters, digits and underscore is an opening bracket. "X(1" has base 1 though it
        // is invalid; "A B" and "(X)" keep their full length.
        if ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= 'a' && n[0] <= 'z')) {
          std::size_t stop = n.find_first_not_of(
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
          if (stop != std::string::npos && (n[stop] == '(' || n[stop] == '['))
            field.base = static_cast<int>(stop);
        }
        // Unlike an invalid type, an invalid name only warns; the field is still stored.
        if (!std::regex_match(n, valid)) Warn(name, "Invalid variable name " + n);
        field.database = DatabaseNo(b[12]);
        fields.push_back(field);
      }
      blocks = skip();
    }
    done(true);
  }

  // The three files as the run leaves them.
  std::string Params(int n) const {
    // Sorts indexes, not fields, since the records stay in writing order and are only linked in
    // key order. The stable sort keeps fields with equal keys in writing order.
    std::vector<std::size_t> order(fields.size());
    for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return fields[a].Key() < fields[b].Key();
    });
    // Record 0 is the header and 1 to n are the screens, so with n = 3 the first field is record
    // 4.
    auto recordNo = [&](std::size_t j) { return static_cast<int>(n + 1 + j); };
    std::vector<int> next(fields.size(), 0), group(fields.size(), 1);
    // Each field points to the next in key order; the last keeps 0. Writing c + 1 on the left
    // avoids an unsigned wrap when there are no fields.
    for (std::size_t c = 0; c + 1 < order.size(); ++c) next[order[c]] = recordNo(order[c + 1]);
    std::vector<std::array<std::uint8_t, 26>> finalFlags = flags;
    // After a fatal error the flags stay as Screen left them and each field keeps group 1, but the
    // links are still written.
    if (status != 2) {
      for (auto& f : finalFlags) f[18] = f[20] = 0;
      // No field can have this key, since base is at least 1, so the first field in key order
      // always starts a group.
      std::string previous = "    0";
      for (std::size_t j : order) {
        // Sorting heeds case but grouping does not, and only neighbours are compared. For one
        // database the order NAME, Name, XYZ, name gives groups 1, 0, 1, 1.
        std::string key = Upper(fields[j].Key());
        group[j] = key == previous ? 0 : 1;
        if (group[j]) finalFlags[fields[j].screen - 1][18] = 1;
        if (fields[j].base < static_cast<int>(fields[j].name.size()))
          finalFlags[fields[j].screen - 1][20] = 1;
        previous = key;
      }
    }
    // Low byte first: 300 is stored as 0x2C, 0x01.
    auto word = [](Bytes& b, int at, int v) {
      b[at] = static_cast<std::uint8_t>(v & 0xFF);
      b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    // A length byte, then the characters. Nothing is checked against the next item; the widths cut
    // in Screen keep a name to 16 characters and an initial value to 80, which just fill their
    // places.
    auto text = [](Bytes& b, int at, const std::string& s) {
      b[at] = static_cast<std::uint8_t>(s.size());
      std::copy(s.begin(), s.end(), b.begin() + at + 1);
    };
    // All records start as zeros, so a screen that failed or was not reached is left as 122 zero
    // bytes.
    std::vector<Bytes> records(1 + n);
    records[0][0] = static_cast<std::uint8_t>(status);
    word(records[0], 1, order.empty() ? 0 : recordNo(order[0]));
    word(records[0], 3, static_cast<int>(databases.size()));
    word(records[0], 5, 1);
    for (std::size_t s = 0; s < screenBytes.size(); ++s) {
      if (!screenBytes[s]) continue;
      Bytes& b = records[s + 1];
      std::copy(finalFlags[s].begin(), finalFlags[s].end(), b.begin());
      b[26] = static_cast<std::uint8_t>(counts[s]);
    }
    for (std::size_t j = 0; j < fields.size(); ++j) {
      const ModelField& f = fields[j];
      Bytes b{};
      b[0] = static_cast<std::uint8_t>(group[j]);
      text(b, 1, f.type);
      text(b, 17, f.name);
      text(b, 34, f.initial);
      b[115] = static_cast<std::uint8_t>(f.length);
      b[116] = static_cast<std::uint8_t>(f.decimals);
      word(b, 117, next[j]);
      b[119] = static_cast<std::uint8_t>(f.base);
      word(b, 120, f.database);
      records.push_back(b);
    }
    std::string out;
    for (const Bytes& b : records) out.append(b.begin(), b.end());
    return out;
  }
};

// ---- Random work directories ----

template <typename T>
const T& Pick(std::mt19937& rng, const std::vector<T>& from) {
  // The list must not be empty. The result refers into it, so with a temporary list the caller has
  // to copy it within the same statement.
  return from[rng() % from.size()];
}

bool Chance(std::mt19937& rng, int percent) {
  return static_cast<int>(rng() % 100) < percent;
}

// Few base names in several spellings make equal keys and case differences frequent; the odd ones
// probe the name check and the blank-name rule.
std::string RandomName(std::mt19937& rng) {
  static const std::vector<std::string> bases = {"NAME",
                                                 "name",
                                                 "Name",
                                                 "AMOUNT",
                                                 "amount",
                                                 "ABC",
                                                 "abc",
                                                 "XYZ",
                                                 "X",
                                                 "qty_1",
                                                 "Flags",
                                                 "CUSTNO",
                                                 "VeryLongVariableName"};
  static const std::vector<std::string> subscripts = {"(2)", "[10]", "(i]", "(1)(2)", "[(]"};
  static const std::vector<std::string> odd = {"1ST", "_X",  "(X)",   "A B", "AB-C", "X(",
                                               "X()", "X(1", "NAME ", "",    "   ",  "a.b"};
  if (Chance(rng, 12)) return Pick(rng, odd);
  std::string name = Pick(rng, bases);
  if (Chance(rng, 25)) name += Pick(rng, subscripts);
  if (Chance(rng, 10)) name = "  " + name;
  return name;
}

std::vector<std::string> RandomBlock(std::mt19937& rng) {
  static const std::vector<std::string> databases = {"CUST",  "cust",    "  Cust",      "CUST ",
                                                     "",      "   ",     "ORDERS",      "orders",
                                                     "Items", "ITEMS  ", "LONGDATABASE"};
  static const std::vector<std::string> texts = {"", "", "", "x", " ", "  long text line x"};
  // Both ends are included. One in ten numbers gets leading blanks and trailing text, which must
  // not change its value.
  auto number = [&](int low, int high) {
    std::string n = std::to_string(low + static_cast<int>(rng() % (high - low + 1)));
    if (Chance(rng, 10)) n = "  " + n + " rest";
    return n;
  };
  std::string type(1, "SMGIBRLD"[rng() % 8]);
  if (Chance(rng, 6)) type = Pick(rng, std::vector<std::string>{"X", "s", "", "Sx"});
  int option = static_cast<int>(rng() % 6);
  // A braced list is evaluated from left to right, so the random draws happen in a fixed order.
  std::vector<std::string> b = {
      number(0, 99),
      number(0, 99),
      number(0, 300),
      RandomName(rng),
      Pick(rng, std::vector<std::string>{"Y", "N", "y", "Yes", ""}),
      type,
      number(-2, 9),
      "@!",
      Pick(rng, std::vector<std::string>{"", "", "   ", "'abc'", std::string(90, 'v')}),
      number(0, 9),
      Pick(rng, std::vector<std::string>{"Y", "N", ""}),
      Pick(rng, texts),
      Pick(rng, databases),
      Pick(rng, texts),
      std::to_string(option + (Chance(rng, 5) ? 256 : 0))};
  // Must give as many extra lines as Screen expects for the option; otherwise the lines after them
  // would shift.
  for (int e = 0; e < (option == 2 ? 2 : (option == 3 || option == 4) ? 1 : 0); ++e)
    b.push_back(Pick(rng, std::vector<std::string>{"Yes", "a list of choices here"}));
  for (int l = 0; l < 4; ++l) b.push_back(Pick(rng, texts));
  // These indexes are the integer lines of a block, and each replacement fails as an integer,
  // which makes a file error if the block is read.
  if (Chance(rng, 2))
    b[Pick(rng, std::vector<std::size_t>{0, 1, 2, 6, 9, 14})] =
        Pick(rng, std::vector<std::string>{"x", "", " -"});
  // Up to two lines between blocks, some of them near misses of the markers, which must be
  // skipped.
  for (std::size_t skipped = rng() % 3; skipped > 0; --skipped)
    b.push_back(Pick(rng, std::vector<std::string>{"junk", "", "<<FIELDS>>", " <<END>>"}));
  return b;
}

std::vector<std::string> RandomScreen(std::mt19937& rng) {
  std::vector<std::string> lines = {
      Pick(rng, std::vector<std::string>{"<<KTV2.00>>", "<<QW01.00>>", "<<KTV2.00>>"})};
  if (Chance(rng, 3)) lines[0] = Pick(rng, std::vector<std::string>{"<<KTV2.00>> ", "", "<<kt"});
  for (int l = 0; l < 8; ++l) lines.push_back(std::to_string(rng() % 100));
  int blocks = static_cast<int>(rng() % 8);
  // Up to two more or fewer than the blocks really present, to try both ways a screen can end.
  int count = std::max(0, blocks + static_cast<int>(rng() % 5) - 2);
  // Vanishes again when the count is cut to its low byte.
  if (Chance(rng, 5)) count += 256;
  lines.push_back(std::to_string(count));
  if (Chance(rng, 2)) lines[1 + rng() % 9] = "x";
  for (std::size_t skipped = rng() % 3; skipped > 0; --skipped) lines.push_back("before");
  for (int b = 0; b < blocks; ++b) {
    lines.push_back("<<FIELD>>");
    for (std::string& l : RandomBlock(rng)) lines.push_back(std::move(l));
  }
  if (Chance(rng, 80)) lines.push_back("<<END>>");
  if (Chance(rng, 10)) {  // blocks after the end marker are never read
    lines.push_back("<<FIELD>>");
    for (std::string& l : RandomBlock(rng)) lines.push_back(std::move(l));
  }
  if (Chance(rng, 3) && !lines.empty()) lines.resize(rng() % lines.size());  // cut short
  return lines;
}

// Flipping bit 0x20 swaps the case of an ASCII letter. Used on file names, so the scanner has to
// find a file whatever the case of its name.
std::string FlipCase(std::mt19937& rng, std::string s) {
  for (char& c : s)
    if (Chance(rng, 50) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c ^= 0x20;
  return s;
}

class DifferentialTest : public ScanDir {};

// The screen names of the "no screen attribute file" lines of a run's standard error; a
// line of any other kind is kept whole, so that it shows in a failure.
std::vector<std::string> MissingScreensTold(const std::string& err) {
  static const std::regex line("scrscan: screen (.*): no screen attribute file .*");
  std::vector<std::string> names;
  std::istringstream in(err);
  for (std::string text; std::getline(in, text);) {
    std::smatch match;
    names.push_back(std::regex_match(text, match, line) ? match[1].str() : text);
  }
  return names;
}

TEST_F(DifferentialTest, RandomWorkDirectoriesAgreeWithTheModel) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 400; ++round) {
    // Nothing may remain from the round before; an old list file would break the check after a
    // fatal error.
    fs::remove_all(Dir());
    fs::create_directories(Dir() + "/screens");
    int n = static_cast<int>(rng() % 7);
    // A larger run now and then, with one block for each screen that has a file.
    if (Chance(rng, 5)) n = 36;
    std::vector<std::string> selection = {std::to_string(n), Dir() + "/screens"};
    if (Chance(rng, 50)) selection[1] += "\\";
    Model model;
    std::vector<std::string> missing;
    for (int i = 1; i <= n; ++i) {
      std::string listed = "Scr" + std::to_string(i);
      if (Chance(rng, 10)) listed += "_long_name";
      selection.push_back(listed);
      // The selection holds the full name, but the file goes by its first 8 characters:
      // "Scr12_long_name" is looked for as "Scr12_lo".
      std::string name = listed.substr(0, 8);
      std::optional<std::vector<std::string>> file;
      if (!Chance(rng, 10)) {
        file = n == 36 ? std::vector<std::string>{"<<QW01.00>>", "0", "0", "0", "0",        "0",
                                                  "0",           "0", "0", "1", "<<FIELD>>"}
                       : RandomScreen(rng);
        if (n == 36) {
          std::vector<std::string> block = RandomBlock(rng);
          file->insert(file->end(), block.begin(), block.end());
        }
        std::string bytes = Lines(*file);
        // Without its last line end the file reads the same, unless that line is empty.
        if (!file->empty() && !file->back().empty() && Chance(rng, 20))
          bytes.resize(bytes.size() - 2);
        Put("screens/" + FlipCase(rng, name) + "." + FlipCase(rng, "ATR"), bytes);
      }
      // The run ends at the first fatal error, so later screens are neither modelled nor expected
      // to be reported missing, though their files are still made.
      if (model.status != 2) {
        if (!file) missing.push_back(name);
        model.Screen(i, name, file);
      }
    }
    // The log file is also the input: the selection is put there before the scan, and the run's
    // messages have replaced it afterwards.
    Put(kLog, Lines(selection));
    std::string workDir = Chance(rng, 50) ? Dos() : Dir();
    // A person is told of each screen reached that has no file, and of nothing else.
    EXPECT_EQ(MissingScreensTold(Scan({kLauncherWord, workDir})), missing);

    SCOPED_TRACE("round " + std::to_string(round) + "\n" + Get(kLog));
    // The byte 0x1A ends the log even when there are no messages.
    ASSERT_EQ(Get(kLog), model.log + "\x1a");
    ASSERT_EQ(Get(kParams), model.Params(n));
    if (model.status == 2) {
      ASSERT_FALSE(Has(kList));
    } else {
      std::vector<std::string> list = {std::to_string(model.databases.size())};
      list.insert(list.end(), model.databases.begin(), model.databases.end());
      list.push_back(std::to_string(n));
      // The first two entries are the count and the directory, so screen i is at 1 + i.
      for (int i = 1; i <= n; ++i) list.push_back(selection[1 + i].substr(0, 8));
      // The list ends with this form of the directory even when the scan was started with the
      // other one.
      list.push_back(Dos());
      ASSERT_EQ(Get(kList), Lines(list));
    }
  }
}

}  // namespace
}  // namespace scrscan::testing
