/*
 * Opens a plain question and a plain alert in the window's dialog layer, each drawn by a builder
 * that holds its own copy of the texts. The question's button and its `on_confirm` hook share one
 * closure, which closes the dialog before it calls back. The cancel button and the alert's
 * controls only close.
 */
#include "views/dialogs/confirm.hpp"

#include <memory>

#include "ui/kit/button.hpp"
#include "ui/kit/root.hpp"

namespace views::dialogs {

void ask_confirm(ui::Window& window, ::ConfirmRequest request, std::function<void(ui::Window&, ui::App&)> on_confirm) {
  // The shared holder lets the button and the hook refer to one callback without copying it.
  auto confirm = std::make_shared<std::function<void(ui::Window&, ui::App&)>>(std::move(on_confirm));
  auto run = [confirm](ui::Window& w, ui::App& app) {
    // Closed first, so that a dialog opened by the callback is not the one being closed.
    ui::kit::close_dialog(w);
    if (*confirm) (*confirm)(w, app);
  };
  ui::kit::open_dialog(window, [request = std::move(request), run](ui::kit::Dialog& d, ui::Window&, ui::App&) {
    d.title = ui::text(request.title);
    // An empty detail adds no element, leaving the title alone above the buttons.
    if (!request.detail.empty()) d.content.push_back(ui::text(request.detail));
    d.on_confirm = run;
    auto ok = ui::kit::button("dialog-confirm", request.confirm_label)
                  .danger()
                  .on_click([run](const ui::ClickEvent&, ui::Window& w, ui::App& app) { run(w, app); });
    auto cancel = ui::kit::button("dialog-cancel", "Cancel").ghost().on_click(
        [](const ui::ClickEvent&, ui::Window& w, ui::App&) { ui::kit::close_dialog(w); });
    d.footer = ui::div().flex_row().justify_end().gap(ui::rems(0.5f)).child(std::move(cancel)).child(std::move(ok));
  });
}

void show_alert(ui::Window& window, std::string text) {
  ui::kit::open_dialog(window, [text = std::move(text)](ui::kit::Dialog& d, ui::Window&, ui::App&) {
    d.content.push_back(ui::text(text));
    // Lets the confirming key do the same as a click on "OK".
    d.on_confirm = [](ui::Window& w, ui::App&) { ui::kit::close_dialog(w); };
    d.footer = ui::div().flex_row().justify_end().child(ui::kit::button("dialog-ok", "OK").primary().on_click(
        [](const ui::ClickEvent&, ui::Window& w, ui::App&) { ui::kit::close_dialog(w); }));
  });
}

}  // namespace views::dialogs
