#pragma once

// How the window's width is shared between its side columns and the page card: the card keeps a
// least width, and the side columns give way to it, the context column before the sidebar unless
// the user asked for the context column last. A column gives way by narrowing to its least width,
// then by not being drawn; the widths asked for stay as they are, so a wider window brings the
// columns back as they were.

#include <cstddef>
#include <optional>

#include "records/tabs.hpp"

namespace views::app {

struct ColumnFit {
  std::optional<float> sidebar;  // the width drawn; none: not drawn
  std::optional<float> context;
  bool operator==(const ColumnFit&) const = default;
};

// `window_width` and every width in window pixels; `card_least` includes the card's margins. A
// column not asked for is none and stays none.
ColumnFit fit_side_columns(float window_width, float card_least, float column_least, std::optional<float> sidebar,
                           std::optional<float> context, bool context_first);

// How many panes of the layout stand side by side at most: what a tab needs across so that each
// of them keeps a usable width.
std::size_t panes_across(const records::PaneLayout& layout);

}  // namespace views::app
