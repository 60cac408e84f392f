#include "dbdef/model/include_grammar.h"

#include "platform/cp437.h"

namespace dbdef {
namespace {

bool IsNumberPart(std::string_view part) {
  return part == "L" || part == "I" || part == "F";
}

// Takes a number of at most three digits, without leading zero, from 1.
bool TakeNumber(std::string_view& text, int& value) {
  // Counts up to four digits so that a longer number is refused whole: "1234" fails instead of
  // giving 123 with a 4 left over. "07" fails too, while a lone "0" is taken as 0.
  std::size_t n = 0;
  while (n < text.size() && n < 4 && text[n] >= '0' && text[n] <= '9') ++n;
  if (n == 0 || n == 4 || (text[0] == '0' && n > 1)) return false;
  value = 0;
  for (std::size_t k = 0; k < n; ++k) value = value * 10 + (text[k] - '0');
  text.remove_prefix(n);
  return true;
}

}  // namespace

const Spelling& SpellingOf(Kind what) {
  for (const Spelling& s : kDirectives) {
    if (s.What == what) return s;
  }
  return kDirectives.front();  // the separator has no spelling of its own
}

std::string KeyText(Kind what, int level, int i, int f) {
  std::string key;
  for (std::string_view part : SpellingOf(what).Parts) {
    if (part == "L") {
      key += std::to_string(level);
    } else if (part == "I") {
      key += std::to_string(i);
    } else if (part == "F") {
      key += std::to_string(f);
    } else {
      key += part;
    }
  }
  return key;
}

std::string DirectiveLine(Kind what, int level, int i, int f, std::string_view value) {
  if (what == Kind::Separator) return std::string(kSeparator);
  std::string line = "<<SET ";
  line += KeyText(what, level, i, f);
  line += '=';
  line += value;
  line += ">>";
  return line;
}

bool ParseKeyText(std::string_view key, Kind& what, int& level, int& i, int& f) {
  for (const Spelling& s : kDirectives) {
    std::string_view rest = key;
    int numbers[3] = {0, 0, 0};
    bool matched = true;
    for (std::string_view part : s.Parts) {
      if (part.empty()) break;
      if (IsNumberPart(part)) {
        int& n = numbers[part == "L" ? 0 : part == "I" ? 1 : 2];
        if (!TakeNumber(rest, n) || n == 0) {
          matched = false;
          break;
        }
      } else if (rest.substr(0, part.size()) == part) {
        rest.remove_prefix(part.size());
      } else {
        matched = false;
        break;
      }
    }
    // The whole key must be used up, so an entry that matches only its beginning is passed over.
    // The outputs are written only here, and the numbers can be as high as 999, so they need a
    // check against the table sizes before they serve as indices.
    if (matched && rest.empty()) {
      what = s.What;
      level = numbers[0];
      i = numbers[1];
      f = numbers[2];
      return true;
    }
  }
  return false;
}

// Accepts 0, which ParseKeyText refuses. On false, value may already have changed: "12x" leaves 12
// in it.
bool ParseCount(std::string_view text, int& value) {
  return TakeNumber(text, value) && text.empty();
}

std::string Readable(std::string_view text, bool utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else if (b >= 0x80 && utf8) {
      platform::AppendUtf8(out, platform::kCp437ToUnicode[b]);
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::vector<std::string> IncludeLines(const IncludeDefinition& definition) {
  std::vector<std::string> lines;
  // The second bound keeps l inside Levels should LevelCount be larger than the table.
  for (int l = 1; l <= definition.LevelCount && l <= kMaxDatabases; ++l) {
    EmitLevel(l, definition.Levels[l], [&](std::string_view line) { lines.emplace_back(line); });
  }
  return lines;
}

}  // namespace dbdef
