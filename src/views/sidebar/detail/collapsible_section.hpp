#pragma once

#include <optional>
#include <string>

#include "ui/ui.hpp"
#include "views/blocks/look.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

// The frame of a folding group's header row in the sidebar's lists: 28 high, a row of its
// children 6 apart, 12 px medium text in fg-subtle, the pointer and the hover background.
// Callers add the caret, icon, title and count in their own order.
ui::Div build_group_head(const blocks::Look& look, std::string id);

// A folding group of the sidebar's lists: a header row (the caret showing the open state, the
// icon, the title, the count in fg-faint, the trailing control at the far end) whose click folds
// or unfolds the group kept under `key`, then `body` while the group is open. A press on the
// trailing control does not fold the group.
ui::AnyElement render_collapsible_section(Sidebar& s, std::string key, ui::AnyElement icon, std::string title,
                                          std::optional<std::string> count, std::optional<ui::AnyElement> trailing,
                                          ui::AnyElement body, ui::Context<Sidebar>& cx);

}  // namespace views::sidebar
