#pragma once

// The operations on the window's app tabs that the root view runs besides those of the set itself
// (the session's `state::AppTabs`): opening a tab, moving one, stepping through them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/app_tabs.hpp"

namespace views::app_tabs {

std::optional<std::size_t> index_of(const state::AppTabs& tabs, std::string_view id);
// A new tab for `place` at `index` (clamped after the pinned tabs), or after the anchor (the
// background anchor when open, else the current tab); refused at the open-tab limit. Gives the
// new tab's id.
std::optional<std::string> open_new_tab(state::AppTabs& tabs, state::AppTabPlace place, std::string title,
                                        std::optional<std::size_t> index, bool make_current);
// Moves a tab to `target` (counted without it), pinned tabs staying in front; gives whether it moved.
bool move_app_tab(state::AppTabs& tabs, std::string_view id, std::size_t target);
// The next or previous tab, wrapping around; gives whether the current tab changed.
bool step(state::AppTabs& tabs, int delta);

}  // namespace views::app_tabs
