/*
 * Works out which tabs a folded container still shows. `refresh_tab_pins` goes through the
 * collapsed keys, has `resolve` turn each key into the spaces it covers, filters the stored refs
 * through `keep_live_tab_refs` and then adds the selected tab where it belongs. The result is a
 * new map, and the stored one is left as it was.
 */
#include "views/sidebar/detail/tab_pins.hpp"

#include <algorithm>
#include <string_view>

#include "views/model/lists/lists.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

namespace {

// Tests a space before its children and its children before the next sibling, so the first match
// in that order wins. The pointer leads into the caller's spaces and lives no longer than they do.
const records::SpaceSummary* find_depth_first(std::span<const records::SpaceSummary> spaces, std::string_view id) {
  for (const auto& s : spaces) {
    if (s.id == id) return &s;
    if (const auto* hit = find_depth_first(s.children, id)) return hit;
  }
  return nullptr;
}

// The container's spaces, or none when it cannot be resolved.
std::optional<std::vector<records::SpaceSummary>> resolve(std::string_view key, std::span<const PinScopeEntry> entries) {
  std::vector<records::SpaceSummary> out;
  if (key.starts_with("group.")) {
    const auto id = key.substr(6);
    for (const auto& [ws, listing] : entries)
      for (const auto& g : listing->groups)
        if (g.id == id) return g.spaces;
    return std::nullopt;
  }
  if (key.starts_with("space.") || key.starts_with("branch.")) {
    const bool branch = key.starts_with("branch.");
    // The prefix lengths are 6 and 7, so "branch.s1" looks up "s1".
    const auto id = key.substr(branch ? 7 : 6);
    for (const auto& [ws, listing] : entries)
      for (const auto* top : order::lists::collect_flagged_spaces(*listing))
        if (const auto* hit = find_depth_first(std::span(top, 1), id)) {
          // A copy, so that clearing the children for a branch key leaves the listing untouched.
          out.push_back(*hit);
          if (branch) out.back().children.clear();
          return out;
        }
    return std::nullopt;
  }
  if (key == "section.spaces") {
    // Without entries the answer is "cannot be resolved", not an empty list, so the caller keeps
    // the stored pins as they are.
    if (entries.empty()) return std::nullopt;
    std::vector<const records::SpaceListing*> listings;
    listings.reserve(entries.size());
    for (const auto& [ws, listing] : entries) listings.push_back(listing);
    return records::SpaceSummary::copy_flagged_of_listings(listings);
  }
  if (key.starts_with("section.workspace.")) {
    const auto id = key.substr(18);
    for (const auto& [ws, listing] : entries)
      if (ws == id) return records::SpaceSummary::copy_flagged_of_listings(std::span(&listing, 1));
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

}  // namespace views::sidebar

namespace views::sidebar {

sidebar::TabPins Sidebar::refresh_tab_pins(const sidebar::TabPins& stored, const std::set<std::string>& collapsed,
                                           std::span<const sidebar::PinScopeEntry> entries,
                                           const std::optional<records::Pin>& selected) {
  sidebar::TabPins out;
  // Only collapsed keys reach the result, so the stored pins of an unfolded container are dropped.
  for (const auto& key : collapsed) {
    const auto held = stored.find(key);
    std::vector<records::Pin> pins = held == stored.end() ? std::vector<records::Pin>{} : held->second;
    if (const auto spaces = sidebar::resolve(key, entries)) {
      pins = Sidebar::keep_live_tab_refs(pins, *spaces);
      const auto lists_selected = [&](const records::SpaceSummary& s) {
        return records::SpaceSummary::find_tab_in_tree(selected->space_id, selected->tab_id, s).has_value();
      };
      // `selected` is tested first because `lists_selected` dereferences it. The last test keeps a
      // tab that is already pinned from being added twice.
      if (selected && std::ranges::any_of(*spaces, lists_selected) && std::ranges::find(pins, *selected) == pins.end())
        pins.push_back(*selected);
    }
    if (!pins.empty()) out.emplace(key, std::move(pins));
  }
  return out;
}

std::vector<records::Pin> Sidebar::keep_live_tab_refs(std::span<const records::Pin> refs,
                                                      std::span<const records::SpaceSummary> listed) {
  std::vector<records::Pin> out;
  out.reserve(refs.size());
  for (const auto& ref : refs) {
    // A ref goes only when its space is found and no longer has the tab. One whose space is not
    // among `listed` stays.
    const auto* space = sidebar::find_depth_first(listed, ref.space_id);
    if (!space || std::ranges::any_of(space->tabs, [&](const records::TabSummary& t) { return t.id == ref.tab_id; }))
      out.push_back(ref);
  }
  return out;
}

}  // namespace views::sidebar
