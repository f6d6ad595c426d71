// The workbench.
//
// `workbench/` holds the `Workbench` view of one space (built by `build_page` for a space page):
//
// - The host owns tabs and panes. The view keeps a copy (`tabs()`), refreshed by its tab-list
//   loop and replaced by the answers of its host operations (`split_pane`, `close_pane`, `move_pane`,
//   ...): each runs its call in the background, puts the answered tab into the list by the tab list
//   rule (`store_tab`: replace by id, stable sort by number), opens it on the new or moved pane and
//   wakes the loop; a failure shows "Not saved: ...". Dividers and tab order change locally at once
//   and are then sent.
// - Pure rules live in `model/workbench/arrangement.hpp` (split geometry, focus repair, drop edges,
//   divider limits, tab drop slots, close warnings) and `workbench/detail/context_bar.hpp` (the context
//   bar's chips and their fitting); their tests are tables in `tests/views_workbench`.
// - A pane's body is built by `build_pane_body` (`workbench/detail/pane_body.hpp`) from the pane record
//   and its content key ("shell:<pane>", "agent:<conversation>", "chat:<conversation>"): the one place
//   where terminal, chat and file views join the grid: terminals and chats come from the window's
//   pool; a file pane shows the `FileView` its workbench keeps for the shown tab (`file_view/file_view_pool.hpp`,
//   keyed "<pane>:<path>:light|dark"), told the space's folder, the preview flag and the agent
//   writing the file (`workbench/detail/file_panes.hpp`; after every change of the sidebar the
//   root view hands the workbench its record of the space, the agents, the terminal agents and the
//   linked documents, `Workbench::apply_space_state`); "Keep open" pins the preview tab.
// - The agent details column right of the body shows the root view's mirror context panel, a
//   details-mode `ContextPanel` (`VasdelApp::mirror_context_panel`), which the root view hands over with the layout's
//   "details_width" (264 ..= 560) and "details_open" the first time it shows the workbench
//   (`VasdelApp::hand_details_panel`, which also tells it the room the window leaves it). It shows
//   while the panel's subject has an agent, the window has room for it, the grid
//   (not the canvas) shows a tab, and the user left it open ("toggle-details" at the tab bar's end);
//   "details-resize" on its left edge sizes it, hides it within 200 px of the edge, and resets it on
//   a double click (`workbench/details_column.hpp`). Each change is a `WorkbenchEvent`
//   (`DetailsToggled` with the open flag, `DetailsResized` with the width, none for the default) that the root view writes to layout.json
//   (`VasdelApp::on_workbench_event`, which also opens the documents and spaces the workbench asks
//   for). The window's own context column holds only the context-mode panel (library, codebase) or
//   a page's details (a document's, an issue's properties), which `sync_context_panel` hands the
//   panel (`ContextPanel::set_page_details`).
// - The test host makes the tab and pane changes on its "tabs" collection
//   (`tests/support/fake_host_workbench.cpp`).

#include "views/workbench/workbench.hpp"

#include "views/context/window_panels.hpp"

#include "api/client_agents.hpp"
#include "state/canvas/canvas_prefs.hpp"
#include "state/page_prefs.hpp"
#include "views/common/tab_close.hpp"
#include "views/dialogs.hpp"
#include "views/common/last_action/tab_rename.hpp"
#include "views/workbench/detail/continuation.hpp"
#include "views/workbench/detail/file_panes.hpp"

#include <algorithm>
#include <chrono>
#include <set>
#include <type_traits>

#include "api/client_chat.hpp"
#include "api/client_close_tab.hpp"
#include "api/client_spaces.hpp"
#include "api/client_tabs.hpp"
#include "core/clock.hpp"
#include "core/switch_trace.hpp"
#include "state/changes/changes.hpp"
#include "state/tab_naming.hpp"
#include "views/tasks/app_task.hpp"
#include "views/host_call.hpp"
#include "views/file_view/file_drafts.hpp"
#include "views/blocks/ui/tab_drop.hpp"
#include "views/workbench/detail/tab_row_drop.hpp"
#include "views/model/terminal_pool/pane_keys.hpp"
#include "views/model/spaces/space_lists.hpp"
#include "views/model/workbench/workbench_order.hpp"
#include "views/terminal/pane_pool.hpp"
#include "views/workbench/detail/wake.hpp"
#include "views/tasks/prompts.hpp"

namespace views::workbench {

using namespace std::chrono_literals;
using records::TabSummary;
using state::changes::ChangeTopic;

namespace {

// Outside the coroutine: GCC 12 miscompiles a braced list inside a co_await expression.
const std::vector<ChangeTopic> kTabTopics = {ChangeTopic::tabs, ChangeTopic::conversations, ChangeTopic::shell_agents};

core::Result<std::monostate> as_unit(core::Result<void> r) {
  if (!r) return core::fail(r.error());
  return std::monostate{};
}

// A step that needs no question runs once the update that asked for it has finished, in the same
// window: it then sees the workbench as that update left it. A closed window or a released
// workbench ends it silently.
void run_in_window_after_update(dialogs::DialogCallback step, ui::Window& window, WorkbenchContext& cx) {
  cx.app().defer([wh = window.handle(), step = std::move(step)](ui::App& app) { (void)app.update_window(wh, step); });
}

void run_after_update(WorkbenchAction step, ui::Window& window, WorkbenchContext& cx) {
  run_in_window_after_update(
      [weak = cx.weak_view(), step = std::move(step)](ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](Workbench& v, WorkbenchContext& c) { step(v, w, c); });
      },
      window, cx);
}

// A close asked about is confirmed in the dialog; one that needs no question runs once the
// click's update has finished. Either way it runs in the window, which may outlive the workbench.
void confirm_or_run(std::optional<Confirmation> texts, dialogs::DialogCallback step, ui::Window& window,
                    WorkbenchContext& cx) {
  if (!texts) {
    run_in_window_after_update(std::move(step), window, cx);
    return;
  }
  views::dialogs::open_confirm(::ConfirmRequest::with_detail(texts->title, std::move(texts->message), texts->confirm_label),
                               std::move(step), window);
}

}  // namespace

Workbench::Workbench(api::client::Client api, Start start, WorkbenchContext& cx)
    : api_(std::move(api)),
      space_(std::move(start.space)),
      ancestors_(std::move(start.ancestors)) {
  switch_trace::log_workbench_new(space_.id);
  tabs_ = space_.tabs;
  active_tab_ = std::move(start.active_tab);
  active_pane_ = std::move(start.active_pane);
  reveal_conversation_ = std::move(start.reveal_conversation);
  focus_requested_ = true;
  if (reveal_conversation_) {
    bool shown = false;
    for (const auto& t : tabs_)
      for (const auto& p : t.panes) shown |= p.conversation_id == reveal_conversation_;
    if (shown) {
      tabs_answered_ = true;
      reconcile_focus();
    }
  } else if (!tabs_.empty()) {
    tabs_answered_ = true;
    reconcile_focus();
  }
  drafts_observer_ = cx.app().observe_global<state::file_drafts::FileDrafts>([weak = cx.weak_view()](ui::App& app) {
    (void)weak.update(app, [](Workbench&, WorkbenchContext& c) { c.notify(); });
  });
  run_tab_refresh_loop(cx);
  run_context_refresh_loop(cx);
  load_agent_options(cx);
  if (space_.name.empty()) load_space_record(cx);
  // A space last left on its canvas opens on it again, unless a tab or agent was asked for.
  if (!start.active_tab && !reveal_conversation_ &&
      state::canvas::is_space_canvas_mode(space_.id))
    set_canvas_mode(true, cx);
}

