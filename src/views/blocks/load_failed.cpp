/*
 * Builds the elements shown where a load or another call has failed, and the line shown while an
 * answer is still awaited. The sentence comes from `could_not`, and the layout from one of two
 * functions: `render_failed` for a left-aligned column whose padding its caller picks,
 * `render_failed_note` for a centred one. The other failure functions only choose the verb, the
 * padding and the ids before passing on to these. Both layouts end in `render_retry_button`, which
 * takes over the handler; no state is kept here between calls.
 */
#include "views/blocks/load_failed.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <string>

#include "ui/kit/button.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {

ui::Div render_still_waiting(ui::App& app, std::string id, std::string_view what) {
  const Look look(app);
  return ui::div()
      .id(std::move(id))
      .text_size(look.px(12))
      .text_color(hsla(look.c().fg_muted()))
      .child(ui::text("Still waiting for the host to send " + std::string(what) + "\u2026"));
}

ui::AnyElement render_retry_button(std::string id, ui::Handler<ui::ClickEvent> on_retry) {
  return ui::AnyElement(ui::kit::button(std::move(id), "Retry").cursor(ui::Cursor::PointingHand).on_click(std::move(on_retry)));
}

namespace {

// "Could not <what>: <reason>."
std::string could_not(std::string_view what, std::string_view reason) {
  // `what` has to begin with a verb and `reason` has to come without its full stop, as one is
  // added here: "load the board" and "the server did not answer" give "Could not load the board:
  // the server did not answer."
  std::string line = "Could not ";
  line += what;
  line += ": ";
  line += reason;
  line += '.';
  return line;
}

// `id` is used twice, bare for the column and with "-retry" for the button, so two failures drawn
// together need ids that differ. `what` and `reason` are copied into the sentence during the call,
// so the views need not outlive it.
ui::AnyElement render_failed(ui::App& app, std::string_view what, std::string_view reason,
                             ui::Handler<ui::ClickEvent> on_retry, std::string_view id, ui::Length padding) {
  const Look look(app);
  std::string line = could_not(what, reason);
  return ui::AnyElement(ui::div()
                            .id(std::string(id))
                            .p(padding)
                            .flex_col()
                            .items_start()
                            .gap(ui::rems(0.75f))
                            .child(ui::div().text_color(hsla(look.c().fg_subtle())).child(ui::text(std::move(line)).whitespace_normal()))
                            .child(render_retry_button(std::string(id) + "-retry", std::move(on_retry))));
}

}  // namespace

ui::AnyElement render_load_failed(ui::App& app, std::string_view subject, std::string_view reason,
                                  ui::Handler<ui::ClickEvent> on_retry, std::string_view id) {
  // The joined string is a temporary that lives until the whole return expression is done, long
  // enough for the view `render_failed` takes of it.
  return render_failed(app, "load " + std::string(subject), reason, std::move(on_retry), id, ui::rems(2));
}

ui::AnyElement render_failed_note(ui::App& app, std::string sentence, ui::Handler<ui::ClickEvent> on_retry,
                                  std::string id, std::string retry_id) {
  const Look look(app);
  return ui::AnyElement(ui::div()
                            .id(std::move(id))
                            .w_full()
                            .py(ui::rems(2.5f))
                            .px(ui::rems(1))
                            .flex_col()
                            .items_center()
                            .gap(ui::rems(0.75f))
                            .text_size(look.px(13))
                            .text_color(hsla(look.c().fg_subtle()))
                            // A message of two lines keeps to the axis of the Retry under it.
                            .text_center()
                            .child(ui::text(std::move(sentence)).whitespace_normal())
                            .child(render_retry_button(std::move(retry_id), std::move(on_retry))));
}

ui::AnyElement render_page_load_failed(ui::App& app, std::string_view subject, std::string_view reason,
                                       ui::Handler<ui::ClickEvent> on_retry, std::string_view id) {
  return render_failed_note(app, could_not("load " + std::string(subject), reason), std::move(on_retry), std::string(id),
                            std::string(id) + "-retry");
}

ui::AnyElement render_part_load_failed(ui::App& app, std::string_view subject, std::string_view reason,
                                       ui::Handler<ui::ClickEvent> on_retry, std::string_view id) {
  return render_failed(app, "load " + std::string(subject), reason, std::move(on_retry), id, ui::px(0));
}

ui::AnyElement render_call_failed(ui::App& app, std::string_view what, std::string_view reason,
                                  ui::Handler<ui::ClickEvent> on_retry, std::string_view id) {
  // No "load " is put in front here, so the caller's `what` brings its own verb.
  return render_failed(app, what, reason, std::move(on_retry), id, ui::rems(0.75f));
}

}  // namespace views::ui
