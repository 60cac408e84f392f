/*
 * Carries the answers of an earlier include file over into today's model and words what could not
 * be carried. The work files must be loaded and the earlier file read into Previous() beforehand,
 * since names from the file are looked up among today's databases, screens and fields. Taker first
 * settles which database stands on which level, then fills the levels and writes straight into the
 * model. It collects its notes in a TakenAnswers, which NoticeText condenses into one message and
 * NoticeLines spells out in full.
 */
#include "dbdef/reuse.h"

#include <algorithm>
#include <array>

#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/model/include_reader.h"
#include "dbdef/model/include_writer.h"
#include "dbdef/model/key_expression.h"
#include "dbdef/model/options.h"
#include "dbdef/navigation.h"
#include "dbdef/steps/field_list.h"
#include "dbdef/steps/find_name.h"
#include "dbdef/steps/link_step.h"
#include "platform/diagnostic.h"

namespace dbdef {
namespace {

// The editor that takes an index description holds 73 characters, each one it can type.
constexpr std::size_t kDescriptionWidth = 73;

// A name of a file, quoted, its bytes made safe for a terminal.
std::string Quoted(std::string_view name) {
  return "\"" + Readable(name) + "\"";
}

// Indexes are numbered from 1 and told by letter: 64 + 1 is 'A', so index 3 is "index C".
std::string IndexName(int i) {
  return std::string("index ") + static_cast<char>(64 + i);
}

// Screens are numbered from 1, which leaves 0 free to mean that no screen has the name. Of two
// equal names the lower number is found.
int ScreenNumber(std::string_view name) {
  const DefinitionModel& m = Model();
  for (int k = 1; k <= m.ScreenCount && k <= kMaxScreens; ++k) {
    if (m.ScreenNames[k] == name) return k;
  }
  return 0;
}

// The field `name` of the fields listed last (items 1..n) as a key term; false when it is
// not among them.
bool TermOf(std::string_view name, int n, common::ShortString<255>& term) {
  // The lookup goes to the shared pick list, so BuildDatabaseFieldList must have run for the right
  // database just before, and n must be the count it returned. The term is made from today's type,
  // length and decimals, not from the file's expression.
  const FieldListState& list = FieldList();
  const int k = FindName(name, n);
  if (k == 0) return false;
  const int at = std::min(k, kMaxListFields);
  term = KeyTerm(console::Pick().PickItems[k].View(), list.FieldTypes[at], list.FieldLengths[at],
                 list.FieldDecimals[at]);
  return true;
}

// What is wrong with a description for the editor that would show it; empty when nothing.
std::string DescriptionFault(std::string_view text) {
  // The length is tested first, so a text with both faults is told as too long. 73 characters
  // pass, 74 do not.
  if (text.size() > kDescriptionWidth) {
    return "is longer than the " + std::to_string(kDescriptionWidth) +
           " characters the editor takes";
  }
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Only printable ASCII passes. The unsigned byte matters where char is signed: 0xE9 would be
    // negative there and index outside kHex, while as a byte it gives digits 14 and 9, told as
    // \xe9.
    if (byte < 0x20 || byte > 0x7E) {
      static constexpr char kHex[] = "0123456789abcdef";
      return std::string("holds a byte the editor cannot type (\\x") + kHex[byte >> 4] +
             kHex[byte & 15] + ")";
    }
  }
  return {};
}

// Good for one Run, which moves the notes out. The definition is held by reference and must
// outlive the object. In fromFile_ a 0 means that the file placed no database on that level.
class Taker {
 public:
  explicit Taker(const IncludeDefinition& file)
      : m_(Model()), file_(file), count_(std::min<int>(m_.DatabaseCount, kMaxDatabases)) {}