void Workbench::set_canvas_mode(bool canvas, WorkbenchContext& cx) {
  if (canvas == canvas_.has_value()) return;
  (void)state::canvas::set_space_canvas_mode(space_.id, canvas);
  if (canvas) {
    auto view = cx.app().new_view<views::canvas::AgentCanvas>([&](auto& ccx) {
      return views::canvas::AgentCanvas("space." + space_.id, space_.name, state::canvas::resolve_canvas_file_path(), ccx);
    });
    canvas_subscription_ = cx.template subscribe<views::canvas::CanvasEvent>(
        view, [](Workbench& wb, ui::View<views::canvas::AgentCanvas>&, const views::canvas::CanvasEvent& event,
                 WorkbenchContext& wcx) {
          wb.handle_canvas_event(event, wcx);
        });
    canvas_ = view;
    refresh_canvas(cx);
  } else {
    canvas_subscription_.reset();
    canvas_.reset();
    focus_requested_ = true;
    nudge_shown_terminals_ = true;
    // The contexts were not kept current behind the canvas: the grid's agents get theirs now.
    wake_contexts();
  }
  cx.notify();
}

void Workbench::apply_view_command(const ViewCommand& command, ui::Window&, WorkbenchContext& cx) {
  if (const auto* canvas = std::get_if<view_command::SetCanvas>(&command.kind)) {
    set_canvas_mode(canvas->on, cx);
  } else if (const auto* reveal = std::get_if<view_command::RevealConversation>(&command.kind)) {
    set_canvas_mode(false, cx);
    focus(std::nullopt, std::nullopt, reveal->conversation_id, cx);
  } else if (const auto* show = std::get_if<view_command::ShowPane>(&command.kind)) {
    set_canvas_mode(false, cx);
    active_tab_ = show->tab_id;
    active_pane_ = show->pane_id;
    focus_requested_ = true;
    cx.notify();
  } else if (const auto* pass = std::get_if<view_command::PassOn>(&command.kind)) {
    cx.emit(WorkbenchEvent{workbench_event::OpenSpace{pass->text}});
  }
}

std::optional<views::context::FocusedAgentContext> Workbench::focused_agent_context() const {
  return views::context::workbench_subject(
      views::context::WorkbenchFocus{&space_, &tabs_, active_tab_, active_pane_, subject_pane_,
                                     &pull_requests_by_conversation_,
                                     {subject_kind_, &subject_list_, further_subject_.has_value()}},
      conversations_);
}

void Workbench::refresh_canvas(WorkbenchContext& cx) {
  if (!canvas_) return;
  // Until the host has listed the tabs the space's card would read "0 agents · 0 tabs": the canvas
  // gets nothing, and the failure, when the list could not be read, shows above it.
  if (!tabs_answered_ || tab_list_error_) return;
  records::SpaceSummary space = space_;
  space.tabs = tabs_;
  auto cards = views::canvas::build_overview_cards(space, conversations_);
  canvas_->update(cx.app(), [&](views::canvas::AgentCanvas& v, ui::Context<views::canvas::AgentCanvas>& ccx) {
    v.take_workbench_state(space_.name, tabs_, std::move(cards), conversations_, shell_agents_, ccx);
  });
}

void Workbench::handle_canvas_event(const views::canvas::CanvasEvent& event, WorkbenchContext& cx) {
  using views::canvas::CanvasEvent;
  // A card action changed the host's tabs: the list is fetched again now, not at the next tick.
  if (std::holds_alternative<CanvasEvent::Refresh>(event.form)) {
    wake_tab_list();
    cx.emit(WorkbenchEvent{workbench_event::Changed{}});
    return;
  }
  // A card of this space opens its tab in the grid (a group card takes the grid back); another
  // space is the root view's to open.
  const auto& open = std::get<CanvasEvent::Open>(event.form);
  if (open.space_id != space_.id) {
    cx.emit(WorkbenchEvent{workbench_event::OpenSpace{open.space_id}});
    return;
  }
  set_canvas_mode(false, cx);
  if (!open.tab_id && !open.conversation_id) return;
  focus(open.tab_id, open.tab_id ? open.pane_id : std::nullopt, open.tab_id ? std::nullopt : open.conversation_id, cx);
  focus_requested_ = true;
}

bool Workbench::known_conversation(std::string_view id) const {
  return std::any_of(conversations_.begin(), conversations_.end(), [&](const auto& c) { return c.id == id; });
}

bool Workbench::target_pending() const {
  return reveal_conversation_ && known_conversation(*reveal_conversation_);
}

void Workbench::retry_tab_list(WorkbenchContext& cx) {
  tabs_retrying_ = true;
  wake_tab_list();
  cx.notify();
}

void Workbench::upsert_tab(records::TabSummary tab) {
  note_tab_change();
  order::workbench::store_tab(tabs_, std::move(tab));
}

void Workbench::reconcile_focus() {
  Focus focus = focus_state();
  views::workbench::reconcile_focus(focus, tabs_, [this](std::string_view id) { return known_conversation(id); });
  active_tab_ = std::move(focus.active_tab);
  active_pane_ = std::move(focus.active_pane);
  reveal_conversation_ = std::move(focus.reveal_conversation);
  focus_requested_ = focus.focus_requested;
}

void Workbench::run_tab_refresh_loop(WorkbenchContext& cx) {
  tab_loop_task_ = tasks::spawn_view_task(
      cx,
      [wake = tab_wake_, changes = tab_changes_](tasks::ViewTask<Workbench> task) -> ui::Task<> {
        for (;;) {
          wake->take_all();
          // Each pass reads the client and the space from the workbench as it is then.
          api::client::Client api;
          std::string space;
          if (!task.update([&](Workbench& w, WorkbenchContext&) {
                api = w.api_;
                space = w.space_.id;
              }))
            co_return;
          const std::uint64_t fetched_at = changes->load();
          auto job = task.background([api, space] { return api::client::list_space_tabs(api, space); });
          auto answer = co_await job;
          const bool applied = task.update([&](Workbench& w, WorkbenchContext& vcx) {
            w.apply_tab_list(std::move(answer), fetched_at, vcx);
          });
          if (!applied) co_return;  // the workbench is gone
          (void)co_await race_change_wait_with_wakeup(kTabTopics, 60s, wake);
        }
      });
}

