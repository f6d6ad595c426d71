#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/model/settings/settings.hpp"
#include "views/page_location.hpp"

// The sidebar's settings mode: while a settings page is shown the sidebar lists the settings
// pages by group (each group a fold kept in "sections.json"), or the pages and settings that match
// the search field, with a way back to the app.
namespace views::sidebar {

class Sidebar;

namespace settings_nav {

using state::settings_nav::SettingsHit;

// The search field and its highlighted hit, made on the mode's first render and kept.
struct SettingsSearch {
  ui::View<ui::kit::InputState> input;
  ui::Subscription input_events;
  std::size_t highlight = 0;
};

// A settings page or an app settings section shows the settings mode.
bool is_settings_mode(const std::optional<PageLocation>& shown);
// The location the navigation highlights for the page shown (the themes section lights its
// appearance page).
std::optional<PageLocation> highlighted_location(const std::optional<PageLocation>& shown);
// The hits whose page opens: app settings sections always, other pages only with a workspace.
std::vector<SettingsHit> keep_openable_hits(std::vector<SettingsHit> hits,
                                               const std::optional<std::string>& workspace_id);

struct HitTexts {
  std::string title;
  std::string detail;
  std::string key;  // "setting:" + entry id, or "page:" + page id
  bool operator==(const HitTexts&) const = default;
};
// A setting over "<group> › <page>", a page over its group; the workspace group is named after
// the workspace when there is one.
HitTexts hit_texts(const SettingsHit& hit, const std::optional<std::string>& workspace_name);

// The highlight after "up" or "down" over `count` hits, wrapping; unchanged without hits.
std::size_t move_highlight(std::size_t index, std::size_t count, bool down);

// One element per settings group of the desktop client (the workspace's only with a settings
// workspace, under its name and icon): its heading, which folds it, and, when open, its pages' rows.
std::vector<ui::AnyElement> render_group_list(Sidebar& s, const std::optional<PageLocation>& current,
                                              ui::Context<Sidebar>& cx);
// One row per hit. `offset` is the position of the first hit given in the whole list (0 when the
// whole list is given), so a slice of it lights the hit the keyboard is on.
std::vector<ui::AnyElement> render_search_results(Sidebar& s, const std::vector<SettingsHit>& hits, std::size_t offset,
                                                  std::size_t highlight, ui::Context<Sidebar>& cx);

// The whole settings mode, in place of the sidebar's usual regions.
ui::AnyElement render_settings_mode(Sidebar& s, ui::Window& window, ui::Context<Sidebar>& cx);

}  // namespace settings_nav
}  // namespace views::sidebar

namespace views::settings_nav {

// One page of the settings navigation as a sidebar row, "settings-" + its id, lit while its
// location is the one shown; a click opens it. None for a page with no location for `target`
// (the workspace the settings address).
std::optional<ui::AnyElement> render_row(const state::settings_nav::Page& entry, const std::optional<PageLocation>& current,
                                         const std::optional<std::string>& target, ui::Context<sidebar::Sidebar>& cx);

}  // namespace views::settings_nav
