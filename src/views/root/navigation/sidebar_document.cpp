#include "views/root/navigation/sidebar_document.hpp"

#include <algorithm>

#include "views/sidebar/sidebar.hpp"

namespace views::pages::editor {

PlaceContext build_place_context(const Sidebar& sidebar, std::string_view document_id) {
  PlaceContext context;
  for (const auto& [workspace, documents] : sidebar.documents()) {
    if (std::none_of(documents.begin(), documents.end(), [&](const auto& d) { return d.id == document_id; })) continue;
    context.documents = documents;
    auto targets = sidebar.link_targets_of_workspace(workspace);
    context.groups = std::move(targets.groups);
    context.spaces = std::move(targets.spaces);
    for (const auto& w : sidebar.workspaces())
      if (w.id == workspace) context.workspace_name = w.name;
    break;
  }
  return context;
}

bool push_sidebar_place(const ui::AnyView& page, const Sidebar& sidebar, ui::App& app) {
  auto editor = page.downcast<EditorPage>();
  if (!editor) return false;
  return push_place_context(page, build_place_context(sidebar, editor->read(app).document_id()), app);
}

}  // namespace views::pages::editor
