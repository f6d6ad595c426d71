#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/chat.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Runs of like elements appended to a child list in index or list order (loading placeholders,
// filler cells, dots and dashes, plain lines), and the rules that decide what goes into three
// lists: the chat transcript, tree columns and onboarding's step bars. Each run reserves room for
// all of its elements first.
namespace views::ui {

using Children = std::vector<ui::AnyElement>;

// The width of skeleton line i as a fraction of its parent: 0.42 for line 4, else between 0.82
// and 1 from a hash of i.
float skeleton_line_width(std::uint64_t index);

// The height of a skeleton diff row at a code font step (clamped to -3..8), before the zoom.
float skeleton_diff_row_height(std::int32_t font_step);

// One missing cell of a grid's last row: empty, growing and shrinking as the row's cells do (down
// to no width), so that every column of the last row keeps the width of the rows above.
ui::AnyElement render_grid_filler();

}  // namespace views::ui

namespace views::dialogs {
// One box per text, in `fg-muted`, each wrapping: the summary of a conversation's dialog.
void push_summary_lines(ui::App& app, std::vector<ui::AnyElement>& out, const std::vector<std::string>& lines);
}  // namespace views::dialogs

namespace views::chat {

// Whether the transcript shows a message: not an assistant reply that has started with nothing to
// show yet, nor a finished one with no parts, error, cost or output.
bool keep_transcript_message(const records::ChatMessage& message);

}  // namespace views::chat

namespace views::onboarding {

// Onboarding's progress: one bar per step of [first, last], 34 × zoom for the current step (`fg`),
// 18 × zoom before it (`fg-subtle`) and after it (`line`).
void render_step_bars(ui::App& app, ui::Children& out, std::uint32_t first, std::uint32_t last,
                      std::uint32_t current);

}  // namespace views::onboarding
