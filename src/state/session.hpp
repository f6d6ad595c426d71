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
  // Per workspace id: the issues page's own saved-view state, kept as it was read; the issues
  // page reads it leniently and the session relies on nothing else of it.
  std::unordered_map<std::string, json::Value> issue_views;
  std::unordered_set<std::string> muted_agents;
  std::vector<records::ClosedEntry> closed_tabs;
  AppTabs app_tabs;
  bool operator==(const Session&) const = default;

  // Any failure gives the default session.
  static Session load(const std::filesystem::path& path);
  [[nodiscard]] core::Result<void> save_to(const std::filesystem::path& path) const;
  // The text `save_to` writes.
  std::string to_text() const;

  // The issues page's saved views of a workspace, read leniently from what the file holds.
  issue_view::IssueViews issue_views_of(std::string_view workspace_id) const;
  void set_issue_views(std::string_view workspace_id, const issue_view::IssueViews& views);

  // Makes `workspace_id` current and records `page` as shown in it; gives whether either
  // changed (the caller then saves).
  bool set_workspace_page(std::string_view workspace_id, records::SavedPage page);
};

}  // namespace state

template <>
inline constexpr auto json::description<state::Session> = json::record(
    "Session", json::optional("workspace", &state::Session::workspace),
    json::defaulted("pages", &state::Session::pages),
    json::defaulted("folds", &state::Session::folds),
    json::defaulted("issue_views", &state::Session::issue_views),
    json::defaulted("muted_agents", &state::Session::muted_agents),
    json::defaulted("closed_tabs", &state::Session::closed_tabs),
    json::defaulted("app_tabs", &state::Session::app_tabs));
