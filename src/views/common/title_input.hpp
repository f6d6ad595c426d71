#pragma once

#include <cstddef>
#include <string>

#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The text fields of forms: titles edited in a box that wraps and grows with them (1 to 12 rows)
// while staying one line of text, and plain one-line fields.
namespace views::ui {

// A one-line field's input with that placeholder, holding `text` to begin with.
ui::View<ui::kit::InputState> make_form_input(ui::App& app, std::string placeholder, std::string text = {});

}  // namespace views::ui

namespace views::pages::issue {

// A title field's input with that placeholder.
::ui::View<::ui::kit::InputState> new_title_input_state(::ui::App& app, std::string placeholder);

}  // namespace views::pages::issue

namespace views::ui {

// Turns the line breaks in the input's text into spaces (none beside a space or at either end)
// and keeps the cursor among the same characters; an input without line breaks is left as it is.
// Called on every change of a title field, before the change is acted on; the new text is set in
// `window`, the window that shows the field.
void fold_line_breaks(const ::ui::View<::ui::kit::InputState>& input, ::ui::Window& window, ::ui::App& app);

// Replaces the input's whole text and puts an empty selection at byte `caret` of the new text, in
// one update of the input in `window`.
void set_input_text_and_caret(const ::ui::View<::ui::kit::InputState>& input, std::string text, std::size_t caret,
                              ::ui::Window& window, ::ui::App& app);

}  // namespace views::ui