void Workbench::apply_tab_list(core::Result<std::vector<TabSummary>> answer, std::uint64_t fetched_at,
                               WorkbenchContext& cx) {
  tabs_answered_ = true;
  // A list that left the host before a split, merge or move was answered would undo it here and
  // move the focus off the pane that change opened; the next pass brings the list with it.
  if (tab_changes_->load() != fetched_at) {
    wake_tab_list();
    cx.notify();
    return;
  }
  if (answer) switch_trace::log_tabs_listed(answer->size());
  tabs_retrying_ = false;
  if (!answer) {
    if (tabs_.empty()) tab_list_error_ = answer.error();
  } else {
    tab_list_error_.reset();
    // Every label of the app names tabs as the host does now.
    if (!answer->empty()) state::set_tab_naming(answer->front().naming);
    std::erase_if(*answer, [&](const TabSummary& t) { return closing_tabs_.contains(t.id); });
    release_gone_pane_views(*answer, cx);
    tabs_ = std::move(*answer);
    reconcile_focus();
    refresh_canvas(cx);
    // The agents newly shown get their contexts without waiting for the next pass.
    for (const auto& id : shown_conversations())
      if (!contexts_.contains(id)) {
        wake_contexts();
        break;
      }
  }
  cx.notify();
}

void Workbench::release_gone_pane_views(const std::vector<TabSummary>& listed, WorkbenchContext& cx) {
  auto pool = terminal_pool_.lock();
  if (!pool) return;
  std::set<state::terminal_pool::PaneKey> kept;
  for (const auto& tab : listed)
    for (const auto& key : state::terminal_pool::collect_tab_pane_keys(&tab)) kept.insert(key);
  std::vector<std::string> gone;
  state::terminal_pool::PaneWalk walk;
  while (const auto key = records::TabSummary::next_gone_pool_key(tabs_, kept, walk)) gone.push_back(key->text());
  if (gone.empty()) return;
  // Outside this update: a released view may be one the workbench is drawing from.
  cx.app().defer([pool = std::move(pool), gone = std::move(gone)](ui::App&) {
    for (const auto& key : gone) pool->remove_terminal(key);
  });
}

namespace {
// The space's records replace those kept; whether that changed them.
template <typename R>
bool keep_space_records(std::vector<R>& kept, std::vector<R> mine) {
  if (mine == kept) return false;
  kept = std::move(mine);
  return true;
}
}  // namespace

void Workbench::apply_space_state(std::optional<records::SpaceSummary> space,
                                  const std::vector<records::ConversationSummary>& conversations,
                                  const std::vector<records::ShellAgent>& shell_agents,
                                  std::vector<std::pair<std::string, std::string>> linked_docs,
                                  WorkbenchContext& cx, records::PullRequestsByConversation pull_requests) {
  // Read by the context panel, not drawn here: no repaint of its own.
  pull_requests_by_conversation_ = std::move(pull_requests);
  bool changed = false;
  if (space) {
    // Compared and kept without its tabs: the workbench's own list holds them.
    space->tabs.clear();
    auto tabs = std::exchange(space_.tabs, {});
    if (*space != space_) {
      space_ = std::move(*space);
      changed = true;
    }
    space_.tabs = std::move(tabs);
  }
  if (linked_docs != linked_docs_) {
    linked_docs_ = std::move(linked_docs);
    changed = true;
  }
  changed |= keep_space_records(conversations_, records::ConversationSummary::collect_for_space(conversations, space_.id));
  changed |= keep_space_records(shell_agents_, records::ShellAgent::collect_for_space(shell_agents, space_.id));
  reload_files_when_writers_changed(cx);
  if (!changed) return;
  refresh_canvas(cx);
  cx.notify();
}

void Workbench::reload_files_when_writers_changed(WorkbenchContext& cx) {
  const TabSummary* tab = active_tab_ ? find_tab(tabs_, *active_tab_) : nullptr;
  std::string signature = file_writer_signature(conversations_, shown_file_paths(tab));
  if (signature == file_signature_) return;
  file_signature_ = std::move(signature);
  // An agent around a shown file moved on: what it wrote may be on disk now, in every kept view.
  cx.defer([](Workbench& wb, WorkbenchContext& c) {
    for (const auto& [key, entry] : wb.file_views_.entries())
      entry.view.update(c.app(), [](views::file_view::FileView& v, ui::Context<views::file_view::FileView>& vcx) {
        v.start_background_load(vcx);
      });
  });
}

void Workbench::add_tab_and_open(records::TabSummary tab, WorkbenchContext& cx) {
  const std::string id = tab.id;
  upsert_tab(std::move(tab));
  open_tab(id, std::nullopt, cx);
  wake_tab_list();
}

void Workbench::focus(std::optional<std::string> tab, std::optional<std::string> pane,
                      std::optional<std::string> reveal, WorkbenchContext& cx) {
  if (tab && take_focus()) {
    active_tab_ = std::move(tab);
    active_pane_ = std::move(pane);
    // The keyboard follows to the pane asked for (a sidebar row, a notice), as a click in it would.
    focus_requested_ = true;
  }
  reveal_conversation_ = std::move(reveal);
  reconcile_focus();
  wake_tab_list();
  cx.notify();
}

bool Workbench::take_focus() {
  const std::uint64_t order = answering_ ? *answering_ : ++focus_order_;
  if (order < focus_owner_) return false;
  focus_owner_ = order;
  return true;
}

void Workbench::request_pane_focus(WorkbenchContext& cx) {
  focus_requested_ = true;
  cx.notify();
}

void Workbench::open_tab(const std::string& tab_id, std::optional<std::string> pane_id, WorkbenchContext& cx) {
  // An answer that arrives after a later action moved the focus (the user opened another tab, a
  // newer operation opened its pane) puts its tab in the list without taking the focus back.
  if (!take_focus()) {
    reconcile_focus();
    cx.notify();
    return;
  }
  switch_trace::mark_switch("tab " + tab_id);
  set_canvas_mode(false, cx);
  active_tab_ = tab_id;
  active_pane_ = std::move(pane_id);
  split_drag_.reset();
  focus_requested_ = true;
  reconcile_focus();
  recheck_reattached_terminals(cx);
  wake_contexts();
  cx.notify();
}

void Workbench::recheck_reattached_terminals(WorkbenchContext& cx) {
  auto pool = terminal_pool_.lock();
  if (!pool) return;
  const auto tab = std::find_if(tabs_.begin(), tabs_.end(), [&](const TabSummary& t) { return t.id == active_tab_; });
  if (tab == tabs_.end()) return;
  auto keys = state::terminal_pool::key_texts(state::terminal_pool::collect_tab_pane_keys(&*tab));
  if (keys.empty()) return;
  // Outside this update: the pooled views are entities of their own.
  cx.app().defer([pool = std::move(pool), keys = std::move(keys)](ui::App& app) {
    for (const auto& key : keys)
      if (const auto* pooled = pool->find(key); pooled && pooled->terminal())
        app.update(*pooled->terminal(), [](views::terminal::TerminalView& v, ui::Context<views::terminal::TerminalView>& tcx) {
          v.recheck_if_shown(tcx);
        });
  });
}

void Workbench::select_tab_by_offset(int offset, WorkbenchContext& cx) {
  if (tabs_.empty()) return;
  const auto n = static_cast<int>(tabs_.size());
  int index = 0;
  for (int i = 0; i < n; ++i)
    if (tabs_[static_cast<std::size_t>(i)].id == active_tab_) index = i;
  index = ((index + offset) % n + n) % n;
  open_tab(tabs_[static_cast<std::size_t>(index)].id, std::nullopt, cx);
}

