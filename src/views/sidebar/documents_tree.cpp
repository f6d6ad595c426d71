// The documents section: per workspace (foldable groups in the all-workspaces mode) the tree of
// documents and folders, each row with its icon, title, caret and link badge, its click, its
// drag and drop and its right-click menu.
#include <map>

#include "api/failure.hpp"
#include "state/changes/changes.hpp"
#include "records/workspaces.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/lazy_list.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/menu/popup.hpp"
#include "views/sidebar/detail/documents_render.hpp"
#include "views/sidebar/detail/drag_ghost.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/detail/section_header.hpp"

namespace views::sidebar {

using ui::hsla;
using ui::Look;
namespace docs = sidebar::documents;
namespace tree = order::document_tree;

namespace {

constexpr std::string_view kNoDocuments = "No documents yet.";

bool is_selected_document(const std::optional<PageLocation>& shown, std::string_view id) {
  if (!shown) return false;
  const auto* doc = std::get_if<page_location::Document>(&*shown);
  return doc && doc->id == id;
}

docs::DocumentDropPosition as_row_drop(DropPosition p) {
  switch (p) {
    case DropPosition::Before: return docs::DocumentDropPosition::Before;
    case DropPosition::After: return docs::DocumentDropPosition::After;
    case DropPosition::Into: break;
  }
  return docs::DocumentDropPosition::Inside;
}

}  // namespace

std::vector<ui::AnyElement> Sidebar::render_documents_section(ui::Context<Sidebar>& cx) {
  // Scoped to one workspace and none is current: the section has nothing to show, unless the
  // workspaces could not be listed, which is said with a way to ask again.
  if (!all_workspaces_ && !current_workspace_) {
    if (spaces_error()) return sidebar::render_without_workspace(*this, "documents", cx);
    return {};
  }
  // Documents that never came are no "none yet": say why, with a way to ask again.
  if (const auto& failed = documents_failure)
    return sidebar::render_failed_rows("documents-error", api::load_failure_sentence("documents", *failed),
                                       [](Sidebar&, ui::Context<Sidebar>&) {
                                         state::changes::bump(state::changes::ChangeTopic::documents);
                                       },
                                       cx);
  // Before the first answer the documents are coming, not missing; so are those of every
  // workspace while the workspaces' listings, by which they are grouped, are on their way.
  if (!documents_in_view_loaded() || (all_workspaces_ && spaces_coming())) {
    std::vector<ui::AnyElement> out;
    out.push_back(ui::render_skeleton_rows(Look(cx.app()), "documents-loading", {0.62f, 0.5f, 0.7f}));
    return out;
  }
  if (!all_workspaces_) return render_workspace_documents(*current_workspace_, cx);
  const Look look(cx.app());
  std::map<std::string, std::string, std::less<>> names;
  records::WorkspaceSummary::extend_id_to_name_map(workspaces_, names);
  std::vector<ui::AnyElement> out;
  for (const auto& [workspace_id, listing] : workspace_listings_) {
    const auto* list = docs::find_workspace_documents(document_groups, workspace_id);
    if (!list || list->empty()) continue;
    const std::string key = "docs.workspace." + workspace_id;
    const bool open = !collapsed_.contains(key);
    const auto named = names.find(workspace_id);
    const std::string name = named == names.end() ? workspace_id : named->second;

    auto identity = describe_workspace_identity(workspace_id);
    if (identity.name.empty()) identity.name = name;  // a workspace the lists do not hold yet
    auto header = sidebar::render_workspace_row(
        key, name, std::move(identity), open,
        [workspace_id](Sidebar& sb, const ui::Bounds& button, ui::Window& w,
                       ui::Context<Sidebar>& scx) { sb.open_new_document_menu_below(workspace_id, button, w, scx); },
        cx);

    std::vector<ui::AnyElement> rows;
    if (open) {
      rows = render_workspace_documents(workspace_id, cx);
    } else if (selection_) {
      // Folded, the group still shows the document open in the window.
      if (const auto* doc = std::get_if<page_location::Document>(&*selection_))
        for (const auto& d : *list)
          if (d.id == doc->id) {
            rows.push_back(render_document_row(d, false, cx));
            break;
          }
    }
    auto group = ui::div().flex_col().gap(look.px(2)).child(std::move(header));
    if (!rows.empty()) group = std::move(group).child(ui::wrap_children(cx.app(), std::move(rows)));
    out.push_back(ui::AnyElement(std::move(group)));
  }
  if (out.empty()) out.push_back(sidebar::render_empty_row(look, std::string(kNoDocuments), "documents-empty"));
  return out;
}

std::vector<ui::AnyElement> Sidebar::render_workspace_documents(const std::string& workspace_id,
                                                                ui::Context<Sidebar>& cx) {
  const auto* list = docs::find_workspace_documents(document_groups, workspace_id);
  if (!list || list->empty()) {
    std::vector<ui::AnyElement> out;
    out.push_back(sidebar::render_empty_row(Look(cx.app()), std::string(kNoDocuments), "documents-empty"));
    return out;
  }
  const auto ordered = records::DocumentEntry::order_as_tree(*list);
  std::vector<std::string_view> open(open_folders_.begin(), open_folders_.end());
  std::optional<std::string_view> selected;
  if (selection_)
    if (const auto* doc = std::get_if<page_location::Document>(&*selection_)) selected = doc->id;
  const auto rows = tree::shown_rows(ordered, open, selected);
  std::size_t cursor = 0;
  if (all_workspaces_) return render_document_subtree(rows, cursor, 0, cx);
  // The tree of the workspace shown sits in the scroll area's column: its top-level rows (each
  // with what shows under it) far out of sight stand in as empty boxes of their last height.
  const Look look(cx.app());
  ui::LazyPass lazy(lazy_documents_, spaces_scroll_, look.zoomed(1), cx.entity_id());
  std::vector<ui::AnyElement> out;
  while (cursor < rows.size()) {
    const std::size_t first = cursor;
    const std::string key = "doc-block:" + rows[first].document->id;
    if (!lazy.build(key)) {
      for (++cursor; cursor < rows.size() && rows[cursor].depth > 0; ++cursor) {
      }
      continue;
    }
    auto block = DocumentsRender::render_document_subtree_one(*this, rows, cursor, cx);
    if (auto run = lazy.take_stand_in()) out.push_back(std::move(*run));
    out.push_back(lazy.measured(key, std::move(block)));
  }
  if (auto run = lazy.take_stand_in()) out.push_back(std::move(*run));
  return out;
}

ui::AnyElement DocumentsRender::render_document_subtree_one(Sidebar& s, const std::vector<tree::ShownRow>& rows,
                                                     std::size_t& cursor, ui::Context<Sidebar>& cx) {
  const auto& top = rows[cursor];
  if (!top.open) {
    auto block = s.render_document_subtree(rows, cursor, top.depth, cx, 1);
    return std::move(block.front());
  }
  // An open top-level folder: its own rows far out of sight stand in too, so that a folder of
  // hundreds costs what is near sight.
  const Look look(cx.app());
  ++cursor;
  auto row = s.render_document_row(*top.document, true, cx);
  auto& list = s.lazy_document_folders_[top.document->id];
  if (!list) list = std::make_shared<ui::LazyList>();
  ui::LazyPass lazy(list, s.spaces_scroll_, look.zoomed(1), cx.entity_id());
  std::vector<ui::AnyElement> children;
  while (cursor < rows.size() && rows[cursor].depth > top.depth) {
    const std::string key = "doc-block:" + rows[cursor].document->id;
    if (!lazy.build(key)) {
      for (++cursor; cursor < rows.size() && rows[cursor].depth > top.depth + 1; ++cursor) {
      }
      continue;
    }
    auto block = s.render_document_subtree(rows, cursor, top.depth + 1, cx, 1);
    if (auto run = lazy.take_stand_in()) children.push_back(std::move(*run));
    children.push_back(lazy.measured(key, std::move(block.front())));
  }
  if (auto run = lazy.take_stand_in()) children.push_back(std::move(*run));
  if (children.empty()) return row;
  return ui::AnyElement(ui::div()
                            .flex_col()
                            .gap(look.px(1))
                            .child(std::move(row))
                            .child(ui::wrap_children(cx.app(), std::move(children))));
}

std::vector<ui::AnyElement> Sidebar::render_document_subtree(const std::vector<tree::ShownRow>& rows,
                                                             std::size_t& cursor, std::size_t depth,
                                                             ui::Context<Sidebar>& cx, std::size_t at_most) {
  const Look look(cx.app());
  std::vector<ui::AnyElement> out;
  while (cursor < rows.size() && rows[cursor].depth >= depth && out.size() < at_most) {
    const auto& shown = rows[cursor];
    ++cursor;
    auto row = render_document_row(*shown.document, shown.open, cx);
    // What follows one level deeper is this row's: an open folder's children, or the selected
    // document under a closed branch.
    auto children = render_document_subtree(rows, cursor, depth + 1, cx);
    if (children.empty()) {
      out.push_back(std::move(row));
      continue;
    }
    out.push_back(ui::AnyElement(ui::div()
                                     .flex_col()
                                     .gap(look.px(1))
                                     .child(std::move(row))
                                     .child(ui::wrap_children(cx.app(), std::move(children)))));
  }
  return out;
}

ui::AnyElement Sidebar::render_document_row(const records::DocumentEntry& entry, bool open,
                                            ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const bool folder = entry.kind == records::DocumentKind::Folder;
  const std::string id = "doc-" + entry.id;
  const std::string drop_key = "doc:" + entry.id;
  const std::string title = docs::display_title(entry.title);

  auto row = ui::build_list_row(cx.app(), id).w_full();
  if (is_selected_document(selection_, entry.id)) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg()));
  row = std::move(row)
            .child(ui::make_icon(folder ? "folder" : "document", look.zoomed(14), hsla(c.fg_subtle())))
            .child(ui::div().min_w(ui::px(0)).child(ui::make_truncated_text(title)));
  if (folder) row = std::move(row).child(ui::make_disclosure_caret(cx.app(), open));
  row = std::move(row).child(ui::div().flex_1());
  if (!entry.links.empty())
    row = std::move(row).child(ui::div()
                                   .flex_none()
                                   .flex_row()
                                   .items_center()
                                   .gap(look.px(2))
                                   .text_size(look.px(12))
                                   .text_color(hsla(c.fg_faint()))
                                   .child(ui::make_icon("branch", look.zoomed(11), hsla(c.fg_faint())))
                                   .child(ui::text(std::to_string(entry.links.size()))));
  row = std::move(row).on_click(SidebarClickListener(cx, [id = entry.id, folder](Sidebar& sb, const ui::ClickEvent&, ui::Window&,
                                                                    ui::Context<Sidebar>& scx) {
    sb.click_document_row(id, folder, scx);
  }));

  // Dragged onto another row of its workspace, a document goes before or after it, or into a folder.
  row = Sidebar::make_drag_source(
      std::move(row),
      SidebarDrag{DocumentDrag{entry.id, entry.workspace_id, entry.kind},
                      std::make_shared<const std::string>(title)},
      cx);
  row = std::move(row).on_drag_move<SidebarDrag>(
      [weak = cx.weak_view(), drop_key, row_id = entry.id, workspace = entry.workspace_id, folder](
          const ui::DragMoveEvent<SidebarDrag>& e, ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
          sb.track_document_drag_over(row_id, workspace, folder, drop_key, e, scx);
        });
      });
  register_drop(drop_key, [row_id = entry.id](Sidebar& sb, const SidebarDrag& item, DropPosition position,
                                                ui::Window& w, ui::Context<Sidebar>& scx) {
    sb.drop_on_document_row(row_id, item, as_row_drop(position), w, scx);
  });
  row = sidebar::with_drop_mark(look, std::move(row), drop_target_, drop_key);
  // A middle-button press opens a document in a new tab; folders are no pages.
  if (!folder)
    row = sidebar::attach_row_target_gestures(std::move(row), NavTarget{NavTarget::Page{page_location::Document{entry.id}}}, cx);

  // The right-click menu is the kit's, named after the row, its entries built as it opens.
  ui::AnyElement tipped = entry.links.empty()
                              ? ui::AnyElement(std::move(row))
                              : ui::AnyElement(ui::set_text_tooltip(std::move(row), id,
                                                                     docs::describe_link_count(entry.links.size())));
  return menu::with_context_menu(id, std::move(tipped), [entry, weak = cx.weak_view()](ui::Window&, ui::App& app) {
    std::vector<menu::MenuEntry> entries;
    if (auto view = weak.upgrade()) entries = view->read(app).build_document_menu(entry, weak);
    return entries;
  });
}

}  // namespace views::sidebar
