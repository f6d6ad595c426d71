#pragma once

#include <optional>
#include <string_view>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/model/row_motion/row_motion.hpp"

// A rebuilt list's moved row, drawn sliding from where it stood into its new place.
namespace views::ui {

inline constexpr std::chrono::milliseconds kRowSlideTime{240};

}  // namespace views::ui

namespace views::ui {

// Without a move the row is returned as it is. With one it starts `offset` (pixels at 100 %)
// away from its place and eases in over 240 ms (1 − (1 − t)^5); its animation is named
// "slide-<row id>-<generation>", so a new move of the same row slides it again from its new
// offset.
ui::AnyElement apply_row_slide(ui::App& app, std::string_view row_id, ui::Div row,
                               const state::row_motion::RowMove* move);

}  // namespace views::ui
