/*
 * Lays out label–value rows and stacks them under a small heading; the group draws each row
 * through the single-row function, so a fact looks the same alone or grouped.
 */
#include "views/workbench/detail/detail_group.hpp"

namespace views::workbench {

using blocks::hsla;

ui::Div render_detail_entry(const DetailEntry& entry, const blocks::Look& look) {
  const auto& c = look.c();
  // The value's zero minimum width lets it shrink below its text, which the cut needs; the label
  // does not shrink.
  return ui::div()
      .flex_row()
      .items_baseline()
      .justify_between()
      .gap(ui::px(12))
      .child(ui::div().flex_none().text_color(hsla(c.fg_subtle())).child(ui::text(entry.label)))
      .child(ui::div().min_w(ui::px(0)).truncate().text_color(hsla(c.fg())).child(ui::text(entry.value)));
}

ui::Div render_labelled_group(const blocks::Look& look, const std::string& label, std::span<const DetailEntry> entries) {
  auto group = ui::div().flex_col().gap(look.px(4)).child(
      ui::div().text_size(look.px(11)).text_color(hsla(look.c().fg_faint())).child(ui::text(label)));
  // Each child call consumes the group and hands it back, hence the move and reassignment.
  for (const auto& entry : entries) group = std::move(group).child(render_detail_entry(entry, look));
  return group;
}

}  // namespace views::workbench
