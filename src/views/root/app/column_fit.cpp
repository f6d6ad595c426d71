#include "views/root/app/column_fit.hpp"

#include <algorithm>

namespace views::app {

ColumnFit fit_side_columns(float window_width, float card_least, float column_least, std::optional<float> sidebar,
                           std::optional<float> context, bool context_first) {
  const float room = window_width - card_least;
  // Both at their least widths leave the card too little: one of them goes.
  if (sidebar && context && std::min(*sidebar, column_least) + std::min(*context, column_least) > room) {
    if (context_first) sidebar.reset();
    else context.reset();
  }
  // What is still too wide narrows, the sidebar first, neither below its least width; a column
  // that does not fit even then is not drawn.
  const auto narrow = [&](std::optional<float>& column, float other) {
    if (!column) return;
    const float left = room - other;
    if (*column <= left) return;
    if (left >= std::min(*column, column_least)) column = left;
    else column.reset();
  };
  narrow(sidebar, context ? std::min(*context, column_least) : 0);
  narrow(context, sidebar.value_or(0));
  return {sidebar, context};
}

std::size_t panes_across(const records::PaneLayout& layout) {
  const auto* split = std::get_if<records::PaneLayout::Split>(&layout);
  if (!split) return 1;
  const std::size_t first = panes_across(*split->first), second = panes_across(*split->second);
  return split->direction == records::SplitDirection::Right ? first + second : std::max(first, second);
}

}  // namespace views::app
