/*
 * Turns icon names into SVG elements: the name becomes an asset path, the path is set on a fresh
 * element, then size and tint follow. The carets build on that and take their size from the zoom
 * in `Look`. Builders receive elements by value and move them through each styling call, so a
 * caller goes on with the returned element, not the one it passed in.
 */
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <numbers>

#include "views/blocks/look.hpp"

namespace views::ui {

std::string icon_path(std::string_view name) {
  std::string out;
  // The 10 is 6 bytes for "icons/" plus 4 for ".svg": "caret" reserves 15, exactly the length of
  // "icons/caret.svg".
  out.reserve(name.size() + 10);
  out += "icons/";
  out += name;
  out += ".svg";
  return out;
}

ui::Svg make_icon(std::string_view name, float size, ui::Hsla color) {
  return set_icon_path(ui::svg(), icon_path(name)).size(ui::px(size)).flex_none().text_color(color);
}

ui::Svg set_icon_path(ui::Svg icon, std::string path) { return std::move(icon).path(path); }

ui::Svg tint_on_group_hover(ui::Svg icon, std::string_view group, const theme::ThemeColors& colors) {
  return std::move(icon).set_group_hover(std::string(group), ui::HoverStyle().text_color(hsla(colors.fg())));
}

ui::Svg tint_danger_on_group_hover(ui::App& app, ui::Svg icon, std::string_view group) {
  const Look look(app);
  return std::move(icon).set_group_hover(std::string(group), ui::HoverStyle().text_color(hsla(look.c().danger())));
}

ui::Svg make_caret_icon(ui::App& app, bool open) {
  const Look look(app);
  auto icon = make_icon("caret", look.zoomed(10), hsla(look.c().fg_faint()));
  if (open) return icon;
  return std::move(icon).rotate(-std::numbers::pi_v<float> / 2);
}

ui::Div make_disclosure_caret(ui::App& app, bool open) {
  return ui::div().flex_none().flex_row().h_full().items_center().child(make_caret_icon(app, open));
}

ui::AnyElement make_icon_with_badge(ui::App& app, ui::AnyElement icon, ui::AnyElement badge, ui::Hsla badge_color,
                                    std::optional<BadgeHover> hover, float scale) {
  // At zoom 1 and scale 1 the box is 14 wide and the badge spans 7 to 18 across it, so the right
  // margin of 3 covers all but 1 of the 4 that stick out.
  const float z = Look(app).z * scale;
  auto box = ui::div()
                 .relative()
                 .flex_none()
                 .size(ui::px(14 * z))
                 .mr(ui::px(3 * z))
                 .flex_row()
                 .items_center()
                 .justify_center()
                 .child(std::move(icon));
  // Without a badge, `badge_color` and `hover` have no effect.
  if (!badge) return box;
  auto dot = ui::div()
                 .absolute()
                 .right(ui::px(-4 * z))
                 .bottom(ui::px(-3 * z))
                 .size(ui::px(11 * z))
                 .flex_row()
                 .items_center()
                 .justify_center()
                 .rounded_full()
                 .bg(badge_color)
                 .child(std::move(badge));
  // The badge covers part of the icon with an opaque-looking disc, so its fill has to change along
  // with the row's or it would stand out while hovered.
  if (hover) dot = std::move(dot).group_hover(hover->group, ui::HoverStyle().bg(hover->color));
  return std::move(box).child(std::move(dot));
}

}  // namespace views::ui
