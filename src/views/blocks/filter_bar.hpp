#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/ui/framework_names.hpp"

namespace views::ui {

// The filter bar above a list: its controls, then, while any filter is active, a divider, one
// removable chip per active filter ("<id>-chip-<key>", its close button "<id>-clear-<key>") and
// "Clear" ("<id>-clear-all"), whose click calls `on_clear`. A chip without text is left out.
ui::AnyElement render_filter_bar(ui::App& app, std::string id, std::vector<ui::AnyElement> controls,
                                 std::vector<ui::FilterChip> chips,
                                 std::shared_ptr<const ui::Handler<ui::ClickEvent>> on_clear);

}  // namespace views::ui
