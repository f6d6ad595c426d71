#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "theme/colors.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The smallest builders: a named one-colour icon, the carets of collapsible rows, and an icon
// with a small round badge. Sizes passed in are used as they are; sizes of their own follow the
// UI zoom.
namespace views::ui {

// "icons/" + name + ".svg".
std::string icon_path(std::string_view name);

// The icon `name`, `size` square, not flexing, tinted `color`.
ui::Svg make_icon(std::string_view name, float size, ui::Hsla color);
// The icon element with `path` as its picture, in place of any it had.
ui::Svg set_icon_path(ui::Svg icon, std::string path);

// `icon` drawn in the theme's `fg` while any element of the hover group `group` is under the
// pointer; the group hover it had before is replaced.
ui::Svg tint_on_group_hover(ui::Svg icon, std::string_view group, const theme::ThemeColors& colors);
// The same in the current theme's `danger`.
ui::Svg tint_danger_on_group_hover(ui::App& app, ui::Svg icon, std::string_view group);

// The caret at 10 × zoom in `fg-faint`; turned a quarter left (pointing right) when closed.
ui::Svg make_caret_icon(ui::App& app, bool open);

// The caret in a box as tall as its parent, so every caret of a list takes the same room.
ui::Div make_disclosure_caret(ui::App& app, bool open);

struct BadgeHover {
  std::string group;  // the hover group of the row around the icon
  ui::Hsla color;     // the badge's background while that group is hovered
};

// `icon` in a 14 × scale × zoom box; with a badge, a circle 11 × scale × zoom that sticks out
// past the bottom-right corner, filled `badge_color` (or the hover colour while the row is
// hovered). An empty `badge` draws the icon box alone.
ui::AnyElement make_icon_with_badge(ui::App& app, ui::AnyElement icon, ui::AnyElement badge, ui::Hsla badge_color,
                                    std::optional<BadgeHover> hover, float scale);

}  // namespace views::ui
