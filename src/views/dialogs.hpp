#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "views/model/dialogs/confirm_request.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"

// The one family of small dialogs every view asks and tells with, shown in the window's dialog
// layer: the confirmation ("confirm-cancel", "confirm-ok"), the alert ("alert-ok"), the one-line
// prompt ("prompt-message", "prompt-input", "prompt-clear", "prompt-cancel", "prompt-submit",
// "prompt-error"). An agent's whole last action has its own dialog, beside its block.
namespace ui::kit {
struct Dialog;
}

namespace views::dialogs {

using DialogCallback = std::function<void(ui::Window&, ui::App&)>;

// Asks before an action. `on_confirm` runs only from a click on "confirm-ok", after the dialog has
// closed; Cancel, Escape, Enter and a press outside close it without a call. The confirm button
// has the one destructive look for every question: the texts say what is at stake.
void open_confirm(::ConfirmRequest request, DialogCallback on_confirm, ui::Window& window);

// Shows `message` with one "OK" button.
void alert(std::string message, ui::Window& window);

// What an open confirmation is made from, fixed when it opens; the action is shared by the
// confirm button of every frame and taken out of its holder by the first click.
struct ConfirmContent {
  std::shared_ptr<const std::string> title;
  std::shared_ptr<const std::string> detail;
  std::shared_ptr<const std::string> confirm_label;
  std::shared_ptr<DialogCallback> action;
};

// A dialog button's stored action: taken out of its holder first, so that it runs once, then run
// with the dialog closed; an empty holder only closes the dialog.
void run_stored_action(const std::shared_ptr<DialogCallback>& action, ui::Window& window, ui::App& app);

// What the two dialogs draw, filled into the kit's empty dialog at every frame: the confirmation
// (520 wide, its title, its detail, "Cancel" and the confirm button, which takes the action out
// of its holder and runs it after closing) and the alert (440 wide, the message and "OK").
void render_confirm_dialog(const ConfirmContent& content, ui::kit::Dialog& dialog, ui::Window& window, ui::App& app);
void build_alert_dialog(ui::kit::Dialog& dialog, const std::string& message, ui::App& app);

// The submission of a prompt: runs on the background executor with the text as typed (neither
// trimmed nor checked), so it must not touch views.
using PromptSubmit = std::function<core::Result<void>(std::string text)>;
using PromptApply = std::function<void(const std::string& text, ui::Window&, ui::App&)>;
// A check of what was typed, on the UI thread before anything runs: a failure text keeps the
// prompt open with the text under the field, and nothing is submitted.
using PromptCheck = std::function<std::optional<std::string>(std::string_view text)>;

struct PromptNoticeMode {
  std::string failure_title;
  PromptApply apply;
};

struct PromptRequest {
  std::string title;
  std::string placeholder;
  std::string text;
  std::string submit_label = "Save";
  std::optional<std::string> hint;
  // A third button with this label submits an empty text.
  std::optional<std::string> clear_label;
  // None: the prompt stays open and busy until the submission answers, and shows its failure
  // itself. Set: it closes on submitting, `apply` runs at once with the text, and a failure
  // becomes a notification "<failure title>: <reason>".
  std::optional<PromptNoticeMode> notice_mode;
  std::shared_ptr<const PromptSubmit> on_submit;
  std::shared_ptr<const PromptCheck> check;
  // On the UI thread after the submission: after success only while the prompt stays open, after
  // success and failure when it closes on submitting.
  std::shared_ptr<const DialogCallback> after = std::make_shared<const DialogCallback>([](ui::Window&, ui::App&) {});
  bool select_all = false;
  // What the typed text is kept under (`drafts::Drafts`) from the first keystroke until the host
  // takes it, so that a closed window, a crash or a failed submission loses none of it and the
  // same prompt opened again holds it; empty takes "prompt:<title>" and the text it opened with.
  // A prompt that only asks to type a name to confirm keeps nothing (`keep_draft` false).
  std::string draft_key;
  bool keep_draft = true;

  static PromptRequest create(std::string title, PromptSubmit on_submit);
  PromptRequest with_placeholder(std::string placeholder) &&;
  PromptRequest with_text(std::string text) &&;
  PromptRequest close_on_submit(std::string failure_title, PromptApply apply = {}) &&;
  PromptRequest then(DialogCallback after) &&;
  PromptRequest with_check(PromptCheck check) &&;
};

struct PromptDialogContent;

// The state of one open prompt.
struct PromptState {
  std::optional<std::string> error;
  ui::View<ui::kit::InputState> input;
  bool busy = false;
  bool closed = false;

  // One submission of the open prompt `content` (its state and its request's handlers): the
  // input's text, or `override_text` when given (the clear button's empty text). Ignored while a
  // stay-open submission runs; a refusal is told in the prompt, which keeps what was typed.
  static void submit(const std::shared_ptr<PromptDialogContent>& content, std::optional<std::string> override_text,
                     ui::Window& window, ui::App& app);
};

// An open prompt: the request it was opened with, its state, and whether its first frame (the one
// that gives the field the keyboard) has been drawn.
struct PromptDialogContent {
  PromptRequest request;
  PromptState state;
  bool focused = false;
  std::string draft_key;  // none when the prompt keeps no draft
  ui::Subscription typed;
};

// What the prompt draws at every frame (520 wide, no close control, Enter outside the field does
// nothing): its title, the message, the field, the failure, then the clear button when it has a
// label, "Cancel" and the submit button, busy while the submission runs.
void render_prompt_dialog(const std::shared_ptr<PromptDialogContent>& content, ui::kit::Dialog& dialog,
                          ui::Window& window, ui::App& app);

void open_prompt(PromptRequest request, ui::Window& window);

}  // namespace views::dialogs
