// The agents list's board and canvas (its other two views), and the listing page's opening, which
// makes them for the agents list.
#include "views/pages/listing/listing_page.hpp"

#include "views/canvas/agent_canvas.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"
#include "views/pages/canvas_events.hpp"
#include <algorithm>
#include <unordered_set>
#include "core/text.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/host_session.hpp"
#include "views/model/agents/agent_tools.hpp"
#include "views/model/document_lookup/document_lookup.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/running_links/log_links.hpp"
#include "views/blocks/filter_bar.hpp"
#include "views/pages/listing/runners_block.hpp"
#include "views/change_counters.hpp"
#include "state/changes/changes.hpp"
#include "api/client_host.hpp"
#include "theme/theme.hpp"
#include "ui/kit/theme.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/common/labels.hpp"
#include "views/pages/listing/listing_table.hpp"
#include "views/common/remote_image.hpp"
#include "views/common/pr_cards.hpp"
#include "views/dialogs.hpp"
#include "views/dialogs_of_records.hpp"
#include "views/menu/page_link.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/model/wording/wording.hpp"
#include "views/page_event.hpp"
#include "views/pages/listing/filter_controls.hpp"
#include "views/pages/listing/listing_filters_tasks.hpp"
#include "views/pages/listing/agent_cells.hpp"
#include "views/blocks/group_header.hpp"
#include "state/canvas/canvas_prefs.hpp"
#include "state/page_prefs.hpp"
#include "views/pages/listing/listing_conversations.hpp"
#include "views/pages/listing/process_kinds.hpp"
#include "views/menu/copy_entry.hpp"

