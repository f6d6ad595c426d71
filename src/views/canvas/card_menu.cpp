// A card's right-click menu and the host changes it makes: the card's tab (keep open, split,
// rename, copy its id, close), opening the card, restarting or resuming its agent, archiving its
// conversation.

#include <algorithm>
#include <iterator>

#include "api/client_chat.hpp"
#include "api/client_close_tab.hpp"
#include "api/client_tabs.hpp"
#include "state/changes/changes.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/canvas/detail/canvas_provenance.hpp"
#include "views/common/tab_close.hpp"
#include "views/file_view/file_drafts.hpp"
#include "views/dialogs.hpp"
#include "views/common/last_action/tab_rename.hpp"
#include "ui/kit/root.hpp"
#include "views/host_call.hpp"
#include "views/tasks/prompts.hpp"
#include "views/model/workbench/arrangement.hpp"
#include "views/menu/tab_menu.hpp"
#include "views/model/lists/record_lists.hpp"
#include "views/model/spaces/space_lists.hpp"

namespace views::canvas {

using Cx = ui::Context<AgentCanvas>;
using menu::MenuEntry;
using menu::MenuIcon;
namespace sc = state::canvas;

// Goes through the weak view, so the entries of an open menu hold no owning handle on the canvas.
// The result of the update is dropped: an action whose canvas can no longer be updated does not
// run, and nothing is reported.
template <typename F>
void AgentCanvas::run_menu_action(const ui::WeakView<AgentCanvas>& weak, const F& action, ui::Window& window,
                                  ui::App& app) {
  (void)weak.update_in(app, window, [&](AgentCanvas& canvas, Cx& cx) { action(canvas, window, cx); });
}

namespace {

// Binds `f` to the entry's selection. The closure owns its copy of the weak view and of `f`,
// because it runs when the entry is picked, after the function that built the menu has returned.
// Whatever `f` needs must therefore be captured by value.
template <typename F>
MenuEntry on_canvas(MenuEntry entry, ui::WeakView<AgentCanvas> weak, F f) {
  return std::move(entry).on_select(
      [weak, f = std::move(f)](ui::Window& w, ui::App& app) { AgentCanvas::run_menu_action(weak, f, w, app); });
}

MenuEntry item(std::string label, std::string icon) {
  return MenuEntry::item(std::move(label)).with_icon(MenuIcon::named(std::move(icon)));
}

// A pane that runs an agent in its shell: the activity the host reports for it.
struct TerminalAgent {
  // The ids are copies, so a restart picked from the menu does not depend on `shell_agents_`,
  // which `set_agents` may replace while the menu or the question is open.
  std::string tab_id;
  std::string pane_id;
  std::optional<records::AgentActivity> activity;
};

}  // namespace

// Tells the split's new pane by comparing ids, not by position. With old panes p1 and p2 and an
// answer listing p1, p3, p2, the result is p3.
std::optional<std::string> new_pane_of(const records::TabSummary& answered, std::span<const std::string> old_panes) {
  for (const auto& p : answered.panes)
    if (std::find(old_panes.begin(), old_panes.end(), p.id) == old_panes.end()) return p.id;
  // Every pane was there before: the split added nothing to focus, so the tab opens where it stands.
  return std::nullopt;
}

std::vector<records::TabSummary> tabs_of_tree(const records::SpaceSummary& space) {
  // The one space is passed as a span of length one over the argument itself, so it need not be
  // copied into a list first.
  return records::TabSummary::collect_from_spaces(records::SpaceSummary::collect_tree_refs(std::span(&space, 1)));
}

void AgentCanvas::set_tabs(std::vector<records::TabSummary> tabs, Cx& cx) {
  // An equal list returns before `notify`, so a refresh that brings nothing new costs no frame.
  if (tabs == tabs_) return;
  tabs_ = std::move(tabs);
  cx.notify();
}

void AgentCanvas::set_agents(std::vector<sc::CanvasCard> cards, std::vector<records::ConversationSummary> conversations,
                             std::vector<records::ShellAgent> shell_agents, Cx& cx) {
  // Ordered before the comparison below, since `cards_` is kept in this order. Comparing the raw
  // list would take a mere difference in order for a change and lay everything out again.
  cards = state::canvas_provenance::order_by_provenance(std::move(cards));
  // Only new cards, or a new count of conversations or terminal agents, change what is laid out;
  // the rest is taken in for the next frame without one of its own.
  const bool redo = !loaded_ || cards != cards_ || conversations.size() != conversations_.size() ||
                    shell_agents.size() != shell_agents_.size();
  // Stored even when nothing is laid out again, because `build_card_menu` reads both lists. A
  // conversation that has ended meanwhile must turn "Restart agent" into "Resume agent" although
  // no card moved.
  conversations_ = std::move(conversations);
  shell_agents_ = std::move(shell_agents);
  if (!redo) return;
  cards_ = std::move(cards);
  // Set on the first call whatever it brings. Without this flag, a first answer with no cards and
  // no agents would equal the empty starting lists and return above, leaving the canvas unloaded.
  loaded_ = true;
  laid_out_for_.reset();
  fit_unless_fitted(cx);
}

void AgentCanvas::replace_shared_text(std::string text, Cx& cx) {
  if (text == title_) return;
  title_ = std::move(text);
  cx.notify();
}

// Takes one whole state in. Each setter compares its own part and decides by itself whether to ask
// for a frame, so passing an unchanged part along is cheap.
void AgentCanvas::take_workbench_state(std::string text, std::vector<records::TabSummary> tabs,
                                       std::vector<sc::CanvasCard> cards,
                                       std::vector<records::ConversationSummary> conversations,
                                       std::vector<records::ShellAgent> shell_agents, Cx& cx) {
  replace_shared_text(std::move(text), cx);
  set_tabs(std::move(tabs), cx);
  set_agents(std::move(cards), std::move(conversations), std::move(shell_agents), cx);
}

// The result points into `cards_`, so it must not be kept across a `set_agents` call that replaces
// them. It is null when no card has the id.
const sc::CanvasCard* AgentCanvas::find_card(const std::string& card_id) const {
  return state::canvas_provenance::find_node(cards_, card_id);
}

// Builds the menu from the lists as they stand now. The tab's entries come first when the card has
// a listed tab, then opening, restarting and archiving as they apply; a group card gets "Open
// space" and no tab entries. The handlers capture ids and records by value, since the local
// pointers into `tabs_` and `conversations_` may dangle by the time an entry is picked.
std::vector<MenuEntry> AgentCanvas::build_card_menu(const sc::CanvasCard& card, ui::WeakView<AgentCanvas> weak) const {
  const records::ConversationSummary* conversation = nullptr;
  if (card.conversation_id) {
    const auto it = std::find_if(conversations_.begin(), conversations_.end(),
                                 [&](const auto& c) { return c.id == *card.conversation_id; });
    if (it != conversations_.end()) conversation = &*it;
  }
  const records::TabSummary* tab = nullptr;
  const records::PaneSummary* pane = nullptr;
  if (card.kind != sc::kGroupCard && card.tab_id) {
    const auto it = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& t) { return t.id == *card.tab_id; });
    // A tab without panes is passed over, which keeps `front()` below valid and guarantees that
    // `pane` is set whenever `tab` is. The split handler dereferences both on that ground.
    if (it != tabs_.end() && !it->panes.empty()) {
      tab = &*it;
      const auto p = std::find_if(tab->panes.begin(), tab->panes.end(), [&](const auto& x) { return x.id == card.pane_id; });
      // The card of a tab with several panes carries no pane id, and a pane may have gone since
      // the card was made. In both cases a split acts on the tab's first pane.
      pane = p != tab->panes.end() ? &*p : &tab->panes.front();
    }
  }
  // The agents the host found running in a terminal say which pane runs one, whatever the tab
  // list reports of its panes' activity.
  std::optional<TerminalAgent> agent;
  // A card with a conversation is restarted through its conversation id, so a terminal agent is
  // looked for on the other cards alone.
  if (!card.conversation_id && card.pane_id) {
    const auto it = std::find_if(shell_agents_.begin(), shell_agents_.end(),
                                 [&](const auto& a) { return a.pane_id == *card.pane_id; });
    if (it != shell_agents_.end()) agent = TerminalAgent{it->tab_id, it->pane_id, it->activity};
  }

  std::vector<MenuEntry> entries;
  if (tab) {
    entries.push_back(MenuEntry::heading_item(tab->label));
    // The long wording: the card's menu is about its agent too.
    menu::TabMenuHandlers handlers;
    const auto runs = [weak](auto f) {
      return menu::tab_menu_action(
          [weak, f = std::move(f)](ui::Window& w, ui::App& app) { AgentCanvas::run_menu_action(weak, f, w, app); });
    };
    handlers.keep_open = runs([id = tab->id](AgentCanvas& c, ui::Window& w, Cx& cx) { c.pin_tab(id, w, cx); });
    handlers.rename = runs([t = *tab](AgentCanvas&, ui::Window& w, Cx& cx) {
      // The prompt makes the host call itself, so this action skips `start_host_call`. The
      // follow-up bumps the tabs topic, which `finish_host_call` does for the other tab changes.
      auto request = last_action::open_rename_tab_prompt(host_api(cx.app()), t)
                         .then([](ui::Window&, ui::App&) { state::changes::bump(state::changes::ChangeTopic::tabs); });
      // The whole name starts out selected, so typing replaces it.
      request.select_all = true;
      dialogs::open_prompt(std::move(request), w);
    });
    handlers.close = runs([t = *tab](AgentCanvas& c, ui::Window& w, Cx& cx) { c.close_tab_with_confirm(t, w, cx); });
    handlers.split = menu::tab_split_action([weak, t = *tab, p = *pane](std::uint8_t direction, ui::Window& w, ui::App& app) {
      (void)weak.update_in(app, w, [&](AgentCanvas& c, Cx& cx) { c.split_card_pane(t, p, direction == menu::kSplitDown, w, cx); });
    });
    auto tab_entries = menu::build_tab_context_menu(*tab, true, handlers);
    entries.insert(entries.end(), std::make_move_iterator(tab_entries.begin()), std::make_move_iterator(tab_entries.end()));
    entries.push_back(MenuEntry::separator());
    // This heading parts the entries about the agent from the tab's entries above. Without a tab
    // there is nothing to part them from, so it is left out.
    entries.push_back(MenuEntry::heading_item(conversation ? "Conversation" : agent ? "Agent" : "Terminal"));
  }
  const bool group = card.kind == sc::kGroupCard;
  entries.push_back(on_canvas(item(group ? "Open space" : "Open tab", "open"), weak,
                              [card](AgentCanvas& c, ui::Window&, Cx& cx) { c.emit_open_item_event(card, cx); }));
  // A conversation whose terminal is closed gets no restart entry, just opening and archiving. An
  // ended one with its terminal still open reads "Resume agent" but makes the same host call.
  if (conversation && conversation->terminal_open) {
    // The activity is captured as the menu is built, so the warning judges the agent by its state
    // at that moment, not at the click.
    entries.push_back(on_canvas(item(conversation->ended ? "Resume agent" : "Restart agent", "restart"), weak,
                                [id = conversation->id, activity = conversation->activity](AgentCanvas& c, ui::Window& w, Cx& cx) {
                                  c.restart_with_confirm(activity, [id](AgentCanvas& c2, ui::Window& w2, Cx& cx2) {
                                    c2.restart_conversation(id, w2, cx2);
                                  }, w, cx);
                                }));
  } else if (agent) {
    entries.push_back(on_canvas(item("Restart agent", "restart"), weak, [a = *agent](AgentCanvas& c, ui::Window& w, Cx& cx) {
      c.restart_with_confirm(a.activity, [a](AgentCanvas& c2, ui::Window& w2, Cx& cx2) {
        c2.restart_agent(a.tab_id, a.pane_id, w2, cx2);
      }, w, cx);
    }));
  }
  if (conversation) {
    entries.push_back(MenuEntry::separator());
    entries.push_back(on_canvas(item("Archive", "archive"), weak, [id = conversation->id](AgentCanvas& c, ui::Window& w, Cx& cx) {
      c.archive_conversation(id, w, cx);
    }));
  }
  return entries;
}

