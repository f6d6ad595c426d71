#pragma once

#include <string>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/chips.hpp"

namespace views::pages::listing {

class ListingPage;

// The listing's filter bar: its controls, then, while any filter is active, a divider, one
// removable chip per active filter ("<id>-chip-<key>", its close button "<id>-clear-<key>") and
// "Clear" ("<id>-clear-all"), which clears every filter of the page's kind. A chip without text
// is left out.
ui::AnyElement render_filter_row(ui::App& app, std::string id, std::vector<ui::AnyElement> controls,
                                 std::vector<ui::FilterChip> chips, ui::WeakView<ListingPage> page);

}  // namespace views::pages::listing
