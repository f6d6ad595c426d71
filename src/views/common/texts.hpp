#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/common/forge_text/forge_look.hpp"
#include "views/blocks/group_hover.hpp"

// The smallest shared builders: a one-line text cut with "…", the centred sentence of an empty
// pane, a control that shows only while its row is hovered, the heading sizes of rendered text and
// the rows of the runners section. Sizes given in pixels follow the UI zoom; rem lengths do not.
namespace views::ui {

// `text` on one line in a box of its own, cut at its end with "…" when the box is narrower; the
// caller sizes the box. `size` is used as given (the caller has zoomed it).
ui::Div build_sized_text(std::string_view text, float size, ui::Hsla color);
// The same for a text the caller hands over, and for one it shares.
ui::Div build_sized_text_owned(std::string text, float size, ui::Hsla color);
ui::Div build_sized_text_shared(std::shared_ptr<const std::string> text, float size, ui::Hsla color);

// The sentence an empty pane shows, centred, 13 px in `fg-subtle`, taking the pane's free room.
ui::AnyElement build_centered_message(ui::App& app, std::string_view message);
// That sentence under `id` as a pane's whole message: it takes all the room its side of the pane
// has, the holder only names it.
ui::AnyElement render_pane_message(ui::App& app, std::string id, std::string_view text);

// The group-hover builders live with the blocks, below the shared pieces, for both to use.
using ui::pad_on_group_hover;
using ui::reveal_on_group_hover;
using ui::reveal_on_group_hover_by_text;
using ui::show_on_group_hover;
using ui::show_on_group_hover_by_text;

// The input's text without white space (Unicode) at either end.
std::string read_trimmed_input_text(const ui::kit::InputState& input);

// The container of a row of the runners section: 36 px high, `side` padding each side (30 at the
// left when `indented`), a line under it in `panel-line`, the hover colour under the pointer.
ui::Div build_section_row(ui::App& app, std::string id, float side, bool indented);

}  // namespace views::ui
