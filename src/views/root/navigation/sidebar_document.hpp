#pragma once

#include "ui/ui.hpp"
#include "views/pages/editor/editor_page.hpp"

namespace views {

namespace sidebar {
class Sidebar;
}  // namespace sidebar

// The workspace around `document_id` as the sidebar holds it: the documents of the workspace
// whose list holds it (else of the workspace shown), that workspace's groups and spaces and its
// name; empty when no list holds the document and no single workspace is shown.
pages::editor::PlaceContext build_place_context(const sidebar::Sidebar& sidebar, std::string_view document_id);

// When `page` is an editor page, hands it the workspace around its document and gives true.
bool push_sidebar_place(const ui::AnyView& page, const sidebar::Sidebar& sidebar, ui::App& app);

}  // namespace views