void Workbench::focus_pane_by_offset(int offset, WorkbenchContext& cx) {
  const TabSummary* tab = active_tab_ ? find_tab(tabs_, *active_tab_) : nullptr;
  if (!tab || tab->panes.empty()) return;
  // In the order the grid lays the panes out, so the keys move as the eye does.
  const auto geometry = layout_geometry(tab->layout);
  std::vector<std::string> order;
  for (const auto& p : geometry.panes)
    if (find_pane(*tab, p.pane_id)) order.push_back(p.pane_id);
  if (order.empty()) return;
  const auto n = static_cast<int>(order.size());
  int index = 0;
  for (int i = 0; i < n; ++i)
    if (order[static_cast<std::size_t>(i)] == active_pane_) index = i;
  index = ((index + offset) % n + n) % n;
  open_tab(tab->id, order[static_cast<std::size_t>(index)], cx);
}

void Workbench::finish_host_call(WorkbenchContext& cx) {
  note_tab_change();
  wake_tab_list();
  cx.emit(WorkbenchEvent{workbench_event::Changed{}});
  cx.notify();
}

template <typename Request, typename Answer>
void Workbench::run_host_call(Request request, Answer answer, ui::Window& window, WorkbenchContext& cx,
                              std::string_view failure_title) {
  views::run_host_call(api_, std::move(request), std::move(answer), window, cx, failure_title);
}

template <typename R>
void Workbench::spawn_host_call(std::function<core::Result<R>(const api::client::Client&)> call,
                              std::function<void(Workbench&, R, ui::Window&, WorkbenchContext&)> apply,
                              ui::Window& window, WorkbenchContext& cx, std::string_view failure_title) {
  run_host_call(
      std::move(call),
      [apply = std::move(apply), order = ++focus_order_](Workbench& wb, core::Result<R>&& result,
                                                         ui::Window& w, WorkbenchContext& vcx) {
        wb.apply_host_answer<R>(std::move(result), apply, order, w, vcx);
      },
      window, cx, failure_title);
}

template <typename R>
void Workbench::apply_host_answer(core::Result<R> result,
                                  const std::function<void(Workbench&, R, ui::Window&, WorkbenchContext&)>& apply,
                                  std::uint64_t order, ui::Window& window, WorkbenchContext& cx) {
  // A failure was told already; the tabs and the focus stay as they are.
  if (result) {
    answering_ = order;
    apply(*this, std::move(*result), window, cx);
    answering_.reset();
  }
  finish_host_call(cx);
}

// ---- Host operations -------------------------------------------------------------------------

namespace {
// The answered tab enters the list and opens on `pane`.
void place_and_open(Workbench& wb, TabSummary tab, std::optional<std::string> pane, WorkbenchContext& cx) {
  const std::string id = tab.id;
  wb.upsert_tab(std::move(tab));
  wb.open_tab(id, std::move(pane), cx);
}
}  // namespace

void Workbench::split_pane(const TabSummary& tab, const records::PaneSummary& pane, records::SplitDirection direction,
                           PaneLaunch launch, ui::Window& window, WorkbenchContext& cx) {
  std::vector<std::string> before = pane_ids(tab);
  spawn_host_call<TabSummary>(
      [tab_id = tab.id, pane_id = pane.id, direction, launch](const api::client::Client& api) {
        return api::client::split_pane(api, tab_id, pane_id, direction, launch);
      },
      [before = std::move(before)](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext& vcx) {
        auto pane = find_new_pane(answered, before);
        place_and_open(wb, std::move(answered), std::move(pane), vcx);
      },
      window, cx);
}

void Workbench::split_pane_with_agent(const std::string& conversation_id, json::Value launch_options,
                                      ui::Window& window, WorkbenchContext& cx) {
  const TabSummary* tab = nullptr;
  const records::PaneSummary* pane = nullptr;
  for (const auto& t : tabs_) {
    for (const auto& p : t.panes)
      if (p.conversation_id == conversation_id) {
        tab = &t;
        pane = &p;
        break;
      }
    if (pane) break;
  }
  if (!pane) return;
  spawn_host_call<TabSummary>(
      [tab_id = tab->id, pane_id = pane->id, options = std::move(launch_options)](const api::client::Client& api) {
        return api::client::split_pane_with_agent_options(api, tab_id, pane_id, records::SplitDirection::Right,
                                                          options);
      },
      [before = pane_ids(*tab)](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext& vcx) {
        auto added = find_new_pane(answered, before);
        place_and_open(wb, std::move(answered), std::move(added), vcx);
      },
      window, cx);
}

void Workbench::watch_chat(const ui::View<views::chat::ChatView>& chat, ui::Window& window, WorkbenchContext& cx) {
  const std::string conversation = chat.read(cx.app()).conversation_id();
  auto found = chat_watches_.find(conversation);
  // The pool may have made a new view for the conversation since: the old one's listening ends.
  if (found != chat_watches_.end() && found->second.first == chat.id()) return;
  auto subscription = cx.template subscribe<views::chat::NewChatRequest>(
      chat, [handle = window.handle()](Workbench&, ui::View<views::chat::ChatView>&,
                                       const views::chat::NewChatRequest& request, WorkbenchContext& wcx) {
        // The request comes from inside the chat's dialog: the split runs once that has finished.
        wcx.app().defer([weak = wcx.weak_view(), handle, request](ui::App& app) {
          (void)app.update_window(handle, [&](ui::Window& w, ui::App& a) {
            (void)weak.update_in(a, w, [&](Workbench& wb, WorkbenchContext& vcx) {
              wb.split_pane_with_agent(request.conversation_id, request.launch_options, w, vcx);
            });
          });
        });
      });
  chat_watches_.insert_or_assign(conversation, std::pair{chat.id(), std::move(subscription)});
}

void Workbench::close_pane(const std::string& tab_id, const std::string& pane_id, std::optional<std::string> next_pane,
                           bool was_active, ui::Window& window, WorkbenchContext& cx) {
  spawn_host_call<records::ClosedPane>(
      [tab_id, pane_id](const api::client::Client& api) { return api::client::close_pane(api, tab_id, pane_id); },
      [next_pane = std::move(next_pane), was_active](Workbench& wb, records::ClosedPane answered, ui::Window&,
                                                     WorkbenchContext& vcx) {
        wb.finish_close_pane(std::move(answered), next_pane, was_active, vcx);
      },
      window, cx);
}

void Workbench::finish_close_pane(records::ClosedPane answered, std::optional<std::string> next_pane,
                                  bool was_active, WorkbenchContext& cx) {
  if (!answered.tab) return;
  auto pane = was_active ? std::move(next_pane) : active_pane_;
  place_and_open(*this, std::move(*answered.tab), std::move(pane), cx);
}

void Workbench::close_tab_and_move_focus(const TabSummary& closed, ui::Window& window, WorkbenchContext& cx) {
  const std::string tab_id = closed.id;
  // A tab a refresh took off the list meanwhile is still closed on the host.
  const TabSummary* tab = find_tab(tabs_, tab_id);
  const std::string label = tab ? tab->label : closed.label;
  // The tab leaves at once: the neighbour that takes its place is the one after it, else before.
  const auto index = tab ? static_cast<std::size_t>(tab - tabs_.data()) : std::size_t{0};
  if (active_tab_ == tab_id && take_focus()) {
    const std::size_t next = index + 1 < tabs_.size() ? index + 1 : (index > 0 ? index - 1 : index);
    if (next != index) {
      active_tab_ = tabs_[next].id;
    } else {
      active_tab_.reset();
    }
    active_pane_.reset();
  }
  // A list that named the tab twice must not leave a copy behind that the host no longer has.
  std::erase_if(tabs_, [&](const TabSummary& t) { return t.id == tab_id; });
  closing_tabs_.insert(tab_id);
  reconcile_focus();
  cx.notify();
  close_tab_on_host(tab_id, label, window, cx);
}

