#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The fuzzy matcher of searches: every query character must be found in the candidate, in order.
namespace state::fuzzy {

// The characters of a query (lower-cased by the caller) that a match looks for: all but those of
// the Unicode White_Space property.
std::u32string collect_query_chars(std::string_view query);

// No match, or a match with its score. Both texts are compared lower-cased as whole texts, by
// characters; a blank of the query is a character to find like any other, and only the empty
// query matches everything with score 0. A character found right
// after the previous one grows the run (2 × run each), one that starts a word (the candidate's
// first, or after a space, tab, "-", ".", "/" or "_") adds 3, skipped characters cost 0.2 each (5
// at most), and every candidate character costs 0.01 at the end.
std::optional<float> score_match(std::string_view query, std::string_view candidate);

// A text that `score_match` accepted, with its score.
struct TextHit {
  std::string_view text;
  float score = 0;
};
// Every text that matches the query, in list order, with its score.
std::vector<TextHit> collect_text_hits(std::span<const std::string> texts, std::string_view query);
// The higher score first; equal scores (or a NaN on either side) go by the texts, bytewise, a
// text that is a prefix of the other first.
bool text_hit_sorts_before(const TextHit& a, const TextHit& b);
// The texts of the best matches of `query` among `candidates`, at most `limit` of them, as copies:
// the matching ones (`collect_text_hits`) put in order by `order`, or, without one, stably by
// `text_hit_sorts_before`.
using HitOrder = void (*)(std::vector<TextHit>&);
std::vector<std::string> best_matches(std::span<const std::string> candidates, std::string_view query, std::size_t limit,
                                      HitOrder order = nullptr);

// Lower-cased (full Unicode), then the accented Latin letters as their plain letters (ß "ss",
// æ "ae", œ "oe", ł "l", ...) and the combining marks U+0300 to U+036F dropped; every other
// character kept. Searches and the display order compare these forms.
std::string fold_to_ascii(std::string_view text);
// The plain letters `fold_to_ascii` gives a lower-case character of its table ("ss" for ß, "a"
// for á, ...), or none for a character outside it.
std::string_view folded_letters(char32_t c);

// How well a typed query matches an entry of a pick list, best first: 0 empty or a prefix of the
// entry, 1 the start of one of its words (split at white space, "-" and "/"), 2 the start of a
// keyword, 3 inside the entry, 4 its characters in order. No match: {false, 4}. Only the basic
// accented vowels and ç are folded here (after trimming the query), then the texts lower-cased.
std::pair<bool, int> match_rank(std::string_view query, std::string_view entry, const std::vector<std::string>& keywords);

}  // namespace state::fuzzy