void AgentCanvas::open_card_menu(const std::string& card_id, ui::Point pointer, ui::Window& window, Cx& cx) {
  // The card is selected before it is looked up: a card that has gone since the click leaves the
  // selection changed but opens no menu.
  if (selected_card_ != card_id) selected_card_ = card_id;
  cx.notify();
  const auto* card = find_card(card_id);
  if (!card) return;
  auto opened = menu::open_popup_menu(pointer, std::nullopt, build_card_menu(*card, cx.weak_view()), window,
                                      cx, [](AgentCanvas& c) { c.open_menu_.reset(); });
  // The earlier menu is closed while the slot still holds it. Were the new menu stored first, this
  // call would close the one just opened.
  views::ui::close_menu_slot(open_menu_);
  open_menu_ = std::move(opened);
  cx.notify();
}

// Asks first when `restart_warning` has a question for this activity, and otherwise restarts at
// once. `restart` takes the canvas as an argument instead of capturing it, so the same function
// serves the immediate call and the later one, which reaches the canvas through a weak view.
void AgentCanvas::restart_with_confirm(std::optional<records::AgentActivity> activity,
                                       std::function<void(AgentCanvas&, ui::Window&, Cx&)> restart, ui::Window& window,
                                       Cx& cx) {
  auto question = workbench::restart_warning(activity);
  if (!question) {
    // An idle agent loses nothing: no question.
    restart(*this, window, cx);
    return;
  }
  dialogs::open_confirm({question->title, question->message, question->confirm_label},
                        [weak = cx.weak_view(), restart = std::move(restart)](ui::Window& w, ui::App& app) {
                          (void)weak.update_in(app, w, [&](AgentCanvas& c, Cx& ccx) { restart(c, w, ccx); });
                        },
                        window);
}