void Workbench::close_tab_on_host(const std::string& tab_id, const std::string& label, ui::Window& window,
                                  WorkbenchContext& cx) {
  // Answered or refused, the host's own list is the truth again: a refused close brings the tab
  // back with the refresh that the end of the call asks for. The closing mark goes on either
  // outcome, so the call's answer takes the result rather than the spawner's success-only step
  // (WorkbenchScreen.ATabTheHostRefusesToCloseComesBack).
  run_host_call(
      [tab_id, label](const api::client::Client& api) {
        return as_unit(api::client::close_tab(api, tab_id, label));
      },
      [tab_id](Workbench& wb, core::Result<std::monostate>&&, ui::Window&, WorkbenchContext& vcx) {
        wb.closing_tabs_.erase(tab_id);
        wb.finish_host_call(vcx);
      },
      window, cx, "Not saved");
}

void Workbench::rename_tab(const std::string& tab_id, std::string name, ui::Window& window, WorkbenchContext& cx) {
  spawn_host_call<TabSummary>(
      [tab_id, name = std::move(name)](const api::client::Client& api) {
        return api::client::rename_tab(api, tab_id, name);
      },
      [](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext&) { wb.upsert_tab(std::move(answered)); },
      window, cx, "Tab name not saved");
}

void Workbench::rename_pane(const std::string& tab_id, const std::string& pane_id, std::string name,
                            ui::Window& window, WorkbenchContext& cx) {
  spawn_host_call<TabSummary>(
      [tab_id, pane_id, name = std::move(name)](const api::client::Client& api) {
        return api::client::rename_pane(api, tab_id, pane_id, name);
      },
      [](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext&) { wb.upsert_tab(std::move(answered)); },
      window, cx, "Pane name not saved");
}

void Workbench::pin_tab(const TabSummary& tab, ui::Window& window, WorkbenchContext& cx) {
  spawn_host_call<TabSummary>(
      [tab_id = tab.id](const api::client::Client& api) { return api::client::pin_tab(api, tab_id); },
      [](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext&) { wb.upsert_tab(std::move(answered)); },
      window, cx);
}

void Workbench::create_tab(PaneLaunch launch, ui::Window& window, WorkbenchContext& cx) {
  spawn_create_tab(launch, std::nullopt, window, cx);
}

void Workbench::spawn_create_tab(PaneLaunch launch, std::optional<std::string> tool, ui::Window& window,
                                 WorkbenchContext& cx) {
  spawn_host_call<TabSummary>(
      [space = space_.id, launch, tool = std::move(tool)](const api::client::Client& api) {
        if (!tool || launch == PaneLaunch::Shell) return api::client::create_tab(api, space, launch);
        // A bare tool id is the seat key of that tool's active account.
        json::Object agent;
        agent.insert("seat", *tool);
        if (launch == PaneLaunch::ChatAgent) agent.insert("mode", "chat");
        return api::client::create_tab_with_agent_options(api, space, json::Value(std::move(agent)));
      },
      [](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext& vcx) {
        place_and_open(wb, std::move(answered), std::nullopt, vcx);
      },
      window, cx);
}

void Workbench::start_agent_maybe_asking(PaneLaunch launch, ui::Window& window, WorkbenchContext& cx) {
  const bool ask = state::page_prefs::load_agent_ask_flag(state::page_prefs::resolve_agent_ask_path());
  if (launch != PaneLaunch::ChatAgent && !(launch == PaneLaunch::Agent && ask)) {
    spawn_create_tab(launch, std::nullopt, window, cx);
    return;
  }
  spawn_host_call<records::AgentOptionsCatalog>(
      [](const api::client::Client& api) { return api::client::get_agent_options(api); },
      [launch, ask](Workbench& wb, records::AgentOptionsCatalog catalog, ui::Window& w, WorkbenchContext& vcx) {
        wb.offer_agent_choice(launch, ask, catalog, w, vcx);
      },
      window, cx);
}

void Workbench::detach_pane(const std::string& tab_id, const std::string& pane_id, ui::Window& window,
                            WorkbenchContext& cx) {
  spawn_host_call<std::vector<TabSummary>>(
      [tab_id, pane_id](const api::client::Client& api) { return api::client::detach_pane(api, tab_id, pane_id); },
      [](Workbench& wb, std::vector<TabSummary> answered, ui::Window&, WorkbenchContext& vcx) {
        if (answered.empty()) return;
        const std::string last = answered.back().id;
        for (auto& t : answered) wb.upsert_tab(std::move(t));
        wb.open_tab(last, std::nullopt, vcx);
      },
      window, cx);
}

void Workbench::move_pane(const std::string& tab_id, const std::string& pane_id, const std::string& target_pane,
                          DropEdge edge, ui::Window& window, WorkbenchContext& cx) {
  spawn_host_call<TabSummary>(
      [tab_id, pane_id, target_pane, edge](const api::client::Client& api) {
        return api::client::move_pane(api, tab_id, pane_id, target_pane,
                                      static_cast<api::client::PaneDropSide>(edge));
      },
      [pane_id](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext& vcx) {
        place_and_open(wb, std::move(answered), pane_id, vcx);
      },
      window, cx);
}

void Workbench::move_pane_to_tab(const std::string& tab_id, const std::string& pane_id, const std::string& target_tab,
                                 ui::Window& window, WorkbenchContext& cx) {
  spawn_host_call<std::vector<TabSummary>>(
      [tab_id, pane_id, target_tab](const api::client::Client& api) {
        return api::client::move_pane_to_tab(api, tab_id, pane_id, target_tab);
      },
      [tab_id, pane_id](Workbench& wb, std::vector<TabSummary> answered, ui::Window&, WorkbenchContext& vcx) {
        if (std::none_of(answered.begin(), answered.end(), [&](const auto& t) { return t.id == tab_id; }))
          std::erase_if(wb.tabs_, [&](const auto& t) { return t.id == tab_id; });
        if (answered.empty()) return;
        const std::string first = answered.front().id;
        for (auto& t : answered) wb.upsert_tab(std::move(t));
        wb.open_tab(first, pane_id, vcx);
      },
      window, cx);
}

std::optional<TabDropSlot> Workbench::tab_drop_slot(const std::string& dragged_tab, float pointer_x) const {
  std::vector<ui::TabSlot> slots;
  std::optional<std::size_t> dragged;
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    ui::TabSlot slot;
    for (const auto& [id, b] : *tab_boxes_)
      if (id == tabs_[i].id) slot = {b.left(), b.size.width};
    slots.push_back(slot);
    if (tabs_[i].id == dragged_tab) dragged = i;
  }
  if (!dragged) return std::nullopt;
  float end = 0;
  for (const auto& [id, b] : *tab_boxes_) end = std::max(end, b.right());
  const auto drop = locate_tab_drop(slots, pointer_x, true, *dragged, std::nullopt,
                                               end > 0 ? std::optional<float>(end) : std::nullopt, tabs_, dragged_tab);
  switch (drop.kind) {
    case ui::TabDropKind::Insert: return TabDropSlot{TabDropSlot::Kind::Between, drop.index};
    case ui::TabDropKind::Onto: return TabDropSlot{TabDropSlot::Kind::Onto, drop.index};
    case ui::TabDropKind::NoMove: break;
  }
  return std::nullopt;
}

