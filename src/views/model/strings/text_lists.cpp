/*
 * Turns texts, sets, optionals and pairs into lists of strings, and matches a query's words
 * against a text. The results own their strings, so they can outlive the input. Where a function
 * takes its argument by value or rvalue, it moves the strings on; the others copy. Lists keep the
 * order of their input, except those made from an unordered set, whose order is unspecified.
 */
#include "views/model/strings/text_lists.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace strings {

namespace {

constexpr std::string_view kCapitalSigma = "\xCE\xA3";  // U+03A3
constexpr std::string_view kFinalSigma = "\xCF\x82";    // U+03C2

// A word that is nothing but Σ takes the ordinary mapping, since the final form needs something
// before it. The test looks at the last bytes, so a Σ followed by a comma is not treated as final
// either.
std::string lower_word(std::string_view word) {
  // Case mapping goes one character at a time, so the word-final form is chosen here.
  if (word.size() > kCapitalSigma.size() && word.ends_with(kCapitalSigma)) {
    // The sigma is cut off before the rest is lower-cased, then ς is added: "ΟΔΟΣ" becomes "οδος".
    auto out = core::to_lower_unicode(word.substr(0, word.size() - kCapitalSigma.size()));
    out += kFinalSigma;
    return out;
  }
  return core::to_lower_unicode(word);
}

}  // namespace

std::vector<std::string> split_words_lowercase(std::string_view text) {
  std::vector<std::string> out;
  for (auto piece : core::split_unicode_space(text)) out.push_back(lower_word(piece));
  return out;
}

std::vector<std::string> split_into_strings(std::string_view text) {
  std::vector<std::string> out;
  for (auto piece : core::split_unicode_space(text)) out.emplace_back(piece);
  return out;
}

// Trimming serves only the test; the text is copied untouched, so " a " keeps its spaces.
std::vector<std::string> collect_non_blank(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts)
    if (!core::trim_unicode(t).empty()) out.push_back(t);
  return out;
}

// Unlike `collect_non_blank`, this keeps a text made only of spaces.
std::vector<std::string> collect_non_empty(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts)
    if (!t.empty()) out.push_back(t);
  return out;
}

std::vector<std::string> collect_set_members(const std::unordered_set<std::string>& set) {
  std::vector<std::string> out;
  // Room for at least four is reserved, even for an empty set.
  out.reserve(std::max<std::size_t>(set.size(), 4));
  for (const auto& m : set) out.push_back(m);
  return out;
}

// A set's elements are const while they sit in it, so each node is extracted first to let its
// string be moved instead of copied. The caller's set ends up empty.
std::vector<std::string> drain_set_members(std::unordered_set<std::string>&& set) {
  std::vector<std::string> out;
  out.reserve(set.size());
  while (!set.empty()) out.push_back(std::move(set.extract(set.begin()).value()));
  return out;
}

// The pairs (0, "failed") and (2, "passed") give just "2 passed"; the word is used as given,
// whatever the count.
std::vector<std::string> format_nonzero_counts(const std::vector<std::pair<std::uint64_t, std::string_view>>& pairs) {
  std::vector<std::string> out;
  for (const auto& [count, word] : pairs)
    if (count != 0) out.push_back(fmt::format("{} {}", count, word));
  return out;
}

// Blank lines vanish, so positions in the result are not line numbers: "a\r\n\n b" gives "a" and
// "b".
std::vector<std::string> collect_trimmed_lines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    // Without a further line break the rest becomes empty, which ends the loop after this last
    // line.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = core::trim_unicode(line);
    if (!line.empty()) out.emplace_back(line);
  }
  return out;
}

// Empty text still gives one entry, an empty string.
std::vector<std::string> make_single_copy_list(std::string_view text) { return {std::string(text)}; }

}  // namespace strings