void AgentCanvas::close_tab_with_confirm(const records::TabSummary& tab, ui::Window& window, Cx& cx) {
  // Stays empty when no pane of the tab has unsaved text. Otherwise it holds the pane ids by
  // value, so the drafts can still be found after the tab's record has been replaced.
  std::function<void(ui::App&)> drop_unsaved;
  if (state::file_drafts::FileDrafts::any_pane_dirty(cx.app(), tab.panes))
    drop_unsaved = [panes = workbench::pane_ids(tab)](ui::App& app) { state::file_drafts::FileDrafts::clear_panes(app, panes); };
  ui::close_tab_with_dialog(*this, tab, window, cx, &AgentCanvas::close_tab, std::move(drop_unsaved));
}

namespace {

// A failed card action is told in the failure's own words. An answered error that brought none
// would be an empty notice: that one says what was not done and why.
void notify_card_failure(ui::Window& window, std::string_view failure_title, const core::AppError& failure) {
  // The title is used on this path alone; a failure with a message of its own is shown without it.
  if (failure.message().empty()) return notify_failure(window, failure_title, failure);
  ui::kit::Notification n;
  n.message = failure.message();
  n.kind = ui::kit::NotificationKind::Error;
  ui::kit::push_notification(window, std::move(n));
}

}  // namespace