void Workbench::move_tab(const std::string& tab_id, std::size_t index, ui::Window& window, WorkbenchContext& cx) {
  auto it = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& t) { return t.id == tab_id; });
  if (it != tabs_.end()) {
    TabSummary moved = std::move(*it);
    tabs_.erase(it);
    tabs_.insert(tabs_.begin() + static_cast<std::ptrdiff_t>(std::min(index, tabs_.size())), std::move(moved));
    cx.notify();
  }
  spawn_host_call<std::vector<TabSummary>>(
      [tab_id, index](const api::client::Client& api) { return api::client::move_tab(api, tab_id, index); },
      [](Workbench& wb, std::vector<TabSummary> answered, ui::Window&, WorkbenchContext&) {
        wb.tabs_ = std::move(answered);
        wb.reconcile_focus();
      },
      window, cx);
}

void Workbench::merge_tab(const std::string& dragged_tab, const std::string& target_tab, ui::Window& window,
                          WorkbenchContext& cx) {
  merge_and_place_pane(dragged_tab, target_tab, std::string(), DropEdge::Center, window, cx);
}

void Workbench::merge_and_place_pane(const std::string& dragged_tab, const std::string& target_tab,
                                     const std::string& target_pane, DropEdge edge, ui::Window& window,
                                     WorkbenchContext& cx) {
  const TabSummary* dragged = find_tab(tabs_, dragged_tab);
  std::optional<std::string> focus_after;
  std::optional<std::string> place;
  if (dragged && !dragged->panes.empty()) {
    focus_after = dragged->panes.front().id;
    if (dragged->panes.size() == 1 && !target_pane.empty()) place = dragged->panes.front().id;
  }
  spawn_host_call<TabSummary>(
      [dragged_tab, target_tab, target_pane, edge, place](const api::client::Client& api) -> core::Result<TabSummary> {
        auto merged = api::client::merge_tab(api, dragged_tab, target_tab);
        if (!merged || !place) return merged;
        return api::client::move_pane(api, merged->id, *place, target_pane,
                                      static_cast<api::client::PaneDropSide>(edge));
      },
      [dragged_tab, focus_after](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext& vcx) {
        std::erase_if(wb.tabs_, [&](const auto& t) { return t.id == dragged_tab; });
        place_and_open(wb, std::move(answered), focus_after, vcx);
      },
      window, cx);
}

// Seeing is a courtesy to the host: nothing waits for the answers, and a refusal is not shown.
void Workbench::mark_seen_task(std::vector<std::string> ids, WorkbenchContext& cx) {
  views::tasks::start_app_task(
      cx.app(),
      [api = api_, ids = std::move(ids)] {
        for (const auto& id : ids) (void)api::client::mark_conversation_seen(api, id);
        return std::monostate{};
      },
      [](std::monostate, ui::App&) {});
}

void Workbench::restart_agent(const std::string& tab_id, const std::string& pane_id, ui::Window& window,
                              WorkbenchContext& cx) {
  spawn_host_call<std::monostate>(
      [tab_id, pane_id](const api::client::Client& api) {
        return as_unit(api::client::restart_pane_agent(api, tab_id, pane_id));
      },
      [](Workbench&, std::monostate, ui::Window&, WorkbenchContext&) {}, window, cx);
}

void Workbench::restart_conversation(const std::string& conversation, ui::Window& window, WorkbenchContext& cx) {
  spawn_host_call<std::monostate>(
      [conversation](const api::client::Client& api) {
        return as_unit(api::client::restart_conversation(api, conversation));
      },
      [](Workbench&, std::monostate, ui::Window&, WorkbenchContext&) {}, window, cx);
}

namespace {
// A working or waiting agent is asked about first; an idle one restarts once the click's update
// has finished, in the same window.
void confirm_restart(Workbench& wb, std::optional<records::AgentActivity> activity, WorkbenchAction restart,
                     ui::Window& window, WorkbenchContext& cx) {
  if (auto warning = restart_warning(activity)) {
    // The detail follows a line break; the dialog shows it as one line under the title.
    warning->message.insert(0, "\n");
    wb.ask(std::move(*warning), std::move(restart), window, cx);
    return;
  }
  run_after_update(std::move(restart), window, cx);
}
}  // namespace

void Workbench::confirm_restart_conversation(const records::ConversationSummary& conversation, ui::Window& window,
                                             WorkbenchContext& cx) {
  confirm_restart(*this, conversation.activity, [id = conversation.id](Workbench& wb, ui::Window& w,
                                                                        WorkbenchContext& c) {
    wb.restart_conversation(id, w, c);
  }, window, cx);
}

void Workbench::confirm_restart_shell_agent(const records::ShellAgent& agent, ui::Window& window,
                                            WorkbenchContext& cx) {
  confirm_restart(*this, agent.activity, [tab = agent.tab_id, pane = agent.pane_id](Workbench& wb, ui::Window& w,
                                                                                     WorkbenchContext& c) {
    wb.restart_agent(tab, pane, w, c);
  }, window, cx);
}

void Workbench::set_conversation_mode(const std::string& conversation, bool chat, ui::Window& window,
                                      WorkbenchContext& cx) {
  run_host_call(
      [conversation, chat](const api::client::Client& api) {
        return as_unit(api::client::set_conversation_mode(api, conversation, chat));
      },
      [conversation](Workbench& wb, core::Result<std::monostate> done, ui::Window& w, WorkbenchContext& vcx) {
        wb.apply_conversation_mode(conversation, std::move(done), w, vcx);
      },
      window, cx);
}

void Workbench::apply_conversation_mode(const std::string& conversation, core::Result<std::monostate> done,
                                        ui::Window& window, WorkbenchContext& cx) {
  if (done) {
    // The kept views show the old mode: the pane is built anew in the new one.
    auto pool = terminal_pool_.lock();
    if (!pool) pool = views::terminal::pool_for(window, cx.app());
    pool->remove_terminal("chat:" + conversation);
    pool->remove_terminal("agent:" + conversation);
  } else {
    // The pane keeps its views in the mode it still has.
    notify_failure(window, "Not saved", done.error());
  }
  finish_host_call(cx);
}

void Workbench::set_conversation_mode_with_confirm(const std::string& conversation, records::ConversationMode mode,
                                                   ui::Window& window, WorkbenchContext& cx) {
  std::optional<records::AgentActivity> activity;
  for (const auto& c : conversations_)
    if (c.id == conversation) activity = c.activity;
  WorkbenchAction change = [conversation, mode](Workbench& wb, ui::Window& w, WorkbenchContext& c) {
    wb.set_conversation_mode(conversation, mode == records::ConversationMode::Chat, w, c);
  };
  if (auto warning = restart_warning(activity)) {
    ask(std::move(*warning), std::move(change), window, cx);
    return;
  }
  run_after_update(std::move(change), window, cx);
}

