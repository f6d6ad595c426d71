/*
 * Makes the action chip out of the shared button: the tone byte picks one of two button styles,
 * and the zoomed vertical padding is set on the result.
 */
#include "views/blocks/tone_chip.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/buttons.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {

ui::Div render_tone_chip(ui::App& app, std::string id, std::optional<std::string_view> icon, std::string label,
                         std::uint8_t tone) {
  const ButtonStyle style = tone == 0 || tone == 2 ? ButtonStyle::Accent : ButtonStyle::Control;
  return render_button(app, std::move(id), icon, std::move(label), style).py(Look(app).px(6));
}

}  // namespace views::ui
