#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "records/workspaces.hpp"
#include "ui/ui.hpp"
#include "views/page_location.hpp"

// The sidebar: the client's map of the host. It keeps its own copies of the host's lists (the
// workspaces and the current workspace's spaces), fetched by its refresh loop, and tells the root
// view what the user picked through `SidebarEvent`s. The root view reads its lists and its
// workspace; pages never change it themselves.
namespace views {

namespace sidebar_event {
struct OpenPage {
  PageLocation location;
};
struct OpenSpace {
  std::string space;
  std::optional<std::string> tab;
  std::optional<std::string> pane;
  std::optional<std::string> conversation;
};
// The workspace shown changed (none: all workspaces).
struct WorkspaceChanged {
  std::optional<std::string> workspace;
};
}  // namespace sidebar_event

struct SidebarEvent {
  std::variant<sidebar_event::OpenPage, sidebar_event::OpenSpace, sidebar_event::WorkspaceChanged> event;
};

class Sidebar {
 public:
  static constexpr std::string_view kTypeName = "Sidebar";

  Sidebar(api::client::Client api, std::optional<std::string> workspace, bool all_workspaces,
          ui::Context<Sidebar>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<Sidebar>& cx);

  const std::optional<std::string>& current_workspace() const { return workspace_; }
  bool all_workspaces() const { return all_workspaces_; }
  const std::vector<records::WorkspaceSummary>& workspaces() const { return workspaces_; }
  // The current workspace's space listing, once loaded.
  const std::optional<records::SpaceListing>& listing() const { return listing_; }
  bool has_listing() const { return listing_.has_value(); }

  // Every listed space in the sidebar's order (groups, then the ungrouped spaces), each before
  // its child spaces; `visit` returns false to stop.
  void visit_spaces(const std::function<bool(const records::SpaceSummary&)>& visit) const;
  std::optional<records::SpaceSummary> find_space(std::string_view id) const;

  // As a click on the space's row: the sidebar emits its open-space event.
  void click_space_row(const records::SpaceSummary& space, std::optional<std::string> tab,
                       std::optional<std::string> pane, std::optional<std::string> conversation,
                       ui::Context<Sidebar>& cx);
  void switch_workspace(std::string workspace, ui::Context<Sidebar>& cx);
  void show_all_workspaces(ui::Context<Sidebar>& cx);
  // The location the page shown stands for (the row it highlights).
  void set_shown_location(std::optional<PageLocation> location, ui::Context<Sidebar>& cx);
  const std::optional<PageLocation>& shown_location() const { return shown_; }
  // Fetches the lists again now.
  void refresh(ui::Context<Sidebar>& cx);

 private:
  void apply_workspaces(core::Result<std::vector<records::WorkspaceSummary>> workspaces, ui::Context<Sidebar>& cx);
  void apply_listing(std::optional<std::string> workspace, core::Result<records::SpaceListing> listing,
                     ui::Context<Sidebar>& cx);

  api::client::Client api_;
  std::optional<std::string> workspace_;
  bool all_workspaces_ = false;
  std::vector<records::WorkspaceSummary> workspaces_;
  std::optional<records::SpaceListing> listing_;
  std::optional<std::string> error_;
  std::optional<PageLocation> shown_;
  ui::Task<> refresh_;
};

}  // namespace views
