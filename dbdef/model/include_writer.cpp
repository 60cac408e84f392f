#include "dbdef/model/include_writer.h"

#include <string>

#include "dbdef/model/definition_model.h"
#include "dbdef/model/error_protocol.h"
#include "platform/dos_file.h"
#include "platform/signals.h"

namespace dbdef {
namespace {

// "<<SET dbf" + L + what + "=" + value + ">>"
std::string Set(int level, std::string_view what, std::string_view value) {
  std::string line = "<<SET dbf";
  line += std::to_string(level);
  line += what;
  line += '=';
  line += value;
  line += ">>";
  return line;
}

void WriteLevel(platform::TextWriter& out, int level, common::ShortString<255>& prefix) {
  const DefinitionModel& m = Model();
  const LevelEntry& entry = m.Levels[level];
  const int d = entry.Database;
  const IndexSet& set = m.IndexSets[d];

  out.WriteLine("<<**>>");
  for (int s = 1; s <= entry.ScreenTotal; ++s) {
    out.WriteLine(Set(level, "scr" + std::to_string(s), m.ScreenNames[entry.ScreenNumbers[s]]));
  }
  out.WriteLine(Set(level, "scrtot", std::to_string(entry.ScreenTotal)));
  out.WriteLine("<<SET dbfname" + std::to_string(level) + "=" + m.Databases[d].Name.Str() + ">>");

  const DatabaseEntry* above = nullptr;
  if (level == 1) {
    prefix.Clear();
  } else {
    above = &m.Databases[m.Levels[level - 1].Database];
    prefix += above->LinkExpression;
    prefix += "+";
  }

  for (int i = 1; i <= set.IndexCount; ++i) {
    const IndexDefinition& index = set.Indexes[i];
    const std::string ind = "ind" + std::to_string(i);
    common::ShortString<255> key = prefix;
    key += index.Expression;
    out.WriteLine(Set(level, ind, key));
    for (int f = 1; f <= index.IndexFieldCount; ++f) {
      out.WriteLine(Set(level, ind + "f" + std::to_string(f), index.FieldNames[f]));
    }
    out.WriteLine(Set(level, ind + "ft", std::to_string(index.IndexFieldCount)));
    out.WriteLine(Set(level, "indsc" + std::to_string(i), index.Description));
  }
  out.WriteLine(Set(level, "indtot", std::to_string(set.IndexCount)));

  if (above != nullptr) {
    out.WriteLine(Set(level, "link", above->LinkField));
    out.WriteLine(Set(level, "linkstr", above->LinkExpression));
  }
  out.WriteLine(Set(level, "lookup", entry.SearchScreen));
}

}  // namespace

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

  common::ShortString<255> prefix;
  for (int level = 1; level <= m.DatabaseCount && level <= kMaxDatabases; ++level) {
    WriteLevel(out, level, prefix);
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
