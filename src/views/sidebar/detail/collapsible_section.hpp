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

// A folding section of the sidebar's lists: a list row keyed `key` (the leading element, the
// title, the caret showing the open state, a spacer, then the trailing element; `tooltip` over it
// when given) whose click folds or unfolds the section kept under `key`, then `body` while the
// section is open. A press on the trailing element does not fold the section.
ui::AnyElement render_collapsible_section(Sidebar& s, std::string key, ui::AnyElement leading, std::string title,
                                          std::optional<std::string> tooltip, std::optional<ui::AnyElement> trailing,
                                          ui::AnyElement body, ui::Context<Sidebar>& cx);
// The count a section of agents shows at the end of its header: 12 px in fg-faint.
ui::AnyElement render_section_count(std::size_t count, ui::App& app);

}  // namespace views::sidebar