namespace strings {

// Words may match in any order and inside longer words, so "re co" matches "Core". A query without
// words matches every text.
bool matches_all_words(std::string_view query, std::string_view text) {
  const auto hay = core::to_lower_unicode(text);
  for (const auto& word : split_words_lowercase(query))
    if (hay.find(word) == std::string::npos) return false;
  return true;
}

void insert_unless_excluded(const std::unordered_set<std::string>& excluded, std::unordered_set<std::string>& target,
                            std::string_view text) {
  // The explicit template argument selects the template; without it the call would choose this
  // very function and recurse without end.
  insert_unless_excluded<std::unordered_set<std::string>>(excluded, target, text);
}

std::string remove_white_space(std::string_view text) {
  std::string out;
  // Removing characters can only shorten the text, so one reservation is enough.
  out.reserve(text.size());
  for (auto piece : core::split_unicode_space(text)) out += piece;
  return out;
}

std::vector<std::string> make_list_from_optional(std::optional<std::string> text) {
  std::vector<std::string> out;
  if (text) out.push_back(std::move(*text));
  return out;
}

std::vector<std::string> make_list_from_optional_copy(const std::optional<std::string>& text) {
  return text ? std::vector<std::string>{*text} : std::vector<std::string>{};
}

// Gaps close up: a first and third text give a list of two, so an index does not tell which slot
// it came from.
std::vector<std::string> collect_three_present(std::array<std::optional<std::string>, 3> slots) {
  std::vector<std::string> out;
  for (auto& slot : slots)
    if (slot) out.push_back(std::move(*slot));
  return out;
}

std::vector<std::string> collect_head_and_pair_lines(const std::optional<std::string>& head,
                                                     const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<std::string> out;
  // The extra place is for the head, which comes before the pairs when present.
  out.reserve(pairs.size() + 1);
  if (head) out.push_back(*head);
  for (const auto& [name, value] : pairs) out.push_back(name + ": " + value);
  return out;
}

// The list is taken by value and returned, so a caller that moves it in avoids copying its
// strings.
std::vector<std::string> fixed_then_copies(std::vector<std::string> fixed_rest, const std::vector<std::string>& texts) {
  fixed_rest.insert(fixed_rest.end(), texts.begin(), texts.end());
  return fixed_rest;
}

std::vector<std::string> copies_then_owned(const std::vector<std::string>& copied, std::vector<std::string> owned) {
  std::vector<std::string> out;
  out.reserve(copied.size() + owned.size());
  out.insert(out.end(), copied.begin(), copied.end());
  // Only `owned` is moved from; `copied` stays intact for the caller.
  std::move(owned.begin(), owned.end(), std::back_inserter(out));
  return out;
}

std::vector<std::string> owned_then_optional(std::vector<std::string> owned, std::optional<std::string> text) {
  if (text) owned.push_back(std::move(*text));
  return owned;
}

std::vector<std::string> copy_referenced_texts(const std::vector<const std::string*>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  // Each pointer is dereferenced unchecked, so none may be null.
  for (const auto* t : texts) out.push_back(*t);
  return out;
}

std::vector<std::string> copy_into_owned_list(const std::vector<std::string_view>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (auto t : texts) out.emplace_back(t);
  return out;
}

}  // namespace strings

// The first text precedes the second; an absent one leaves no gap.
std::vector<std::string> collect_two_present_strings(std::optional<std::string> first, std::optional<std::string> second) {
  std::vector<std::string> out;
  if (first) out.push_back(std::move(*first));
  if (second) out.push_back(std::move(*second));
  return out;
}

namespace views::pages::listing {

std::vector<std::string> format_detail_lines(const std::optional<std::string>& head,
                                             const std::vector<std::pair<std::string, std::string>>& pairs) {
  // The leading `::` starts the look-up at the global namespace, so a `strings` nested inside
  // `views` could not be picked instead.
  return ::strings::collect_head_and_pair_lines(head, pairs);
}

}  // namespace views::pages::listing

namespace shared {

// A key that occurs several times gives each of its values, in entry order; an unknown key gives
// an empty list. Keys must match exactly, case included.
std::vector<std::string> collect_texts_paired_with_key(const std::vector<std::pair<std::string, std::string>>& entries,
                                                       std::string_view key) {
  std::vector<std::string> out;
  for (const auto& [k, v] : entries)
    if (k == key) out.push_back(v);
  return out;
}

}  // namespace shared
