#include "views/sidebar/detail/tab_pins.hpp"

#include <algorithm>
#include <string_view>

namespace views::sidebar {

namespace {

// A workspace's spaces as its section lists them: the groups' spaces, then the ungrouped ones,
// brain spaces left out.
void section_spaces(const records::SpaceListing& listing, std::vector<records::SpaceSummary>& out) {
  for (const auto& g : listing.groups)
    for (const auto& s : g.spaces)
      if (s.kind != records::SpaceKind::Brain) out.push_back(s);
  for (const auto& s : listing.ungrouped)
    if (s.kind != records::SpaceKind::Brain) out.push_back(s);
}

const records::SpaceSummary* find_depth_first(const std::vector<records::SpaceSummary>& spaces, std::string_view id) {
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
    const auto id = key.substr(branch ? 7 : 6);
    for (const auto& [ws, listing] : entries) {
      std::vector<records::SpaceSummary> spaces;
      section_spaces(*listing, spaces);
      if (const auto* hit = find_depth_first(spaces, id)) {
        out.push_back(*hit);
        if (branch) out.back().children.clear();
        return out;
      }
    }
    return std::nullopt;
  }
  if (key == "section.spaces") {
    if (entries.empty()) return std::nullopt;
    for (const auto& [ws, listing] : entries) section_spaces(*listing, out);
    return out;
  }
  if (key.starts_with("section.workspace.")) {
    const auto id = key.substr(18);
    for (const auto& [ws, listing] : entries)
      if (ws == id) {
        section_spaces(*listing, out);
        return out;
      }
    return std::nullopt;
  }
  return std::nullopt;
}

bool has_tab(const records::SpaceSummary& space, std::string_view space_id, std::string_view tab_id) {
  return std::ranges::any_of(space.tabs, [&](const records::TabSummary& t) { return t.space_id == space_id && t.id == tab_id; });
}

const records::SpaceSummary* find_with_tab(const std::vector<records::SpaceSummary>& spaces, const records::Pin& tab) {
  for (const auto& s : spaces) {
    if (s.id == tab.space_id && has_tab(s, tab.space_id, tab.tab_id)) return &s;
    if (const auto* hit = find_with_tab(s.children, tab)) return hit;
  }
  return nullptr;
}

}  // namespace

TabPins refresh_tab_pins(const TabPins& stored, const std::set<std::string>& collapsed,
                         std::span<const PinScopeEntry> entries, const std::optional<records::Pin>& selected) {
  TabPins out;
  for (const auto& key : collapsed) {
    const auto held = stored.find(key);
    std::vector<records::Pin> pins = held == stored.end() ? std::vector<records::Pin>{} : held->second;
    if (const auto spaces = resolve(key, entries)) {
      std::erase_if(pins, [&](const records::Pin& p) {
        const auto* space = find_depth_first(*spaces, p.space_id);
        return space && std::ranges::none_of(space->tabs, [&](const records::TabSummary& t) { return t.id == p.tab_id; });
      });
      if (selected && find_with_tab(*spaces, *selected) && std::ranges::find(pins, *selected) == pins.end())
        pins.push_back(*selected);
    }
    if (!pins.empty()) out.emplace(key, std::move(pins));
  }
  return out;
}

}  // namespace views::sidebar
