#pragma once

#include <compare>
#include <string>
#include <string_view>

// The name orders the lists share.
namespace strings {

// Names as users read them: both texts fully lower-cased (the final sigma and the dotted capital I
// included, no language rules), then compared byte by byte, a prefix first. No numeric runs:
// "file10" sorts before "file2". A strict weak order, so names differing only in case tie.
bool is_less_ignoring_case(std::string_view a, std::string_view b);

// The full lower-casing that comparison uses.
std::string lower_full(std::string_view text);

// The text with the accented Latin letters (Latin-1 and Latin Extended-A) written as their plain
// letter and combining marks dropped: "Résumé" becomes "Resume". Other characters stay.
std::string fold_plain(std::string_view text);

// Natural title order on plain letters: both texts lower-cased and folded as searches fold them
// (accents dropped, ß as "ss", æ as "ae"), then compared character by character with runs of
// ASCII digits by value, leading zeros aside ("item007" equals "Item7").
std::weak_ordering compare_natural(std::string_view a, std::string_view b);
// The same in two steps, for sorts that make each key once: the folded, lower-cased characters,
// and their comparison (runs of ASCII digits by value).
std::u32string natural_key(std::string_view text);
std::weak_ordering compare_natural_keys(std::u32string_view a, std::u32string_view b);

}  // namespace strings
