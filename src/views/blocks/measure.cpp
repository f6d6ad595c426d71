/*
 * Stores an element's painted width in a shared cell and, when it has moved enough, asks for the
 * owning view to be drawn again on the next frame.
 */
#include "views/blocks/measure.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <cmath>

namespace views::ui {

bool record_width(std::shared_ptr<float>& cell, ::ui::Bounds bounds) {
  if (!cell) return false;
  const float width = bounds.size.width;
  // Written as a negation so that a NaN width on either side counts as changed.
  const bool changed = !(std::abs(width - *cell) < 0.5f);
  *cell = width;
  // A second call then finds no cell and reports no change.
  cell.reset();
  return changed;
}

::ui::Canvas<std::monostate> make_width_probe(std::shared_ptr<float> cell, ::ui::EntityId view) {
  return ::ui::canvas([cell = std::move(cell), view](::ui::Bounds b, ::ui::Window& w, ::ui::App&) mutable {
           if (record_width(cell, b))
             w.on_next_frame([view](::ui::Window& win, ::ui::App&) { win.notify_view(view); });
         })
      .absolute()
      .inset(::ui::px(0));
}

}  // namespace views::ui
