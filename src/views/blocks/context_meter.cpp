/*
 * Draws one small usage bar whose fill, colour and optional number all come from a single clamped
 * percentage.
 */
#include "views/blocks/context_meter.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "views/blocks/look.hpp"

namespace views::ui {

ui::AnyElement render_context_meter(ui::App& app, double percent) {
  const Look look(app);
  const auto& c = look.c();
  // Not-a-number is handled first because clamp would pass it through: its comparisons are all
  // false.
  const double p = std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 100.0);
  // The higher limit is tested first, otherwise 95 would stop at the 75 branch.
  const ui::Hsla level = p >= 90 ? hsla(c.danger()) : p >= 75 ? hsla(c.status_in_progress()) : hsla(c.fg_subtle());
  auto meter = ui::div().flex_none().flex_row().items_center().gap(look.px(4)).text_size(look.px(12));
  // Adding 0.5 before the cut to int rounds to nearest, so 82.5 shows as 83%. The colour is chosen
  // from the unrounded value.
  if (p >= 75)
    meter = std::move(meter).child(ui::div().text_color(level).child(ui::text(std::to_string(static_cast<int>(p + 0.5)) + "%")));
  return std::move(meter).child(ui::div()
                                    .w(look.px(14))
                                    .h(look.px(3))
                                    .rounded_full()
                                    .overflow_hidden()
                                    .bg(hsla(c.line()))
                                    .child(ui::div()
                                               .h_full()
                                               .w(ui::relative(static_cast<float>(p / 100)))
                                               .rounded_full()
                                               .bg(level)));
}

}  // namespace views::ui
