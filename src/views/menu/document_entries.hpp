#pragma once

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "records/documents.hpp"
#include "ui/ui.hpp"
#include "views/menu/entries.hpp"

namespace views::menu {

// One entry of a document's "Link to" menu for a group or a space: the target's name under
// `icon`, checked when `links` (the document's links as the menu opens) hold `target`, the same
// kind and the same id byte for byte, unchecked otherwise. Choosing it runs `toggle` with the
// target and closes the menu; the next opening shows the new state.
MenuEntry make_link_toggle_entry(std::span<const records::DocumentLink> links, records::DocumentLink target,
                                 std::string name, std::string icon,
                                 std::function<void(const records::DocumentLink&, ui::Window&, ui::App&)> toggle);

}  // namespace views::menu
