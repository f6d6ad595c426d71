#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "views/editor/slash_menu/slash_menu.hpp"

// Which candidates of an insertion menu match what was typed after its trigger, with the three
// values the menu orders them by: rank, then place among the recent choices, then list order.
namespace state::slash_menu {

struct SlashMatch {
  std::uint64_t position = std::numeric_limits<std::uint64_t>::max();  // in the recent choices; max: not there
  std::uint8_t rank = 0;                                                 // 0 best .. 4
  std::uint64_t index = 0;                                               // in the list searched
  bool operator==(const SlashMatch&) const = default;
};

// 0: an empty query or a label starting with it; 1: a word of the label starting with it (after
// white space, "-" or "/"); 2: a keyword starting with it; 3: the label containing it; 4: its
// characters in the label in order; none otherwise. Both sides trimmed, plain-lettered
// (à -> a, é -> e ...) and lower-cased first.
std::optional<std::uint8_t> rank_match(std::string_view query, std::string_view label,
                                       const std::vector<std::string>& keywords);

// A code language or diagram template: its key and its label.
struct LabeledRow {
  std::string id;
  std::string label;
};

// Each gives one match per matching candidate, in candidate order, counting indices from
// `first_index` for every candidate looked at.
std::vector<SlashMatch> collect_entry_matches(const std::vector<SlashEntry>& entries, std::uint64_t first_index,
                                              std::string_view query, const std::vector<std::string>& recent);
std::vector<SlashMatch> collect_language_matches(const std::vector<LabeledRow>& languages, std::uint64_t first_index,
                                                 std::string_view query, const std::vector<std::string>& recent);
std::vector<SlashMatch> collect_diagram_matches(const std::vector<LabeledRow>& diagrams, std::uint64_t first_index,
                                                std::string_view query, const std::vector<std::string>& recent);
std::vector<SlashMatch> collect_text_matches(const std::vector<std::string>& texts, std::uint64_t first_index,
                                             std::string_view query, const std::vector<std::string>& recent);
// Records by their keys, paired with the labels the menu gave them, walked together from
// `start` until the shorter list ends.
std::vector<SlashMatch> collect_record_matches(const std::vector<std::string>& keys,
                                               const std::vector<std::string>& labels, std::size_t start,
                                               std::uint64_t first_index, std::string_view query,
                                               const std::vector<std::string>& recent);

// The candidates' indices, best first: by class, recent place, then list order (all unsigned,
// ascending).
std::vector<std::uint64_t> sort_matches(std::vector<SlashMatch> matches);

// The searches of the insertion menus: the indices of the matching candidates, best first (the
// collection above, then `sort_matches`).
std::vector<std::uint64_t> search_entries(const std::vector<SlashEntry>& entries, std::string_view query,
                                          const std::vector<std::string>& recent);
std::vector<std::uint64_t> search_languages(const std::vector<LabeledRow>& languages, std::string_view query,
                                            const std::vector<std::string>& recent);
std::vector<std::uint64_t> search_diagrams(const std::vector<LabeledRow>& diagrams, std::string_view query,
                                           const std::vector<std::string>& recent);
std::vector<std::uint64_t> search_texts(const std::vector<std::string>& texts, std::string_view query,
                                        const std::vector<std::string>& recent);
// Records by their keys, each matched by the label the menu gave it (same order).
std::vector<std::uint64_t> search_records(const std::vector<std::string>& keys, const std::vector<std::string>& labels,
                                          std::string_view query, const std::vector<std::string>& recent);

}  // namespace state::slash_menu