  TakenAnswers Run() {
    // All levels must have their databases before any is filled, because the link of a level is
    // looked up in the database above it. Filling in ascending order also makes FirstUndefined the
    // lowest such level.
    FindDatabases();
    PlaceLevels();
    for (int l = 1; l <= count_; ++l) FillLevel(l);
    // Told in the order of the file: by level, then by line.
    std::stable_sort(taken_.Missing.begin(), taken_.Missing.end(),
                     [](const AnswerNote& a, const AnswerNote& b) {
                       return a.Level != b.Level ? a.Level < b.Level : a.Line < b.Line;
                     });
    return std::move(taken_);
  }

 private:
  void Missing(int level, int line, std::string what) {
    taken_.Missing.push_back({level, line, std::move(what)});
    // A single note is enough to keep the level from being Defined, even if LevelComplete would
    // pass it.
    whole_[level] = false;
  }

  // Phase 1: the database of each level of the file, by name, among today's databases
  // that no level above has taken.
  void FindDatabases() {
    // Indexed by database, holding the level that took it. This lets equal names be shared out:
    // with SALES as databases 2 and 5, the first level naming SALES gets 2 and the second gets 5.
    // A third is told it is already on the level that took 2.
    std::array<int, kMaxDatabases + 1> takenBy{};
    for (int l = 1; l <= file_.LevelCount; ++l) {
      const IncludeLevel& level = file_.Levels[l];
      const std::string name = Quoted(level.Database.View());
      int d = 0;
      int above = 0;
      for (int k = 1; k <= count_; ++k) {
        if (m_.Databases[k].Name != level.Database.View()) continue;
        if (takenBy[k] == 0) {
          d = k;
          break;
        }
        if (above == 0) above = takenBy[k];
      }
      // Tested before the database is marked as taken, so one named on a level too many stays
      // available to PlaceLevels.
      if (l > count_) {
        Missing(l, level.DatabaseLine,
                "database " + name + " has no level: the work files list " +
                    std::to_string(count_) + (count_ == 1 ? " database" : " databases"));
        continue;
      }
      if (d == 0) {
        Missing(l, level.DatabaseLine,
                "database " + name +
                    (above != 0 ? " is already on level " + std::to_string(above)
                                : " no longer exists"));
        continue;
      }
      takenBy[d] = l;
      fromFile_[l] = d;
    }
  }

  // Phase 2: the levels the file places get their databases; the other databases take
  // the remaining levels in list order.
  void PlaceLevels() {
    // Marked for all levels before any gap is filled; otherwise a gap on level 1 could be given a
    // database that the file placed further down.
    std::array<bool, kMaxDatabases + 1> used{};
    for (int l = 1; l <= count_; ++l) {
      if (fromFile_[l] != 0) used[fromFile_[l]] = true;
    }
    int next = 1;
    for (int l = 1; l <= count_; ++l) {
      if (fromFile_[l] != 0) {
        m_.Levels[l].Database = static_cast<std::uint8_t>(fromFile_[l]);
        continue;
      }
      while (used[next]) ++next;
      // The search for an unused database needs no bound: there are as many levels as databases,
      // and no database is placed twice. With four databases and the file placing 1 on level 2 and
      // 4 on level 3, level 1 gets 2 and level 4 gets 3.
      used[next] = true;
      m_.Levels[l].Database = static_cast<std::uint8_t>(next);
    }
  }

  // Phase 3: each level's answers, against today's work files and the levels above as
  // they now stand.
  void FillLevel(int l) {
    LevelEntry& entry = m_.Levels[l];
    const int d = entry.Database;
    if (l > file_.LevelCount) {
      Missing(
          l, 0,
          "the file has no level for it (database " + Quoted(m_.Databases[d].Name.View()) + ")");
    } else {
      const IncludeLevel& level = file_.Levels[l];
      // Screens, link and search screen are tried even if another database had to take the level;
      // only the indexes depend on the file's own database being here.
      TakeScreens(l, level);
      if (l >= 2) TakeLink(l, level);
      TakeSearchScreen(l, level);
      if (fromFile_[l] != 0) TakeIndexes(l, level);
      Compare(l, level);
    }
    // NavigateLevels goes straight to the steps when PgDn reaches a level that is not Entered, so
    // a level with a substitute database is asked afresh.
    entry.Entered = fromFile_[l] != 0;
    // Must follow TakeLink, as LevelComplete looks for the link in the database above. Both tests
    // count: a level can be complete in the model and still have lost an answer of the file.
    entry.Defined = whole_[l] && LevelComplete(l);
    m_.Databases[d].Free = !entry.Defined;
    if (!whole_[l]) taken_.NotWhole.push_back(l);
    if (!entry.Defined && taken_.FirstUndefined == 0) taken_.FirstUndefined = l;
  }

