// The field editor: one line of text edited in place under a mask.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/short_string.h"

namespace console {

void EditField(common::ShortString<80>& text, int row, int col, int len, std::string_view mask,
               bool editable, std::uint8_t fg, std::uint8_t bg, std::uint16_t& key);

}  // namespace console
