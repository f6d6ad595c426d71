#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace views::ui {

// The update steps that hand a text, captured by a step that has finished (a background job, a
// deferral, a click that reached its view through a weak handle), to an input: a single-line
// input takes it through `set_input_text`, any input through `replace_input_text`.
void apply_input_text(::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, std::string text,
                      ::ui::Window* window = nullptr);
void apply_replace_input_text(::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, std::string text,
                              ::ui::Window* window = nullptr);

// Puts `text` into a text input when it differs from what the input holds, the caret at its end,
// in `window` when given (a step that needs the input's window), and tells no one of a change:
// the user did not type it.
void set_input_text(::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, std::string text,
                    ::ui::Window* window = nullptr);

// A one-shot filler for a step that ends later: run, it puts the captured text into the input
// (`set_input_text`); the text is taken by the first run, and a later run does nothing.
std::function<void(::ui::App&, const ::ui::View<::ui::kit::InputState>&, ::ui::Window*)> deferred_set_input_text(
    std::string text);

// Puts `text` into a text input whatever it held, dropping any composition, the caret at its end;
// tells no one of a change.
void replace_input_text(::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, std::string text,
                        ::ui::Window* window = nullptr);

// A text input just made takes `text` as its content, the caret at its end; tells no one of a
// change.
void set_input_default_text_owned(::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, std::string text);

// The state's placeholder becomes `text`; the one it had is dropped.
void set_owned_input_placeholder(::ui::kit::InputState& state, std::string text);

// Shows `placeholder` in a text input while it is empty.
void update_input_placeholder(::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, std::string placeholder);

}  // namespace views::ui
