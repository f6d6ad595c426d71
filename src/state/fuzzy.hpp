#pragma once

#include <optional>
#include <string_view>

// The fuzzy matcher of searches: every query character must be found in the candidate, in order.
namespace state::fuzzy {

// No match, or a match with its score. Both texts are compared lower-cased, by characters; white
// space in the query is ignored. An empty query matches with score 0. A character found right
// after the previous one grows the run (2 × run each), one that starts a word (the candidate's
// first, or after a space, tab, "-", ".", "/" or "_") adds 3, skipped characters cost 0.2 each (5
// at most), and every candidate character costs 0.01 at the end.
std::optional<float> score_match(std::string_view query, std::string_view candidate);

}  // namespace state::fuzzy
