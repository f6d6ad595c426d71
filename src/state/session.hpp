#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/error.hpp"
#include "json/value.hpp"
#include "records/saved_page.hpp"
#include "records/session.hpp"
#include "state/app_tabs.hpp"
#include "state/issue_view/issue_view.hpp"

// The per-host session file: the current workspace, the page last shown in each workspace, the
// sidebar's folds, the issues page's saved views, the muted agents, the closed host tabs and
// terminals, and the app tabs.
namespace state {

struct Session {
  std::optional<std::string> workspace;  // "general" stands for all workspaces
  std::unordered_map<std::string, records::SavedPage> pages;
  std::unordered_map<std::string, records::Folds> folds;
  // Per workspace id: the issues page's saved views and view states, read (validated, limited
  // and upgraded) with the rest of the file.
  std::unordered_map<std::string, issue_view::IssueViews> issue_views;
  std::unordered_set<std::string> muted_agents;
  std::vector<records::ClosedEntry> closed_tabs;
  AppTabs app_tabs;
  bool operator==(const Session&) const = default;

  // Any failure gives the default session.
  static Session load(const std::filesystem::path& path);
  [[nodiscard]] core::Result<void> save_to(const std::filesystem::path& path) const;
  // The text `save_to` writes.
  std::string to_text() const;

  // The members `to_text` writes only when they hold something, each as one member of the
  // session object being written.
  static void write_closed_tabs_member(json::Writer& w, const std::vector<records::ClosedEntry>& entries);
  static void write_app_tabs_member(json::Writer& w, const AppTabs& tabs);
  static void write_issue_views_member(json::Writer& w,
                                       const std::unordered_map<std::string, issue_view::IssueViews>& views);
  static void write_muted_agents_member(json::Writer& w, const std::unordered_set<std::string>& agents);

  // The issues page's saved views of a workspace; none when the file holds none for it.
  issue_view::IssueViews issue_views_of(std::string_view workspace_id) const;
  void set_issue_views(std::string_view workspace_id, const issue_view::IssueViews& views);

  // Makes `workspace_id` current and records `page` as shown in it; gives whether either
  // changed (the caller then saves).
  bool set_workspace_page(std::string_view workspace_id, records::SavedPage page);
};

}  // namespace state

// One workspace's issue views: each value under "issue_views" goes through the issues page's own
// reader, which repairs rather than fails.
template <>
inline constexpr auto json::description<state::issue_view::IssueViews> = json::custom<state::issue_view::IssueViews>(
    +[](json::Value&& value) -> json::Result<state::issue_view::IssueViews> {
      return state::issue_view::read_issue_views(value);
    },
    &state::issue_view::write_issue_views);

template <>
inline constexpr auto json::description<state::Session> = json::record(
    "Session", json::optional("workspace", &state::Session::workspace),
    json::defaulted("pages", &state::Session::pages),
    json::defaulted("folds", &state::Session::folds),
    json::defaulted("issue_views", &state::Session::issue_views),
    json::defaulted("muted_agents", &state::Session::muted_agents),
    json::defaulted("closed_tabs", &state::Session::closed_tabs),
    json::defaulted("app_tabs", &state::Session::app_tabs));