// Runs the job in the background, then hands its result to `completion` inside a window update.
// Everything is taken by value, since the coroutine outlives the call that started it and
// references would dangle across `co_await`. The ticket is ended last, whether or not the update
// reached the canvas.
template <typename Job, typename Completion>
ui::Task<> AgentCanvas::await_host_call(Job job, tasks::ViewTask<AgentCanvas> task, Completion completion,
                                        tasks::InFlight ticket) {
  auto background = task.background(std::move(job));
  auto result = co_await background;
  (void)task.update_in_window([&](AgentCanvas& c, ui::Window& w, Cx& ccx) { completion(c, std::move(result), w, ccx); });
  ticket.end();
}

// The shared start of the card actions' host calls. The client is fetched here, where the app
// context is at hand, and moves into the job with the request. The request runs in the background,
// so it must own its data and leave the canvas alone; changes to the canvas belong in
// `completion`.
template <typename Request, typename Completion>
void AgentCanvas::start_host_call(Request request, Completion completion, ui::Window& window, Cx& cx) {
  auto job = [api = host_api(cx.app()), request = std::move(request)]() mutable { return request(api); };
  tasks::InFlight ticket;
  tasks::spawn_view_task(cx, window.handle(),
                         [job = std::move(job), completion = std::move(completion),
                          ticket = std::move(ticket)](tasks::ViewTask<AgentCanvas> task) mutable {
                           return await_host_call(std::move(job), std::move(task), std::move(completion),
                                                  std::move(ticket));
                         })
      .detach();
}

// The common end of a host call: a null `failure` means it succeeded. The pointer is read during
// this call and not kept, so callers may point into their local outcome.
void AgentCanvas::finish_host_call(std::string_view failure_title, const core::AppError* failure, ui::Window& window,
                                   Cx& cx) {
  if (failure) notify_card_failure(window, failure_title, *failure);
  // The owner's lists are fetched again either way: a failed change may still have been made.
  state::changes::bump(state::changes::ChangeTopic::tabs);
  state::changes::bump(state::changes::ChangeTopic::conversations);
  cx.emit(CanvasEvent{CanvasEvent::Refresh{}});
}

