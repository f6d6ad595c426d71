#pragma once

#include <functional>
#include <string>

#include "state/confirm_request.hpp"
#include "ui/ui.hpp"

// The two plain dialogs every view asks with: a question with a confirm and a cancel button, and
// an alert that only reports.
namespace views::dialogs {

// Opens the question in the window's dialog stack (its confirm button looks dangerous); `on_confirm` runs on the confirm button or
// Enter, after the dialog closed. Cancel, Escape and the backdrop close it without a call.
void ask_confirm(ui::Window& window, ::ConfirmRequest request, std::function<void(ui::Window&, ui::App&)> on_confirm);

// Shows `text` in a dialog with one "OK" button.
void show_alert(ui::Window& window, std::string text);

}  // namespace views::dialogs
