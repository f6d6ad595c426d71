#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/saved_page.hpp"
#include "json/describe.hpp"

// The app tabs of one host (the session file's "app_tabs"): the open tabs in strip order, pinned
// first, the current one, and the closed ones that can be reopened.
namespace state {

inline constexpr std::size_t kMaxOpenAppTabs = 50;
inline constexpr std::size_t kMaxClosedAppTabs = 20;

struct AppTabPlace {
  std::string workspace;  // "general" when opened while all workspaces were shown
  records::SavedPage page;
  bool operator==(const AppTabPlace&) const = default;
};

struct AppTab {
  std::string id;
  AppTabPlace location;
  std::string title;
  bool pinned = false;
  std::optional<std::string> name;
  bool operator==(const AppTab&) const = default;
  // Pinned tabs before the others; the strip's order stays within each.
  static bool is_pinned_before(const AppTab& a, const AppTab& b) { return a.pinned && !b.pinned; }
};

struct ClosedAppTab {
  AppTab tab;
  std::uint64_t index = 0;  // its place in the strip when it was closed
  bool operator==(const ClosedAppTab&) const = default;
};

// "<ms since the epoch>-<process-wide counter>": two tabs made in one millisecond still differ.
std::string new_app_tab_id();

struct AppTabs {
  std::vector<AppTab> tabs;
  std::string active;
  std::vector<ClosedAppTab> closed;  // oldest first
  // The tab most recently opened without being made current, so that several pages opened in
  // the background line up after each other; not saved.
  std::optional<std::string> background_anchor;
  bool operator==(const AppTabs&) const = default;

  // Whether the session file writes the member at all.
  bool has_content() const { return !tabs.empty() || !closed.empty(); }

  // Gives a tab the opposite of the pinned state it is shown with, moving it to the end of the
  // pinned group or the start of the unpinned one. Gives whether anything changed.
  bool toggle_pinned(std::string_view id, bool shown_pinned);
  // Every tab but `id` that is not pinned, in strip order: what "close other tabs" closes.
  std::vector<std::string> collect_other_unpinned_ids(std::string_view id) const;
  // Makes the tab current (clearing the background anchor, also when it already was); gives
  // whether the current tab changed.
  bool select(std::string_view id);
  // Refused for an unknown id and for the only open tab; the background anchor goes when it
  // named the tab or the tab was current.
  bool close(std::string_view id);
  // Refused at the open-tab limit or with nothing closed; the tab comes back current.
  bool reopen_last_closed();
  // Stores the page now shown into the current tab (the title stays without one); with none
  // current the set becomes one tab of it. Gives whether anything changed.
  bool sync_current(const AppTabPlace& place, const std::optional<std::string>& title);
  // What the root view does to a loaded set: drops tabs with an empty or repeated id, keeps 50,
  // pinned first, names trimmed (empty: none), a valid current tab, the 20 latest closed tabs.
  void normalise();
  // Pinned tabs before the others, each group keeping its order.
  static void sort_pinned_first(std::vector<AppTab>& tabs);
};

namespace app_tabs {
// Sets or (empty after trimming Unicode white space) clears the name the user gave a tab; gives
// whether it changed.
bool rename_tab(std::vector<AppTab>& tabs, std::string_view id, std::string_view text);
}  // namespace app_tabs

}  // namespace state

template <>
inline constexpr auto json::description<state::AppTabPlace> = json::record(
    "AppTabPlace", json::required("workspace", &state::AppTabPlace::workspace),
    json::required("page", &state::AppTabPlace::page));

template <>
inline constexpr auto json::description<state::AppTab> = json::record(
    "AppTab", json::required("id", &state::AppTab::id),
    json::required("location", &state::AppTab::location),
    json::defaulted("title", &state::AppTab::title),
    json::defaulted("pinned", &state::AppTab::pinned),
    json::optional("name", &state::AppTab::name).omit_none());

template <>
inline constexpr auto json::description<state::ClosedAppTab> = json::record(
    "ClosedAppTab", json::required("tab", &state::ClosedAppTab::tab),
    json::required("index", &state::ClosedAppTab::index));

template <>
inline constexpr auto json::description<state::AppTabs> = json::record(
    "AppTabs", json::defaulted("tabs", &state::AppTabs::tabs),
    json::defaulted("active", &state::AppTabs::active),
    json::defaulted("closed", &state::AppTabs::closed));
