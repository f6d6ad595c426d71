#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "records/spaces.hpp"
#include "ui/ui.hpp"
#include "views/pages/home/home_page.hpp"

// The spaces the home page offers and lists: their icons, and finding them in the listing.
namespace views::pages::home {

// A group's picture at `size`, else the upper-case initial of its name (`initial_size` high).
ui::AnyElement render_group_icon(ui::App& app, const SpacePickerGroup& group, float size, float initial_size);
// A space's picture at `size`, else its kind's icon (the brain, a space, a branch) in fg-subtle.
ui::AnyElement render_space_icon(ui::App& app, std::shared_ptr<const ui::RenderImage> picture, records::SpaceKind kind,
                                 float size);

// Every space's id in the listing, children included.
void collect_spaces(const std::vector<records::SpaceSummary>& from, std::unordered_set<std::string>& ids);
// The space of that id anywhere in the listing, or null.
const records::SpaceSummary* find_space(const std::vector<records::SpaceSummary>& from, const std::string& id);

}  // namespace views::pages::home