void Workbench::continue_in_new_tab(records::ConversationSummary conversation, ui::Window& window,
                                    WorkbenchContext& cx) {
  // The context bar's button: the pane under it is not clicked too.
  window.stop_propagation();
  const std::string space = conversation.space_id.empty() ? space_.id : conversation.space_id;
  spawn_host_call<TabSummary>(
      [space, conversation = std::move(conversation)](const api::client::Client& api) -> core::Result<TabSummary> {
        json::Object agent;
        agent.insert("seat", conversation.seat);
        agent.insert("mode", conversation.mode == records::ConversationMode::Chat ? "chat" : "terminal");
        auto tab = api::client::create_tab_with_agent_options(api, space, json::Value(std::move(agent)));
        if (!tab) return tab;
        // The tab stands on the host even when the brief does not reach it: that failure is the answer.
        if (auto typed = api::client::send_tab_input(api, tab->id, build_continuation_prompt(conversation), true);
            !typed)
          return std::unexpected(typed.error());
        return tab;
      },
      [](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext& vcx) {
        place_and_open(wb, std::move(answered), std::nullopt, vcx);
      },
      window, cx);
}

void Workbench::compact_conversation(const std::string& tab, ui::Window& window, WorkbenchContext& cx) {
  window.stop_propagation();
  spawn_host_call<std::monostate>(
      [tab](const api::client::Client& api) {
        return as_unit(api::client::send_tab_input(api, tab, "/compact", true));
      },
      [](Workbench&, std::monostate, ui::Window&, WorkbenchContext&) {}, window, cx);
}

void Workbench::open_file(std::optional<std::string> pane_id, const std::string& path,
                          std::optional<std::string> conversation, bool edit, ui::Window& window,
                          WorkbenchContext& cx) {
  const TabSummary* tab = active_tab_ ? find_tab(tabs_, *active_tab_) : nullptr;
  // A preview tab is the host's to replace: it is never split.
  if (!tab || tab->preview || tab->panes.empty()) {
    add_space_file(path, std::move(conversation), window, cx);
    return;
  }
  // A pane whose tab is not on screen asks for a file: the active tab's pane takes it instead.
  std::string split = tab->panes.front().id;
  if (pane_id && find_pane(*tab, *pane_id)) {
    split = *pane_id;
  } else if (active_pane_) {
    split = *active_pane_;
  }
  spawn_host_call<TabSummary>(
      [tab_id = tab->id, split, path, conversation = std::move(conversation)](const api::client::Client& api) {
        return api::client::open_file_pane(api, tab_id, split, path, conversation);
      },
      [before = pane_ids(*tab), edit](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext& vcx) {
        auto pane = find_new_pane(answered, before);
        if (edit && pane) state::file_drafts::FileDrafts::mark_pane(vcx.app(), *pane);
        place_and_open(wb, std::move(answered), std::move(pane), vcx);
      },
      window, cx);
}

OpenFileFromPane open_file_from_pane(std::string pane_id, ui::WeakView<Workbench> workbench) {
  return [pane_id = std::move(pane_id), workbench = std::move(workbench)](
             const std::string& path, std::optional<std::string> conversation, bool edit, ui::Window& window,
             ui::App& app) {
    (void)workbench.update_in(app, window, [&](Workbench& wb, WorkbenchContext& cx) {
      wb.open_file(pane_id, path, std::move(conversation), edit, window, cx);
    });
  };
}

void Workbench::show_file(std::optional<std::string> tab, const std::string& path,
                          std::optional<std::string> conversation, bool edit, ui::Window& window, WorkbenchContext& cx) {
  // Only the tab on screen shows a file beside a pane: for another, the host adds it to the space.
  if (tab && active_tab_ != tab) return add_space_file(path, std::move(conversation), window, cx);
  const auto& pane = subject_pane() ? subject_pane() : active_pane_;
  open_file(pane, path, std::move(conversation), edit, window, cx);
}

namespace {
// The pane of the added file: the first that shows it. With none, no pane is named and opening the
// tab settles the focus as for any tab.
std::optional<std::string> pane_showing(const TabSummary& tab, const std::string& path) {
  for (const auto& p : tab.panes)
    if (p.file && p.file->path == path) return p.id;
  return std::nullopt;
}
}  // namespace

void Workbench::add_space_file(const std::string& path, std::optional<std::string> conversation, ui::Window& window,
                               WorkbenchContext& cx) {
  spawn_host_call<TabSummary>(
      [space = space_.id, path, conversation = std::move(conversation)](const api::client::Client& api) {
        return api::client::add_space_file(api, space, path, conversation);
      },
      [path](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext& vcx) {
        auto pane = pane_showing(answered, path);
        place_and_open(wb, std::move(answered), std::move(pane), vcx);
      },
      window, cx);
}

void Workbench::open_space_file(const std::string& path, bool pin, ui::Window& window, WorkbenchContext& cx) {
  spawn_host_call<TabSummary>(
      [space = space_.id, path, pin](const api::client::Client& api) -> core::Result<TabSummary> {
        auto added = api::client::add_space_file(api, space, path, std::nullopt);
        // A tab that is no preview is kept already.
        if (!added || !pin || !added->preview) return added;
        return api::client::pin_tab(api, added->id);
      },
      [path](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext& vcx) {
        auto pane = pane_showing(answered, path);
        place_and_open(wb, std::move(answered), std::move(pane), vcx);
      },
      window, cx);
}

void Workbench::make_pane_folder_space(const std::string& tab_id, const std::string& pane_id, ui::Window& window,
                                       WorkbenchContext& cx) {
  spawn_host_call<records::Created>(
      [tab_id, pane_id](const api::client::Client& api) { return api::client::move_pane_to_space(api, tab_id, pane_id); },
      [](Workbench&, records::Created created, ui::Window&, WorkbenchContext& vcx) {
        vcx.emit(WorkbenchEvent{workbench_event::OpenSpace{created.id}});
      },
      window, cx);
}

// ---- Dividers --------------------------------------------------------------------------------

void Workbench::start_split_drag(SplitDrag drag, WorkbenchContext& cx) {
  split_drag_ = std::move(drag);
  cx.notify();
}

void Workbench::drag_split_divider(const ui::MouseMoveEvent& event, WorkbenchContext& cx) {
  if (!split_drag_) return;
  if (event.pressed_button != ui::MouseButton::Left) {
    split_drag_.reset();  // the release was missed: nothing is sent
  } else {
    const float along = split_drag_->axis == 0 ? event.position.x : event.position.y;
    split_drag_->ratio = dragged_ratio(*split_drag_, along);
  }
  cx.notify();
}

void Workbench::set_split_ratio(ui::Window& window, WorkbenchContext& cx) {
  auto drag = std::exchange(split_drag_, std::nullopt);
  if (!drag || !active_tab_) return;
  auto it = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& t) { return t.id == active_tab_; });
  if (it == tabs_.end()) return;
  it->layout = it->layout.with_split_ratio(drag->split_id, drag->ratio);
  cx.notify();
  spawn_host_call<TabSummary>(
      [tab_id = it->id, split = drag->split_id, ratio = drag->ratio](const api::client::Client& api) {
        return api::client::set_split_ratio(api, tab_id, split, ratio);
      },
      [](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext&) { wb.upsert_tab(std::move(answered)); },
      window, cx);
}

