#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "records/tabs.hpp"
#include "ui/ui.hpp"
#include "views/menu/entries.hpp"

// The menu of one host tab, the same wherever the tab is acted on (the workbench's chrome, a
// canvas card, a sidebar tab row): the caller hands in what each entry does, the menu decides the
// entries, their order, labels and icons. The long wording ("Close tab") is for menus that could
// be about several things, the short one ("Close") where the menu is plainly the tab's.
namespace views::menu {

using TabMenuAction = std::shared_ptr<const std::function<void(ui::Window&, ui::App&)>>;
// Receives the direction: 0 right, 1 down.
using TabSplitAction = std::shared_ptr<const std::function<void(std::uint8_t, ui::Window&, ui::App&)>>;

inline TabMenuAction tab_menu_action(std::function<void(ui::Window&, ui::App&)> f) {
  return std::make_shared<const std::function<void(ui::Window&, ui::App&)>>(std::move(f));
}
inline TabSplitAction tab_split_action(std::function<void(std::uint8_t, ui::Window&, ui::App&)> f) {
  return std::make_shared<const std::function<void(std::uint8_t, ui::Window&, ui::App&)>>(std::move(f));
}

struct TabMenuHandlers {
  TabMenuAction keep_open;
  TabMenuAction rename;
  TabMenuAction close;
  TabSplitAction split;  // none: the menu offers no split
};

inline constexpr std::uint8_t kSplitRight = 0;
inline constexpr std::uint8_t kSplitDown = 1;

// A preview tab gets "Keep open" and a separator where a kept tab gets the two split entries
// (when a split is given) and a separator; then rename, copy the id ("Copied"), a separator and
// close (a danger entry).
std::vector<MenuEntry> build_tab_context_menu(const records::TabSummary& tab, bool long_wording,
                                              const TabMenuHandlers& handlers);

}  // namespace views::menu
