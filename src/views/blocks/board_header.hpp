#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "ui/ui.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The column headers of the agents board.
namespace views::ui {

// "Backlog", "Todo", "Needs you", "Working", "In review", "Done".
std::string_view board_column_title(std::uint8_t column);

// One header 256 × 28 × zoom: the column's icon, title and card count (none for a column whose
// cards are not known); the "Needs you" header fades a flash over itself while the page holds one
// for it.
ui::AnyElement render_column_header(ui::App& app, std::uint8_t column, std::optional<std::uint64_t> count,
                                    std::optional<Flash> needs_you_flash);

// `parent` with one element per board card of `cards` (pointers, in list order) appended, each
// built by `build(card)`.
template <typename Cards, typename Build>
ui::Div extend_children_with_cards(ui::Div parent, const Cards& cards, Build&& build) {
  for (const auto* card : cards) parent = std::move(parent).child(build(*card));
  return parent;
}

}  // namespace views::ui
