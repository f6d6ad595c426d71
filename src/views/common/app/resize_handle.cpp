#include "views/common/app/resize_handle.hpp"

#include "views/blocks/look.hpp"

namespace views::app {

ui::Div make_resize_handle(ui::App& app, std::string id, bool right_edge) {
  const ui::Look look(app);
  auto handle = ui::div()
                    .id(std::move(id))
                    .absolute()
                    .top(ui::px(0))
                    .bottom(ui::px(0))
                    .w(look.px(8))
                    .cursor(ui::Cursor::ResizeLeftRight);
  // 6 of its 8 lie beyond the edge, so the strip straddles the panel's border.
  return right_edge ? std::move(handle).right(look.px(-6)) : std::move(handle).left(look.px(-6));
}

}  // namespace views::app
