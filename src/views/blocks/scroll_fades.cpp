/*
 * Measures a list through invisible canvases and paints fades over its edges from those
 * measurements. Both sides meet only in the shared ScrollMetrics cell: the probes write heights
 * into it, and the painter combines the content height with the offset and its own bounds. Each
 * closure holds a share of the cell, so the cell lives at least as long as they do.
 */
#include "views/blocks/scroll_fades.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <algorithm>

#include "theme/theme.hpp"

namespace views::ui {

void paint_scroll_fades(const FadePaint& fades, ui::Bounds bounds, ui::Window& window) {
  if (!fades.cell) return;
  const float o = fades.cell->offset, c = fades.cell->content_height, h = bounds.size.height;
  // The limit h keeps a fade inside a view shorter than the fade itself.
  const float g = std::min(20 * theme::ui_zoom_factor(window.app()), h);
  if (g <= 0) return;
  auto quad = [&](float y, const ui::Fill& fill) {
    ui::draw::Quad q;
    q.bounds = {{bounds.origin.x, y}, {bounds.size.width, g}};
    q.background = fill;
    window.paint_quad(q);
  };
  if (o > 0.5f) quad(bounds.origin.y, fades.top);
  // The furthest offset is c - h, or 0 when the content fits. With c = 500 and h = 200 the bottom
  // fade is painted while the offset is below 299.5.
  if (o < std::max(c - h, 0.0f) - 0.5f) quad(bounds.origin.y + h - g, fades.bottom);
}

void record_content_height(ScrollMetrics& cell, ui::Bounds bounds) { cell.content_height = bounds.size.height; }
void record_second_height(ScrollMetrics& cell, ui::Bounds bounds) { cell.second_height = bounds.size.height; }

namespace {

// Being absolute with inset 0, the canvas receives its parent's bounds, and that is what the
// probes record.
template <typename Paint>
ui::AnyElement over_parent(Paint paint) {
  return ui::AnyElement(ui::canvas(std::move(paint)).absolute().inset(ui::px(0)));
}

}  // namespace

ui::AnyElement render_scroll_fades(FadePaint fades) {
  return over_parent([fades = std::move(fades)](ui::Bounds b, ui::Window& w, ui::App&) { paint_scroll_fades(fades, b, w); });
}

ui::AnyElement content_height_probe(ScrollMetricsCell cell) {
  return over_parent([cell = std::move(cell)](ui::Bounds b, ui::Window&, ui::App&) {
    if (cell) record_content_height(*cell, b);
  });
}

ui::AnyElement second_height_probe(ScrollMetricsCell cell) {
  return over_parent([cell = std::move(cell)](ui::Bounds b, ui::Window&, ui::App&) {
    if (cell) record_second_height(*cell, b);
  });
}

}  // namespace views::ui
