#pragma once

#include <cstdint>
#include <string>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The collapsible header of a group of rows (the issues list's groups): a caret, the group's
// mark, its title and count, and an optional control at the right end.
namespace views::ui {

// 36 × zoom high with a `panel-line` rule below, on `control` at 80 % (`hover` under the
// pointer): the caret turned for `open`, the leading mark, the title (13, medium, `fg`), the count
// (12, `fg-faint`), then `trailing` pushed right, whose presses stay its own. A click on the row
// runs `on_click`.
ui::Div render_group_header(ui::App& app, std::string id, ui::AnyElement leading, std::string title,
                            std::uint64_t count, bool open, ui::AnyElement trailing, ui::Handler<ui::ClickEvent> on_click);

}  // namespace views::ui
