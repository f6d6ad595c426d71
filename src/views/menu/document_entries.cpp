/*
 * Turns one link target into a checkable menu row, deciding the check mark once, while the entry
 * is built.
 */
#include "views/menu/document_entries.hpp"

#include <algorithm>
#include <memory>

namespace views::menu {

MenuEntry make_link_toggle_entry(std::span<const records::DocumentLink> links, records::DocumentLink target,
                                 std::string name, std::string icon,
                                 std::function<void(const records::DocumentLink&, ui::Window&, ui::App&)> toggle) {
  // Must run before target is moved into the handler. The span is not captured, so it may end
  // after this call.
  const bool linked = std::ranges::find(links, target) != links.end();
  return MenuEntry::item(std::move(name))
      .with_icon(MenuIcon::named(std::move(icon)))
      .with_check(linked)
      .on_select([target = std::move(target), toggle = std::move(toggle)](ui::Window& w, ui::App& app) {
        toggle(target, w, app);
      });
}

}  // namespace views::menu