namespace views::pages::listing {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<ListingPage>;
using order::listing::SortDirection;

namespace {
// The view kept in the agents list's view file; a kept graph (the space overview's) is the list.
AgentsView saved_agents_view(const std::filesystem::path& prefs_path) {
  const auto saved = agents_kanban::load_agents_view_prefs(prefs_path).view;
  return saved == records::OverviewView::Kanban ? 1 : saved == records::OverviewView::Canvas ? 2 : 0;
}
}  // namespace

void ListingPage::create_board_and_canvas(AgentsView requested, std::filesystem::path prefs_path,
                                          std::filesystem::path canvas_path, Cx& cx) {
  agents_view_file_ = prefs_path;
  board_ = cx.app().new_view<agents_kanban::AgentsKanban>(
      [&](auto& bcx) { return agents_kanban::AgentsKanban(host_api(cx.app()), prefs_path, bcx); });
  canvas_ = cx.app().new_view<canvas::AgentCanvas>(
      [&](auto& ccx) { return canvas::AgentCanvas::new_for_key("all", "Running agents", canvas_path, ccx); });
  // What the board and the canvas ask for (an agent, an issue, a space, a refresh) the page asks its
  // owner.
  const auto forward = [](ListingPage&, const PageEvent& e, Cx& pcx) { pcx.emit(e); };
  view_subscriptions_.clear();
  view_subscriptions_.push_back(cx.template subscribe_any<PageEvent>(ui::AnyView(*board_), forward));
  view_subscriptions_.push_back(
      cx.template subscribe_any<canvas::CanvasEvent>(ui::AnyView(*canvas_), pages::forward_canvas_event<ListingPage>));
  if (requested == 255) {
    // The saved view; the space overview's graph is shown here as the list.
    agents_view_ = saved_agents_view(prefs_path);
  } else {
    set_agents_view(requested, cx);
  }
  forward_board_data(cx.app());
}

void ListingPage::apply_saved_layout(AgentsView view, Cx& cx) {
  if (!canvas_ || view == agents_view_) return;
  set_agents_view(view, cx);
}

void ListingPage::show_target(ListingTarget target, Cx& cx) {
  // Another folder of the documents opens at its top, as a new page would.
  if (target.folder_id != folder_id_) {
    folder_id_ = std::move(target.folder_id);
    scroll_rows_to_top();
  }
  cx.notify();
  host_name_ = std::move(target.host_name);
  forward_board_data(cx.app());
  if (target.layout) apply_saved_layout(*target.layout, cx);
  rebuild_rows(cx);
}

void ListingPage::choose_agents_view(std::size_t index, Cx& cx) {
  static constexpr std::array<AgentsView, 3> views{0, 1, 2};
  if (index < views.size()) set_agents_view(views[index], cx);
}

void ListingPage::set_agents_view(AgentsView view, Cx& cx) {
  agents_view_ = view;
  const auto& path = agents_view_file_;
  auto prefs = agents_kanban::load_agents_view_prefs(path);
  prefs.view = view == 1 ? records::OverviewView::Kanban : view == 2 ? records::OverviewView::Canvas : records::OverviewView::List;
  agents_kanban::save_agents_view_prefs(prefs, path);
  cx.notify();
}

void ListingPage::toggle_history(bool open, Cx& cx) {
  show_history_ = open;
  reveal_history_ = show_history_;
  if (!view_prefs_file_.empty()) {
    // The file's other members stay as they are.
    auto prefs = agents_kanban::load_agents_view_prefs(view_prefs_file_);
    prefs.history = show_history_;
    agents_kanban::save_agents_view_prefs(prefs, view_prefs_file_);
  }
  if (show_history_) load_history(cx);
  rebuild_rows(cx);
  cx.notify();
}

// The board and the canvas get the host's lists with every delivery, shown or not.
void ListingPage::forward_board_data(ui::App& app) {
  if (board_)
    board_->update(app, [&](agents_kanban::AgentsKanban& b, ui::Context<agents_kanban::AgentsKanban>& bcx) {
      b.apply_listing(host_.spaces, data_->conversations, data_->shell_agents, host_.workspace_names, bcx);
      b.apply_value(host_.issues, bcx);
      b.set_issues_failure(host_.issues_failure, bcx);
      b.set_agents_known(!(host_.conversations_failure && data_->conversations.empty()), bcx);
    });
  if (!canvas_) return;
  // The running agents, one group card per space that has any. While the terminal agents are on
  // their way the agents already known show; none known yet is not "no agent runs".
  // The agents page keeps the conversations and terminal agents in its lists, not in `host_`.
  auto cards = canvas::build_group_cards(host_.spaces, data_->conversations, data_->shell_agents);
  if (!host_.agents_loaded && (!host_.spaces_loaded || cards.empty())) return;
  // Conversations that could not be read are not "no agent runs": the line above the canvas says why.
  if (cards.empty() && host_.conversations_failure) return;
  std::vector<records::TabSummary> tabs;
  SpaceTabWalk walk{&host_.spaces};
  while (auto tab = next_space_tab_copy(walk)) tabs.push_back(std::move(*tab));
  canvas_->update(app, [&](canvas::AgentCanvas& v, ui::Context<canvas::AgentCanvas>& vcx) {
    v.set_tabs(std::move(tabs), vcx);
    v.set_agents(std::move(cards), data_->conversations, data_->shell_agents, vcx);
  });
}

std::optional<records::TabSummary> next_space_tab_copy(SpaceTabWalk& walk) {
  for (;;) {
    if (walk.in_tree < walk.tree.size()) {
      const auto& tabs = walk.tree[walk.in_tree]->tabs;
      if (walk.tab < tabs.size()) return tabs[walk.tab++].duplicate_twin();
      ++walk.in_tree;
      walk.tab = 0;
      continue;
    }
    if (!walk.spaces || walk.space >= walk.spaces->size()) return std::nullopt;
    walk.tree = records::SpaceSummary::flatten_tree((*walk.spaces)[walk.space++]);
    walk.in_tree = 0;
    walk.tab = 0;
  }
}

void ListingPage::watch_shell_agents() { shell_agents_waiting_ = host_.spaces_loaded && !host_.agents_loaded; }

void ListingPage::retry_shell_agents() { state::changes::bump(state::changes::ChangeTopic::shell_agents); }

std::optional<ListingTarget> listing_target_for(const PageLocation& location, ui::App& app) {
  const auto* list = std::get_if<page_location::List>(&location);
  const auto* folder = std::get_if<page_location::Folder>(&location);
  const bool canvas = std::holds_alternative<page_location::Canvas>(location);
  if (!list && !folder && !canvas) return std::nullopt;
  ListingTarget target;
  target.kind = list ? list->kind : ListingKind(folder ? ListingKind::documents : ListingKind::agents);
  if (folder) target.folder_id = folder->id;
  target.host_name = process_host_name(host_session(app).host.urls);
  if (canvas) {
    target.layout = 2;
  } else if (target.kind == ListingKind::agents) {
    target.layout = saved_agents_view(agents_kanban::resolve_agents_view_path());
  }
  return target;
}

std::optional<ui::AnyView> build_listing_page(const PageLocation& location, ui::Window& window, ui::App& app) {
  const auto* list = std::get_if<page_location::List>(&location);
  const auto* folder = std::get_if<page_location::Folder>(&location);
  const bool canvas = std::holds_alternative<page_location::Canvas>(location);
  if (!list && !folder && !canvas) return std::nullopt;
  const ListingKind kind = list ? list->kind : ListingKind(folder ? ListingKind::documents : ListingKind::agents);
  // A canvas location is the agents page in its canvas view; a list opens in the view saved last.
  const std::uint8_t requested_view = canvas ? 2 : 255;
  auto page = app.new_view<ListingPage>([&](Cx& cx) {
    if (folder) return ListingPage::new_for_folder(folder->id, cx);
    return ListingPage(kind, cx);
  });
  app.update_in(page, &window, [&](ListingPage& p, Cx& cx) {
    if (kind == ListingKind::agents) p.set_view_prefs_file(agents_kanban::resolve_agents_view_path(), cx);
    // Process ports are opened on the host's machine, which is this computer only for a local host.
    p.set_host_name(process_host_name(host_session(app).host.urls));
    p.attach_search_and_filters(window, cx);
    if (kind == ListingKind::processes) p.set_connection(host_api(app), cx);
    if (kind == ListingKind::agents)
      p.create_board_and_canvas(requested_view, agents_kanban::resolve_agents_view_path(), state::canvas::resolve_canvas_file_path(), cx);
  });
  return ui::AnyView(page);
}

}  // namespace views::pages::listing
