/*
 * Builds one tree row in two steps: a shared styled container first, then the children, chosen by
 * which alternative the icon variant holds.
 */
#include "views/blocks/tree_row.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "views/blocks/code_view.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"

namespace views::ui {

ui::Div render_tree_row(ui::App& app, std::string id, ui::AnyElement label, std::uint64_t depth,
                          const ui::TreeRowIcon& icon) {
  using ui::hsla;
  using ui::Look;
  const Look look(app);
  const auto& c = look.c();
  // The left padding starts at one step and grows by one per level: depth 0 gives 12 and depth 2
  // gives 36, before the zoom.
  auto row = ui::div()
                 .id(std::move(id))
                 .w_full()
                 .h(look.px(28))
                 .flex_row()
                 .items_center()
                 .pl(look.px(12 * (static_cast<float>(depth) + 1)))
                 .gap(look.px(6))
                 .pr(ui::rems(0.75f))
                 .text_size(look.px(13))
                 .text_color(hsla(c.fg_subtle()))
                 .cursor_pointer()
                 .hover(ui::HoverStyle().bg(hsla(c.hover())).text_color(hsla(c.fg_muted())));
  // A branch that adds the label moves from it, so it must also return; falling through would use
  // the moved-from label again.
  if (const auto* folder = std::get_if<ui::FolderMark>(&icon))
    return std::move(row)
        .child(ui::make_icon("folder", look.zoomed(14), hsla(c.fg_faint())))
        .child(std::move(label))
        .child(ui::make_caret_icon(app, folder->expanded));
  if (const auto* named = std::get_if<ui::NamedMark>(&icon)) {
    row = std::move(row).child(ui::make_icon(named->icon, look.zoomed(14), named->color)).child(std::move(label));
    if (named->caret == ui::CaretState::None) return row;
    return std::move(row).child(ui::make_caret_icon(app, named->caret == ui::CaretState::Open));
  }
  // FileMark is the alternative left here; a further one in TreeRowIcon needs its own branch
  // above, or std::get throws.
  return std::move(row)
      .child(code_view::make_file_type_icon(app, std::get<ui::FileMark>(icon).path, look.zoomed(14)))
      .child(std::move(label));
}

}  // namespace views::ui
