/*
 * Keeps a header and a terminal view in step with the host's list of free terminals. A coroutine
 * started by the constructor fetches that list, applies it and waits, for as long as the page
 * exists. The shown id, terminal_id_, is changed by set_terminal or by an applied list that no
 * longer holds it. render looks the id up in the last applied list and creates its view on first
 * display. Clicks and changes of the shown terminal leave the page as events; the page itself
 * closes nothing.
 */
#include "views/pages/free_terminal/free_terminal_page.hpp"

#include <chrono>

#include "api/client_files.hpp"
#include "api/shell_socket.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/change_counters.hpp"
#include "views/common/page_header.hpp"

namespace views::free_terminal {

using namespace std::chrono_literals;
using views::terminal::TerminalView;

namespace {
// Outside the coroutine: GCC 12 miscompiles a braced list inside a co_await expression.
const std::vector<views::change_counters::ChangeTopic> kWatched = {views::change_counters::ChangeTopic::terminals};
}  // namespace


FreeTerminalPage::FreeTerminalPage(api::client::Client connection, std::string terminal_id,
                                   ui::Context<FreeTerminalPage>& cx)
    : host_connection_(std::move(connection)), terminal_id_(std::move(terminal_id)) {
  // Started in the body, when the client and the id that the loop works with are already in place.
  refresh_task_ = tasks::spawn_view_task(cx, &FreeTerminalPage::run_refresh_loop);
}

ui::Task<> FreeTerminalPage::run_refresh_loop(tasks::ViewTask<FreeTerminalPage> task) {
  for (;;) {
    api::client::Client connection;
    // A failed update means the page is gone, so the loop ends here without another fetch.
    if (!task.update([&](FreeTerminalPage& p, ui::Context<FreeTerminalPage>&) { p.read_api_client(connection); }))
      co_return;
    // The job works on its own copy of the client, so it touches no page state off the view's
    // thread of control.
    auto job = task.background([connection] { return api::client::list_free_terminals(connection); });
    auto listed = co_await job;
    const bool applied = task.update([&](FreeTerminalPage& p, ui::Context<FreeTerminalPage>& pcx) {
      p.apply_terminal_list(std::move(listed), pcx);
    });
    if (!applied) co_return;
    // Waiting comes after the fetch, so a new page fills at once. A failed fetch waits here too
    // instead of retrying immediately.
    co_await state::changes::wait_for_change(60s, kWatched);
  }
}

void FreeTerminalPage::apply_terminal_list(core::Result<std::vector<records::FreeTerminal>> listed,
                                           ui::Context<FreeTerminalPage>& cx) {
  // Returning before the erase below also means that a failed fetch costs no terminal its view.
  if (!listed) return;  // kept as it was; the next change or minute tries again
  auto& list = *listed;
  std::erase_if(terminal_views_, [&](const auto& entry) {
    return std::none_of(list.begin(), list.end(), [&](const auto& t) { return t.id == entry.first; });
  });
  const std::string before = terminal_id_;
  auto shown = std::find_if(list.begin(), list.end(), [&](const auto& t) { return t.id == terminal_id_; });
  // With "b" shown and a list of "a" and "c", the page moves to "a" and emits Showing "a". The
  // focus is not requested for such a move, unlike in set_terminal.
  if (shown == list.end() && !list.empty()) shown = list.begin();
  // The id is copied out while shown still points into list, which is moved away next.
  if (shown != list.end()) terminal_id_ = shown->id;
  terminals_ = std::move(list);
  // An empty list leaves terminal_id_ as it was and reports Showing without an id, on each fetch
  // that comes back empty.
  if (terminals_.empty()) {
    cx.emit(FreeTerminalEvent{FreeTerminalEvent::Showing{std::nullopt}});
  } else if (terminal_id_ != before) {
    cx.emit(FreeTerminalEvent{FreeTerminalEvent::Showing{terminal_id_}});
  }
  cx.notify();
}

void FreeTerminalPage::set_terminal(std::string terminal_id, ui::Context<FreeTerminalPage>& cx) {
  if (terminal_id == terminal_id_) return;
  terminal_id_ = std::move(terminal_id);
  // Stays set until a render finds the terminal in the list and has a view to focus. The id is not
  // checked against the list here; the next applied list does that.
  focus_pending_ = true;
  cx.emit(FreeTerminalEvent{FreeTerminalEvent::Showing{terminal_id_}});
  cx.notify();
}

void FreeTerminalPage::set_space_paths(std::vector<std::string> paths, ui::Context<FreeTerminalPage>& cx) {
  // The comparison includes order, so the same folders in another order count as a change and
  // redraw the page.
  if (paths == space_paths_) return;
  space_paths_ = std::move(paths);
  cx.notify();
}

// Static, so the callback given to a terminal view works from its own client and id and needs no
// page.
api::client::ShellRequest FreeTerminalPage::attach_request(const api::client::Client& connection, const std::string& terminal_id,
                                                          std::uint16_t cols, std::uint16_t rows) {
  return api::client::pane_shell_attach_path(connection, pane_id_of(terminal_id), cols, rows);
}

void FreeTerminalPage::on_space_click(const std::string& terminal_id, ui::Context<FreeTerminalPage>& cx) {
  cx.emit(FreeTerminalEvent{FreeTerminalEvent::SpaceAction{terminal_id}});
}

// Only reports the wish to close. The terminal stays in terminals_, and its view in the map, until
// a fetched list lacks it.
void FreeTerminalPage::on_close_click(const records::FreeTerminal& terminal, ui::Context<FreeTerminalPage>& cx) {
  cx.emit(FreeTerminalEvent{FreeTerminalEvent::Close{terminal}});
}

ui::AnyElement FreeTerminalPage::render(ui::Window& window, ui::Context<FreeTerminalPage>& cx) {
  auto& app = cx.app();
  const auto colors = theme::get_or_build_current(app);
  const float z = theme::ui_zoom_factor(app);
  const auto found = std::find_if(terminals_.begin(), terminals_.end(), [&](const auto& t) { return t.id == terminal_id_; });

  std::vector<views::ui::BreadcrumbItem> crumbs{{"Terminals", nullptr}};
  // No branch, no tag: the header then keeps no gap for one, and the folder's name has the room.
  ui::AnyElement middle;
  ui::AnyElement actions;
  // These stay blank while the id is not in the list, for instance before the first fetch returns:
  // the header then shows just "Terminals".
  ui::AnyElement body = ui::div();
  if (found != terminals_.end()) {
    // A copy, because the close handler keeps it and a later refresh replaces terminals_, which
    // would leave a reference dangling.
    const records::FreeTerminal record = *found;
    crumbs.push_back({record.folder_name(), nullptr});
    if (record.branch) {
      middle = views::ui::render_tag(
                   app, ui::AnyElement(views::ui::make_icon("branch", 12 * z, theme::to_ui(colors->fg_subtle()))),
                   *record.branch)
                   .id("free-terminal-branch");
    }
    // The click handlers hold the page weakly, so they don't keep it alive, and a click that
    // outlives it does nothing.
    auto weak = cx.weak_view();
    const std::string id = record.id;
    actions = ui::div()
                  .flex_row()
                  .items_center()
                  .gap(ui::rems(0.5f))
                  .child(views::ui::render_button(app, "free-terminal-space", "space",
                                                      std::string(space_action_label(record.folder, space_paths_)),
                                                      views::ui::ButtonStyle::ControlBordered)
                             .on_click([weak, id](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                               (void)weak.update(a, [&](FreeTerminalPage& p, ui::Context<FreeTerminalPage>& pcx) {
                                 p.on_space_click(id, pcx);
                               });
                             }))
                  .child(ui::kit::with_tooltip(
                      "free-terminal-close-tip",
                      ui::AnyElement(views::ui::render_button(app, "free-terminal-close", "close", "Close terminal",
                                                                  views::ui::ButtonStyle::ControlBordered)
                                         .on_click([weak, record](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                                           (void)weak.update(a, [&](FreeTerminalPage& p, ui::Context<FreeTerminalPage>& pcx) {
                                             p.on_close_click(record, pcx);
                                           });
                                         })),
                      ui::kit::text_tooltip("Close this terminal; its shell ends")));

    // One view per id, kept in the map, so going back to a terminal finds the view it had before.
    auto it = terminal_views_.find(terminal_id_);
    if (it == terminal_views_.end()) {
      // The client and id are captured by value: this view stays tied to its terminal when
      // terminal_id_ later changes.
      auto view = cx.new_view<TerminalView>([connection = host_connection_, id = terminal_id_](ui::Context<TerminalView>& tcx) {
        return TerminalView(
            [connection, id](std::uint16_t cols, std::uint16_t rows) { return attach_request(connection, id, cols, rows); },
            tcx);
      });
      it = terminal_views_.emplace(terminal_id_, std::move(view)).first;
    }
    // Cleared at once, so a single request moves the focus one time and later redraws don't take
    // it back from elsewhere.
    if (focus_pending_) {
      focus_pending_ = false;
      auto handle = app.read(it->second).focus_handle();
      // The focus moves after this render instead of during it. The lambda therefore carries the
      // window's handle, not the reference, which belongs to this call.
      app.defer([handle, wh = window.handle()](ui::App& a) {
        (void)a.update_window(wh, [&](ui::Window& w, ui::App&) { handle.focus(w); });
      });
    }
    body = ui::cached(it->second);
  }

  return ui::div()
      .id("free-terminal-page")
      .flex_col()
      .bg(theme::to_ui(colors->panel()))
      .text_color(theme::to_ui(colors->fg()))
      .size_full()
      .min_w(ui::px(0))
      .min_h(ui::px(0))
      .child(views::ui::render_page_header(app, std::move(crumbs), std::move(middle), std::move(actions)))
      .child(ui::div()
                 .flex_row()
                 .flex_1()
                 .min_w(ui::px(0))
                 .min_h(ui::px(0))
                 .pt(ui::rems(0.25f))
                 .child(ui::div()
                            .id("free-terminal-body")
                            .flex_1()
                            .min_w(ui::px(0))
                            .min_h(ui::px(0))
                            .py(ui::rems(0.5f))
                            .px(ui::px(8 * z))
                            .child(std::move(body))));
}

}  // namespace views::free_terminal
