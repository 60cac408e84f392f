// An index's key expression: the link expressions of the levels above, each followed by
// "+", then the field terms joined by "+", the whole cut at 255 characters. The index step
// builds an index's own expression with it (no links), the writer the key of the "ind"
// line, and reuse both, to compare them with an earlier file.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/short_string.h"

namespace dbdef {

// The index step ends an index once its expression is this long: the term that crossed
// the mark stays, no term follows it.
inline constexpr std::size_t kExpressionMark = 160;

class KeyExpression {
 public:
  // Appends a link expression of a level above and its "+"; only before any term.
  KeyExpression& Link(std::string_view expression) {
    text_ += expression;
    text_ += "+";
    return *this;
  }
  // Appends a field's term (or a whole expression of terms), after a "+" unless first.
  KeyExpression& Term(std::string_view term) {
    if (terms_++ > 0) text_ += "+";
    text_ += term;
    return *this;
  }
  const common::ShortString<255>& Text() const { return text_; }

 private:
  common::ShortString<255> text_;
  int terms_ = 0;
};

}  // namespace dbdef
