#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/tooltip.hpp"
#include "ui/ui.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The small views that rows, chips and icon buttons show when the pointer rests on them.
namespace views::ui {

// Nothing: what a silenced tooltip shows.
struct NoTooltip {
  static constexpr std::string_view kTypeName = "vasdel_desktop::views::sidebar::NoTooltip";
  ui::AnyElement render(ui::Window&, ui::Context<NoTooltip>&) { return ui::div(); }
};

// A place's name and the folder it is in, on a menu card; nothing while tooltips are hidden.
struct PlaceHint {
  static constexpr std::string_view kTypeName = "vasdel_desktop::views::pages::listing::PlaceHint";
  std::string title;
  std::string detail;
  ui::AnyElement render(ui::Window& window, ui::Context<PlaceHint>& cx);
  static ui::kit::TooltipBuilder build_tooltip(std::string title, std::string detail);
};

// The foot of a popup card: the same rule, then one line of `fg-muted` text at most 360 × zoom
// wide, cut with "…".
std::vector<ui::AnyElement> render_divider_caption(ui::App& app, std::string text);

// An owned text as a text child element (the cards' headings and one-line texts).
ui::AnyElement wrap_owned_text_element(std::string text);

// A row's text tooltip: `NoTooltip` while either tooltip flag is set.
ui::kit::TooltipBuilder build_row_tooltip(std::shared_ptr<const std::string> text);
// The kit's text tooltip, shown whatever the flags say (icon buttons): made with the rows'
// tooltips in blocks/tips.hpp.
using ui::build_text_tooltip;
using ui::build_text_tooltip_owned;

}  // namespace views::ui

namespace views::sidebar {

// The lower half of a hint card: a menu-line rule reaching 8 × zoom past the card's content on
// both sides, then the text in `fg-muted`, wrapping at 360 × zoom.
std::vector<ui::AnyElement> render_hint_body(ui::App& app, std::string text);

}  // namespace views::sidebar

namespace views::sidebar::tabs {

// A heading and a body on a small card in the menu's colours (a sidebar tab's hover text);
// nothing while a menu is open.
struct TextHint {
  static constexpr std::string_view kTypeName = "vasdel_desktop::views::sidebar::tabs::TextHint";
  std::string title;
  std::string detail;
  ui::AnyElement render(ui::Window& window, ui::Context<TextHint>& cx);
  static ui::kit::TooltipBuilder build_tooltip(std::string title, std::string detail);
};

}  // namespace views::sidebar::tabs
