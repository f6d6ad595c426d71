#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/dashboards.hpp"
#include "views/editor/slash_menu/slash_menu.hpp"

// The slash menu's items made from the ranked positions of its choices, languages and mentions.
namespace state::slash_menu {

// One row the slash menu shows.
struct SlashMenuItem {
  enum class Kind : std::uint8_t { Entry, Language, Diagram, Document, Mention };
  Kind kind = Kind::Entry;
  SlashEntry entry;              // Entry
  std::string id;                // Language: the language; Document: the title
  records::Mentionable mention;  // Mention
  std::size_t row = 0;           // Diagram: the template
  std::string glyph, title, detail, hint, group;
};

// A code language the menu offers: its id and the label shown.
struct LabeledText {
  std::string_view id;
  std::string_view label;
};

// One language item per position, in ranked order.
std::vector<SlashMenuItem> make_language_items(const std::vector<std::uint64_t>& ranked,
                                               const std::vector<LabeledText>& languages);
// One item per position, each a copy of that block choice, in ranked order.
std::vector<SlashMenuItem> clone_block_choices(const std::vector<std::uint64_t>& ranked,
                                               const std::vector<SlashEntry>& choices);
// The positions whose candidate's key text (its workspace) equals `preferred` byte for byte, and
// the others (all of them without a preferred text), each in ranked order.
std::pair<std::vector<std::uint64_t>, std::vector<std::uint64_t>> split_preferred_first(
    const std::vector<std::uint64_t>& ranked, const std::vector<records::Mentionable>& candidates,
    const std::optional<std::string>& preferred);
// Mention items, copies of the candidates, for the first `limit` positions in order.
std::vector<SlashMenuItem> take_mention_items(std::vector<std::uint64_t> positions,
                                              const std::vector<records::Mentionable>& candidates, std::size_t limit);

}  // namespace state::slash_menu
