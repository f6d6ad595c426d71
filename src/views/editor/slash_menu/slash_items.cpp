/*
 * Turns ranked positions into the rows a slash menu shows. The positions index the candidate list
 * passed beside them, and the makers share one helper that keeps ranked order and copies the
 * texts, so the items do not depend on the lists afterwards. Mentions can first be split by
 * workspace, and each half then made into items with its own limit.
 */
#include "views/editor/slash_menu/slash_items.hpp"

namespace state::slash_menu {

namespace {

// One item per position, in order, each made from its position.
template <typename Make>
std::vector<SlashMenuItem> items_at(const std::vector<std::uint64_t>& positions, Make make) {
  std::vector<SlashMenuItem> out;
  out.reserve(positions.size());
  for (const std::uint64_t i : positions) out.push_back(make(i));
  return out;
}

}  // namespace

std::vector<SlashMenuItem> make_language_items(const std::vector<std::uint64_t>& ranked,
                                               const std::vector<LabeledText>& languages) {
  // Positions are used unchecked, here and in the other makers, so each must be below the size of
  // its list.
  return items_at(ranked, [&](std::uint64_t i) {
    SlashMenuItem it;
    it.kind = SlashMenuItem::Kind::Language;
    // LabeledText holds only views; the item needs its own strings.
    it.id = std::string(languages[i].id);
    it.glyph = "</>";
    it.title = std::string(languages[i].label);
    it.hint = it.id;
    return it;
  });
}

std::vector<SlashMenuItem> clone_block_choices(const std::vector<std::uint64_t>& ranked,
                                               const std::vector<SlashEntry>& choices) {
  return items_at(ranked, [&](std::uint64_t i) {
    const SlashEntry& e = choices[i];
    // The item's own id stays unset; the choice is identified by the copied entry.
    SlashMenuItem it;
    it.kind = SlashMenuItem::Kind::Entry;
    it.entry = e;
    it.glyph = e.symbol;
    it.title = e.title;
    it.detail = e.subtitle;
    it.hint = e.hint;
    it.group = e.group;
    return it;
  });
}

std::pair<std::vector<std::uint64_t>, std::vector<std::uint64_t>> split_preferred_first(
    const std::vector<std::uint64_t>& ranked, const std::vector<records::Mentionable>& candidates,
    const std::optional<std::string>& preferred) {
  // Both halves keep ranked order: ranked 4, 1, 3 with only 3 in the preferred workspace gives {3}
  // and {4, 1}.
  std::pair<std::vector<std::uint64_t>, std::vector<std::uint64_t>> out;
  for (const std::uint64_t i : ranked)
    (preferred && candidates[i].workspace_id == *preferred ? out.first : out.second).push_back(i);
  return out;
}

std::vector<SlashMenuItem> take_mention_items(std::vector<std::uint64_t> positions,
                                              const std::vector<records::Mentionable>& candidates, std::size_t limit) {
  // Cutting before the items are made avoids copying candidates that would not be shown. The
  // vector is taken by value, so the caller's list keeps its length.
  if (positions.size() > limit) positions.resize(limit);
  return items_at(positions, [&](std::uint64_t i) {
    const auto& m = candidates[i];
    SlashMenuItem it;
    it.kind = SlashMenuItem::Kind::Mention;
    it.mention = m;
    it.glyph = m.kind == "issue" ? "\u25ce" : "\u25a4";
    it.title = m.identifier ? *m.identifier + "  " + m.title : m.title;
    std::vector<std::string> detail;
    if (m.path && !m.path->empty()) detail.push_back(*m.path);
    if (!m.workspace_name.empty()) detail.push_back(m.workspace_name);
    // The separator goes in front of every part but the first, so a lone path or workspace name
    // stands without a dot and no parts leave the detail empty.
    for (std::size_t k = 0; k < detail.size(); ++k) it.detail += (k ? " \u00b7 " : "") + detail[k];
    return it;
  });
}

}  // namespace state::slash_menu
