/*
 * Builds the menu entries for one discovered repository, with the callbacks that carry out the
 * choices.
 */
#include "views/sidebar/detail/discovered_menu.hpp"
#include "views/menu/copy_entry.hpp"

namespace views::order::sidebar {

std::vector<menu::MenuEntry> build_discovered_menu(const records::DiscoveredRepository& repository,
                                                   DiscoveredActions actions) {
  std::vector<menu::MenuEntry> m;
  // The handler owns copies of the callback and the path, because `repository` is only a reference
  // and the choice comes later.
  m.push_back(menu::MenuEntry::item("Open").with_icon(menu::MenuIcon::named("folder")).on_select(
      [open = actions.open, path = repository.path](ui::Window& w, ui::App& app) { hints::run_text_choice(open, path, w, app); }));
  // Label and flag are both fixed when the menu is built: `hidden` false gives "Hide" and sends
  // true, `hidden` true gives "Show again" and sends false.
  m.push_back(menu::MenuEntry::item(repository.hidden ? "Show again" : "Hide")
                  .with_icon(menu::MenuIcon::named("archive"))
                  .on_select([set_hidden = actions.set_hidden, path = repository.path, hide = !repository.hidden](
                                 ui::Window& w, ui::App& app) { set_hidden(path, hide, w, app); }));
  m.push_back(menu::MenuEntry::separator());
  m.push_back(menu::make_copy_entry("Copy path", repository.path));
  return m;
}

}  // namespace views::order::sidebar
