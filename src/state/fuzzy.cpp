/*
 * Matches typed text against candidates in two ways. `score_match` walks the candidate once, left
 * to right, and gives a number that grows with runs and word starts; `best_matches` collects such
 * hits, orders them and cuts the list. `match_rank` instead tries ever looser tests and returns
 * the first that holds, after a lighter accent folding of its own. Both compare code points, so a
 * letter of several bytes counts as one character.
 */
#include "state/fuzzy.hpp"

#include <algorithm>
#include <cmath>

#include "core/strings.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace state::fuzzy {
namespace {

bool starts_word_after(char32_t c) { return c == U' ' || c == U'\t' || c == U'-' || c == U'.' || c == U'/' || c == U'_'; }

// The whole text lower-cased, as characters: the only copy a match makes of each text.
std::u32string lowered_chars(std::string_view text) { return core::utf8_to_u32(core::to_lower_unicode(text)); }

}  // namespace

std::u32string collect_query_chars(std::string_view query) {
  std::u32string out;
  for (char32_t c : core::utf8_to_u32(query))
    if (!core::is_unicode_space(c)) out.push_back(c);
  return out;
}

std::optional<float> score_match(std::string_view query, std::string_view candidate) {
  // A blank typed in the query is a character to find like any other: "a b" does not find "ab".
  const std::u32string q = lowered_chars(query);
  if (q.empty()) return 0.0f;
  const std::u32string text = lowered_chars(candidate);
  float score = 0;
  int run = 0;
  std::size_t at = 0;
  for (char32_t c : q) {
    // Takes the earliest occurrence and never goes back. That finds a match whenever there is one,
    // though not always the best-scoring one: "b" in "abc b" takes the b inside the first word.
    const auto found = text.find(c, at);
    if (found == std::u32string::npos) return std::nullopt;
    const std::size_t gap = found - at;
    run = gap > 0 ? 1 : run + 1;
    const bool word_start = found == 0 || starts_word_after(text[found - 1]);
    // For "ab" in "a-b": a scores 2 + 3 = 5, b starts a new run after a gap of 1 and scores 2 + 3
    // - 0.2 = 4.8, and the length takes 0.03, giving 9.77.
    score += 2.0f * static_cast<float>(run) + (word_start ? 3.0f : 0.0f) -
             0.2f * static_cast<float>(std::min<std::size_t>(gap, 5));
    at = found + 1;
  }
  return score - 0.01f * static_cast<float>(text.size());
}

namespace {



// The pick list's folding: the shared fold of the basic accented vowels and ç, then lower case.
std::u32string fold_for_match(std::string_view text) {
  return core::utf8_to_u32(core::to_lower_unicode(strings::fold_latin_accents(text)));
}

}  // namespace

std::string_view folded_letters(char32_t c) {
  switch (c) {
    case U'ß': return "ss";
    case U'à': case U'á': case U'â': case U'ã': case U'ä': case U'å': case U'ā': return "a";
    case U'æ': return "ae";
    case U'ç': case U'ć': case U'č': return "c";
    case U'è': case U'é': case U'ê': case U'ë': case U'ē': case U'ę': case U'ě': return "e";
    case U'ì': case U'í': case U'î': case U'ï': case U'ī': return "i";
    case U'ñ': case U'ń': case U'ň': return "n";
    case U'ò': case U'ó': case U'ô': case U'õ': case U'ö': case U'ø': case U'ō': return "o";
    case U'œ': return "oe";
    case U'ù': case U'ú': case U'û': case U'ü': case U'ū': case U'ů': return "u";
    case U'ý': case U'ÿ': return "y";
    case U'ł': return "l";
    case U'ř': return "r";
    case U'ś': case U'š': return "s";
    case U'ź': case U'ż': case U'ž': return "z";
    default: return {};
  }
}

std::string fold_to_ascii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Plain ASCII (most titles) needs lower-casing only.
  if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    for (char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  }
  // Lower-casing comes first because the letter table holds lower-case forms only.
  for (char32_t c : core::utf8_to_u32(core::to_lower_unicode(text))) {
    // A letter written as base plus combining mark loses the mark, so "e" followed by U+0301 gives
    // "e", as "é" does.
    if (c >= 0x300 && c <= 0x36F) continue;
    if (const auto letters = folded_letters(c); !letters.empty()) out += letters;
    else core::append_utf8(out, c);
  }
  return out;
}

std::pair<bool, int> match_rank(std::string_view query, std::string_view entry, const std::vector<std::string>& keywords) {
  std::u32string q = core::utf8_to_u32(query);
  while (!q.empty() && core::is_unicode_space(q.front())) q.erase(q.begin());
  while (!q.empty() && core::is_unicode_space(q.back())) q.pop_back();
  std::string trimmed;
  for (char32_t c : q) core::append_utf8(trimmed, c);
  q = fold_for_match(trimmed);
  if (q.empty()) return {true, 0};
  const std::u32string e = fold_for_match(entry);
  if (e.starts_with(q)) return {true, 0};
  std::size_t start = 0;
  // Runs one past the last character so that the final word is closed too. A piece ends at its
  // separator, so "b c" in "a b c" is no word start and, without a fitting keyword, gets rank 3.
  for (std::size_t i = 0; i <= e.size(); ++i) {
    if (i < e.size() && !core::is_unicode_space(e[i]) && e[i] != U'-' && e[i] != U'/') continue;
    if (std::u32string_view(e).substr(start, i - start).starts_with(q)) return {true, 1};
    start = i + 1;
  }
  for (const auto& k : keywords)
    if (fold_for_match(k).starts_with(q)) return {true, 2};
  if (e.find(q) != std::u32string::npos) return {true, 3};
  // `at` counts the query characters found so far: "oe" in "open" reaches 2 and matches, "eo"
  // stops at 1 and does not.
  std::size_t at = 0;
  for (char32_t c : e)
    if (at < q.size() && c == q[at]) ++at;
  return {at == q.size(), 4};
}

std::vector<TextHit> collect_text_hits(std::span<const std::string> texts, std::string_view query) {
  // The hits hold views into `texts`, which must outlive them.
  std::vector<TextHit> hits;
  for (const auto& text : texts)
    if (const auto score = score_match(query, text)) hits.push_back({text, *score});
  return hits;
}

bool text_hit_sorts_before(const TextHit& a, const TextHit& b) {
  // Both comparisons are strict, so two equal hits sort neither way and the stable sort keeps them
  // in list order.
  if (!std::isnan(a.score) && !std::isnan(b.score) && a.score != b.score) return a.score > b.score;
  return a.text < b.text;
}

std::vector<std::string> best_matches(std::span<const std::string> candidates, std::string_view query, std::size_t limit,
                                      HitOrder order) {
  auto hits = collect_text_hits(candidates, query);
  if (order)
    order(hits);
  else
    std::stable_sort(hits.begin(), hits.end(), text_hit_sorts_before);
  // Cut only after ordering, so that the hits dropped are the last in that order; a limit of 0
  // gives an empty list.
  if (hits.size() > limit) hits.resize(limit);
  std::vector<std::string> out;
  out.reserve(hits.size());
  for (const auto& hit : hits) out.emplace_back(hit.text);
  return out;
}

}  // namespace state::fuzzy
