/*
 * Ranks the candidates of an insertion menu against a typed query and returns the matching
 * indices, best first. Each search function runs a collect function, which turns its own list type
 * into label, key and keywords, asks rank_match for a class and looks the key up among the recent
 * choices. sort_matches then orders the matches by class, recent place and index. The collect
 * functions take a first index, so matches from several lists can share one numbering and be
 * sorted together.
 */
#include "views/editor/slash_matches.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace state::slash_menu {

namespace {

// Maps the listed accented letters to their base letter, for example é (0xE9) to e; any other
// character comes back unchanged.
char32_t plain_letter(char32_t c) {
  if (c >= 0xE0 && c <= 0xE4) return U'a';
  if (c == 0xE7) return U'c';
  if (c >= 0xE8 && c <= 0xEB) return U'e';
  if (c >= 0xEC && c <= 0xEF) return U'i';
  if (c >= 0xF2 && c <= 0xF6) return U'o';
  if (c >= 0xF9 && c <= 0xFC) return U'u';
  return c;
}

std::u32string normalized(std::string_view text) {
  std::u32string out;
  // The byte count is an upper bound, since a UTF-8 character takes at least one byte.
  out.reserve(text.size());
  // The loop header has no step because decode_utf8 itself moves i past the character it reads.
  for (std::size_t i = 0; i < text.size();) out.push_back(core::to_lower_char(plain_letter(core::decode_utf8(text, i))));
  return out;
}

// The code points are those with the Unicode White_Space property, no-break spaces included.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_separator(char32_t c) { return is_white_space(c) || c == U'-' || c == U'/'; }

// Greedy subsequence test in one pass: "hd" matches "heading" through its h and the later d, while
// "dh" fails because no h follows the d. Both texts must already be normalized.
bool in_order(const std::u32string& query, const std::u32string& label) {
  std::size_t at = 0;
  for (char32_t c : label)
    if (at < query.size() && c == query[at]) ++at;
  return at == query.size();
}

// A key that was not chosen recently gets the largest value, so it sorts after every recent one.
// If a key is listed twice, its first place counts.
std::uint64_t recent_position(std::string_view key, const std::vector<std::string>& recent) {
  for (std::size_t i = 0; i < recent.size(); ++i)
    if (recent[i] == key) return i;
  return std::numeric_limits<std::uint64_t>::max();
}

// Texts holds its keywords by reference, so lists without keywords need an empty vector that
// outlives the call.
const std::vector<std::string> kNoKeywords;

}  // namespace

// The tests run from best class to worst and the first hit decides. For "li" without keywords,
// "List" gives 0, "Bulleted list" 1, "Outline" 3 and "Plain" 4, since its l and i are apart. A
// fitting keyword gives 2, ahead of a hit inside the label.
std::optional<std::uint8_t> rank_match(std::string_view query, std::string_view label,
                                       const std::vector<std::string>& keywords) {
  const std::u32string q = normalized(core::trim(query));
  // Decided before the label is looked at, so an empty query matches every candidate in one class
  // and leaves the order to recent place and index.
  if (q.empty()) return 0;
  const std::u32string l = normalized(label);
  if (l.starts_with(q)) return 0;
  // Written as i + 1 < size because size - 1 would wrap around for an empty label. A separator in
  // last place is skipped, as no word follows it.
  for (std::size_t i = 0; i + 1 < l.size(); ++i)
    if (is_separator(l[i]) && std::u32string_view(l).substr(i + 1).starts_with(q)) return 1;
  for (const auto& k : keywords)
    if (normalized(k).starts_with(q)) return 2;
  if (l.find(q) != std::u32string::npos) return 3;
  if (in_order(q, l)) return 4;
  return std::nullopt;
}

namespace {
// Candidate i: its label, key and keywords.
template <typename Candidate>
std::vector<SlashMatch> collect(std::size_t count, Candidate candidate, std::uint64_t first_index,
                                std::string_view query, const std::vector<std::string>& recent) {
  std::vector<SlashMatch> out;
  for (std::size_t i = 0; i < count; ++i) {
    // The binding copies only views and a reference; the strings stay in the caller's lists.
    const auto [label, key, keywords] = candidate(i);
    // Class 0 is still a match: the test asks whether the optional holds a value, not whether the
    // rank is nonzero. The index counts skipped candidates too, so with first index 10, matches at
    // 0 and 2 become 10 and 12.
    if (auto rank = rank_match(query, label, keywords))
      out.push_back({*rank, recent_position(key, recent), first_index + i});
  }
  return out;
}

// Borrowed view of one candidate, valid while the list it was made from is unchanged.
struct Texts {
  std::string_view label;
  std::string_view key;
  const std::vector<std::string>& keywords;
};

std::vector<SlashMatch> collect_rows(const std::vector<LabeledRow>& rows, std::uint64_t first_index,
                                     std::string_view query, const std::vector<std::string>& recent) {
  return collect(
      rows.size(), [&](std::size_t i) { return Texts{rows[i].label, rows[i].id, kNoKeywords}; }, first_index, query,
      recent);
}
}  // namespace

