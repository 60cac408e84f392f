/*
 * Turns an include file into a plain-text outline for a person to read. ShowIncludeFile settles
 * the file name, reads and parses the file, and passes the parsed form to Outline, which returns
 * the whole text before any of it is printed. An outline or a failed run's message goes to the
 * output stream, a complaint to the error stream, and the return value tells the cases apart.
 * AsksForShow has to be true first, because ShowIncludeFile reads argv[1] unchecked.
 */
#include "dbdef/model/outline.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "dbdef/model/include_reader.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"

namespace dbdef {
namespace {

constexpr std::string_view kShow = "--show";

void Put(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

// One line on standard error, said as dbdef.
void Say(std::FILE* err, std::string_view what) {
  Put(err, "dbdef: " + std::string(what) + "\n");
}

// A label padded so that its value starts in column 19.
std::string Row(int indent, std::string_view label, std::string_view value) {
  std::string line(static_cast<std::size_t>(indent), ' ');
  line += label;
  // "Search screen:" indented by 2 is 16 characters and gets 2 spaces; a label that reaches 18
  // gets none, and its value follows directly.
  if (line.size() < 18) line.append(18 - line.size(), ' ');
  return line + std::string(value) + "\n";
}

std::string OrDash(std::string text) {
  return text.empty() ? "-" : text;
}

}  // namespace

std::string Outline(const IncludeDefinition& definition, bool utf8) {
  auto text = [utf8](std::string_view t) { return Readable(t, utf8); };
  std::string out;
  for (int l = 1; l <= definition.LevelCount && l <= kMaxDatabases; ++l) {
    const IncludeLevel& level = definition.Levels[l];
    if (l > 1) out += "\n";
    out += "Level " + std::to_string(l) + ": " + text(level.Database.View()) + "\n";
    if (l >= 2) {
      std::string link = OrDash(text(level.LinkField.View()));
      if (!level.LinkExpression.Empty()) link += " (key " + text(level.LinkExpression.View()) + ")";
      out += Row(2, "Linked by:", link);
    }
    std::string screens;
    for (int s = 1; s <= level.ScreenTotal; ++s) {
      if (s > 1) screens += ", ";
      screens += text(level.Screens[s].View());
    }
    out += Row(2, "Screens:", OrDash(screens));
    out += Row(2, "Search screen:", OrDash(text(level.SearchScreen.View())));
    for (int i = 1; i <= level.IndexCount; ++i) {
      const IncludeIndex& index = level.Indexes[i];
      // Indexes are lettered from their number: 1 gives 65, 'A', and 3 gives 'C'.
      out += Row(2, std::string("Index ") + static_cast<char>(64 + i) + ":",
                 OrDash(text(index.Key.View())));
      std::string fields;
      for (int f = 1; f <= index.FieldCount; ++f) {
        if (f > 1) fields += ", ";
        fields += text(index.FieldNames[f].View());
      }
      out += Row(4, "Fields:", OrDash(fields));
      out += Row(4, "Description:", OrDash(text(index.Description.View())));
    }
  }
  return out;
}

bool AsksForShow(int argc, const char* const* argv) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  // Seven characters are compared, so "--show=" with no name still matches and gets the usage
  // message, while "--shows" does not match.
  return first == kShow || first.substr(0, kShow.size() + 1) == "--show=";
}

int ShowIncludeFile(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  const std::string_view first = argv[1];
  std::string name;
  // The argc a correct call has: 2 for "--show=NAME", 3 for "--show NAME".
  int rest = 2;
  if (first == kShow) {
    if (argc >= 3) name = argv[2];
    rest = 3;
  } else {
    name = std::string(first.substr(kShow.size() + 1));
  }
  if (name.empty() || argc > rest) {
    std::fprintf(err, "dbdef: %s (usage: dbdef --show INCLUDE)\n",
                 name.empty() ? "--show needs the name of an include file"
                              : "--show takes one include file");
    return 4;
  }

  // Must precede nl_langinfo, which would otherwise describe the "C" locale the program starts in.
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::string bytes;
  bool tooLarge = false;
  const std::string unreadable = ReadIncludeBytes(platform::HostPath(name), name, bytes, tooLarge);
  if (!unreadable.empty()) {
    Say(err, unreadable);
    return kShowNoDefinition;
  }
  static IncludeDefinition definition;
  const ReadFault fault = ParseIncludeFile(bytes, definition);
  // An oversized file falls through to ParsedMessage instead, so a partly read message is not
  // shown as whole.
  if (fault.ErrorText && !tooLarge) {
    // A failed run's message, line by line as it stands.
    std::string_view rest_of = bytes;
    while (!rest_of.empty()) {
      const std::size_t end = rest_of.find('\n');
      std::string_view line = rest_of.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      Put(out, Readable(line, utf8) + "\n");
      // Without this break a last line lacking its LF would loop forever: npos + 1 wraps to 0 and
      // removes nothing.
      if (end == std::string_view::npos) break;
      rest_of.remove_prefix(end + 1);
    }
    return kShowErrorText;
  }
  const std::string message = ParsedMessage(name, fault, tooLarge);
  if (!message.empty()) {
    Say(err, message);
    return kShowNoDefinition;
  }
  Put(out, Outline(definition, utf8));
  return 0;
}

}  // namespace dbdef
