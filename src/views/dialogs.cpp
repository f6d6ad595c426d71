/*
 * Builds the confirmation, the alert and the one-line prompt, and runs what their buttons stand
 * for. Each opener packs its texts and callbacks into shared storage and hands the kit a builder,
 * which fills an empty dialog from that storage at every frame, so state that must survive a frame
 * lives there and not in the dialog. A confirmation's action waits in a holder until the first
 * click takes it out. A prompt's submit button, clear button and Enter key meet in one submission
 * path: check the text, run the request's handler as a window task, then deal with the answer back
 * in the window. What is typed is kept as a draft meanwhile, unless the request turns that off.
 */
#include "views/dialogs.hpp"

#include <memory>

#include "api/failure.hpp"
#include "core/shown_text.hpp"
#include "core/text.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/tasks/app_task.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/ui/toolkit_button.hpp"
#include "views/drafts.hpp"
#include "views/host_call.hpp"

namespace views::dialogs {

namespace {

// The three fixed looks: "alert-ok" (shared by the prompt's submit), "confirm-ok", and
// "confirm-cancel" (shared by the prompt's cancel and clear).
ui::kit::Button ok_button(std::string id, std::string label) {
  return views::ui::new_toolkit_button_static_id(std::move(id)).label(std::move(label)).primary();
}
ui::kit::Button confirm_button(std::string id, std::string label) {
  return views::ui::new_toolkit_button_static_id(std::move(id)).label(std::move(label)).danger();
}
ui::kit::Button cancel_button(std::string id, std::string label) {
  return views::ui::new_toolkit_button_static_id(std::move(id)).label(std::move(label)).ghost();
}

// A dialog's title names what it acts on, often with a name the host gave: one paragraph however
// that name breaks.
ui::AnyElement title_text(const ui::Look& look, std::string title) {
  core::make_one_line(title);
  return ui::div()
      .text_size(look.px(13))
      .font_weight(500)
      .text_color(ui::hsla(look.c().fg()))
      .child(ui::text(std::move(title)).whitespace_normal());
}

// Line breaks in the text are passed on as they are, unlike in a title; a caller that quotes a
// foreign name joins the lines first.
ui::AnyElement body_text(const ui::Look& look, std::string text) {
  return ui::div()
      .text_size(look.px(13))
      .text_color(ui::hsla(look.c().fg_muted()))
      .child(ui::text(std::move(text)).whitespace_normal());
}

// Buttons stand at the right end in the order they are added, so the last child is the outermost
// one.
ui::Div footer() { return ui::div().flex_row().justify_end().gap(ui::rems(0.5f)); }

void close_top(ui::Window& w, ui::App&) { ui::kit::close_dialog(w); }

}  // namespace

void render_confirm_dialog(const ConfirmContent& content, ui::kit::Dialog& d, ui::Window&, ui::App& app) {
  const ui::Look look(app);
  d.width = 520 * look.z;
  d.close_button = false;
  d.title = title_text(look, *content.title);
  // A confirmation quotes what it acts on, often a name the host gave: one paragraph, so a line
  // break in that name cannot split or reshape the question.
  // The white space at either end of it (a question that leads with a line break) is no part of
  // the sentence, and would only show as a blank before its first word.
  std::string detail = *content.detail;
  core::make_one_line(detail);
  d.content.push_back(body_text(look, std::string(core::trim(detail))));
  d.footer = footer()
                 .child(cancel_button("confirm-cancel", "Cancel").on_click([](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                   // The action stays in its holder unused and goes away with the dialog's
                   // content.
                   close_top(w, a);
                 }))
                 .child(confirm_button("confirm-ok", *content.confirm_label)
                            .on_click([action = content.action](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                              // The closure holds the shared holder, not the callback itself:
                              // buttons built in different frames then all see it emptied by the
                              // first click.
                              run_stored_action(action, w, a);
                            }));
}

void run_stored_action(const std::shared_ptr<DialogCallback>& action, ui::Window& window, ui::App& app) {
  // From here on the callback lives in a local, so a second click finds an empty function and the
  // steps after closing no longer read the holder.
  auto run = std::exchange(*action, DialogCallback{});
  // Closing comes before the call because the callback may open a dialog of its own, which a later
  // close could take away.
  close_top(window, app);
  if (run) run(window, app);
}

void build_alert_dialog(ui::kit::Dialog& d, const std::string& message, ui::App& app) {
  const ui::Look look(app);
  d.width = 440 * look.z;
  d.close_button = false;
  d.content.push_back(body_text(look, message));
  d.footer = footer().child(ok_button("alert-ok", "OK").on_click([](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
    close_top(w, a);
  }));
}

// The texts move into shared constants, so that copying the content copies four pointers and no
// strings.
void open_confirm(::ConfirmRequest request, DialogCallback on_confirm, ui::Window& window) {
  ConfirmContent content{std::make_shared<const std::string>(std::move(request.title)),
                         std::make_shared<const std::string>(std::move(request.detail)),
                         std::make_shared<const std::string>(std::move(request.confirm_label)),
                         std::make_shared<DialogCallback>(std::move(on_confirm))};
  ui::kit::open_dialog(window, [content = std::move(content)](ui::kit::Dialog& d, ui::Window& w, ui::App& a) {
    render_confirm_dialog(content, d, w, a);
  });
}

void alert(std::string message, ui::Window& window) {
  auto text = std::make_shared<const std::string>(std::move(message));
  ui::kit::open_dialog(window, [text](ui::kit::Dialog& d, ui::Window&, ui::App& a) { build_alert_dialog(d, *text, a); });
}

// ---- prompt

PromptRequest PromptRequest::create(std::string title, PromptSubmit on_submit) {
  // `submit` calls `on_submit` without testing it, so a request has to get its handler here, and
  // it must not be an empty function.
  PromptRequest r;
  r.title = std::move(title);
  r.on_submit = std::make_shared<const PromptSubmit>(std::move(on_submit));
  return r;
}
// This and the other chained setters work on an rvalue: they follow `create` directly, while a
// named request has to be passed through std::move first.
PromptRequest PromptRequest::with_placeholder(std::string p) && {
  placeholder = std::move(p);
  return std::move(*this);
}
PromptRequest PromptRequest::with_text(std::string t) && {
  text = std::move(t);
  return std::move(*this);
}
PromptRequest PromptRequest::close_on_submit(std::string failure_title, PromptApply apply) && {
  // An empty `apply` becomes one that does nothing, so the mode always holds something callable.
  if (!apply) apply = [](const std::string&, ui::Window&, ui::App&) {};
  // The mere presence of this value makes `submit` close the prompt at once instead of waiting for
  // the answer.
  notice_mode = PromptNoticeMode{std::move(failure_title), std::move(apply)};
  return std::move(*this);
}
PromptRequest PromptRequest::with_check(PromptCheck c) && {
  check = std::make_shared<const PromptCheck>(std::move(c));
  return std::move(*this);
}
PromptRequest PromptRequest::then(DialogCallback a) && {
  // Replaces the default callback that does nothing; an empty function is fine too, as `submit`
  // tests it before the call.
  after = std::make_shared<const DialogCallback>(std::move(a));
  return std::move(*this);
}

void PromptState::submit(const std::shared_ptr<PromptDialogContent>& op, std::optional<std::string> override_text,
                         ui::Window& window, ui::App& app) {
  auto& st = op->state;
  const bool notice = op->request.notice_mode.has_value();
  // A prompt that stays open takes one submission at a time: a second Enter while the first runs
  // would start the handler twice.
  if (!notice && (st.busy || st.closed)) return;
  // `busy` is never set in the closing mode, so `closed` alone stops a repeat there.
  if (notice && st.closed) return;
  // Whether a text was given counts, not whether it has characters: the clear button's empty
  // string is used as it is and the field is not read.
  std::string text = override_text ? *override_text : app.read(st.input).text();
  // A refused text is told in the prompt, which stays open with what was typed.
  if (op->request.check && *op->request.check) {
    // The check also sees the clear button's empty text. It runs before `busy` or `closed`
    // changes, so a refused prompt can be submitted again right away.
    if (auto failure = (*op->request.check)(text)) {
      st.error = std::move(*failure);
      window.refresh();
      return;
    }
  }
  // The handlers are copied out as shared pointers, so the task and its answer hold them on their
  // own.
  auto on_submit = op->request.on_submit;
  auto after = op->request.after;
  const auto handle = window.handle();
  // What was typed stays kept until the host took it (the field cannot change meanwhile: the
  // prompt is busy or closed); a refusal leaves it for the next try.
  const auto confirm_draft = [key = op->draft_key](ui::App& ap) {
    // The key is empty when the request keeps no draft. Confirming forgets the stored text, so
    // this may run only after a success.
    if (!key.empty()) drafts::Drafts::confirm(ap, key);
  };
  if (notice) {
    // Marked before the dialog closes, so that another submission of the same prompt returns at
    // the top.
    st.closed = true;
    ui::kit::close_dialog(window);
    const auto mode = *op->request.notice_mode;
    // Runs before the task starts, so the view can show the new text without waiting for the
    // answer.
    if (mode.apply) mode.apply(text, window, app);
    tasks::start_window_task(
        app, handle, [on_submit, text] { return (*on_submit)(text); },
        [after, mode, confirm_draft](auto result, ui::Window& w, ui::App& ap) {
          // A failure does not undo what `apply` did: it is notified under the failure title, the
          // draft stays, and `after` still runs and can bring the view up to date.
          if (!result) views::notify_failure(w, mode.failure_title, result.error());
          else confirm_draft(ap);
          if (*after) (*after)(w, ap);
        });
    return;
  }
  // The old failure is cleared in the same step, so the next frame shows the loading button
  // without a stale message below the field.
  st.busy = true;
  st.error.reset();
  window.refresh();
  tasks::start_window_task(
      app, handle, [on_submit, text] { return (*on_submit)(text); },
      [op, after, confirm_draft](auto result, ui::Window& w, ui::App& ap) {
        // Reset ahead of the result test: after a failure the guard at the top would otherwise
        // refuse every further try.
        op->state.busy = false;
        if (!result) {
          // The answer's closure shares ownership of the prompt, so writing here is valid even if
          // the dialog was dismissed while the task ran.
          op->state.error = api::shown_error_text(result.error());
          w.refresh();
          return;
        }
        confirm_draft(ap);
        // Cancel or a dismissal may have closed the prompt in the meantime; closing once more
        // could then hit another dialog that is open by now.
        if (!op->state.closed) {
          op->state.closed = true;
          ui::kit::close_dialog(w);
        }
        // Follows each success, also when the prompt was dismissed before the answer came.
        if (*after) (*after)(w, ap);
      });
}

void render_prompt_dialog(const std::shared_ptr<PromptDialogContent>& op, ui::kit::Dialog& d, ui::Window& w, ui::App& a) {
  const ui::Look look(a);
  const auto& c = look.c();
  d.width = 520 * look.z;
  d.close_button = false;
  d.title = title_text(look, op->request.title);
  // Only the first frame places the cursor and takes the focus. Doing it at every frame would
  // throw the cursor back to the end while the user types.
  if (!op->focused) {
    op->focused = true;
    a.update_in(op->state.input, &w, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) {
      // Either the whole text is selected, so that typing replaces it, or the cursor goes behind
      // the last character, ready to append.
      if (op->request.select_all) s.select_all(icx);
      else s.move_to(s.text().size(), false, icx);
      s.focus(w, icx);
    });
  }
  // The message explains the field below it: quieter and smaller than a confirmation's question.
  if (op->request.hint)
    d.content.push_back(ui::div()
                            .id("prompt-message")
                            .text_size(look.px(12))
                            .text_color(ui::hsla(c.fg_subtle()))
                            .child(ui::text(*op->request.hint).whitespace_normal()));
  // Enter in the field submits: the field would otherwise take it for itself.
  d.content.push_back(ui::div()
                          .id("prompt-field")
                          .capture_action<ui::kit::input::Enter>(
                              [op](const ui::kit::input::Enter&, ui::Window& win, ui::App& app2) {
                                PromptState::submit(op, std::nullopt, win, app2);
                              })
                          .child(ui::kit::text_input(op->state.input).id("prompt-input")));
  if (op->state.error)
    d.content.push_back(ui::div()
                            .id("prompt-error")
                            .text_size(look.px(12))
                            .text_color(ui::hsla(c.danger()))
                            .child(ui::text(*op->state.error).whitespace_normal()));
  auto buttons = footer();
  if (op->request.clear_label)
    buttons = std::move(buttons).child(cancel_button("prompt-clear", *op->request.clear_label)
                                           .on_click([op](const ui::ClickEvent&, ui::Window& win, ui::App& app2) {
                                             // Goes through the same check and draft handling as
                                             // any other text; it just does not read the field.
                                             PromptState::submit(op, std::string(), win, app2);
                                           }));
  d.footer = std::move(buttons)
                 .child(cancel_button("prompt-cancel", "Cancel").on_click([op](const ui::ClickEvent&, ui::Window& win, ui::App& app2) {
                   // Cancel drops what was typed; a press outside or Escape keeps it for the next time.
                   if (!op->draft_key.empty()) drafts::Drafts::confirm(app2, op->draft_key);
                   // Tells a submission still under way that its prompt is gone, so that its
                   // success does not close a dialog again.
                   op->state.closed = true;
                   close_top(win, app2);
                 }))
                 .child(ok_button("prompt-submit", op->request.submit_label)
                            .loading(op->state.busy)
                            .on_click([op](const ui::ClickEvent&, ui::Window& win, ui::App& app2) {
                              PromptState::submit(op, std::nullopt, win, app2);
                            }));
  // Covers the ways out that press no button. The draft is left alone here, which is what sets
  // them apart from Cancel.
  d.on_dismiss = [op](ui::Window&, ui::App&) { op->state.closed = true; };
}