std::vector<SlashMatch> collect_entry_matches(const std::vector<SlashEntry>& entries, std::uint64_t first_index,
                                              std::string_view query, const std::vector<std::string>& recent) {
  return collect(
      entries.size(), [&](std::size_t i) { return Texts{entries[i].title, entries[i].id, entries[i].keywords}; },
      first_index, query, recent);
}

std::vector<SlashMatch> collect_language_matches(const std::vector<LabeledRow>& languages, std::uint64_t first_index,
                                                 std::string_view query, const std::vector<std::string>& recent) {
  return collect_rows(languages, first_index, query, recent);
}

std::vector<SlashMatch> collect_diagram_matches(const std::vector<LabeledRow>& diagrams, std::uint64_t first_index,
                                                std::string_view query, const std::vector<std::string>& recent) {
  return collect_rows(diagrams, first_index, query, recent);
}

std::vector<SlashMatch> collect_text_matches(const std::vector<std::string>& texts, std::uint64_t first_index,
                                             std::string_view query, const std::vector<std::string>& recent) {
  // A plain text is its own key, so the recent list must hold the texts themselves.
  return collect(
      texts.size(), [&](std::size_t i) { return Texts{texts[i], texts[i], kNoKeywords}; }, first_index, query, recent);
}

std::vector<SlashMatch> collect_record_matches(const std::vector<std::string>& keys,
                                               const std::vector<std::string>& labels, std::size_t start,
                                               std::uint64_t first_index, std::string_view query,
                                               const std::vector<std::string>& recent) {
  const std::size_t end = std::min(keys.size(), labels.size());
  // Guards the unsigned subtraction below, which would wrap to a huge count if start lay past the
  // end.
  if (start >= end) return {};
  // Numbering begins at first_index for the record at start: with 5 keys, 4 labels, start 1 and
  // first index 10, records 1 to 3 become 10 to 12.
  return collect(
      end - start, [&](std::size_t i) { return Texts{labels[start + i], keys[start + i], kNoKeywords}; }, first_index,
      query, recent);
}

std::vector<std::uint64_t> sort_matches(std::vector<SlashMatch> matches) {
  // Class outweighs recency: a class 0 match never chosen before still precedes a class 1 match
  // that is the latest choice. Index settles the remaining ties.
  std::stable_sort(matches.begin(), matches.end(), [](const SlashMatch& a, const SlashMatch& b) {
    if (a.match_class != b.match_class) return a.match_class < b.match_class;
    if (a.recent != b.recent) return a.recent < b.recent;
    return a.index < b.index;
  });
  std::vector<std::uint64_t> out;
  out.reserve(matches.size());
  for (const auto& m : matches) out.push_back(m.index);
  return out;
}

std::vector<std::uint64_t> search_entries(const std::vector<SlashEntry>& entries, std::string_view query,
                                          const std::vector<std::string>& recent) {
  return sort_matches(collect_entry_matches(entries, 0, query, recent));
}
std::vector<std::uint64_t> search_languages(const std::vector<LabeledRow>& languages, std::string_view query,
                                            const std::vector<std::string>& recent) {
  return sort_matches(collect_language_matches(languages, 0, query, recent));
}
std::vector<std::uint64_t> search_diagrams(const std::vector<LabeledRow>& diagrams, std::string_view query,
                                           const std::vector<std::string>& recent) {
  return sort_matches(collect_diagram_matches(diagrams, 0, query, recent));
}
std::vector<std::uint64_t> search_texts(const std::vector<std::string>& texts, std::string_view query,
                                        const std::vector<std::string>& recent) {
  return sort_matches(collect_text_matches(texts, 0, query, recent));
}
std::vector<std::uint64_t> search_records(const std::vector<std::string>& keys, const std::vector<std::string>& labels,
                                          std::string_view query, const std::vector<std::string>& recent) {
  // Surplus keys or labels are ignored, so a returned index is valid in both lists.
  return sort_matches(collect_record_matches(keys, labels, 0, 0, query, recent));
}

}  // namespace state::slash_menu
