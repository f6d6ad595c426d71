/*
 * Assembles the ordered entry list of a tab's context menu from the tab's state and the caller's
 * shared handlers; it only builds data, and a handler runs when its entry is chosen.
 */
#include "views/menu/tab_menu.hpp"

#include <string>

#include "views/menu/copy_entry.hpp"

namespace views::menu {

namespace {

// A null `action` yields an entry with no handler, since the lambda would otherwise dereference
// null when chosen. The lambda copies the shared pointer, so the handler lives as long as the
// entry.
MenuEntry runs(std::string label, std::string icon, const TabMenuAction& action) {
  auto entry = MenuEntry::item(std::move(label)).with_icon(MenuIcon::named(std::move(icon)));
  if (!action) return entry;
  return std::move(entry).on_select([action](ui::Window& w, ui::App& app) { (*action)(w, app); });
}

// Needs a non-null `split`, which it captures unchecked; the caller tests `handlers.split` first.
MenuEntry splits(std::string label, std::string icon, const TabSplitAction& split, std::uint8_t direction) {
  return MenuEntry::item(std::move(label))
      .with_icon(MenuIcon::named(std::move(icon)))
      .on_select([split, direction](ui::Window& w, ui::App& app) { (*split)(direction, w, app); });
}

}  // namespace

std::vector<MenuEntry> build_tab_context_menu(const records::TabSummary& tab, bool long_wording,
                                              const TabMenuHandlers& handlers) {
  std::vector<MenuEntry> entries;
  if (tab.preview) {
    entries.push_back(runs("Keep open", "check", handlers.keep_open));
    // Each branch adds its own separator, so a kept tab without a split handler starts directly at
    // the rename entry.
    entries.push_back(MenuEntry::separator());
  } else if (handlers.split) {
    entries.push_back(splits(long_wording ? "Split tab right" : "Split right", "split-right", handlers.split, kSplitRight));
    entries.push_back(splits(long_wording ? "Split tab down" : "Split down", "split-down", handlers.split, kSplitDown));
    entries.push_back(MenuEntry::separator());
  }
  entries.push_back(runs(long_wording ? "Rename tab\u2026" : "Rename\u2026", "pencil", handlers.rename));
  entries.push_back(views::ui::make_copy_entry(long_wording ? "Copy tab ID" : "Copy ID", tab.id, "Copied"));
  entries.push_back(MenuEntry::separator());
  entries.push_back(runs(long_wording ? "Close tab" : "Close", "close", handlers.close).as_danger());
  return entries;
}

}  // namespace views::menu