// The steps depend on each other: the field must exist before it can be filled, the draft is
// looked up before filling, and changes are listened to only once the starting text is in.
void open_prompt(PromptRequest request, ui::Window& window) {
  auto op = std::make_shared<PromptDialogContent>();
  op->request = std::move(request);
  ui::App& app = window.app();
  op->state.input = app.new_view<ui::kit::InputState>([&](ui::Context<ui::kit::InputState>&) {
    ui::kit::InputState s;
    s.placeholder(op->request.placeholder);
    return s;
  });
  std::string text = op->request.text;
  if (op->request.keep_draft) {
    // Title "Rename" with the text "notes" gives "prompt:Rename", a line break and "notes", so the
    // same question about another starting text has a draft of its own.
    op->draft_key = op->request.draft_key.empty() ? "prompt:" + op->request.title + "\n" + op->request.text
                                                  : op->request.draft_key;
    // A kept draft wins over the request's text, but `request.text` itself stays unchanged and
    // remains the text that counts as unedited.
    if (const auto* draft = drafts::Drafts::find(app, op->draft_key); draft && draft->field("text"))
      text = *draft->field("text");
  }
  app.update_in(op->state.input, &window, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& cx) {
    s.set_text(text, cx);
  });
  if (!op->draft_key.empty()) {
    // The subscription belongs to the prompt and ends with it. Its closure copies the key and
    // texts instead of holding the prompt, which would otherwise keep itself alive.
    op->typed = app.add_subscriber(
        op->state.input.id(), typeid(ui::kit::InputChangeEvent),
        [key = op->draft_key, opened = op->request.text, label = op->request.title](const void* ev, ui::App& a) {
          const auto& typed = static_cast<const ui::kit::InputChangeEvent*>(ev)->text;
          // Typing back to the text the request came with leaves nothing worth keeping, so the
          // draft goes, even if the field was filled from a draft.
          if (typed == opened) drafts::Drafts::confirm(a, key);
          else drafts::Drafts::keep(a, key, label, {{"text", typed}});
        });
  }
  ui::kit::open_dialog(window, [op](ui::kit::Dialog& d, ui::Window& w, ui::App& a) { render_prompt_dialog(op, d, w, a); });
}

}  // namespace views::dialogs
