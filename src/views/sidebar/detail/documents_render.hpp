#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/documents.hpp"
#include "ui/ui.hpp"
#include "views/menu/entries.hpp"
#include "views/model/document_tree/document_tree.hpp"
#include "views/sidebar/sidebar.hpp"

// The sidebar's documents view: the row that opens it, its header (back, create, graph), its
// conversations and documents sections, and the documents tree with its rows.
namespace views::sidebar {

struct DocumentsRender {
  // "brain-view" in the navigation list: the brain's agents marker; a click opens the view.
  static ui::AnyElement nav_row(Sidebar& s, ui::Context<Sidebar>& cx);
  // The spaces tab's content while the documents view is open.
  static std::vector<ui::AnyElement> view(Sidebar& s, ui::Context<Sidebar>& cx);

  // The row at `cursor` with the rows under it, as one element.
  static ui::AnyElement render_document_subtree_one(Sidebar& s, const std::vector<order::document_tree::ShownRow>& rows,
                                             std::size_t& cursor, ui::Context<Sidebar>& cx);

  // What a section header's "+" offers, by the section's key.
  static std::vector<menu::MenuEntry> section_create_entries(Sidebar& s, std::string_view key, ui::Context<Sidebar>& cx);
};

// The right-click menu of the documents area's back row: the area's create entries.
std::vector<menu::MenuEntry> build_brain_back_menu(const Sidebar& s, ui::WeakView<Sidebar> weak);

}  // namespace views::sidebar
