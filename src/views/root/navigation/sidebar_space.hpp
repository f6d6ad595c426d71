#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/workspaces.hpp"

#include "ui/ui.hpp"

#include "views/canvas/agent_canvas.hpp"

namespace views::sidebar {
class Sidebar;
}

// How the root view hands the page shown what the sidebar holds and what the host's events say.
namespace views {

// When `page` is a space overview, hands it its space as the sidebar lists it (the current
// workspace's listing first, then the other workspaces') and gives true; else false.
bool push_sidebar_space(const ui::AnyView& page, const sidebar::Sidebar& sidebar, ui::App& app);


// The host said the code of `space_ids` changed: when `page` is a space overview of one of them
// with its graph built, the graph reads the code again. Gives whether it did.
bool reload_changed_codebase(const ui::AnyView& page, const std::vector<std::string>& space_ids, ui::App& app);

// Two agents messaged each other: when `page` is a space overview showing its canvas, a curve runs
// between their cards. Gives whether the page took it.
bool start_overview_link_curve(const ui::AnyView& page, const canvas::LinkEnd& from, const canvas::LinkEnd& to,
                               ui::App& app);


// When `page` is a listing page, hands it the host's lists as the sidebar holds them (the current
// workspace's, or every workspace's while all are shown) and gives true; else false. Unchanged
// lists are not copied again.
bool push_sidebar_lists(const ui::AnyView& page, const sidebar::Sidebar& sidebar, ui::App& app);

// Two agents messaged each other: when `page` is the agents listing showing its canvas, a curve
// runs between their cards. Gives whether the page took it.
bool start_listing_link_curve(const ui::AnyView& page, const canvas::LinkEnd& from, const canvas::LinkEnd& to,
                              ui::App& app);

}  // namespace views
