/*
 * Runs the page that shows one space's agents as a list, on a canvas or as a codebase graph. Data
 * comes in through show_space, which narrows the sidebar's lists to the space and its nested
 * spaces, feeds the views and asks for a redraw when the page's own state changed. The listing and
 * the canvas are set up during construction when they are given, while the graph waits for first
 * use and is then caught up from state the page has kept. Mode and history share one preferences
 * file, loaded at construction and loaded again before each save. Requests from the child views
 * leave as this page's own events.
 */
#include "views/pages/space_overview/space_overview_page.hpp"
#include "views/model/space_tree/space_tree.hpp"

#include <algorithm>
#include <array>

#include "records/record_walks.hpp"
#include "state/canvas/canvas_prefs.hpp"
#include "state/changes/changes.hpp"
#include "state/page_prefs.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/segments.hpp"
#include "views/common/labels.hpp"
#include "views/host_session.hpp"
#include "views/page_event.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"
#include "views/pages/canvas_events.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/common/page_header.hpp"
#include "views/model/lists/record_lists.hpp"
#include "views/model/spaces/space_lists.hpp"

namespace views::pages::space_overview {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<SpaceOverviewPage>;
namespace prefs = state::page_prefs;

namespace {
// What the page's views ask of the root view reaches it as this page's own request.
void forward_page_event(SpaceOverviewPage&, const PageEvent& event, Cx& cx) { cx.emit(event); }
}  // namespace

// The switch names each stored view and has no default, so a compiler that warns about unhandled
// enumerators can point here when a view is added. A value outside the enumerators falls through
// to List.
ViewMode mode_of(records::OverviewView stored) {
  switch (stored) {
    case records::OverviewView::Canvas: return ViewMode::Canvas;
    case records::OverviewView::Graph: return ViewMode::Graph;
    case records::OverviewView::List:
    case records::OverviewView::Kanban: break;
  }
  return ViewMode::List;
}

// Not a full inverse of mode_of: a stored Kanban comes in as List, so the next save of that mode
// writes List. Canvas and Graph survive the round trip.
records::OverviewView stored_view_of(ViewMode mode) {
  switch (mode) {
    case ViewMode::Canvas: return records::OverviewView::Canvas;
    case ViewMode::Graph: return records::OverviewView::Graph;
    case ViewMode::List: break;
  }
  return records::OverviewView::List;
}

listing::ListingPage::EmptyTexts overview_empty_texts(std::string_view name) {
  return {"No agent is running in " + std::string(name) + " or its worktrees.",
          "No agent has run in " + std::string(name) + " or its worktrees yet."};
}

// Searches depth first, the groups before the ungrouped spaces, and the first match wins if an id
// occurs twice. The pointer leads into `listing`, so it holds only while the listing lives and its
// vectors stay unchanged. Null means that no space has the id.
const records::SpaceSummary* find_space(const records::SpaceListing& listing, const std::string& id) {
  // The lambda takes itself as a parameter because its own body has no name by which to call it.
  auto in = [&](auto& self, const std::vector<records::SpaceSummary>& spaces) -> const records::SpaceSummary* {
    for (const auto& space : spaces) {
      if (space.id == id) return &space;
      if (const auto* child = self(self, space.children)) return child;
    }
    return nullptr;
  };
  for (const auto& group : listing.groups)
    if (const auto* found = in(in, group.spaces)) return found;
  return in(in, listing.ungrouped);
}

SpaceOverviewPage::SpaceOverviewPage(std::string space_id, ui::WeakView<sidebar::Sidebar> sidebar, api::client::Client api,
                                     std::filesystem::path prefs_path, OverviewViews views, Cx& cx)
    : space_id_(std::move(space_id)),
      api_(std::move(api)),
      prefs_path_(std::move(prefs_path)),
      views_(std::move(views)),
      sidebar_(std::move(sidebar)) {
  const auto stored = agents_kanban::load_agents_view_prefs(prefs_path_);
  mode_ = mode_of(stored.view);
  history_ = stored.history;
  // A graph mode read from the file does not pass through set_view_mode, so the graph is built
  // here; otherwise the body would stay empty until the user switched views.
  if (mode_ == ViewMode::Graph) (void)ensure_graph_view(cx);
  // The list and the canvas ask for pages as every page does; the root view listens to this page.
  if (views_.listing) {
    listing_subscription_ = cx.template subscribe_any<PageEvent>(ui::AnyView(*views_.listing), forward_page_event);
    // The listing is handed the stored flag so that its table agrees with the header's toggle,
    // which draws from history_.
    views_.listing->update(cx.app(), [&](listing::ListingPage& l, ui::Context<listing::ListingPage>& lcx) {
      l.set_show_history(history_, lcx);
    });
  }
  build_canvas(cx);
}

void SpaceOverviewPage::build_canvas(Cx& cx) {
  // The subscription goes first and then the canvas it listens to, so a second call leaves nothing
  // attached to the replaced view. Without a builder both stay empty, and show_space and render
  // test canvas_ for that.
  canvas_subscription_.reset();
  canvas_.reset();
  if (!views_.make_canvas) return;
  canvas_ = views_.make_canvas(space_id_, cx.app());
  canvas_subscription_ =
      cx.template subscribe_any<canvas::CanvasEvent>(ui::AnyView(*canvas_), pages::forward_canvas_event<SpaceOverviewPage>);
}

void SpaceOverviewPage::set_view_mode(ViewMode mode, Cx& cx) {
  mode_ = mode;
  // Built before the redraw asked for below, because render only reads graph_ and does not build
  // it.
  if (mode == ViewMode::Graph) (void)ensure_graph_view(cx);
  // A read-modify-write of the one key: the listing's flags in the same file stay as they are.
  auto stored = agents_kanban::load_agents_view_prefs(prefs_path_);
  stored.view = stored_view_of(mode);
  // A failed write keeps the mode for this page; the next page opens in the one stored before.
  agents_kanban::save_agents_view_prefs(stored, prefs_path_);
  cx.notify();
}

void SpaceOverviewPage::choose_mode(std::span<const ViewMode> modes, std::size_t index, Cx& cx) {
  // Two guards work together: the clamp brings any index past 2 down to 2, and the size test drops
  // it if `modes` is shorter. With three modes, index 7 picks modes[2]; with two modes the same
  // index does nothing.
  index = std::min<std::size_t>(index, 2);
  if (index < modes.size()) set_view_mode(modes[index], cx);
}

std::optional<ui::AnyView> SpaceOverviewPage::ensure_graph_view(Cx& cx) {
  // The first successful call builds the graph and later calls return that same view. When there
  // is no builder nothing is remembered, so the next call simply looks again.
  if (graph_) return graph_;
  if (!views_.make_graph) return std::nullopt;
  // The builder gets inputs_for_graph() and not the bare member, so the key is this page's space
  // even if no inputs were ever set.
  graph_ = views_.make_graph(api_, space_id_, inputs_for_graph(), cx.app());
  // The graph opens a file in a pane of the space by asking the root view, as every page asks.
  graph_subscription_ = cx.template subscribe_any<PageEvent>(*graph_, forward_page_event);
  // show_space may have run while there was no graph, and its push then had no receiver. The rows
  // were kept in written_rows_, so they are handed over now.
  push_graph_agents(cx);
  return graph_;
}

void SpaceOverviewPage::push_graph_agents(Cx& cx) {
  if (!graph_) return;
  // The whole set is rebuilt on each call, with titles and paths but without conversation ids.
  // written_rows_ itself is left intact, since show_space compares the next rows with it.
  std::vector<codebase_graph::GraphAgent> agents;
  agents.reserve(written_rows_.size());
  for (const auto& row : written_rows_) agents.push_back({row.title, row.paths});
  // graph_ is type-erased and the builder is free to supply another kind of view; the downcast
  // then gives nothing and the agents are not delivered.
  if (auto graph = graph_->downcast<codebase_graph::CodebaseGraphView>())
    graph->update(cx.app(), [&](codebase_graph::CodebaseGraphView& g, ui::Context<codebase_graph::CodebaseGraphView>& gcx) {
      g.set_agents(std::move(agents), gcx);
    });
}

// A conversation without written paths gets no row, so the result can be shorter than the input.
// The rows are compared and kept across calls, which is why they must not refer to the sidebar's
// lists.
std::vector<views::order::lists::FileWriter> SpaceOverviewPage::collect_file_writers(
    std::span<const records::ConversationSummary> conversations, const std::unordered_set<std::string>& spaces) {
  std::vector<views::order::lists::FileWriter> out;
  for (const auto& c : conversations)
    if (spaces.contains(c.space_id) && !c.written_paths.empty()) out.push_back({c.id, c.title, c.written_paths});
  return out;
}

std::unordered_set<std::string> SpaceOverviewPage::collect_space_ids(const records::SpaceSummary& space) {
  // The flattened pointers are a temporary that lives until this statement ends. The set holds
  // copies of the ids, so it may outlive `space`.
  return space_id_set_step(records::SpaceSummary::flatten_tree(space));
}

// An empty span gives an empty set, and an id that occurs twice is held once.
std::unordered_set<std::string> SpaceOverviewPage::space_id_set_step(std::span<const records::SpaceSummary* const> spaces) {
  std::unordered_set<std::string> ids;
  for (const auto* s : spaces) ids.insert(s->id);
  return ids;
}

std::uint64_t SpaceOverviewPage::sum_for_spaces(std::span<const records::ConversationSummary> conversations,
                                                const std::unordered_set<std::string>& spaces) {
  return records::ConversationSummary::count_written_paths(conversations, spaces);
}

void SpaceOverviewPage::show_space(std::optional<records::SpaceSummary> space, ListingKind scope, const SidebarLists& lists,
                                   Cx& cx) {
  // The listing learns its scope even when there is no space to show.
  if (views_.listing)
    views_.listing->update(cx.app(), [&](listing::ListingPage& l, ui::Context<listing::ListingPage>& lcx) {
      l.set_scope(scope, lcx);
    });
  // Without a space the page's words follow the sidebar's listings, which have just changed.
  bool changed = space_ != space || !space;
  // An unchanged space does not end the call: agents may have changed under the same space, so the
  // views are fed anyway and only the page's own redraw depends on `changed`.
  if (space) {
    // The space and every space nested in it: their agents, in the sidebar's order.
    const auto ids = collect_space_ids(*space);
    // These vectors belong to this call. The listing gets copies of them further down, and the
    // canvas, served last, takes them by move.
    std::vector<records::ConversationSummary> conversations = records::ConversationSummary::select_in_scope(lists.conversations, ids);
    std::vector<records::ShellAgent> shell_agents = records::ShellAgent::select_in_scope(lists.shell_agents, ids);
    std::vector<WrittenRow> rows = collect_file_writers(conversations, ids);
    const std::uint64_t total = sum_for_spaces(conversations, ids);
    // The total is compared first because that is cheap. Equal totals can still hide a change,
    // such as a new title on a conversation with the same number of paths, so the rows are
    // compared as well.
    if (total != written_total_ || rows != written_rows_) {
      written_total_ = total;
      written_rows_ = std::move(rows);
      // Has to follow the assignment: push_graph_agents reads written_rows_, and the local `rows`
      // has been moved from.
      push_graph_agents(cx);
      changed = true;
    }
    // The graph's first crumb names the space.
    if (graph_inputs_.label != space->name) {
      // Works on a copy because set_graph_inputs compares its argument with graph_inputs_.
      // Changing the member in place would make the two equal, and the graph would not be told the
      // new name.
      GraphInputs inputs = graph_inputs_;
      inputs.label = space->name;
      set_graph_inputs(std::move(inputs), cx);
    }
    if (views_.listing) {
      // The table lists the agents of every space of the tree: each is handed as a listed space.
      listing::ListingData data;
      // The span treats the single space inside the optional as an array of length 1, so the
      // helper for lists of spaces also serves one root. It must be done before `space` is moved
      // away at the end.
      data.spaces = records::SpaceSummary::clone_all_referenced(records::SpaceSummary::collect_tree_refs(std::span(&*space, 1)));
      data.conversations = conversations;
      data.shell_agents = shell_agents;
      // The fixed scope names the root space only, although the rows come from its whole tree.
      data.fixed_scope.emplace(space->id, space->name);
      views_.listing->update(cx.app(), [&](listing::ListingPage& l, ui::Context<listing::ListingPage>& lcx) {
        l.set_overview_rows(overview_empty_texts(space->name), std::move(data), lcx);
      });
    }
    // One group card per space of the tree that has agents running. While the terminal agents are
    // on their way the agents already known show; none known yet is not "no agent runs".
    auto cards = canvas_ ? canvas::build_group_cards(std::span(&*space, 1), conversations, shell_agents)
                         : std::vector<state::canvas::CanvasCard>{};
    // Example: the terminal agents are not loaded, no failure is recorded and no cards result, so
    // the canvas is left as it was. If a failure is then recorded, the next call updates it with
    // the same empty cards, since the awaited list may not come.
    if (canvas_ && (lists.shell_agents_loaded || shell_agents_failure_ || !cards.empty())) {
      canvas_->update(cx.app(), [&](canvas::AgentCanvas& v, ui::Context<canvas::AgentCanvas>& vcx) {
        v.replace_shared_text(space->name, vcx);
        v.set_tabs(canvas::tabs_of_tree(*space), vcx);
        // The last use of these three vectors in the call, so they are moved. Code added after
        // this point must not read them.
        v.set_agents(std::move(cards), std::move(conversations), std::move(shell_agents), vcx);
      });
    }
  } else if (canvas_) {
    // No space to show: its tabs and agents go from the canvas, which the page does not draw
    // meanwhile (its name stays, for when the space comes back).
    canvas_->update(cx.app(), [&](canvas::AgentCanvas& v, ui::Context<canvas::AgentCanvas>& vcx) {
      // Only the canvas is emptied. written_rows_ and the graph keep what they had, so if the same
      // space returns with the same rows there is nothing to push to the graph again.
      v.set_tabs({}, vcx);
      v.set_agents({}, {}, {}, vcx);
    });
  }
  // Stays near the end: the steps above read `space`, and the comparison at the top needs the
  // previous space_.
  space_ = std::move(space);
  if (changed) cx.notify();
}

void SpaceOverviewPage::set_shell_agents_failure(std::optional<std::string> failure, Cx& cx) {
  // A failure repeated with the same text ends here without a redraw. Passing no value clears the
  // stored reason and takes the notice off the page.
  if (shell_agents_failure_ == failure) return;
  shell_agents_failure_ = std::move(failure);
  cx.notify();
}

void SpaceOverviewPage::set_conversations_failure(std::optional<std::string> failure, Cx& cx) {
  // Unlike the terminal agents' failure, this one plays no part in when show_space updates the
  // canvas; it only adds a notice above the list or the canvas.
  if (conversations_failure_ == failure) return;
  conversations_failure_ = std::move(failure);
  cx.notify();
}

void SpaceOverviewPage::open_child_overview(std::string space_id, Cx& cx) {
  cx.emit(PageEvent{page_event::Open{page_location::Overview{std::move(space_id)}}});
}

void SpaceOverviewPage::open_space(std::string space_id, Cx& cx) {
  cx.emit(PageEvent{page_event::Open{page_location::Space{std::move(space_id)}}});
}

GraphInputs SpaceOverviewPage::inputs_for_graph() const {
  GraphInputs inputs = graph_inputs_;
  // Whatever key a caller passed to set_graph_inputs is replaced in the returned copy, while the
  // member keeps the caller's value.
  inputs.key = space_id_;
  return inputs;
}

void SpaceOverviewPage::set_graph_inputs(GraphInputs inputs, Cx& cx) {
  if (graph_inputs_ == inputs) return;
  // Stored before the graph is told, because inputs_for_graph reads the member. With no graph yet,
  // the stored value is what ensure_graph_view later builds with.
  graph_inputs_ = std::move(inputs);
  if (graph_) {
    if (auto graph = graph_->downcast<codebase_graph::CodebaseGraphView>())
      graph->update(cx.app(), [&](codebase_graph::CodebaseGraphView& g, ui::Context<codebase_graph::CodebaseGraphView>& gcx) {
        g.apply_page_inputs(inputs_for_graph(), gcx);
      });
  }
  cx.notify();
}

// True only when a load was asked for: the graph exists, is a CodebaseGraphView, and this page's
// own id is listed. Ids of nested spaces do not count, and the mode is not tested, so a graph that
// is not on show reloads too.
bool SpaceOverviewPage::reload_codebase(const std::vector<std::string>& space_ids, Cx& cx) {
  if (!graph_ || std::ranges::find(space_ids, space_id_) == space_ids.end()) return false;
  auto graph = graph_->downcast<codebase_graph::CodebaseGraphView>();
  if (!graph) return false;
  graph->update(cx.app(), [](codebase_graph::CodebaseGraphView& g, ui::Context<codebase_graph::CodebaseGraphView>& gcx) {
    g.load(gcx);
  });
  return true;
}

// The flipped member is the single value that the listing, the file and the header's toggle all
// take.
void SpaceOverviewPage::toggle_history(Cx& cx) {
  history_ = !history_;
  if (views_.listing)
    views_.listing->update(cx.app(), [&](listing::ListingPage& l, ui::Context<listing::ListingPage>& lcx) {
      l.set_show_history(history_, lcx);
    });
  // Loaded afresh so that a view stored since this page opened is not overwritten with an older
  // one.
  auto stored = agents_kanban::load_agents_view_prefs(prefs_path_);
  stored.history = history_;
  agents_kanban::save_agents_view_prefs(stored, prefs_path_);
  cx.notify();
}

namespace {

// A crumb that runs one of the page's links with the space id.
using PageLink = void (SpaceOverviewPage::*)(std::string, Cx&);
// The member pointer lets one helper serve both links: open_child_overview while the space is
// missing and open_space once it is shown.
ui::BreadcrumbItem link_crumb(std::string label, PageLink link, std::string space_id, Cx& cx) {
  // The page is held weakly and the id by copy, so the crumb does not keep the page alive and does
  // not depend on the string it was made from.
  return ui::BreadcrumbItem{std::move(label), [weak = cx.weak_view(), link, space_id = std::move(space_id)](ui::Window&, ui::App& app) {
                         (void)weak.update(app, [&](SpaceOverviewPage& p, Cx& pcx) { (p.*link)(space_id, pcx); });
                       }};
}

ui::AnyElement body_of(const std::optional<ui::AnyView>& view) {
  auto body = ui::div().id("overview-body").flex_1().min_h(ui::px(0)).flex_col();
  // Without a view the frame still takes the remaining height, so the layout under the header
  // stays the same.
  if (view) body = std::move(body).child(*view);
  return body;
}

// The agents, in the list or on the canvas, under the failures of the lists they come from: the
// agents shown are not all there are. Retry asks the sidebar for its list again: the
// conversations through the page's event, as the other agent views do, the terminal agents by
// waking the sidebar's loop of them.
ui::AnyElement under_list_failures(Cx& cx, const std::optional<std::string>& conversations,
                                   const std::optional<std::string>& shell_agents, ui::AnyElement body) {
  // With no failure the body comes back as it was, without an extra column. With both, the
  // conversations' notice stands above the terminal agents' and the body comes last.
  if (!conversations && !shell_agents) return body;
  ui::App& app = cx.app();
  auto column = ui::div().flex_1().min_h(ui::px(0)).flex_col();
  if (conversations)
    column = std::move(column).child(ui::render_load_failed(
        app, "conversations", *conversations,
        cx.listener([](SpaceOverviewPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
          pcx.emit(PageEvent{page_event::ConversationsChanged{}});
        }),
        "overview-conversations-failed"));
  if (shell_agents)
    column = std::move(column).child(ui::render_load_failed(
        app, "the terminal agents", *shell_agents,
        [](const ui::ClickEvent&, ui::Window&, ui::App&) { state::changes::bump(state::changes::ChangeTopic::shell_agents); },
        "overview-shell-agents-failed"));
  return ui::AnyElement(std::move(column).child(std::move(body)));
}

}  // namespace

ui::AnyElement SpaceOverviewPage::render(ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto root = ui::div().id("page").size_full().flex_col().min_h(ui::px(0)).bg(hsla(c.app()));

  if (!space_) {
    // Until the sidebar has a listing the page waits without a word.
    const auto sidebar = sidebar_.upgrade();
    // A sidebar that is gone counts as not listed, so the page stays silent rather than claiming
    // that the space is missing.
    const bool listed = sidebar && sidebar->read(cx.app()).has_listing();
    const std::string message = listed ? "This space is not in the current workspace." : "";
    return std::move(root)
        .child(ui::render_page_header(cx.app(), {link_crumb("Agents", &SpaceOverviewPage::open_child_overview, space_id_, cx)},
                                          ui::AnyElement(), ui::AnyElement()))
        .child(ui::div()
                   .id("overview-missing")
                   .flex_1()
                   .min_h(ui::px(0))
                   .flex_col()
                   .items_center()
                   .justify_center()
                   .text_size(look.px(13))
                   .text_color(hsla(c.fg_muted()))
                   .child(ui::text(message)));
  }

  std::vector<ui::SegmentItem> options;
  // The order must match the ViewMode values, because mode_ is cast to the selected position, and
  // also kModes in the click handler. List is 0, Canvas 1 and Graph 2 in all three; moving an
  // entry in one place alone would highlight or open the wrong view.
  options.push_back({std::nullopt, "List", "text", nullptr, false});
  options.push_back({std::nullopt, "Canvas", "canvas", nullptr, false});
  options.push_back({std::nullopt, "Graph", "graph", nullptr, false});
  // The view switch first; the list's history toggle after it, in list mode only.
  auto actions = ui::div().flex_row().items_center().gap(look.px(8));
  actions = std::move(actions).child(ui::render_segmented_control(
      cx.app(), "overview-view", std::move(options), static_cast<std::size_t>(mode_), false,
      [weak = cx.weak_view()](std::size_t index, ui::Window&, ui::App& app) {
        // Static storage lets the nested lambda use the array without capturing it.
        static constexpr std::array<ViewMode, 3> kModes{ViewMode::List, ViewMode::Canvas, ViewMode::Graph};
        (void)weak.update(app, [index](SpaceOverviewPage& p, Cx& pcx) { p.choose_mode(kModes, index, pcx); });
      }));
  if (mode_ == ViewMode::List)
    actions = std::move(actions).child(ui::render_agents_history_header(
        cx.app(),
        [weak = cx.weak_view()](ui::Window&, ui::App& app) {
          (void)weak.update(app, [](SpaceOverviewPage& p, Cx& pcx) { p.toggle_history(pcx); });
        },
        history_));

  // The title leads to the space's own page.
  const std::string title = mode_ == ViewMode::Graph ? "Codebase" : "All agents";
  root = std::move(root).child(ui::render_page_header(
      cx.app(), {link_crumb(title, &SpaceOverviewPage::open_space, space_id_, cx)}, ui::AnyElement(), std::move(actions)));
  switch (mode_) {
    case ViewMode::List:
      return std::move(root).child(under_list_failures(
          cx, conversations_failure_, shell_agents_failure_,
          body_of(views_.listing ? std::optional(ui::AnyView(*views_.listing)) : std::nullopt)));
    case ViewMode::Canvas:
      return std::move(root).child(under_list_failures(
          cx, conversations_failure_, shell_agents_failure_,
          body_of(canvas_ ? std::optional(ui::AnyView(*canvas_)) : std::nullopt)));
    // Drawn without the list failure notices, which speak about the agents shown in the other two
    // modes.
    case ViewMode::Graph: return std::move(root).child(body_of(graph_));
  }
  // Reached only if mode_ holds a value outside the three enumerators; the page then has a header
  // and no body.
  return root;
}

std::optional<ui::AnyView> build_space_overview_page(const PageRequest& request, const ui::View<sidebar::Sidebar>& sidebar,
                                                     ui::App& app) {
  const auto* location = std::get_if<page_location::Overview>(&request.location);
  if (!location) return std::nullopt;
  OverviewViews views;
  views.make_graph = codebase_graph::build_codebase_graph_view;
  // The page's constructor calls this through build_canvas, so the canvas exists even when the
  // page opens as a list. The graph builder waits until the graph is wanted.
  views.make_canvas = [](const std::string& space_id, ui::App& a) {
    return a.new_view<canvas::AgentCanvas>(
        [&](auto& cx) { return canvas::AgentCanvas::new_overview(space_id, state::canvas::resolve_canvas_file_path(), cx); });
  };
  views.listing = app.new_view<listing::ListingPage>([](auto& cx) { return listing::ListingPage(ListingKind::agents, cx); });
  // The listing and the page are given the same file: both keep settings in it, which is why the
  // page loads it again before each write and replaces only its own field.
  views.listing->update(app, [](listing::ListingPage& p, ui::Context<listing::ListingPage>& cx) {
    p.set_view_prefs_file(prefs::resolve_overview_path(), cx);
  });
  return ui::AnyView(app.new_view<SpaceOverviewPage>([&](auto& cx) {
    return SpaceOverviewPage(location->space, sidebar.downgrade(), host_api(app), prefs::resolve_overview_path(),
                             std::move(views), cx);
  }));
}

}  // namespace views::pages::space_overview
