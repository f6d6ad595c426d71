#include "views/context/sentence_part.hpp"

#include "views/blocks/controls.hpp"
#include "views/blocks/look.hpp"

namespace views::context {

ui::AnyElement build_sentence_part(ui::App& app, const state::vasdel_command::PhrasePart& part) {
  namespace vc = state::vasdel_command;
  const blocks::Look look(app);
  if (const auto* plain = std::get_if<vc::Plain>(&part)) return ui::AnyElement(ui::text(plain->text));
  if (const auto* strong = std::get_if<vc::Emphasised>(&part))
    return ui::AnyElement(
        ui::div().font_weight(500).text_color(blocks::hsla(look.c().fg_muted())).child(ui::text(strong->text)));
  return ui::AnyElement(blocks::render_placeholder_bar(app, look.zoomed(80)));
}

}  // namespace views::context
