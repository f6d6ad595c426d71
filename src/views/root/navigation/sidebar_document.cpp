#include "views/root/navigation/sidebar_document.hpp"

#include <algorithm>

#include "views/sidebar/sidebar.hpp"

namespace views {

pages::editor::PlaceContext build_place_context(const sidebar::Sidebar& sidebar, std::string_view document_id) {
  // The workspace whose list holds the document; one the sidebar does not list yet (just made,
  // or found elsewhere) is taken to be in the workspace shown; with neither the context is empty.
  const std::string* workspace = nullptr;
  for (const auto& [id, documents] : sidebar.documents())
    if (std::any_of(documents.begin(), documents.end(), [&](const auto& d) { return d.id == document_id; })) {
      workspace = &id;
      break;
    }
  if (!workspace && sidebar.current_workspace()) workspace = &*sidebar.current_workspace();
  pages::editor::PlaceContext context;
  if (!workspace) return context;
  auto found = sidebar.workspace_document_context(*workspace);
  context.documents = std::move(found.documents);
  context.groups = std::move(found.link_targets.groups);
  context.spaces = std::move(found.link_targets.spaces);
  // The first crumb names the workspace whether or not every workspace is listed.
  context.workspace_name = std::move(found.workspace_name);
  if (!context.workspace_name)
    for (const auto& w : sidebar.workspaces())
      if (w.id == *workspace) context.workspace_name = w.name;
  return context;
}

bool push_sidebar_place(const ui::AnyView& page, const sidebar::Sidebar& sidebar, ui::App& app) {
  auto editor = page.downcast<pages::editor::EditorPage>();
  if (!editor) return false;
  return pages::editor::push_place_context(page, build_place_context(sidebar, editor->read(app).document_id()), app);
}

}  // namespace views
