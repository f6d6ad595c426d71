#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/ui.hpp"
#include "views/menu/entries.hpp"

// The menu of the documents linked to what it was opened on: one entry per document, in the
// given order, labelled with its title under the document icon.
namespace views::menu {

// (document id, title) pairs.
using LinkedDocument = std::pair<std::string, std::string>;
// What choosing a document does, given its id.
using OpenLinkedDocument = std::function<void(const std::string& id, ui::Window&, ui::App&)>;

std::vector<MenuEntry> linked_document_entries(const std::vector<LinkedDocument>& documents, OpenLinkedDocument open);

}  // namespace views::menu
