/*
 * Assembles the chip from left to right, glyph (with its badge, if any) first and label last,
 * passing its sizes through the look so they follow the zoom.
 */
#include "views/common/app/tab_chip.hpp"

#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"

namespace views::pages::app_settings {

using ui::hsla;

ui::Div make_sample_tab(ui::App& app, std::optional<std::string_view> tool, std::optional<records::AgentActivity> status,
                        std::uint32_t number, std::optional<std::string> name, records::TabNaming naming, bool selected) {
  const ui::Look look(app);
  const auto& c = look.c();
  ui::AnyElement glyph = tool ? ui::make_agent_tool_logo(app, *tool, look.zoomed(14))
                              : ui::make_icon("terminal", look.zoomed(14), hsla(selected ? c.fg() : c.fg_subtle()));
  // The colour passed with the badge is the selected chip's own fill; an unselected chip paints
  // none, so the panel colour is used. Keep it in step with the background set below.
  if (status)
    glyph = ui::make_icon_with_badge(app, std::move(glyph), ui::make_finished_or_status_icon(app, *status, false, look.zoomed(9)),
                                         hsla(selected ? c.control_active() : c.panel()), std::nullopt, 1.0f);
  auto chip = ui::div()
                  .flex_row()
                  .items_center()
                  .flex_none()
                  .gap(look.px(6))
                  .h(look.px(28))
                  .pl(look.px(10))
                  .pr(look.px(10))
                  .rounded(look.px(6))
                  .text_size(look.px(12))
                  .font_medium()
                  .whitespace_nowrap()
                  .text_color(hsla(selected ? c.fg() : c.fg_subtle()))
                  .child(std::move(glyph));
  if (selected) chip = std::move(chip).bg(hsla(c.control_active()));
  const std::string digits = std::to_string(number);
  // Past this return the name is known to be set, which the dereference at the end relies on. With
  // number 3 and name "build", Number gives "3", Both gives "3" then "build", and Agent gives
  // "build".
  if (!name || naming == records::TabNaming::Number) return std::move(chip).child(ui::text(digits));
  // A child of its own, so that the faint colour applies to the digits alone.
  if (naming == records::TabNaming::Both)
    chip = std::move(chip).child(ui::div().flex_none().text_color(hsla(c.fg_faint())).child(ui::text(digits)));
  return std::move(chip).child(ui::text(std::move(*name)));
}

}  // namespace views::pages::app_settings