void AgentCanvas::restart_conversation(std::string conversation_id, ui::Window& window, Cx& cx) {
  start_host_call([id = std::move(conversation_id)](
                    const api::client::Client& api) { return api::client::restart_conversation(api, id); },
                [](AgentCanvas& c, auto outcome, ui::Window& w, Cx& ccx) {
                  c.finish_host_call("Agent not restarted", outcome ? nullptr : &outcome.error(), w, ccx);
                },
                window, cx);
}

void AgentCanvas::restart_agent(std::string tab_id, std::string pane_id, ui::Window& window, Cx& cx) {
  start_host_call(
      [tab_id = std::move(tab_id), pane_id = std::move(pane_id)](const api::client::Client& api) {
        return api::client::restart_pane_agent(api, tab_id, pane_id);
      },
      [](AgentCanvas& c, auto outcome, ui::Window& w, Cx& ccx) {
        c.finish_host_call("Agent not restarted", outcome ? nullptr : &outcome.error(), w, ccx);
      },
      window, cx);
}

// Archiving goes through the client's `delete_conversation`.
void AgentCanvas::archive_conversation(std::string conversation_id, ui::Window& window, Cx& cx) {
  start_host_call([id = std::move(conversation_id)](
                    const api::client::Client& api) { return api::client::delete_conversation(api, id); },
                [](AgentCanvas& c, auto outcome, ui::Window& w, Cx& ccx) {
                  c.finish_host_call("Not archived", outcome ? nullptr : &outcome.error(), w, ccx);
                },
                window, cx);
}

void AgentCanvas::close_tab(std::string tab_id, std::string label, ui::Window& window, Cx& cx) {
  start_host_call([tab_id = std::move(tab_id), label = std::move(label)](
                    const api::client::Client& api) { return api::client::close_tab(api, tab_id, label); },
                [](AgentCanvas& c, auto outcome, ui::Window& w, Cx& ccx) {
                  c.finish_host_call("Tab not closed", outcome ? nullptr : &outcome.error(), w, ccx);
                },
                window, cx);
}

void AgentCanvas::pin_tab(std::string tab_id, ui::Window& window, Cx& cx) {
  start_host_call(
      [id = std::move(tab_id)](const api::client::Client& api) { return api::client::pin_tab(api, id); },
      [](AgentCanvas& c, auto outcome, ui::Window& w, Cx& ccx) {
        c.finish_host_call("Tab not kept open", outcome ? nullptr : &outcome.error(), w, ccx);
      },
      window, cx);
}

void AgentCanvas::split_card_pane(records::TabSummary tab, records::PaneSummary pane, bool down, ui::Window& window, Cx& cx) {
  // The panes the tab had: the first answered pane not among them is the new shell.
  std::vector<std::string> old_panes = records::PaneSummary::collect_ids(tab.panes);
  // Started as every card action's host call is: its waiting task is await_host_call, which hands
  // the answer to finish_split_pane.
  start_host_call(
      [tab_id = tab.id, pane_id = pane.id, down](const api::client::Client& api) {
        return api::client::split_pane(api, tab_id, pane_id, down ? records::SplitDirection::Down : records::SplitDirection::Right,
                                       api::client::PaneLaunch::Shell);
      },
      [old_panes = std::move(old_panes)](AgentCanvas& c, core::Result<records::TabSummary> outcome, ui::Window& w, Cx& ccx) {
        // The span handed on views the vector this closure owns, so it is valid for the length of
        // the call.
        c.finish_split_pane(std::move(outcome), old_panes, w, ccx);
      },
      window, cx);
}

void AgentCanvas::finish_split_pane(core::Result<records::TabSummary> outcome, std::span<const std::string> old_panes,
                                    ui::Window& window, Cx& cx) {
  // A failed split asks nothing of the owner: the notice says it all.
  if (!outcome) return notify_card_failure(window, "Pane not split", outcome.error());
  // The title is empty because a null failure never shows it. The refresh is emitted ahead of the
  // open event below.
  finish_host_call("", nullptr, window, cx);
  // The split's tab opens, with the new shell in it.
  const auto& answered = *outcome;
  cx.emit(CanvasEvent{CanvasEvent::Open{answered.space_id, answered.id, new_pane_of(answered, old_panes), std::nullopt}});
}

}  // namespace views::canvas
