// Screen attribute files (NAME.ATR) built from field blocks, each line as text, so that a
// test can put anything on any line: the header (tag, eight numbers, the field count), a
// <<FIELD>> marker before each block, and <<END>>.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_support::atr {

inline constexpr const char* kTag = "<<KTV2.00>>";

// The lines of one field block, named as the scanner reads them.
struct Block {
  std::string Line1 = "1", Line2 = "1", Length = "10", Name = "NAME", Flag5 = "N", Type = "S",
              Decimals = "0", Line8 = "", Initial = "", Line10 = "0", Flag11 = "N", Line12 = "",
              Database = "CUST", Line14 = "", Option = "0";
  std::vector<std::string> Line16;  // the lines the option kind asks for
  std::string Line17, Line18, Line19, Line20;
  std::vector<std::string> After;  // lines skipped before the next marker

  std::vector<std::string> Lines() const {
    std::vector<std::string> v = {Line1,  Line2,    Length,   Name,    Flag5,
                                  Type,   Decimals, Line8,    Initial, Line10,
                                  Flag11, Line12,   Database, Line14,  Option};
    v.insert(v.end(), Line16.begin(), Line16.end());
    for (const std::string* s : {&Line17, &Line18, &Line19, &Line20}) v.push_back(*s);
    v.insert(v.end(), After.begin(), After.end());
    return v;
  }
};

// A block for the field `name` of `database`; picture is its line 8.
inline Block Field(std::string name, std::string database, std::string type = "S", int length = 10,
                   std::string picture = "") {
  Block b;
  b.Name = std::move(name);
  b.Database = std::move(database);
  b.Type = std::move(type);
  b.Length = std::to_string(length);
  b.Line8 = std::move(picture);
  return b;
}

// The whole file with fieldCount in its header, every line ended by eol.
inline std::string File(int fieldCount, const std::vector<Block>& blocks,
                        const std::string& tag = kTag, std::string_view eol = "\r\n") {
  std::vector<std::string> lines = {tag, "0", "0", "0", "0",
                                    "0", "0", "0", "0", std::to_string(fieldCount)};
  for (const Block& b : blocks) {
    lines.push_back("<<FIELD>>");
    for (const std::string& l : b.Lines()) lines.push_back(l);
  }
  lines.push_back("<<END>>");
  std::string text;
  for (const std::string& l : lines) text.append(l).append(eol);
  return text;
}

}  // namespace test_support::atr
