#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/pref_docs.hpp"
#include "state/settings_nav.hpp"
#include "views/model/settings/jump.hpp"
#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// The pieces the settings pages are composed of above the single row (`row_cards.hpp`): the page's
// heading with its scope chip, a section (title, description, trailing chips, then its card), the
// segmented choice of the settings, small text links and the rows led by a status dot.
namespace views::pages::settings {

using records::SettingsScope;

// "This workspace", "This computer", "This host", or "On <host>" for a host page of a remote
// host. Element id "scope-" and the label; 24 high, fully rounded, a 1-pixel border, 12 text.
ui::AnyElement render_scope_chip(ui::App& app, SettingsScope scope, const std::optional<std::string>& host_name);

// The page's title (its label, or `title` when given; 24 on 32, fg), the chip of where its
// settings are kept beside it, its description (13 on 20, fg-subtle).
ui::Div render_page_heading(ui::App& app, const state::settings_nav::Page& page, std::optional<std::string> title,
                            const std::optional<std::string>& host_name);


// The jump highlight of the row or section titled `title` when the settings search has just
// jumped to the setting of that label; none otherwise.
std::optional<JumpHighlight> jump_for_title(ui::App& app, std::string_view title);
// `row` lit up by `jump` in the accent colour, reaching 16 (zoomed) past its sides with 1 rem
// inside, and a probe (its first or last child) that writes its bounds for the page's scroll.
ui::Div with_jump_highlight(ui::App& app, ui::Div row, const JumpHighlight& jump, bool probe_first = false);
// A block not built as a setting row (a section drawn by hand) lit up the same way while the
// settings search has just jumped to `key`; unchanged otherwise.
ui::Div apply_jump_highlight(ui::App& app, std::string_view key, ui::Div block);


// A copyable block of command lines: the lines in a monospace box and "<id>-copy" beside it.
ui::Div render_command_box(ui::App& app, std::string id, const std::vector<std::string>& lines);

}  // namespace views::pages::settings

namespace views::ui {

struct ChoiceOption {
  std::string value;
  std::string label;
};
// An option's click: its disabled mark and its value, as captured with the option.
using ChoiceChange = std::function<void(bool disabled, const std::string& value, ::ui::Window&, ::ui::App&)>;
// The settings' segmented choice: options on `panel` (inner spacing 2, rounded 8, gap 0.25 rem),
// each "<id>-<label>", 26 high; the selected one on `control-active` in `fg`, the others
// `fg-subtle` with a hover background. A click on an option calls `change` with its disabled mark
// and its value; the selected option is the disabled one, which the page's handler ignores.
// `selected` past the end selects nothing.
::ui::Div render_segmented_choice(::ui::App& app, std::string id, const std::vector<ChoiceOption>& options,
                                std::size_t selected, ChoiceChange change);

// A small clickable text: 12, `fg-subtle`, `fg-muted` under the pointer, a pointing hand.
::ui::Div render_click_text(::ui::App& app, std::string id, std::string label, ::ui::Handler<::ui::ClickEvent> on_click);

}  // namespace views::ui
