/*
 * Puts texts and placeholders into text inputs by running a step on the input's state. A text ends
 * in one of two state calls: set_text, or replace_text with an explicit caret range. The apply
 * forms and the deferred filler reach the state only through set_input_text and
 * replace_input_text.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/blocks/ui/input_text.hpp"

#include <memory>
#include <optional>
#include <utility>

namespace views::ui {

void set_input_text(::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, std::string text,
                    ::ui::Window* window) {
  app.update_in(input, window, [&](::ui::kit::InputState& state, ::ui::Context<::ui::kit::InputState>& cx) {
    state.set_text(std::move(text), cx);
  });
}

void apply_input_text(::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, std::string text,
                      ::ui::Window* window) {
  set_input_text(app, input, std::move(text), window);
}

void apply_replace_input_text(::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, std::string text,
                              ::ui::Window* window) {
  replace_input_text(app, input, std::move(text), window);
}

std::function<void(::ui::App&, const ::ui::View<::ui::kit::InputState>&, ::ui::Window*)> deferred_set_input_text(
    std::string text) {
  // std::function needs a copyable callable, so the text sits in a shared slot: copies of the
  // filler share it, and one run empties it for them all.
  auto held = std::make_shared<std::optional<std::string>>(std::move(text));
  return [held](::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, ::ui::Window* window) {
    if (!*held) return;
    std::string taken = std::move(**held);
    // Moving the string out leaves the optional engaged, so the reset is what marks it taken;
    // coming before the input is touched, it makes a nested run do nothing.
    held->reset();
    apply_input_text(app, input, std::move(taken), window);
  };
}

void replace_input_text(::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, std::string text,
                        ::ui::Window* window) {
  app.update_in(input, window, [&](::ui::kit::InputState& state, ::ui::Context<::ui::kit::InputState>& cx) {
    // The length is read before the text is moved from; two equal ends put the caret after the
    // last byte, {3, 3} for "abc".
    const std::size_t end = text.size();
    state.replace_text(std::move(text), {end, end}, cx);
  });
}

void set_owned_input_placeholder(::ui::kit::InputState& state, std::string text) { state.placeholder(std::move(text)); }

void update_input_placeholder(::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, std::string placeholder) {
  input.update(app, [&](::ui::kit::InputState& state, ::ui::Context<::ui::kit::InputState>& cx) {
    set_owned_input_placeholder(state, std::move(placeholder));
    // The placeholder setter is given no context, so the notification has to come from here.
    cx.notify();
  });
}

void set_input_default_text_owned(::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, std::string text) {
  app.update(input, [&](::ui::kit::InputState& s, ::ui::Context<::ui::kit::InputState>& cx) { s.set_text(std::move(text), cx); });
}

}  // namespace views::ui
