#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

// Where a search text occurs in a line, for the views that light up what the user searched for.
namespace text {

// The byte ranges of the needle's occurrences, ignoring ASCII case, without overlap.
std::vector<std::pair<std::size_t, std::size_t>> find_all_ignoring_case(std::string_view text,
                                                                        std::string_view needle);

}  // namespace text
