#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "api/client.hpp"
#include "records/pref_docs.hpp"
#include "records/workspaces.hpp"
#include "ui/ui.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/codebase_graph/graph_view.hpp"
#include "views/model/lists/lists.hpp"
#include "views/page_request.hpp"
#include "views/pages/listing/listing_page.hpp"

// One space's agents, shown as a list, on the canvas or as the codebase graph. The page holds the
// three views (each renders itself), switches between them with the header's control and keeps
// the choice in "overview.json". The graph view is built only when it is first shown and then
// lives as long as the page, so going back to the graph finds it as it was.
namespace views::sidebar {
class Sidebar;
}

namespace views::pages::space_overview {

enum class ViewMode : std::uint8_t { List = 0, Canvas = 1, Graph = 2 };

// The mode a stored view word opens in ("kanban" is the older name of the list) and back.
ViewMode mode_of(records::OverviewView stored);
records::OverviewView stored_view_of(ViewMode mode);

// What the page hands its graph view (its meaning is the graph view's).
using GraphEntry = codebase_graph::GraphEntry;
using GraphInputs = codebase_graph::GraphInputs;

// Builders of the views the page shows. A view that is not given shows as an empty body.
struct OverviewViews {
  std::optional<ui::View<listing::ListingPage>> listing;
  // Builds the canvas of the space: its saved layout is the space's own.
  std::function<ui::View<canvas::AgentCanvas>(const std::string& space_id, ui::App&)> make_canvas;
  // Builds the graph view for the space, handed the page's graph inputs.
  std::function<ui::AnyView(const api::client::Client&, const std::string& space_id, const GraphInputs&, ui::App&)>
      make_graph;
};

class SpaceOverviewPage {
 public:
  static constexpr std::string_view kTypeName = "SpaceOverviewPage";

  // Opens in the mode stored at `prefs_path`; a stored graph builds the graph view at once.
  // `sidebar` is the app's sidebar, read for whether a space not found is missing or not yet
  // listed.
  SpaceOverviewPage(std::string space_id, ui::WeakView<sidebar::Sidebar> sidebar, api::client::Client api,
                    std::filesystem::path prefs_path, OverviewViews views, ui::Context<SpaceOverviewPage>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<SpaceOverviewPage>& cx);

  // Switches the body and writes the mode to "overview.json", keeping the file's other keys.
  void set_view_mode(ViewMode mode, ui::Context<SpaceOverviewPage>& cx);
  // The header control's choice: the entry of `modes` at `index`, a position past the third
  // taken as the third.
  void choose_mode(std::span<const ViewMode> modes, std::size_t index, ui::Context<SpaceOverviewPage>& cx);
  // The graph view, built on first need with the page's graph inputs (none while no builder is
  // given).
  std::optional<ui::AnyView> ensure_graph_view(ui::Context<SpaceOverviewPage>& cx);

