#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Small text steps of lists: a name cut to a width in average characters, the text most of a
// list's entries share, and a list's texts in one.
namespace strings {

// The text cut to floor(width / 6.1) characters (none for a negative width), its last kept
// character replaced by "…" when it is cut; when 3 or fewer characters fit a cut text is empty.
std::string fit_to_width(double width, std::string_view text);

// Of the entries `indexes` names in `texts`, the index whose text (byte for byte) occurs most,
// the first of the first such group on a tie; 0 for no entries.
std::size_t most_common_text(const std::vector<std::size_t>& indexes, const std::vector<std::string>& texts);

// The texts in order with `separator` between each two; empty for no texts.
std::string join_with_separator(const std::vector<std::string>& texts, std::string_view separator);

}  // namespace strings
