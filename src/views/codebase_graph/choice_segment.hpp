#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "theme/colors.hpp"
#include "ui/ui.hpp"

// One segment of the graph view's two switches (how the code is drawn, what colours the files):
// the graph keeps its own look, in plain pixels whatever the zoom, so the switches sit over the
// canvas at the same size as the canvas's own labels.
namespace views::codebase_graph {

class CodebaseGraphView;

struct GraphChoice {
  std::uint8_t value = 0;
  std::string_view label;
};

// Called with the view, the segment's value and the view's context.
using ChoiceSetter = void (*)(CodebaseGraphView&, std::uint8_t, ui::Context<CodebaseGraphView>&);

// The segment "<prefix>-<position>": 24 px high, on `control-active` in `fg` with a small shadow
// when `choice.value == current`, else in `fg-subtle` (`fg-muted` under the pointer). A primary
// press stops at the segment, so the canvas below never sees it; a click calls `setter`, for the
// selected segment too (the setter decides what a repeated value does).
ui::AnyElement render_choice_segment(const GraphChoice& choice, std::size_t position, std::string_view id_prefix,
                                     std::uint8_t current, const theme::ThemeColors& colours,
                                     ui::WeakView<CodebaseGraphView> view, ChoiceSetter setter);

}  // namespace views::codebase_graph
