// The account menu of an agent's pane and the moves it asks for: the host's seats listed when the
// account chip is clicked, a question before a busy agent is moved, and the move (or the cancel of
// a move waiting for the end of the turn) sent to the host.

#include "api/client_agents.hpp"
#include "api/client_chat.hpp"
#include "records/running.hpp"
#include "theme/theme.hpp"
#include "views/host_call.hpp"
#include "views/menu/popup.hpp"
#include "views/model/agents/agent_tools.hpp"
#include "views/workbench/workbench.hpp"

namespace views::workbench {

using views::menu::MenuEntry;
using views::menu::MenuIcon;

namespace {

std::function<void(ui::Window&, ui::App&)> choose(ui::WeakView<Workbench> weak, std::string conversation,
                                                  AccountChoice choice) {
  return [weak = std::move(weak), conversation = std::move(conversation), choice = std::move(choice)](ui::Window& w,
                                                                                                     ui::App& app) {
    (void)weak.update_in(app, w, [&](Workbench& wb, WorkbenchContext& cx) { wb.choose_account(conversation, choice, w, cx); });
  };
}

}  // namespace

void Workbench::list_seats(const std::string& pane_id, const std::string& conversation,
                           ui::Window& window, WorkbenchContext& cx) {
  window.stop_propagation();
  // The menu opens at the chip as last painted: a chip not painted yet lists nothing.
  const auto it = pane_bounds_->find(pane_id);
  if (it == pane_bounds_->end()) return;
  // A click on the chip while a menu is open closes it: a second click closes the seat menu.
  if (open_menu_.has_value()) {
    close_open_menu(cx);
    return;
  }
  // Above the chip's right end; nothing is listed while a move is on its way, nor for the click
  // that has just dismissed a menu there.
  const ui::Point anchor{it->second.right(), it->second.top() - 4 * theme::ui_zoom_factor(cx.app())};
  if (pending_account_switch_ || views::menu::consume_recent_dismissal(cx.app(), anchor)) {
    cx.notify();
    return;
  }
  views::run_host_call(
      api_, [](const api::client::Client& api) { return api::client::list_seats(api); },
      [conversation, anchor](Workbench& wb, core::Result<std::vector<records::SeatAccount>> seats,
                             ui::Window& w, WorkbenchContext& vcx) {
        wb.show_account_menu(conversation, std::move(seats), anchor, w, vcx);
      },
      window, cx);
}

void Workbench::show_account_menu(const std::string& conversation,
                                  core::Result<std::vector<records::SeatAccount>> seats, ui::Point anchor,
                                  ui::Window& window, WorkbenchContext& cx) {
  if (!seats) {
    notify_failure(window, "Could not list the seats", seats.error());
    return;
  }
  auto it = contexts_.find(conversation);
  if (it == contexts_.end()) return;
  const records::AgentContext& context = it->second;
  auto weak = cx.weak_view();
  std::vector<MenuEntry> entries;
  if (context.pending_seat) {
    entries.push_back(MenuEntry::heading_item("Moves to " + *context.pending_seat));
    entries.push_back(MenuEntry::item("Switch now")
                          .with_description("Interrupts what it is doing")
                          .on_select(choose(weak, conversation, account_choice::SwitchNow{*context.pending_seat})));
    entries.push_back(MenuEntry::item("Cancel the switch").on_select(choose(weak, conversation, account_choice::Cancel{})));
    entries.push_back(MenuEntry::separator());
  }
  const auto groups = group_seats_by_tool(*seats, context.seat, context.tool);
  if (groups.empty()) entries.push_back(MenuEntry::item("No seats").as_disabled());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) entries.push_back(MenuEntry::separator());
    entries.push_back(MenuEntry::heading_item(state::parse_agent_seat(groups[g].tool).display_name)
                          .with_icon(MenuIcon::tool_logo(groups[g].tool)));
    for (const auto& seat : groups[g].entries) {
      auto entry = MenuEntry::item(seat.label).with_detail(seat.seat).with_check(seat.current);
      // The builders give back the entry itself: set its fields in place rather than assign it to itself.
      entry.disabled = !seat.current && !seat.switchable;
      if (seat.switchable) entry = std::move(entry).on_select(choose(weak, conversation, account_choice::Switch{seat.seat}));
      entries.push_back(std::move(entry));
    }
  }
  // The chip sits at the foot of its pane: the menu opens upwards from its right end.
  auto opened = views::menu::open_popup_menu(anchor, 260.0f * theme::ui_zoom_factor(cx.app()),
                                             std::move(entries), window, cx, &Workbench::clear_open_menu);
  views::menu::anchor_menu(opened, ui::Corner::BottomRight, cx.app());
  show_menu(std::move(opened), cx);
}

void Workbench::choose_account(const std::string& conversation, AccountChoice choice, ui::Window& window,
                               WorkbenchContext& cx) {
  std::optional<records::AgentActivity> activity;
  for (const auto& c : conversations_)
    if (c.id == conversation) {
      activity = c.activity;
      break;
    }
  auto planned = plan_account_choice(choice, activity);
  WorkbenchAction send = [conversation, request = planned.request](Workbench& wb, ui::Window& w, WorkbenchContext& c) {
    wb.switch_account(conversation, request, w, c);
  };
  if (planned.ask) {
    ask(std::move(*planned.ask), std::move(send), window, cx);
    return;
  }
  send(*this, window, cx);
}

void Workbench::switch_account(const std::string& conversation, SeatSwitchRequest request, ui::Window& window,
                               WorkbenchContext& cx) {
  pending_account_switch_ = conversation;
  cx.notify();
  const std::string title = request.seat ? "Account not switched" : "Could not cancel the switch";
  views::run_host_call(
      api_,
      [conversation, request](const api::client::Client& api) -> core::Result<std::monostate> {
        auto done = request.seat ? api::client::change_conversation_seat(api, conversation, *request.seat, request.after_turn)
                                 : api::client::cancel_pending_seat_change(api, conversation);
        if (!done) return core::fail(done.error());
        return std::monostate{};
      },
      [title](Workbench& wb, core::Result<std::monostate> done, ui::Window& w, WorkbenchContext& vcx) {
        wb.apply_account_switch(title, std::move(done), w, vcx);
      },
      window, cx);
}

void Workbench::apply_account_switch(std::string_view failure_title, core::Result<std::monostate> done,
                                     ui::Window& window, WorkbenchContext& cx) {
  pending_account_switch_.reset();
  // The seat shows in the context bar, not in the tab list: the contexts are fetched again.
  wake_contexts();
  cx.emit(WorkbenchEvent{workbench_event::Changed{}});
  if (!done) notify_failure(window, std::string(failure_title), done.error());
  cx.notify();
}

}  // namespace views::workbench
