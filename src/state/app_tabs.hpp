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
};

struct ClosedAppTab {
  AppTab tab;
  std::uint64_t index = 0;  // its place in the strip when it was closed
  bool operator==(const ClosedAppTab&) const = default;
};

struct AppTabs {
  std::vector<AppTab> tabs;
  std::string active;
  std::vector<ClosedAppTab> closed;  // oldest first
  bool operator==(const AppTabs&) const = default;

  // Whether the session file writes the member at all.
  bool has_content() const { return !tabs.empty() || !closed.empty(); }

  // Gives a tab the opposite of the pinned state it is shown with, moving it to the end of the
  // pinned group or the start of the unpinned one. Gives whether anything changed.
  bool toggle_pin(std::string_view id, bool shown_pinned);
  // Moves a tab within its group to `target` (counted without the tab), clamped to the group.
  // Gives whether its index changed.
  bool move_tab(std::string_view id, std::size_t target);
  // Refused for an unknown id and for the only open tab.
  bool close(std::string_view id);
  // Refused at the open-tab limit or with nothing closed.
  bool reopen_last_closed();
  // What the root view does to a loaded set: drops tabs with an empty or repeated id, keeps 50,
  // pinned first, names trimmed (empty: none), a valid current tab, the 20 latest closed tabs.
  void normalise();
  // Pinned tabs before the others, each group keeping its order.
  static void sort_pinned_first(std::vector<AppTab>& tabs);
};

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
