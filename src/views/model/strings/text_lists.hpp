#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "json/value.hpp"

// Small lists of texts that views build before joining or matching: search words, the present
// parts of a status line, the members of an id set. Every member keeps the order of its input,
// gives owned texts, compares byte for byte and never fails.
namespace strings {

// The words of `text`, cut at runs of Unicode white space, each lower-cased (a capital sigma that
// ends a word becomes the final sigma).
std::vector<std::string> split_words_lowercase(std::string_view text);
// The same cut, the pieces unchanged (the caller lower-cases first where it needs to).
std::vector<std::string> split_into_strings(std::string_view text);

// The texts holding a character that is not white space, copied whole.
std::vector<std::string> collect_non_blank(const std::vector<std::string>& texts);
std::vector<std::string> collect_non_empty(const std::vector<std::string>& texts);

std::vector<std::string> collect_set_members(const std::unordered_set<std::string>& set);
std::vector<std::string> drain_set_members(std::unordered_set<std::string>&& set);

// The present slots, moved out in slot order (texts, or any other value a view lists).
template <typename T, std::size_t N>
std::vector<T> collect_present(std::array<std::optional<T>, N>&& slots) {
  std::vector<T> out;
  out.reserve(N);
  for (auto& slot : slots)
    if (slot) out.push_back(std::move(*slot));
  return out;
}
// The present slots that are not empty.
template <std::size_t N>
std::vector<std::string> collect_present_non_empty(std::array<std::optional<std::string>, N>&& slots) {
  std::vector<std::string> out;
  out.reserve(N);
  for (auto& slot : slots)
    if (slot && !slot->empty()) out.push_back(std::move(*slot));
  return out;
}

// The same rule, as the request card rows call it for their subtitles.
template <std::size_t N>
std::vector<std::string> collect_present_flattened(std::array<std::optional<std::string>, N>&& slots) {
  return collect_present(std::move(slots));
}

// "<count> <word>" for every pair whose count is not 0.
std::vector<std::string> format_nonzero_counts(const std::vector<std::pair<std::uint64_t, std::string_view>>& pairs);

// The lines of a multi-line field, each trimmed of white space; empty lines dropped.
std::vector<std::string> collect_trimmed_lines(std::string_view text);

// The first text of every (text, value) entry.
template <typename Entry>
std::vector<std::string> collect_leading_texts(const std::vector<Entry>& entries) {
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(std::get<0>(e));
  return out;
}

std::vector<std::string> make_single_copy_list(std::string_view text);

}  // namespace strings

namespace shared {

// The value texts of the entries whose key is `key`.
std::vector<std::string> collect_texts_paired_with_key(const std::vector<std::pair<std::string, std::string>>& entries,
                                                       std::string_view key);

}  // namespace shared

// The present slots of the listing's and the home page's five-part lines, in slot order.
inline std::vector<std::string> collect_present_strings_of_five(std::array<std::optional<std::string>, 5>&& slots) {
  return ::strings::collect_present(std::move(slots));
}

namespace strings {

// True when every white-space separated word of the query occurs in the text, both lower-cased;
// true for a query without words.
bool matches_all_words(std::string_view query, std::string_view text);
// Adds the text to `target` unless `excluded` holds it.
void insert_unless_excluded(const std::unordered_set<std::string>& excluded, std::unordered_set<std::string>& target,
                            std::string_view text);
// The same with the texts of any set or map by text as the ones excluded (the pictures fetched
// already, by address).
template <typename Excluded>
  requires requires(const Excluded& e, const std::string& key) { e.contains(key); }
void insert_unless_excluded(const Excluded& excluded, std::unordered_set<std::string>& target, std::string_view text) {
  std::string key(text);
  if (!excluded.contains(key)) target.insert(std::move(key));
}
// The text without any Unicode white space.
std::string remove_white_space(std::string_view text);

// Lists of the present ones of a few optional texts, and lists joined from owned and copied ones.
std::vector<std::string> make_list_from_optional(std::optional<std::string> text);
std::vector<std::string> make_list_from_optional_copy(const std::optional<std::string>& text);
std::vector<std::string> collect_three_present(std::array<std::optional<std::string>, 3> slots);
// The head when present, then "<name>: <value>" per pair.
std::vector<std::string> collect_head_and_pair_lines(const std::optional<std::string>& head,
                                                     const std::vector<std::pair<std::string, std::string>>& pairs);
// The group's texts still to take, then copies of the list's.
std::vector<std::string> fixed_then_copies(std::vector<std::string> fixed_rest, const std::vector<std::string>& texts);
std::vector<std::string> copies_then_owned(const std::vector<std::string>& copied, std::vector<std::string> owned);
std::vector<std::string> owned_then_optional(std::vector<std::string> owned, std::optional<std::string> text);
std::vector<std::string> copy_referenced_texts(const std::vector<const std::string*>& texts);
std::vector<std::string> copy_into_owned_list(const std::vector<std::string_view>& texts);

}  // namespace strings

// The first when present, then the second when present; shared by views of every kind.
std::vector<std::string> collect_two_present_strings(std::optional<std::string> first, std::optional<std::string> second);

// The lines a process's copied details are made of, for the listing page and the sidebar's
// running section alike.
namespace views::pages::listing {

// The head when present, then "<name>: <value>" per pair, in order.
std::vector<std::string> format_detail_lines(const std::optional<std::string>& head,
                                             const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace views::pages::listing
