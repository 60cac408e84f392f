#include "dbdef/reuse.h"

#include <algorithm>
#include <array>

#include "console/kit.h"
#include "dbdef/model/definition_model.h"
#include "dbdef/model/include_reader.h"
#include "dbdef/model/options.h"
#include "dbdef/navigation.h"
#include "dbdef/steps/field_list.h"
#include "dbdef/steps/find_name.h"
#include "dbdef/steps/link_step.h"

namespace dbdef {
namespace {

// One level of the file as today's work files give it.
struct Resolved {
  int Database = 0;  // 0: the database was not found
  common::Table<std::uint8_t, kMaxLevelScreens> Screens;
  common::ShortString<15> LinkField;  // the link into this level, a field of the level above
  common::ShortString<255> LinkExpression;
  IndexSet Indexes;
};

int ScreenNumber(std::string_view name) {
  const DefinitionModel& m = Model();
  for (int k = 1; k <= m.ScreenCount && k <= kMaxScreens; ++k) {
    if (m.ScreenNames[k] == name) return k;
  }
  return 0;
}

std::string IndexName(int i) {
  return std::string("index ") + static_cast<char>(64 + i);
}

// The field `name` of the fields listed last (items 1..n) as a key term; false when it is
// not among them.
bool TermOf(std::string_view name, int n, common::ShortString<255>& term) {
  const FieldListState& list = FieldList();
  const int k = FindName(name, n);
  if (k == 0) return false;
  const int at = std::min(k, kMaxListFields);
  term = KeyTerm(console::Pick().PickItems[k].View(), list.FieldTypes[at], list.FieldLengths[at],
                 list.FieldDecimals[at]);
  return true;
}

}  // namespace

TakenAnswers TakePreviousAnswers() {
  DefinitionModel& m = Model();
  const PreviousState& earlier = Previous();
  TakenAnswers taken;
  const int count = std::min<int>(m.DatabaseCount, kMaxDatabases);
  if (!earlier.Fault.empty()) {
    taken.Fault = earlier.Fault;
    taken.FirstFresh = 1;
    return taken;
  }
  const PreviousDefinition& file = earlier.Definition;

  std::array<Resolved, kMaxDatabases + 1> resolved{};
  std::array<bool, kMaxDatabases + 1> claimed{};
  int firstMissing = 0;
  auto missing = [&](int level, const std::string& what) {
    taken.NotFound.push_back("level " + std::to_string(level) + ": " + what);
    if (firstMissing == 0) firstMissing = level;
  };

  for (int l = 1; l <= file.LevelCount; ++l) {
    const PreviousLevel& level = file.Levels[l];
    Resolved& r = resolved[l];

    for (int d = 1; d <= count && r.Database == 0; ++d) {
      if (!claimed[d] && m.Databases[d].Name == level.Database.View()) r.Database = d;
    }
    if (r.Database == 0) {
      missing(l, "database " + level.Database.Str() +
                     (l > count ? " has no level: the work files list " + std::to_string(count) +
                                      (count == 1 ? " database" : " databases")
                                : " no longer exists"));
      continue;
    }
    claimed[r.Database] = true;
    const std::string databaseName = level.Database.Str();

    if (level.ScreenTotal == 0) missing(l, "the file gives no data entry screen");
    for (int s = 1; s <= level.ScreenTotal; ++s) {
      const int k = ScreenNumber(level.Screens[s].View());
      if (k == 0) missing(l, "screen " + level.Screens[s].Str() + " no longer exists");
      r.Screens[s] = static_cast<std::uint8_t>(k);
    }
    if (!level.SearchScreen.Empty() && ScreenNumber(level.SearchScreen.View()) == 0) {
      missing(l, "search criteria screen " + level.SearchScreen.Str() + " no longer exists");
    }

    // The link is a field of the database above: checked only when that one was found.
    const int above = l >= 2 ? resolved[l - 1].Database : 0;
    if (l >= 2 && level.LinkField.Empty()) missing(l, "the file gives no link field");
    if (above != 0 && !level.LinkField.Empty()) {
      const int n = BuildDatabaseFieldList(above, 1);
      if (TermOf(level.LinkField.View(), n, r.LinkExpression)) {
        r.LinkField = level.LinkField;
      } else {
        missing(l, "link field " + level.LinkField.Str() + " no longer exists in " +
                       m.Databases[above].Name.Str());
      }
    }

    if (level.IndexCount == 0) missing(l, "the file gives no index");
    const int n = BuildDatabaseFieldList(r.Database, 1);
    r.Indexes.IndexCount = level.IndexCount;
    for (int i = 1; i <= level.IndexCount; ++i) {
      const PreviousIndex& from = level.Indexes[i];
      IndexDefinition& index = r.Indexes.Indexes[i];
      index.IndexFieldCount = from.FieldCount;
      index.Description = from.Description;
      for (int f = 1; f <= from.FieldCount; ++f) {
        index.FieldNames[f] = from.FieldNames[f];
        common::ShortString<255> term;
        if (!TermOf(from.FieldNames[f].View(), n, term)) {
          missing(l, "field " + from.FieldNames[f].Str() + " of " + IndexName(i) +
                         " no longer exists in " + databaseName);
          continue;
        }
        if (!index.Expression.Empty()) index.Expression += "+";
        index.Expression += term.View();
      }
    }
  }

  // Levels 1 .. placed take the file's answers; the rest start as in a fresh run.
  int placed = std::min<int>(file.LevelCount, count);
  if (firstMissing != 0) placed = std::min(placed, firstMissing - 1);
  taken.FirstFresh = placed < count ? placed + 1 : 0;

  std::array<bool, kMaxDatabases + 1> used{};
  for (int l = 1; l <= placed; ++l) {
    m.Levels[l].Database = static_cast<std::uint8_t>(resolved[l].Database);
    used[resolved[l].Database] = true;
  }
  int next = placed;
  for (int d = 1; d <= count; ++d) {
    if (!used[d]) m.Levels[++next].Database = static_cast<std::uint8_t>(d);
  }
  for (int l = file.LevelCount + 1; l <= count; ++l) {
    missing(l, "the file has no level for it (database " +
                   m.Databases[m.Levels[l].Database].Name.Str() + ")");
  }

  common::ShortString<255> prefix;  // as the writer builds it
  for (int l = 1; l <= placed; ++l) {
    const PreviousLevel& level = file.Levels[l];
    const Resolved& r = resolved[l];
    LevelEntry& entry = m.Levels[l];
    m.Databases[r.Database].Free = false;
    entry.ScreenTotal = level.ScreenTotal;
    for (int s = 1; s <= level.ScreenTotal; ++s) entry.ScreenNumbers[s] = r.Screens[s];
    entry.SearchScreen = level.SearchScreen;
    if (l >= 2) {
      DatabaseEntry& above = m.Databases[resolved[l - 1].Database];
      above.LinkField = r.LinkField;
      above.LinkExpression = r.LinkExpression;
      prefix += r.LinkExpression.View();
      prefix += "+";
      if (!(r.LinkExpression == level.LinkExpression.View())) {
        taken.Changed.push_back("level " + std::to_string(l) + ": link expression now " +
                                r.LinkExpression.Str());
      }
    }
    m.IndexSets[r.Database] = r.Indexes;
    for (int i = 1; i <= r.Indexes.IndexCount; ++i) {
      common::ShortString<255> key = prefix;
      key += r.Indexes.Indexes[i].Expression.View();
      if (!(key == level.Indexes[i].Key.View())) {
        taken.Changed.push_back("level " + std::to_string(l) + ": " + IndexName(i) + " now " +
                                key.Str());
      }
    }
    entry.Entered = true;
    entry.Defined = LevelComplete(l);
  }
  return taken;
}

std::string NoticeText(const TakenAnswers& taken) {
  auto withMore = [](const std::vector<std::string>& notes) {
    std::string text = notes.front();
    if (notes.size() > 1) text += " (+" + std::to_string(notes.size() - 1) + " more)";
    return text;
  };
  std::string text;
  if (!taken.Fault.empty()) {
    text = taken.Fault + "; starting afresh";
    // A long path leaves no room for the reason: the file's own name is enough here.
    const std::string& name = Options().PreviousName;
    const std::size_t slash = name.find_last_of("/\\");
    if (text.size() > console::kMaxMessageLength && slash != std::string::npos &&
        text.compare(0, name.size(), name) == 0) {
      text.replace(0, name.size(), name.substr(slash + 1));
    }
  } else if (!taken.NotFound.empty()) {
    text = withMore(taken.NotFound);
  } else if (!taken.Changed.empty()) {
    text = "Rebuilt from today's fields: " + withMore(taken.Changed);
  }
  return text;
}

void ShowNotice(std::string_view text) {
  if (text.empty()) return;
  text = text.substr(0, console::kMaxMessageLength);
  std::string line = " " + std::string(text) + " ";
  const int x = 1 + (80 - static_cast<int>(line.size())) / 2;
  console::PutText(x, 25, 0x70, line);
}

}  // namespace dbdef
