/*
 * Turns listed rows into filter choices in one pass each: a collector derives a key and label per
 * row, add_choice drops empty and repeated keys, and the finished list is sorted once. Duplicates
 * are settled before the sort, so the row order of the input, not the label order, decides which
 * label a key keeps. Sorting compares lower-cased copies of the labels and leaves the shown text
 * untouched.
 */
#include "api/listing.hpp"

#include <algorithm>
#include <array>
#include <clocale>
#include <cwctype>
#include <locale.h>

#include "core/text.hpp"

namespace api::listing {

namespace {

// Case mapping for every script, not only ASCII: labels are names users typed.
locale_t unicode_ctype() {
  // Made once on first use and kept for the life of the process. newlocale returns null when the
  // system lacks C.UTF-8; lower_label then folds ASCII letters only.
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

std::string lower_label(std::string_view s) {
  const locale_t loc = unicode_ctype();
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b));
      ++i;
      continue;
    }
    // The lead byte tells the length of the sequence. A stray continuation byte (0x80 to 0xBF)
    // gets 1 and is copied through, as is a sequence cut off by the end of the text.
    const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (len == 1 || i + len > s.size() || !core::is_valid_utf8(s.substr(i, len))) {
      out.push_back(s[i]);  // not UTF-8: kept as it is
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For "É" (C3 89), 0xC3 gives 3, then 3 << 6 | 9 is 0xC9, which lower-cases to 0xE9,
    // "é".
    char32_t cp = b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (loc) cp = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), loc));
    core::append_utf8(out, cp);
    i += len;
  }
  return out;
}

void add_choice(Choices& list, std::string key, std::string label) {
  if (key.empty()) return;
  // Lists are short (one entry per listed space); a linear search keeps the first met.
  if (std::any_of(list.begin(), list.end(), [&](const Choice& c) { return c.key == key; })) return;
  list.push_back({std::move(key), std::move(label)});
}

}  // namespace

void sort_pairs_by_label_nocase(Choices& choices) {
  std::vector<std::pair<std::string, Choice>> keyed;
  keyed.reserve(choices.size());
  // The key is complete before emplace_back builds the Choice from c, since std::move alone moves
  // nothing; the label is therefore still there to read. Keys are computed once per entry, not
  // once per comparison.
  for (auto& c : choices) keyed.emplace_back(lower_label(c.label), std::move(c));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) choices[i] = std::move(keyed[i].second);
}

std::string space_label(const records::SpaceSummary& space) {
  return space.kind == records::SpaceKind::Brain ? std::string("Documents") : space.name;
}

Choices collect_space_choices(std::span<const records::SpaceSummary> spaces) {
  Choices out;
  for (const auto& s : spaces) add_choice(out, s.id, space_label(s));
  sort_pairs_by_label_nocase(out);
  return out;
}

Choices collect_qualified_space_choices(std::span<const records::SpaceSummary> spaces, const LinkedLookup& linked) {
  Choices out;
  for (const auto& s : spaces) {
    std::string label = space_label(s);
    // A linked entry "Acme" and a space "Notes" give "Acme › Notes"; the key stays the space's id.
    if (auto entry = linked(s.id)) label = entry->label + " \u203A " + label;
    add_choice(out, s.id, std::move(label));
  }
  sort_pairs_by_label_nocase(out);
  return out;
}

// The key is the linked entry's, so several spaces linked to one entry yield a single choice.
Choices collect_linked_choices(std::span<const records::SpaceSummary> spaces, const LinkedLookup& linked) {
  Choices out;
  for (const auto& s : spaces)
    if (auto entry = linked(s.id)) add_choice(out, std::move(entry->key), std::move(entry->label));
  sort_pairs_by_label_nocase(out);
  return out;
}

Choices collect_text_choices(std::span<const std::optional<std::string>> texts) {
  Choices out;
  for (const auto& t : texts)
    if (t) add_choice(out, *t, *t);
  sort_pairs_by_label_nocase(out);
  return out;
}

}  // namespace api::listing
