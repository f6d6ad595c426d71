#pragma once

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "records/documents.hpp"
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

// One entry of a document's "Link to" menu for a group or a space: the target's name under
// `icon`, checked when `links` (the document's links as the menu opens) hold `target`, the same
// kind and the same id byte for byte, unchecked otherwise. Choosing it runs `toggle` with the
// target and closes the menu; the next opening shows the new state.
MenuEntry make_link_toggle_entry(std::span<const records::DocumentLink> links, records::DocumentLink target,
                                 std::string name, std::string icon,
                                 std::function<void(const records::DocumentLink&, ui::Window&, ui::App&)> toggle);

}  // namespace views::menu
