/*
 * Creates the inputs of form fields and rewrites their text in place. Folding works out the new
 * text and caret from the input's current state, then sets both through
 * `set_input_text_and_caret`, so the caret never refers to the old text.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/common/title_input.hpp"

#include "views/blocks/ui/input_text.hpp"
#include "views/model/text/line_breaks.hpp"

namespace views::ui {

ui::View<ui::kit::InputState> make_form_input(ui::App& app, std::string placeholder, std::string text) {
  auto input = app.new_view<ui::kit::InputState>([&](ui::Context<ui::kit::InputState>&) {
    ui::kit::InputState state;
    state.placeholder(std::move(placeholder));
    return state;
  });
  // Set after creation because the call needs the view's handle; an empty `text` leaves the new
  // input untouched.
  if (!text.empty()) ui::set_input_default_text_owned(app, input, std::move(text));
  return input;
}

}  // namespace views::ui

namespace views::pages::issue {

::ui::View<::ui::kit::InputState> new_title_input_state(::ui::App& app, std::string placeholder) {
  return app.new_view<::ui::kit::InputState>([&](::ui::Context<::ui::kit::InputState>&) {
    ::ui::kit::InputState state;
    state.placeholder(std::move(placeholder)).multi_line(1, 12);
    return state;
  });
}

}  // namespace views::pages::issue

namespace views::ui {

void fold_line_breaks(const ::ui::View<::ui::kit::InputState>& input, ::ui::Window& window, ::ui::App& app) {
  const auto& state = app.read(input);
  auto folded = text::fold_line_breaks(state.text(), state.cursor());
  // Also ends the round: if setting the folded text brings another call, that one finds no line
  // breaks and stops here.
  if (!folded) return;
  set_input_text_and_caret(input, std::move(folded->text), folded->cursor, window, app);
}

void set_input_text_and_caret(const ::ui::View<::ui::kit::InputState>& input, std::string text, std::size_t caret,
                              ::ui::Window& window, ::ui::App& app) {
  app.update_in(input, &window, [&](::ui::kit::InputState& s, ::ui::Context<::ui::kit::InputState>& icx) {
    s.replace_text(std::move(text), {caret, caret}, icx);
  });
}

}  // namespace views::ui