void Workbench::nudge_split_ratio(std::uint8_t axis, bool larger, ui::Window& window, WorkbenchContext& cx) {
  if (!active_tab_ || !active_pane_) return;
  auto it = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& t) { return t.id == active_tab_; });
  if (it == tabs_.end()) return;
  const auto direction = axis == 0 ? records::SplitDirection::Right : records::SplitDirection::Down;
  const auto enclosing = it->layout.enclosing_split(*active_pane_, direction);
  if (!enclosing) return;
  Geometry geometry;
  it->layout.collect_geometry(Rect{0, 0, 1, 1}, geometry.panes, geometry.splits);
  float share = 0;
  for (const auto& s : geometry.splits)
    if (s.split_id == enclosing->split_id) share = axis == 0 ? s.rect.w : s.rect.h;
  const float length = share * (axis == 0 ? grid_bounds_->w : grid_bounds_->h);
  const auto next = nudged_ratio(enclosing->ratio, axis, length, larger);
  if (!next) return;
  it->layout = it->layout.with_split_ratio(enclosing->split_id, *next);
  cx.notify();
  spawn_host_call<TabSummary>(
      [tab_id = it->id, split = enclosing->split_id, ratio = *next](const api::client::Client& api) {
        return api::client::set_split_ratio(api, tab_id, split, ratio);
      },
      [](Workbench& wb, TabSummary answered, ui::Window&, WorkbenchContext&) { wb.upsert_tab(std::move(answered)); },
      window, cx);
}

// ---- Confirmation and prompts ----------------------------------------------------------------

void Workbench::ask(Confirmation texts, WorkbenchAction confirmed, ui::Window& window, WorkbenchContext& cx) {
  views::dialogs::open_confirm(
      ::ConfirmRequest::with_detail(texts.title, std::move(texts.message), texts.confirm_label),
      [weak = cx.weak_view(), confirmed = std::move(confirmed)](ui::Window& w, ui::App& app) {
        (void)weak.update_in(app, w, [&](Workbench& wb, WorkbenchContext& c) { confirmed(wb, w, c); });
      },
      window);
}

void Workbench::close_pane_with_confirm(const TabSummary& tab, const records::PaneSummary& pane, ui::Window& window,
                                        WorkbenchContext& cx) {
  // The last pane of a tab closes the tab.
  if (tab.panes.size() <= 1) {
    close_tab_with_confirm(tab, window, cx);
    return;
  }
  auto next_pane = tab.layout.sibling_pane_of(pane.id);
  // A draft kept for the pane (saved, or asked about below) goes with it, before the host is
  // asked, so a failed close does not bring the edits back, and even when the workbench has gone
  // meanwhile. Whether the pane is the active one is read when the close is sent: the focus may
  // have moved while a question was open.
  dialogs::DialogCallback close = [weak = cx.weak_view(), tab_id = tab.id, pane_id = pane.id, next_pane](
                                      ui::Window& w, ui::App& app) {
    state::file_drafts::FileDrafts::clear_pane(app, pane_id);
    (void)weak.update_in(app, w, [&](Workbench& wb, WorkbenchContext& c) {
      wb.close_pane(tab_id, pane_id, next_pane, wb.active_pane_ == pane_id, w, c);
    });
  };
  // Unsaved text is asked about before a busy agent: closing loses it for good.
  std::optional<Confirmation> question;
  if (state::file_drafts::FileDrafts::is_dirty(cx.app(), pane.id)) question = confirm_discard_unsaved("pane", pane.label);
  else question = pane.close_pane_warning();
  confirm_or_run(std::move(question), std::move(close), window, cx);
}

void Workbench::close_tab_with_confirm(const TabSummary& tab, ui::Window& window, WorkbenchContext& cx) {
  std::vector<std::string> panes = pane_ids(tab);
  const bool unsaved = state::file_drafts::FileDrafts::any_dirty(cx.app(), panes);
  // The drafts of all its panes go first, as for a pane.
  dialogs::DialogCallback close = [weak = cx.weak_view(), closed = tab, panes = std::move(panes)](ui::Window& w,
                                                                                                ui::App& app) {
    state::file_drafts::FileDrafts::clear_panes(app, panes);
    (void)weak.update_in(app, w, [&](Workbench& wb, WorkbenchContext& c) { wb.close_tab_and_move_focus(closed, w, c); });
  };
  if (unsaved) {
    confirm_or_run(confirm_discard_unsaved("tab", tab.label), std::move(close), window, cx);
    return;
  }
  ui::close_tab_with_confirm(
      tab, [&](Confirmation warning) { confirm_or_run(std::move(warning), std::move(close), window, cx); },
      [&] { confirm_or_run(std::nullopt, std::move(close), window, cx); });
}

void Workbench::close_active_tab_with_confirm(ui::Window& window, WorkbenchContext& cx) {
  if (!active_tab_) return;
  if (const TabSummary* tab = find_tab(tabs_, *active_tab_)) {
    const TabSummary copy = *tab;
    close_tab_with_confirm(copy, window, cx);
  }
}

namespace {
// Once the host took the name, the tab list brings it; a workbench closed meanwhile has nothing to fetch.
dialogs::DialogCallback wake_tabs_after(ui::WeakView<Workbench> weak) {
  return [weak = std::move(weak)](ui::Window&, ui::App& app) {
    // The new name is fetched here, and the sidebar's tab rows, which list the same tabs, follow.
    (void)weak.update(app, [](Workbench& wb, WorkbenchContext& cx) {
      wb.wake_tab_list();
      cx.emit(WorkbenchEvent{workbench_event::Changed{}});
    });
  };
}
}  // namespace

void Workbench::prompt_rename_tab(const api::client::Client& api, const TabSummary& tab, ui::Window& window,
                                  WorkbenchContext& cx) {
  auto request = last_action::open_rename_tab_prompt(api, tab).then(wake_tabs_after(cx.weak_view()));
  request.select_all = true;
  dialogs::open_prompt(std::move(request), window);
}

void Workbench::prompt_rename_pane(const TabSummary& tab, const records::PaneSummary& pane, ui::Window& window,
                                   WorkbenchContext& cx) {
  // The text goes as typed: an empty one drops the name, and the pane shows its number again.
  auto request = dialogs::PromptRequest::create(
                     "Rename pane", tasks::prompts::rename_pane(api_, tab.id, pane.id))
                     .with_placeholder(std::to_string(pane.number))
                     .with_text(pane.name.value_or(""))
                     .close_on_submit("Pane name not saved")
                     .then(wake_tabs_after(cx.weak_view()));
  request.hint = "Leave it empty to show its number again.";
  request.submit_label = "Rename";
  request.select_all = true;
  dialogs::open_prompt(std::move(request), window);
}

void Workbench::on_pane_header_click(const TabSummary& tab, const records::PaneSummary& pane,
                                     const ui::ClickEvent& event, ui::Window& window, WorkbenchContext& cx) {
  if (event.keyboard || event.click_count() != 2) return;
  prompt_rename_pane(tab, pane, window, cx);
}

}  // namespace views::workbench
