#include "views/menu/document_entries.hpp"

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

}  // namespace views::menu