  void TakeScreens(int l, const IncludeLevel& level) {
    LevelEntry& entry = m_.Levels[l];
    if (level.ScreenTotal == 0) {
      Missing(l, level.ScreenTotalLine, "the file gives no data entry screen");
    }
    // Kept screens close up over refused ones: A, X, A, B with X gone leaves A and B, a total of 2
    // and two notes.
    int kept = 0;
    for (int s = 1; s <= level.ScreenTotal; ++s) {
      const std::string_view name = level.Screens[s].View();
      const int k = ScreenNumber(name);
      bool twice = false;
      for (int j = 1; j <= kept; ++j) twice = twice || entry.ScreenNumbers[j] == k;
      if (k == 0 || twice) {
        Missing(l, level.ScreenLines[s],
                "screen " + Quoted(name) + (k == 0 ? " no longer exists" : " is named twice"));
        continue;
      }
      entry.ScreenNumbers[++kept] = static_cast<std::uint8_t>(k);
    }
    entry.ScreenTotal = static_cast<std::uint8_t>(kept);
  }

  // The link into level l is a field of the database now on the level above.
  void TakeLink(int l, const IncludeLevel& level) {
    // The link is stored with the database above, not with level l. It is written only once the
    // field is found, so a refused link changes nothing there.
    DatabaseEntry& above = m_.Databases[m_.Levels[l - 1].Database];
    if (level.LinkField.Empty()) {
      Missing(l, level.LinkLine, "the file gives no link field");
      return;
    }
    const int n = BuildDatabaseFieldList(m_.Levels[l - 1].Database, 1);
    common::ShortString<255> term;
    if (!TermOf(level.LinkField.View(), n, term)) {
      Missing(l, level.LinkLine,
              "link field " + Quoted(level.LinkField.View()) + " is not a field of " +
                  Quoted(above.Name.View()));
      return;
    }
    above.LinkField = level.LinkField;
    above.LinkExpression = term;
  }

  void TakeSearchScreen(int l, const IncludeLevel& level) {
    // A search screen is optional, so its absence makes no note and does not spoil the level.
    if (level.SearchScreen.Empty()) return;
    if (ScreenNumber(level.SearchScreen.View()) == 0) {
      Missing(l, level.SearchScreenLine,
              "search criteria screen " + Quoted(level.SearchScreen.View()) + " no longer exists");
      return;
    }
    m_.Levels[l].SearchScreen = level.SearchScreen;
  }

