/*
 * Chooses what fills a pane in a fixed order: the file view if the request has one, then a chat,
 * else a terminal. Changes to focus and to the terminal's link opener are not made while the body
 * is being built but deferred until afterwards. The deferred calls capture handles and copies,
 * because the request and the window reference belong to this call.
 */
#include "views/workbench/detail/pane_body.hpp"

#include "views/chat/chat_pool.hpp"
#include "views/host_session.hpp"
#include "views/terminal/pane_pool.hpp"

namespace views::workbench {

// A terminal or chat pane shows its view from a pool, and a file pane the workbench's view of it,
// so switching away and back keeps its screen, its connection or its scroll and draft.
ui::AnyElement build_pane_body(const PaneBodyRequest& request, ui::Window& window, ui::App& app) {
  // The zero minimum sizes let the body become smaller than its content.
  auto body = ui::div().id("pane-body-" + request.pane.id).size_full().min_w(ui::px(0)).min_h(ui::px(0));
  if (request.file_view) {
    if (request.take_focus) {
      auto handle = app.read(*request.file_view).pane_focus(app);
      app.defer([handle, wh = window.handle()](ui::App& a) {
        (void)a.update_window(wh, [&](ui::Window& w, ui::App&) { handle.focus(w); });
      });
    }
    return std::move(body).child(ui::AnyView(*request.file_view));
  }
  // Both the "chat:" key and a conversation id are needed; with either missing the pane falls
  // through to the terminal lookup.
  if (request.content_key.starts_with("chat:") && request.pane.conversation_id) {
    auto chat = views::terminal::pool_for(window, app)->get_or_create_chat_view(
        request.content_key, views::host_api(app), *request.pane.conversation_id, request.pane.tool, app);
    if (request.take_focus) {
      auto input = app.read(chat).input();
      app.defer([input, wh = window.handle()](ui::App& a) {
        (void)a.update_window(wh, [&](ui::Window& w, ui::App& wa) {
          input.update(wa, [&](ui::kit::InputState& s, auto& icx) { s.focus(w, icx); });
        });
      });
    }
    return std::move(body).child(ui::cached(chat));
  }
  auto terminal = views::terminal::pane_terminal(request.content_key, window, app);
  // With no terminal for the key the pane shows an empty box, and no focus or opener is set.
  if (!terminal) return body;
  // This runs on every frame, so the opener is installed only while the terminal is tied to
  // another pane id. Once it carries this pane's id, the deferred update is not queued again.
  if (request.open_path && app.read(*terminal).path_pane_id() != request.pane.id) {
    app.defer([terminal = *terminal, pane_id = request.pane.id, open = request.open_path](ui::App& a) {
      a.update(terminal, [&](views::terminal::TerminalView& v, ui::Context<views::terminal::TerminalView>&) {
        v.set_link_opener(views::terminal::PathContext{pane_id, views::host_api(a), open});
      });
    });
  }
  if (request.take_focus) {
    auto handle = app.read(*terminal).focus_handle();
    app.defer([handle, wh = window.handle()](ui::App& a) {
      (void)a.update_window(wh, [&](ui::Window& w, ui::App&) { handle.focus(w); });
    });
  }
  return std::move(body).child(ui::cached(*terminal));
}

}  // namespace views::workbench
