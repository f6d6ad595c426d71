#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The header of a collapsible section of a panel: the caret turned for `open` and the title, 22
// × zoom high, text 12 of weight 500 in `fg-subtle` (`fg` under the pointer), a pointing-hand
// cursor. The caller adds the click that opens and closes the section.
ui::Div render_section_header(ui::App& app, std::string id, std::string title, bool open);
// The header of a fold of a navigation list: 24 × zoom high, a 0.25 rem gap, 0.5 rem on each side,
// corners of 6 × zoom, text 12 of weight 500 in `fg-subtle` (on the `hover` background in
// `fg-muted` under the pointer), a pointing-hand cursor; the icon, the label, then the caret turned
// for `open`. The caller adds the click that opens and closes the fold.
ui::Div render_section_header(ui::App& app, std::string id, std::optional<ui::AnyElement> icon, ui::AnyElement label,
                              bool open);
// The same header with the section's item count after the title, in `fg-faint`.
ui::Div render_counted_section(ui::App& app, std::string id, std::string title, std::size_t count, bool open);

}  // namespace views::ui
