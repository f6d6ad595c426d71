#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/ui.hpp"

// The rows that stand in for a pull request's list while it loads, and the line a list shows when
// it holds nothing.
namespace views::pages::pull_request {

// The width of row `index`'s main bar, as a fraction of its column: from 0.35 to 0.80, scattered
// by a hash of the index so that the rows do not all look alike, and the same on every draw.
float loading_row_fraction(std::uint64_t index);

// Appends one placeholder row for each index from `first` to `end`: a round avatar, the main bar
// over a shorter line, and two bars at the end.
void build_loading_rows(ui::App& app, std::uint64_t first, std::uint64_t end, std::vector<ui::AnyElement>& out);

// The file tree's stand-in while the changed files load: this many rows, each indented by a
// depth that repeats every 8 rows (0, 1, 1, 2, 2, 1, 2, 0), its name bar 64 to 168 wide before
// the zoom, scattered by the same hash as the list rows and the same on every draw.
inline constexpr std::uint64_t kTreeSkeletonRows = 24;
std::uint32_t tree_skeleton_depth(std::uint64_t index);
float tree_skeleton_bar_width(std::uint64_t index);
// One row: full width, 28 high, 12 + 12 × depth at the left and 0.75 rem at the right, the
// file icon's square, then the name bar in a box that gives way.
ui::AnyElement render_tree_skeleton_row(ui::App& app, std::uint64_t index);

// A list's empty state ("No changed files.", "No commits."): the text alone, centred in a
// full-width row, 2.5 rem above and below and 1 rem at the sides, 13 zoomed pixels in fg-subtle.
ui::Div render_empty_note(ui::App& app, std::string text);

}  // namespace views::pages::pull_request