  // The sidebar's lists as the root view hands them over, read in place: the page copies what
  // belongs to its space tree.
  struct SidebarLists {
    const std::vector<records::ConversationSummary>& conversations;
    const std::vector<records::ShellAgent>& shell_agents;
    // The shell agents come in an answer of their own: until it is in, the canvas shows the agents
    // already known (and fits the rest in when they come) and is handed nothing while none is
    // known, so that it does not say that no agent runs.
    bool shell_agents_loaded = false;
  };
  // Shows `space` (none when the sidebar does not list it) with its nested spaces: the list gets
  // `scope`, then the tree's agents; the graph the space's name and the files its agents wrote;
  // the canvas the name, the tree's tabs and its agents. Draws again only when what the page
  // itself shows changed.
  void show_space(std::optional<records::SpaceSummary> space, ListingKind scope, const SidebarLists& lists,
                  ui::Context<SpaceOverviewPage>& cx);
  // Why the shell agents could not be listed, in the user's words (none once they are): the page
  // says it over the agents it still shows, and the next `show_space` hands the canvas the agents
  // it has rather than waiting for the list that failed.
  void set_shell_agents_failure(std::optional<std::string> failure, ui::Context<SpaceOverviewPage>& cx);
  // The same for the conversations: the agents the page shows are then only those in terminals.
  void set_conversations_failure(std::optional<std::string> failure, ui::Context<SpaceOverviewPage>& cx);
  // A conversation of the space tree that wrote files: its id, its title and the paths.
  using WrittenRow = views::order::lists::FileWriter;
  const std::vector<WrittenRow>& written_rows() const { return written_rows_; }
  // The paths written by all the tree's conversations, repeats counted.
  std::uint64_t written_total() const { return written_total_; }
  // The conversations of the spaces in `spaces` that wrote files, as (id, title, paths) copies, in
  // list order.
  static std::vector<views::order::lists::FileWriter> collect_file_writers(
      std::span<const records::ConversationSummary> conversations, const std::unordered_set<std::string>& spaces);
  // The ids of the space and of all its child spaces (each space before its children).
  static std::unordered_set<std::string> collect_space_ids(const records::SpaceSummary& space);
  // Copies of the ids of `spaces`, as a set.
  static std::unordered_set<std::string> space_id_set_step(std::span<const records::SpaceSummary* const> spaces);
  // How many paths the conversations of the spaces in `spaces` wrote, all together.
  static std::uint64_t sum_for_spaces(std::span<const records::ConversationSummary> conversations,
                                      const std::unordered_set<std::string>& spaces);
  // The page's links: a space's overview, and the space itself; the root view opens them.
  void open_child_overview(std::string space_id, ui::Context<SpaceOverviewPage>& cx);
  void open_space(std::string space_id, ui::Context<SpaceOverviewPage>& cx);
  void set_graph_inputs(GraphInputs inputs, ui::Context<SpaceOverviewPage>& cx);
  // The page's graph inputs as its graph view takes them: for the space the page shows.
  GraphInputs inputs_for_graph() const;
  // The graph, when built, reads the code again if the page's space is among `space_ids`.
  bool reload_codebase(const std::vector<std::string>& space_ids, ui::Context<SpaceOverviewPage>& cx);
  // The agents list's "History" toggle, kept in "overview.json" beside the mode.
  void toggle_history(ui::Context<SpaceOverviewPage>& cx);

  ViewMode mode() const { return mode_; }
  const std::string& space_id() const { return space_id_; }
  const std::optional<records::SpaceSummary>& space() const { return space_; }
  bool has_graph_view() const { return graph_.has_value(); }
  const std::optional<ui::AnyView>& graph_view() const { return graph_; }
  bool history() const { return history_; }
  const std::optional<std::string>& shell_agents_failure() const { return shell_agents_failure_; }
  const std::optional<std::string>& conversations_failure() const { return conversations_failure_; }
  const api::client::Client& api() const { return api_; }
  const std::optional<ui::View<canvas::AgentCanvas>>& canvas() const { return canvas_; }

 private:
  std::string space_id_;
  api::client::Client api_;
  std::filesystem::path prefs_path_;
  OverviewViews views_;
  ViewMode mode_ = ViewMode::List;
  ui::WeakView<sidebar::Sidebar> sidebar_;
  std::optional<records::SpaceSummary> space_;
  std::optional<std::string> shell_agents_failure_;
  std::optional<std::string> conversations_failure_;
  bool history_ = false;
  std::optional<ui::View<canvas::AgentCanvas>> canvas_;
  std::optional<ui::AnyView> graph_;
  GraphInputs graph_inputs_;
  std::vector<WrittenRow> written_rows_;
  std::uint64_t written_total_ = 0;
  // Hands the graph, when built, the written rows for its Agents colouring.
  void push_graph_agents(ui::Context<SpaceOverviewPage>& cx);
  // Builds the space's canvas and passes its requests to open a page on to the root view.
  void build_canvas(ui::Context<SpaceOverviewPage>& cx);
  // The list's, the canvas's and the graph's requests to open a page, passed on to the root view.
  std::optional<ui::Subscription> listing_subscription_;
  std::optional<ui::Subscription> canvas_subscription_;
  std::optional<ui::Subscription> graph_subscription_;
};

// The overview page for an overview location (none for any other).
std::optional<ui::AnyView> build_space_overview_page(const PageRequest& request, const ui::View<sidebar::Sidebar>& sidebar,
                                                     ui::App& app);

// What the overview's list of agents says while it is empty: nothing runs in the space named
// `name` or its worktrees, and nothing has run there at all.
listing::ListingPage::EmptyTexts overview_empty_texts(std::string_view name);

// The space with `id` in the listing, in a group or not, nested ones included.
const records::SpaceSummary* find_space(const records::SpaceListing& listing, const std::string& id);

}  // namespace views::pages::space_overview
