#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "views/menu/entries.hpp"

// The entries of a choice dropdown's menu: one checked row per choice, the current one checked.
namespace views::hints {

struct Choice {
  std::string value;
  std::string label;
};

// The icon a dropdown shows for a value; none for no icon.
using ChoiceIcon = std::function<std::optional<std::string>(std::string_view value)>;
// What picking a value does.
using ChoicePick = std::function<void(const std::string& value, ui::Window&, ui::App&)>;

}  // namespace views::hints

namespace views::ui {

// The click of a menu entry that stands for a text: the menu's choice callback with the entry's
// own copy of the text (none set: nothing).
inline void run_text_choice(const hints::ChoicePick& pick, const std::string& text, ::ui::Window& window,
                            ::ui::App& app) {
  if (pick) pick(text, window, app);
}

// The entry with a click that hands its own copy of `value` to the shared `pick`.
menu::MenuEntry attach_listing_menu_handler(menu::MenuEntry entry, std::string value,
                                            std::shared_ptr<const hints::ChoicePick> pick);

}  // namespace views::ui

namespace views::hints {

// `first` (when given), then one entry per choice in order: its label, the icon `icon` names for
// its value (none without `icon`), checked when its value is `current` (none: no choice is), and
// a click that hands its own copy of the value to `pick`.
std::vector<menu::MenuEntry> build_choice_entries(std::optional<menu::MenuEntry> first, const std::vector<Choice>& choices,
                                                  const ChoiceIcon& icon, std::optional<std::string_view> current,
                                                  ChoicePick pick);

}  // namespace views::hints
