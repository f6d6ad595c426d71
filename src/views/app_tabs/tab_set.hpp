#pragma once

// The operations on the window's app tabs that the root view runs: the set itself (tabs, the
// current one, the closed stack) is the session's `state::AppTabs`; the tab most recently opened
// in the background (`anchor`) lives beside it, unsaved, so that several pages opened in the
// background line up after each other.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "state/app_tabs.hpp"

namespace views::app_tabs {

struct TabSet {
  state::AppTabs& tabs;
  std::optional<std::string>& anchor;
};

// "<ms since the epoch>-<process-wide counter>": two tabs made in one millisecond still differ.
std::string new_app_tab_id();

std::optional<std::size_t> index_of(const state::AppTabs& tabs, std::string_view id);
// Makes the tab current (clearing the anchor); gives whether the current tab changed.
bool select(TabSet set, std::string_view id);
// Stores the page now shown into the current tab; with none current the set becomes one tab of it.
bool sync_current(TabSet set, const state::AppTabPlace& place, const std::optional<std::string>& title);
// A new tab for `place` at `index` (clamped after the pinned tabs), or after the anchor (the
// background anchor when open, else the current tab); refused at the open-tab limit. Gives the
// new tab's id.
std::optional<std::string> open_new_tab(TabSet set, state::AppTabPlace place, std::string title,
                                        std::optional<std::size_t> index, bool make_current);
// Closes one tab (never the last); the anchor goes when it named it.
bool close(TabSet set, std::string_view id);
// Moves a tab to `target` (counted without it), pinned tabs staying in front; gives whether it moved.
bool move_app_tab(state::AppTabs& tabs, std::string_view id, std::size_t target);
// The next or previous tab, wrapping around; gives whether the current tab changed.
bool step(TabSet set, int delta);
// Sets or (empty after trimming) clears the name the user gave a tab; gives whether it changed.
bool rename_tab(std::vector<state::AppTab>& tabs, std::string_view id, std::string_view text);

// A page's state kept per app tab: a page that comes back to a tab showing the same page again
// finds the text it held there. A state with a text replaces what the tab kept; one without a
// text takes the kept state while the tab still shows the same page, else stays as built.
struct TabPageState {
  std::optional<std::string> text;
  bool operator==(const TabPageState&) const = default;
};
using TabPageMemory = std::unordered_map<std::string, std::pair<records::SavedPage, TabPageState>>;
TabPageState remember_tab_page_state(TabPageMemory& memory, const std::string& tab_key, const records::SavedPage& page,
                                     TabPageState fresh);

}  // namespace views::app_tabs
