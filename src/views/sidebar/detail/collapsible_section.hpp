#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/look.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

// The header row of a folding group in the sidebar's lists, drawn as a disclosure button in the
// lists' own look: 28 high, its children 6 apart, 12 px medium text in fg-subtle, the pointer and
// the hover background; the caret showing `open` after the label, or first (`caret_first`), and
// the leading children before the label. Callers add what follows the label and the click.
ui::Div build_group_head(ui::App& app, std::string id, std::vector<ui::AnyElement> leading, ui::AnyElement label,
                         bool open, bool caret_first);

// A folding group of the sidebar's lists: a header row (the icon, the title, the caret showing
// the open state, the count in fg-faint, the trailing control at the far end) whose click folds
// or unfolds the group kept under `key`, then `body` while the group is open. A press on the
// trailing control does not fold the group.
ui::AnyElement render_collapsible_section(Sidebar& s, std::string key, ui::AnyElement icon, std::string title,
                                          std::optional<std::string> count, std::optional<ui::AnyElement> trailing,
                                          ui::AnyElement body, ui::Context<Sidebar>& cx);

}  // namespace views::sidebar
