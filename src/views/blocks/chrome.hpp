#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Page furniture: the round icon button of window chrome and pane headers, the card that groups
// rows, the room the page header keeps for the context toggle, and the search field.
namespace views::ui {

// A square icon button: `box` × zoom with the icon centred in it at `icon_size` × zoom, a circle
// or corners of `radius` × zoom, not flexing. Enabled: the pointer cursor and the `hover`
// background under the pointer. Callers add the click, the tooltip and any other style.
struct IconButton {
  std::string id;
  std::string_view icon = {};
  ui::Hsla color = {};
  float box = 28;
  float icon_size = 16;
  std::optional<float> radius = std::nullopt;  // none: a circle
  bool enabled = true;
  bool zoomed = true;  // false: plain pixels, for views drawn at a scale of their own
  std::optional<ui::Hsla> hover = std::nullopt;  // none: the theme's `hover`
};
ui::Div build_icon_button(const Look& look, const IconButton& button);
// The same box around a drawn mark of its own (an entity's icon, a status glyph) in place of
// `icon`; `icon`, `color` and `icon_size` are then unused.
ui::Div build_icon_button(const Look& look, const IconButton& button, ui::AnyElement content);

// A 28 × zoom circle holding the icon at 16 × zoom (`fg` when active, else `fg-subtle`), with the
// tooltip; active: `control-active` background; enabled: pointer cursor and the `hover`
// background under the pointer; not enabled: opacity 0.4. Callers add the click.
TipDiv render_icon_button(ui::App& app, std::string id, std::string_view icon, bool active, bool enabled,
                          std::string tooltip);

// A square button `size` wide and high (the caller scales it by the zoom), corners 6 × zoom, the
// icon centred at 14 × zoom in `fg-subtle`, the `hover` background under the pointer. Callers add
// the click.
ui::Div render_icon_button_sized(ui::App& app, std::string id, std::string_view icon, ui::Length size);
// The same button under the name the notice card calls it by.
ui::Div render_square_icon_button(ui::App& app, std::string id, std::string_view icon, ui::Length size);

// The children in a rounded, bordered column, a thin rule between two neighbours.
ui::Div render_card(ui::App& app, std::vector<ui::AnyElement> children);

// A style whose only setting is the border colour: the theme's accent. The home composer lays it
// over its frame while files are dragged over it.
ui::HoverStyle accent_border_style(ui::App& app);

// Whether the main window shows its context toggle in the page card's upper right corner: its
// layout writes it on every render; page headers and the workbench's tab bar read it to keep
// room for the toggle at their right end.
bool& context_toggle_visible(ui::App& app);

// A 28 × zoom framed row: the "search" icon and the kit's one-line input bound to `input`.
ui::Div render_search_field(ui::App& app, ui::View<ui::kit::InputState> input);
// The same, 240 × zoom wide.
ui::AnyElement render_search_field_240(ui::App& app, ui::View<ui::kit::InputState> input);

}  // namespace views::ui
