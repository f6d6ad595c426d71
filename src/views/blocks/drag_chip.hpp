#pragma once

#include <cstdint>
#include <string>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The chip that follows the pointer while something is dragged: the dragged item's label on one
// line, 28 × zoom high, corners of 6 × zoom, a 1-pixel border. Every drag preview draws it.
namespace views::ui {

// A menu chip (page links, tabs, panes) has the menu's colours, 10 × zoom of padding at each side
// and its label at 12 × zoom, medium. A row chip (the sidebar's rows) has the menu's colours too,
// its label muted at 13 × zoom, medium, half a rem of padding at each side, and is at most 500
// pixels wide at any zoom, the label cut short.
enum class DragChipKind : std::uint8_t { Menu, Row };

struct DragChip {
  DragChipKind kind = DragChipKind::Menu;
  std::string id;  // the element id a test finds the chip by; empty for none
  bool shadow = false;
};

ui::Div render_drag_chip(ui::App& app, std::string label, const DragChip& chip);

}  // namespace views::ui
