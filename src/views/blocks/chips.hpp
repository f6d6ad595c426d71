#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Chips, pills and small detail elements of pages, one per entry of a list: filter chips, check
// counts, the detail lines of a heavy-queue entry and the characters of a pairing code.
namespace views::ui {

// An icon button: a `size` square (zoom included) with the icon at 14 × zoom in `fg-subtle`,
// corners of 6 × zoom, the pointer cursor and the `hover` background under the pointer.
ui::Div make_icon_box(ui::App& app, std::string id, std::string_view icon, float size);

struct FilterChip {
  std::string label;
  std::string key;
  std::shared_ptr<const ui::Handler<ui::ClickEvent>> on_remove;
};

struct AgentChoice {
  std::string tool;
  std::string label;
};

// A pill 28 × zoom high and at most 500 × zoom wide, text 12 × zoom, in the chip colours (control
// over a `line` border): the glyph, then the content, then a "chevron-down" mark when asked.
ui::Div render_glyph_pill(ui::App& app, std::string id, ui::AnyElement glyph, ui::AnyElement content, bool chevron);

// A choice that opens its menu: the label then a 12 × zoom "chevron-down", 28 × zoom high, corners
// of 10 × zoom, 6 × zoom at the sides, in `fg`, on `hover` under the pointer; it keeps its one line
// and its width (the row it stands in gives way first). The caller hangs the click that opens the
// menu on it.
ui::Div render_dropdown_pill(ui::App& app, std::string id, std::string label);

enum class CheckState : std::uint8_t { Passed = 0, Failed = 1, Running = 2, Skipped = 3 };
// The state's icon in its colour and the count; the text `fg` when emphasised, else `fg-muted`.
ui::AnyElement render_check_count(ui::App& app, CheckState state, std::uint32_t count, bool emphasis);

// One element per character of a pairing code: a dash for "-", a key box for any other.
std::vector<ui::AnyElement> render_pairing_code(ui::App& app, std::string_view code);

}  // namespace views::ui

// A listing's active-filter chip.
namespace views::listing {
// A pill with the label and a round close button ("<prefix>-clear-<key>") that removes it.
ui::AnyElement render_filter_chip(ui::App& app, std::string_view id_prefix, const ui::FilterChip& chip);
}  // namespace views::listing

// One character of a pairing code the onboarding shows: a dash for "-", a key box for any other.
namespace views::onboarding {
ui::AnyElement render_pairing_code_char(ui::App& app, std::string_view character);
}  // namespace views::onboarding

// The heavy queue's dialog draws its entries' details with it; the gallery shows it too.
namespace views::sidebar::heavy {
// A detail line of a heavy-queue entry: a label 72 × zoom wide in `fg-faint` and its value in
// `fg-subtle`.
ui::AnyElement render_detail_row(ui::App& app, std::string_view label, std::string_view value);
}  // namespace views::sidebar::heavy
