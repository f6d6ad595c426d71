#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "ui/ui.hpp"

// The window's small dialogs: a one-line prompt whose change reaches the host before it closes,
// and a confirmation that runs its action only when confirmed.
namespace views::dialogs {

// Told on the UI thread how the change went: the failure, or none when the host took it.
using PromptDone = std::function<void(const core::AppError* failure, ui::Window&, ui::App&)>;

struct PromptOptions {
  std::string title;
  std::optional<std::string> message;
  std::string initial_text;
  std::string placeholder;
  std::string confirm_label = "Save";
  // Starts the change with the text as typed; `done` must follow exactly once. While it runs the
  // confirm button is busy; a failure keeps the prompt open with its text and shows why.
  std::function<void(std::string text, ui::Window&, ui::App&, PromptDone done)> submit;
  // The sentence a failure is told with ("Not saved" when none).
  std::optional<std::string> failure_sentence;
};

// Opens the prompt over the window: "prompt-input", "prompt-confirm", "prompt-cancel", and
// "prompt-error" while a failure shows. Enter confirms, Escape cancels (nothing is sent).
void open_prompt(PromptOptions options, ui::Window& window);

struct ConfirmRequest {
  std::string title;
  std::string detail;
  std::string confirm_label;
};
// Opens the confirmation: "confirm-ok" runs `action`, "confirm-cancel" and Escape do nothing.
void open_confirm(ConfirmRequest request, std::function<void(ui::Window&, ui::App&)> action, ui::Window& window,
                  bool danger = true);

}  // namespace views::dialogs
