#include "dbdef/model/include_writer.h"

#include <string>

#include "dbdef/model/definition_model.h"
#include "dbdef/model/error_protocol.h"
#include "dbdef/model/key_expression.h"
#include "platform/dos_file.h"
#include "platform/signals.h"

namespace dbdef {

IncludeLevel LevelForm(int level) {
  const DefinitionModel& m = Model();
  const LevelEntry& entry = m.Levels[level];
  const int d = entry.Database;
  const IndexSet& set = m.IndexSets[d];
  IncludeLevel form;

  form.ScreenTotal = entry.ScreenTotal;
  for (int s = 1; s <= entry.ScreenTotal; ++s) {
    form.Screens[s] = m.ScreenNames[entry.ScreenNumbers[s]];
  }
  form.Database = m.Databases[d].Name;

  KeyExpression prefix;
  for (int l = 2; l <= level; ++l)
    prefix.Link(m.Databases[m.Levels[l - 1].Database].LinkExpression);
  form.IndexCount = set.IndexCount;
  for (int i = 1; i <= set.IndexCount; ++i) {
    const IndexDefinition& index = set.Indexes[i];
    IncludeIndex& out = form.Indexes[i];
    out.Key = KeyExpression(prefix).Term(index.Expression).Text();
    out.FieldCount = index.IndexFieldCount;
    for (int f = 1; f <= index.IndexFieldCount; ++f) out.FieldNames[f] = index.FieldNames[f];
    out.Description = index.Description;
  }

  if (level >= 2) {
    const DatabaseEntry& above = m.Databases[m.Levels[level - 1].Database];
    form.LinkField = above.LinkField;
    form.LinkExpression = above.LinkExpression;
  }
  form.SearchScreen = entry.SearchScreen;
  return form;
}

void WriteIncludeFile() {
  const DefinitionModel& m = Model();
  ModelFiles& files = Files();
  // The directives of a regular include file go to a temporary file beside it, renamed over
  // it once whole and on disk: a failure leaves the include file as the start-up made it,
  // never torn. A device or a pipe is written in place.
  ReportIfInterrupted();
  std::string target;
  int mode = -1;
  bool inPlace = !platform::RegularFileBehind(platform::HostPath(files.IncludeName), target, mode);
  platform::AtomicTextFile atomic;
  if (!inPlace && atomic.Create(target, mode) != 0) inPlace = true;  // a folder closed to us
  platform::TextWriter& out = inPlace ? files.IncludeText : atomic.Writer();
  auto fail = [&](int err) {
    atomic.Abandon();
    NoteCause("cannot write " + files.IncludeName, err);
    ReportError(6);
  };

  for (int level = 1; level <= m.DatabaseCount && level <= kMaxDatabases; ++level) {
    EmitLevel(level, LevelForm(level), [&out](std::string_view line) { out.WriteLine(line); });
    // Each level goes to the file before the next: its status is its writes' status.
    if (out.Flush() != 0) fail(out.SysError());
  }
  if (inPlace) {
    // A close that fails may have lost the last bytes: that is a torn file as well.
    if (out.Close() != 0) fail(out.SysError());
    return;
  }
  // A signal that came while the definition was written ends the run before the new file
  // takes the include file's place; one that comes after it changes nothing.
  if (platform::signals::Interrupted()) {
    atomic.Abandon();
    ReportIfInterrupted();
  }
  if (atomic.Commit() != 0) {
    // The rename may have been made before the folder could not be synced: the file in
    // place is then emptied by its name, as error 6 leaves it, not through the replaced one.
    files.IncludeText.Close();
    fail(atomic.SysError());
  }
  files.IncludeText.Close();  // the empty file of the start-up, now replaced
}

}  // namespace dbdef
