#pragma once

#include <memory>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Fades at the scrolled edges of a list drawn by hand, and the probes that measure the list for
// them. The list's view owns one cell per list; the probes write it while the frame is laid out
// and the fade painter reads it when it paints, so the fades follow the frame they are painted
// in, not the one before.
namespace views::ui {

// How far the list is scrolled (its own scroll handling writes it), how tall its content is and
// a second measured height (the viewport, for a view that scrolls by hand).
struct ScrollMetrics {
  float offset = 0;
  float content_height = 0;
  float second_height = 0;
};
using ScrollMetricsCell = std::shared_ptr<ScrollMetrics>;

// The two fills (each a background the list's view chooses) and the cell they read.
struct FadePaint {
  ui::Fill top;
  ui::Fill bottom;
  ScrollMetricsCell cell;
};

// Over the visible part of the list (the bounds, whose height is the visible height h): a fade
// min(20 × zoom, h) high at the top once the list is scrolled by more than half a pixel, and one
// at the bottom while more than half a pixel of content lies below sight.
void paint_scroll_fades(const FadePaint& fades, ui::Bounds bounds, ui::Window& window);
// The probes: each stores the height it was laid out at in its field of the cell.
void record_content_height(ScrollMetrics& cell, ui::Bounds bounds);
void record_second_height(ScrollMetrics& cell, ui::Bounds bounds);

// The elements that run them, laid over their parent (absolute, inset 0): the fade layer goes
// over the visible part of the list, after its content; a probe over what it measures.
ui::AnyElement render_scroll_fades(FadePaint fades);
ui::AnyElement content_height_probe(ScrollMetricsCell cell);
ui::AnyElement second_height_probe(ScrollMetricsCell cell);

}  // namespace views::ui