  // Indexes belong to the database: taken only when the file placed it on this level.
  // Those before the first index that cannot stand stay counted; the rest keep their
  // fields found as preselections.
  void TakeIndexes(int l, const IncludeLevel& level) {
    const int d = m_.Levels[l].Database;
    const std::string database = Quoted(m_.Databases[d].Name.View());
    IndexSet& set = m_.IndexSets[d];
    if (level.IndexCount == 0) Missing(l, level.IndexTotalLine, "the file gives no index");
    const int n = BuildDatabaseFieldList(d, 1);
    // counted stops for good at the first index that does not stand. If the second of three loses
    // a field, IndexCount is 1, although slots 2 and 3 are filled as well.
    int counted = 0;
    bool counting = true;
    for (int i = 1; i <= level.IndexCount; ++i) {
      const IncludeIndex& from = level.Indexes[i];
      IndexDefinition& index = set.Indexes[i];
      KeyExpression expression;
      bool stands = true;
      int kept = 0;
      for (int f = 1; f <= from.FieldCount; ++f) {
        const std::string_view name = from.FieldNames[f].View();
        bool twice = false;
        for (int j = 1; j <= kept; ++j) twice = twice || index.FieldNames[j] == name;
        common::ShortString<255> term;
        if (twice || !TermOf(name, n, term)) {
          Missing(l, from.FieldLines[f],
                  "field " + Quoted(name) + " of " + IndexName(i) +
                      (twice ? " is named twice" : " is not a field of " + database));
          stands = false;
          continue;
        }
        // The length is tested before the term is added: a field may carry the key past the mark,
        // but none may follow after that. The field is kept all the same, and clearing stands
        // limits this note to one per index.
        if (stands && kept > 0 && expression.Text().size() >= kExpressionMark) {
          Missing(l, from.FieldLines[f],
                  IndexName(i) + " goes on past the " + std::to_string(kExpressionMark) +
                      "-character mark of its key, where the index step ends it");
          stands = false;
        }
        index.FieldNames[++kept] = name;
        expression.Term(term.View());
      }
      // Clears the slots behind the kept fields, so that no name from before remains there.
      for (int f = kept + 1; f <= kMaxIndexFields; ++f) index.FieldNames[f].Clear();
      index.IndexFieldCount = static_cast<std::int16_t>(kept);
      index.Expression = expression.Text();

      // A refused description does not stop the index from counting, but its note still keeps the
      // level from being whole.
      const std::string fault = DescriptionFault(from.Description.View());
      if (fault.empty()) {
        index.Description = from.Description;
      } else {
        Missing(l, from.DescriptionLine, "the description of " + IndexName(i) + " " + fault);
      }
      counting = counting && stands;
      if (counting) counted = i;
    }
    set.IndexCount = static_cast<std::int16_t>(counted);
  }

  // Expressions built from today's fields that differ from the file's.
  void Compare(int l, const IncludeLevel& level) {
    // The level is put into the file's own form, so like is compared with like. A difference goes
    // to Changed, not Missing: the rebuilt expression stands and the level can still be Defined.
    const IncludeLevel now = LevelForm(l);
    if (l >= 2 && now.LinkField == level.LinkField.View() &&
        !(now.LinkExpression == level.LinkExpression.View())) {
      taken_.Changed.push_back({l, level.LinkExpressionLine,
                                "link expression now " + Readable(now.LinkExpression.View())});
    }
    // With a substitute database on the level, the two sets of indexes have nothing to do with
    // each other.
    if (fromFile_[l] == 0) return;
    for (int i = 1; i <= now.IndexCount && i <= level.IndexCount; ++i) {
      if (!(now.Indexes[i].Key == level.Indexes[i].Key.View())) {
        taken_.Changed.push_back({l, level.Indexes[i].KeyLine,
                                  IndexName(i) + " now " + Readable(now.Indexes[i].Key.View())});
      }
    }
  }

  DefinitionModel& m_;
  const IncludeDefinition& file_;
  const int count_;
  TakenAnswers taken_;
  std::array<int, kMaxDatabases + 1> fromFile_{};  // the database the file placed, by level
  std::array<bool, kMaxDatabases + 1> whole_ = [] {
    std::array<bool, kMaxDatabases + 1> all{};
    all.fill(true);
    return all;
  }();
};

std::string Located(const AnswerNote& note) {
  std::string text = platform::SafeForTerminal(Options().PreviousName);
  if (note.Line > 0) text += " line " + std::to_string(note.Line);
  return text + ": ";
}

std::string Told(const AnswerNote& note) {
  return "level " + std::to_string(note.Level) + ": " + note.What;
}

}  // namespace

TakenAnswers TakePreviousAnswers() {
  const PreviousState& earlier = Previous();
  // An earlier file with a fault leaves the model untouched, and the definition begins at level 1.
  if (!earlier.Fault.empty()) {
    TakenAnswers taken;
    taken.Fault = earlier.Fault;
    taken.FirstUndefined = 1;
    return taken;
  }
  return Taker(earlier.Definition).Run();
}

