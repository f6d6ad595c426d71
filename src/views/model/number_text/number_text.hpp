#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Numbers written short with a unit, as token counts and limits are shown.
namespace state::number_text {

// The value with one decimal (standard rounding), a trailing ".0" dropped, then the suffix with
// no space: 2 and "k" give "2k", 2.5 gives "2.5k", 0.04 and "M" give "0M", -1 and "" give "-1".
std::string format_with_suffix(double value, std::string_view suffix);

}  // namespace state::number_text

namespace text {

// The number in decimal with its digits grouped by threes: 0 as "0", 1234567 as "1,234,567".
std::string group_thousands(std::uint64_t value);

}  // namespace text
