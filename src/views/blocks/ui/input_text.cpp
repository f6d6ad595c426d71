#include "views/blocks/ui/input_text.hpp"

#include <utility>

namespace views::ui {

void set_input_text(::ui::App& app, const ::ui::View<::ui::kit::InputState>& input, std::string text,
                    ::ui::Window* window) {
  app.update_in(input, window, [&](::ui::kit::InputState& state, ::ui::Context<::ui::kit::InputState>& cx) {
    state.set_text(std::move(text), cx);
  });
}

}  // namespace views::ui
