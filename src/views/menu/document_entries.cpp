#include "views/menu/document_entries.hpp"

#include <algorithm>
#include <memory>

namespace views::menu {

std::vector<MenuEntry> linked_document_entries(const std::vector<LinkedDocument>& documents, OpenLinkedDocument open) {
  auto shared = std::make_shared<OpenLinkedDocument>(std::move(open));
  std::vector<MenuEntry> entries;
  entries.reserve(documents.size());
  for (const auto& [id, title] : documents)
    entries.push_back(MenuEntry::item(title)
                          .with_icon(MenuIcon::named("document"))
                          .on_select([shared, id = id](ui::Window& w, ui::App& app) {
                            if (*shared) (*shared)(id, w, app);
                          }));
  return entries;
}

MenuEntry make_link_toggle_entry(std::span<const records::DocumentLink> links, records::DocumentLink target,
                                 std::string name, std::string icon,
                                 std::function<void(const records::DocumentLink&, ui::Window&, ui::App&)> toggle) {
  const bool linked = std::ranges::find(links, target) != links.end();
  return MenuEntry::item(std::move(name))
      .with_icon(MenuIcon::named(std::move(icon)))
      .with_check(linked)
      .on_select([target = std::move(target), toggle = std::move(toggle)](ui::Window& w, ui::App& app) {
        toggle(target, w, app);
      });
}

}  // namespace views::menu
