#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The rows and cards settings are laid out with (the app settings, the onboarding and the imports
// panel): a framed card of rows, each a title and description with its control at the side, the
// loading rows that stand in for them, and the small pieces inside.
namespace views::pages::settings {

// A title (13 on 16, weight 500) over a description (12 on 15, fg-subtle), the control at the
// right (or at the left with `control_first`), at least 66 high, 1 rem above and below; a
// separator at 60 % of the line colour unless `last`.
ui::Div render_setting_row(ui::App& app, std::string title, std::optional<std::string> description,
                           std::optional<ui::AnyElement> control, bool last, bool control_first = false);
// The row's title over its description, filling the width the control leaves; for a row that
// lays out more than a control beside them.
ui::Div render_setting_texts(ui::App& app, std::string title, std::optional<std::string> description);
// One row per text, "<id_prefix><index>": at least 40 high, 0.75 rem above and below, 12 px text in
// fg-subtle, a separator at 60 % of the line colour under every row but the last.
std::vector<ui::AnyElement> render_text_rows(ui::App& app, std::string_view id_prefix, const std::vector<std::string>& texts);
// A loading row: bars "<id>-label" (96 × 12), "<id>-text" (192 × 10) and "<id>-control" (the
// given size, already scaled).
ui::Div render_placeholder_row(ui::App& app, std::string_view id, float control_w, float control_h, bool last,
                               bool tinted = true);
// The error line under a field: 11 on 15, at most 240 wide, in the danger colour.
ui::Div render_setting_hint(ui::App& app, std::string text);
// A bar in place of a line of text at `font_size` (scaled), `width` wide (scaled).
ui::Div render_inline_color_bar(ui::App& app, float font_size, float width, ui::Hsla color);

}  // namespace views::pages::settings

namespace views::ui {

// A 16 × 16 tick box: accent with a tick in the window's colour when checked, an empty box framed
// in the line colour otherwise. The row that holds it toggles it.
::ui::Div render_checkbox(::ui::App& app, bool checked);
// A row's status control, 84 wide and packed to the right: a 6-pixel dot and the word (12, weight
// 500), both in the done colour when `ok`, else the warning colour.
::ui::Div render_status_label(::ui::App& app, std::string word, bool ok);

// The rows in a card: corners 12, a 1-pixel border in the panel line colour, on the control colour.
::ui::Div render_settings_card(::ui::App& app, std::vector<::ui::AnyElement> rows);

// A grey bar of the given size (already scaled) that breathes while what it stands for loads; its
// pulse is keyed by `id`, so a bar rebuilt under the same id keeps its rhythm. The first takes a
// fixed id, the second one its caller put together (a row's id and a suffix, say).
::ui::AnyElement make_pulsing_placeholder_bar(::ui::App& app, std::string_view id, float w, float h);
::ui::AnyElement make_pulsing_placeholder_bar_with_id(::ui::App& app, std::string id, float w, float h);

}  // namespace views::ui