// The result is never longer than room, dots included. "link field not found" in 13 gives "link
// field...", as the blank right at the cut counts; in 12 the cut is 9, and the blank at 4 is just
// far enough on, giving "link...". With room for 3 or fewer the text is cut without dots.
std::string Shortened(std::string_view text, std::size_t room) {
  if (text.size() <= room) return std::string(text);
  constexpr std::string_view kMore = "...";
  if (room <= kMore.size()) return std::string(text.substr(0, room));
  std::size_t cut = room - kMore.size();
  // At a word: the last blank at or before the cut, unless that throws most of it away.
  const std::size_t blank = text.substr(0, cut + 1).find_last_of(' ');
  if (blank != std::string_view::npos && blank >= cut / 2) cut = blank;
  std::string shortened(text.substr(0, cut));
  while (!shortened.empty() && shortened.back() == ' ') shortened.pop_back();
  return shortened + std::string(kMore);
}

std::string NoticeText(const TakenAnswers& taken) {
  constexpr std::size_t kRoom = console::kMaxMessageLength;
  // The notes must not be empty. The room for the count is set aside first, so shortening cannot
  // cut it off: three notes end in " (+2 more)", which takes 10 characters from the text.
  auto withMore = [&](std::string_view lead, const std::vector<AnswerNote>& notes) {
    std::string more;
    if (notes.size() > 1) more = " (+" + std::to_string(notes.size() - 1) + " more)";
    return Shortened(std::string(lead) + Told(notes.front()), kRoom - more.size()) + more;
  };
  if (!taken.Fault.empty()) {
    constexpr std::string_view kAfresh = "; starting afresh";
    std::string text = taken.Fault;
    // A long path leaves no room for the reason: the file's own name is enough here.
    const std::string& name = Options().PreviousName;
    const std::size_t slash = name.find_last_of("/\\");
    // The path is replaced only where the fault begins with it.
    if (text.size() + kAfresh.size() > kRoom && slash != std::string::npos &&
        text.compare(0, name.size(), name) == 0) {
      text.replace(0, name.size(), name.substr(slash + 1));
    }
    return Shortened(text, kRoom - kAfresh.size()) + std::string(kAfresh);
  }
  if (!taken.Missing.empty()) return withMore("", taken.Missing);
  if (!taken.Changed.empty()) return withMore("Rebuilt from today's fields: ", taken.Changed);
  return {};
}

std::vector<std::string> NoticeLines(const TakenAnswers& taken) {
  std::vector<std::string> lines;
  if (!taken.Fault.empty()) lines.push_back(platform::SafeForTerminal(taken.Fault));
  for (const AnswerNote& note : taken.Missing) {
    lines.push_back(Located(note) + "not taken: " + Told(note));
  }
  for (const AnswerNote& note : taken.Changed) {
    lines.push_back(Located(note) + "rebuilt from today's fields: " + Told(note));
  }
  // With nothing missing every level was kept whole, so the summary by level is left out. It
  // covers today's levels only; a level of the file beyond them has just its note.
  if (!taken.Missing.empty()) {
    const DefinitionModel& m = Model();
    const std::string name = platform::SafeForTerminal(Options().PreviousName);
    for (int l = 1; l <= m.DatabaseCount && l <= kMaxDatabases; ++l) {
      const bool whole =
          std::find(taken.NotWhole.begin(), taken.NotWhole.end(), l) == taken.NotWhole.end();
      lines.push_back(name + ": level " + std::to_string(l) + " (" +
                      Readable(m.Databases[m.Levels[l].Database].Name.View()) +
                      "): " + (whole ? "kept whole" : "not kept whole"));
    }
  }
  return lines;
}

void ShowNotice(std::string_view text) {
  if (text.empty()) return;
  text = text.substr(0, console::kMaxMessageLength);
  std::string line = " " + std::string(text) + " ";
  // Centres the text with its two blanks on 80 columns: a line of 40 starts at column 21 and ends
  // at 60.
  const int x = 1 + (80 - static_cast<int>(line.size())) / 2;
  console::PutText(x, 25, 0x70, line);
}

}  // namespace dbdef
