/*
 * Finds and orders the candidates of an insertion menu, leaving the text comparison to the shared
 * fuzzy matcher. Every list type is reduced to label, key and keywords and passed through one
 * collect template, which drops non-matches and notes rank, recent place and index. sort_matches
 * reduces those records to plain indices, and each search function is a collect step followed by
 * that sort, numbered from 0.
 */
#include "views/editor/slash_menu/slash_matches.hpp"

#include <algorithm>

#include "state/fuzzy.hpp"

namespace state::slash_menu {

namespace {

// The maximum marks a key absent from the recent list and, being the largest value, sorts it last
// within its rank. A linear scan runs for each matching candidate.
std::uint64_t recent_position(std::string_view key, const std::vector<std::string>& recent) {
  for (std::size_t i = 0; i < recent.size(); ++i)
    if (recent[i] == key) return i;
  return std::numeric_limits<std::uint64_t>::max();
}

// Shared empty list for candidates without keywords; it must outlive each Texts that refers to it,
// which a temporary would not.
const std::vector<std::string> kNoKeywords;

}  // namespace

std::optional<std::uint8_t> rank_match(std::string_view query, std::string_view label,
                                       const std::vector<std::string>& keywords) {
  const auto [matched, rank] = state::fuzzy::match_rank(query, label, keywords);
  // The rank is used only when the matcher reports a match; otherwise the candidate is left out
  // rather than ranked last.
  if (!matched) return std::nullopt;
  return static_cast<std::uint8_t>(rank);
}

namespace {
// Candidate i: its label, key and keywords.
template <typename Candidate>
std::vector<SlashMatch> collect(std::size_t count, Candidate candidate, std::uint64_t first_index,
                                std::string_view query, const std::vector<std::string>& recent) {
  std::vector<SlashMatch> out;
  for (std::size_t i = 0; i < count; ++i) {
    const auto [label, key, keywords] = candidate(i);
    // recent_position is looked up only for matches. The braces fill SlashMatch in its declared
    // order of position, rank, index; position and index are both 64-bit, so swapping them would
    // still compile.
    if (auto rank = rank_match(query, label, keywords))
      out.push_back({recent_position(key, recent), *rank, first_index + i});
  }
  return out;
}

// Common shape for the different list types. It owns nothing: the views and the reference point
// into the caller's vectors or kNoKeywords.
struct Texts {
  std::string_view label;
  std::string_view key;
  const std::vector<std::string>& keywords;
};

std::vector<SlashMatch> collect_rows(const std::vector<LabeledRow>& rows, std::uint64_t first_index,
                                     std::string_view query, const std::vector<std::string>& recent) {
  // Rows are matched by label only; the id serves just to find the row among the recent choices.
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
  // The text doubles as key, so recency is found by comparing whole texts byte for byte.
  return collect(
      texts.size(), [&](std::size_t i) { return Texts{texts[i], texts[i], kNoKeywords}; }, first_index, query, recent);
}

std::vector<SlashMatch> collect_record_matches(const std::vector<std::string>& keys,
                                               const std::vector<std::string>& labels, std::size_t start,
                                               std::uint64_t first_index, std::string_view query,
                                               const std::vector<std::string>& recent) {
  // Only positions present in both lists form a record; with 3 keys and 5 labels the last two
  // labels are not looked at.
  const std::size_t end = std::min(keys.size(), labels.size());
  // Needed before end - start, which is unsigned and would wrap around.
  if (start >= end) return {};
  // The lambda adds start back to reach the record, while the reported index counts from
  // first_index: start 2 and first index 7 report record 2 as 7.
  return collect(
      end - start, [&](std::size_t i) { return Texts{labels[start + i], keys[start + i], kNoKeywords}; }, first_index,
      query, recent);
}

std::vector<std::uint64_t> sort_matches(std::vector<SlashMatch> matches) {
  // Rank comes first, so recency only reorders matches of equal quality: (rank 0, position 5)
  // precedes (rank 1, position 0). Among matches not chosen recently, the positions tie at the
  // maximum and list order decides.
  std::stable_sort(matches.begin(), matches.end(), [](const SlashMatch& a, const SlashMatch& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.position != b.position) return a.position < b.position;
    return a.index < b.index;
  });
  std::vector<std::uint64_t> out;
  out.reserve(matches.size());
  for (const auto& m : matches) out.push_back(m.index);
  return out;
}

std::vector<std::uint64_t> search_entries(const std::vector<SlashEntry>& entries, std::string_view query,
                                          const std::vector<std::string>& recent) {
  // Starting at 0 makes each result a direct position in the list searched.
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
  // Starts at record 0 with numbering from 0, so one returned index addresses both the key and its
  // label.
  return sort_matches(collect_record_matches(keys, labels, 0, 0, query, recent));
}

}  // namespace state::slash_menu
