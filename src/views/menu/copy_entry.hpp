#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"
#include "views/menu/entries.hpp"

// The entries that copy a text of what their menu was opened on (a path, an id, a link, a
// command) share one click: the text captured when the menu was built goes to the clipboard as
// one plain-text item.
namespace views::ui {

std::function<void(::ui::Window&, ::ui::App&)> copy_entry_text(std::string text);

// An entry with the copy icon whose click copies `text`. With `confirmation` ("Copied") the row says
// so in place of its label before the menu closes; without, the menu closes at once.
menu::MenuEntry make_copy_entry(std::string label, std::string text,
                                std::optional<std::string> confirmation = std::nullopt);

}  // namespace views::ui
