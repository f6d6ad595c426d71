#include "views/dialogs.hpp"

#include <memory>

#include "ui/kit/button.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "ui/kit/text_input.hpp"
#include "views/blocks/look.hpp"
#include "views/host_call.hpp"

namespace views::dialogs {

namespace {

struct PromptState {
  PromptOptions options;
  ui::View<ui::kit::InputState> input;
  bool busy = false;
  bool closed = false;
  std::optional<std::string> error;
};

void submit(const std::shared_ptr<PromptState>& st, ui::Window& window, ui::App& app) {
  if (st->busy || st->closed || !st->options.submit) return;
  st->busy = true;
  st->error.reset();
  std::weak_ptr<PromptState> weak = st;
  auto done = [weak](const core::AppError* failure, ui::Window& w, ui::App& a) {
    auto s = weak.lock();
    if (!s || s->closed) return;
    s->busy = false;
    if (failure) {
      s->error = format_failure_text(s->options.failure_sentence.value_or("Not saved"), *failure);
      w.refresh();
      return;
    }
    s->closed = true;
    ui::kit::close_dialog(w);
    (void)a;
  };
  const std::string text = app.read(st->input).text();
  st->options.submit(text, window, app, std::move(done));
  window.refresh();
}

}  // namespace

void open_prompt(PromptOptions options, ui::Window& window) {
  auto st = std::make_shared<PromptState>();
  st->options = std::move(options);
  ui::App& app = window.app();
  st->input = app.new_view<ui::kit::InputState>([&](ui::Context<ui::kit::InputState>&) {
    ui::kit::InputState s;
    s.placeholder(st->options.placeholder);
    return s;
  });
  app.update_in(st->input, &window, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& cx) {
    s.set_text(st->options.initial_text, cx);
    s.select_all(cx);
  });
  ui::kit::open_dialog(window, [st](ui::kit::Dialog& d, ui::Window&, ui::App& a) {
    const blocks::Look look(a);
    const auto& c = look.c();
    d.title = ui::text(st->options.title);
    if (st->options.message)
      d.content.push_back(ui::div().text_size(look.px(13)).text_color(blocks::hsla(c.fg_subtle())).child(
          ui::text(*st->options.message).whitespace_normal()));
    // Enter in the field submits: the field would otherwise take it for itself.
    d.content.push_back(ui::div()
                            .id("prompt-field")
                            .capture_action<ui::kit::input::Enter>(
                                [st](const ui::kit::input::Enter&, ui::Window& w, ui::App& app) { submit(st, w, app); })
                            .child(ui::kit::text_input(st->input).id("prompt-input")));
    if (st->error)
      d.content.push_back(ui::div().id("prompt-error").text_size(look.px(12)).text_color(blocks::hsla(c.danger())).child(
          ui::text(*st->error).whitespace_normal()));
    d.footer = ui::div()
                   .flex_row()
                   .justify_end()
                   .gap(ui::rems(0.5f))
                   .child(ui::kit::button("prompt-cancel", "Cancel").ghost().on_click([st](const ui::ClickEvent&, ui::Window& w, ui::App&) {
                     st->closed = true;
                     ui::kit::close_dialog(w);
                   }))
                   .child(ui::kit::button("prompt-confirm", st->options.confirm_label)
                              .primary()
                              .loading(st->busy)
                              .on_click([st](const ui::ClickEvent&, ui::Window& w, ui::App& app2) { submit(st, w, app2); }));
    d.on_confirm = [st](ui::Window& w, ui::App& app2) { submit(st, w, app2); };
    d.on_dismiss = [st](ui::Window&, ui::App&) { st->closed = true; };
  });
  // After the dialog took the focus for itself: the field gets it.
  app.update_in(st->input, &window, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& cx) { s.focus(window, cx); });
}

void open_confirm(ConfirmRequest request, std::function<void(ui::Window&, ui::App&)> action, ui::Window& window,
                  bool danger) {
  auto req = std::make_shared<ConfirmRequest>(std::move(request));
  auto act = std::make_shared<std::function<void(ui::Window&, ui::App&)>>(std::move(action));
  ui::kit::open_dialog(window, [req, act, danger](ui::kit::Dialog& d, ui::Window&, ui::App& a) {
    const blocks::Look look(a);
    d.title = ui::text(req->title);
    if (!req->detail.empty())
      d.content.push_back(ui::div().text_size(look.px(13)).text_color(blocks::hsla(look.c().fg_subtle())).child(
          ui::text(req->detail).whitespace_normal()));
    auto ok = ui::kit::button("confirm-ok", req->confirm_label)
                  .variant(danger ? ui::kit::ButtonVariant::Danger : ui::kit::ButtonVariant::Primary)
                  .on_click([act](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
                    ui::kit::close_dialog(w);
                    if (*act) (*act)(w, app);
                  });
    d.footer = ui::div()
                   .flex_row()
                   .justify_end()
                   .gap(ui::rems(0.5f))
                   .child(ui::kit::button("confirm-cancel", "Cancel").ghost().on_click(
                       [](const ui::ClickEvent&, ui::Window& w, ui::App&) { ui::kit::close_dialog(w); }))
                   .child(std::move(ok));
    d.on_confirm = [act](ui::Window& w, ui::App& app) {
      ui::kit::close_dialog(w);
      if (*act) (*act)(w, app);
    };
  });
}

}  // namespace views::dialogs
