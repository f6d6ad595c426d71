// The documents view of the spaces tab: the "Documents" row that opens it, its back row with the
// create button, the graph row, its conversations and documents sections and the vault's top
// entries; and what the sections' "+" buttons offer.
#include "api/failure.hpp"
#include "state/changes/changes.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/menu/popup.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "views/sidebar/detail/documents_render.hpp"
#include "views/sidebar/detail/row_lists.hpp"
#include "views/sidebar/detail/menu_actions.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/detail/section_header.hpp"
#include "views/sidebar/detail/spaces_list.hpp"

namespace views::sidebar {

using ui::hsla;
using ui::Look;

namespace {

// The vault's top entries as the sidebar lists them: the shown workspace's folders and notes, or
// in the all-workspaces mode one folder per workspace. Each opens the document page at its key.
struct VaultRow {
  std::string key;
  std::string name;
  bool folder = false;
};

std::vector<VaultRow> vault_rows(const std::vector<records::VaultEntry>& tree, const std::optional<std::string>& workspace,
                                 bool all_workspaces) {
  // The fetch of every workspace already keys each folder "@" + id; one workspace's answer holds
  // the host's paths, which the page reaches under the workspace's key: its tree's node ids.
  std::vector<VaultRow> out;
  if (!all_workspaces && workspace) {
    for (auto& node : build_vault_nodes(*workspace, tree)) {
      if (!node.folder && node.label.ends_with(".md")) node.label.resize(node.label.size() - 3);
      out.push_back({std::move(node.id), std::move(node.label), node.folder});
    }
    return out;
  }
  for (const auto& entry : tree) {
    std::visit(
        [&](const auto& node) {
          using Node = std::decay_t<decltype(node)>;
          constexpr bool folder = std::is_same_v<Node, records::VaultEntry::Folder>;
          std::string name = node.name;
          if (!folder && name.ends_with(".md")) name.resize(name.size() - 3);
          out.push_back({node.path, std::move(name), folder});
        },
        static_cast<const records::VaultEntry::variant&>(entry));
  }
  return out;
}

}  // namespace

std::vector<menu::MenuEntry> build_brain_back_menu(const Sidebar& s, ui::WeakView<Sidebar> weak) {
  return s.add_create_entries(std::move(weak));
}

std::vector<menu::MenuEntry> Sidebar::add_create_entries(ui::WeakView<Sidebar> weak) const {
  using menu::MenuEntry;
  using menu::MenuIcon;
  std::vector<MenuEntry> out;
  out.push_back(MenuEntry::item("New conversation").with_icon(MenuIcon::named("plus")).on_select(
      on_sidebar(weak, [](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& cx) {
        sb.start_tab_in_space(std::nullopt, std::nullopt, std::nullopt, true, w, cx);
      })));
  out.push_back(MenuEntry::item("New terminal").with_icon(MenuIcon::named("terminal")).on_select(
      on_sidebar(weak, [](Sidebar& sb, ui::Window& w, ui::Context<Sidebar>& cx) { sb.create_free_terminal(w, cx); })));
  auto documents = build_new_document_menu(std::nullopt, std::nullopt, weak);
  if (!documents.empty()) {
    out.push_back(MenuEntry::separator());
    for (auto& e : documents) out.push_back(std::move(e));
  }
  return out;
}

std::vector<menu::MenuEntry> DocumentsRender::section_create_entries(Sidebar& s, std::string_view key,
                                                                     ui::Context<Sidebar>& cx) {
  using menu::MenuEntry;
  using menu::MenuIcon;
  auto weak = cx.weak_view();
  if (key == "conversations") {
    std::vector<MenuEntry> out;
    out.push_back(ui::attach_sidebar_menu_handler(MenuEntry::item("New conversation").with_icon(MenuIcon::named("plus")),
                                                  weak));
    return out;
  }
  // A studio section (its key "studio-" + its day or kind) creates one thing: a conversation,
  // started the way the sidebar's start mode says, as every other "new" action without a space.
  if (key.starts_with("studio-")) {
    std::vector<MenuEntry> out;
    out.push_back(ui::attach_create_menu_handler(MenuEntry::item("New conversation").with_icon(MenuIcon::named("plus")),
                                                 weak));
    return out;
  }
  if (key == "documents") return s.build_new_document_menu(std::nullopt, std::nullopt, weak);
  if (key == "brain") return s.add_create_entries(weak);
  return s.build_new_item_menu(cx);
}

std::vector<menu::MenuEntry> Sidebar::build_section_menu(std::string_view key, ui::Context<Sidebar>& cx) {
  return DocumentsRender::section_create_entries(*this, key, cx);
}

ui::AnyElement DocumentsRender::nav_row(Sidebar& s, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& brain = s.collect_brain_agents();
  auto row = sidebar::build_nav_row(look, "brain-view")
                 .child(ui::make_icon("brain", look.zoomed(14), hsla(look.c().fg_subtle())))
                 .child(ui::div().flex_1().child(ui::text("Documents")));
  if (auto marker = ui::render_agent_marker(cx.app(), {brain.working, brain.idle, brain.blocked, brain.done}))
    row = std::move(row).child(std::move(*marker));
  return std::move(row)
      .child(ui::make_caret_icon(cx.app(), false))
      .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
        sb.open_documents_view(scx);
      }));
}

std::vector<ui::AnyElement> DocumentsRender::view(Sidebar& s, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();

  // The create button shows while the pointer is over the back row; its menu opens below it.
  auto create_box = sidebar::render_create_button(
      "brain-create", "brain-back",
      [](Sidebar& sb, const ui::Bounds& button, ui::Window& w, ui::Context<Sidebar>& scx) {
        sb.open_brain_create_menu(button, w, scx);
      },
      cx);
  auto create = ui::set_text_tooltip(std::move(create_box), "brain-create", "Create in Documents");
  auto back = sidebar::build_nav_row(look, "brain-back")
                  .group("brain-back")
                  .pr(ui::rems(0.25f))
                  .child(ui::make_icon("chevron-left", look.zoomed(14), hsla(c.fg_subtle())))
                  .child(ui::div().flex_1().min_w(ui::px(0)).text_color(hsla(c.fg())).child(
                      ui::build_truncated_label("Documents")))
                  .child(std::move(create))
                  .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                    sb.close_brain_view(scx);
                  }));
  // Its right-click menu offers the same create entries.
  back = std::move(back).on_mouse_down(
      ui::MouseButton::Right,
      cx.listener([](Sidebar& sb, const ui::MouseDownEvent& e, ui::Window& w, ui::Context<Sidebar>& scx) {
        w.stop_propagation();
        sb.open_context_menu(e.position, build_brain_back_menu(sb, scx.weak_view()), w, scx);
      }));

  const PageLocation graph_page = page_location::Graph{};
  const bool graph_selected = s.selection_ && s.selection_->equals(graph_page);
  auto graph = sidebar::build_nav_row(look, "graph")
                   .child(ui::make_icon("graph", look.zoomed(14), hsla(c.fg_subtle())))
                   .child(ui::div().min_w(ui::px(0)).child(ui::build_truncated_label("Graph")))
                   .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent& e, ui::Window&, ui::Context<Sidebar>& scx) {
                     sb.open_graph_page(e.modifiers().control, scx);
                   }));
  if (graph_selected) graph = std::move(graph).bg(hsla(c.hover())).text_color(hsla(c.fg()));

  std::vector<ui::AnyElement> out;
  out.push_back(ui::AnyElement(ui::div()
                                   .flex_col()
                                   .gap(ui::px(1))
                                   .child(std::move(back))
                                   .child(sidebar::wrap_row_with_target(std::move(graph), NavTarget{NavTarget::Page{graph_page}}, cx))));

  std::vector<ui::AnyElement> conversations;
  // Conversations the host could not list are no "none yet": say why, with a way to ask again,
  // as the Agents tab does; until the first answer, and the spaces they are picked by, they are
  // coming.
  if (const auto& error = s.conversations_error()) {
    conversations = sidebar::render_failed_rows(
        "conversations-error", "Could not load conversations: " + *error + ".",
        [](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.retry_conversations(scx); }, cx);
  } else if (auto waiting = sidebar::render_without_workspace(s, "conversations", cx); !waiting.empty()) {
    // Those of a workspace not known yet, or whose list the host refused.
    conversations = std::move(waiting);
  } else if (!s.conversations_listed() || s.spaces_coming()) {
    conversations.push_back(ui::render_skeleton_rows(look, "conversations-loading", {0.7f, 0.55f}));
  }
  for (const auto& entry : s.collect_brain_agents().entries) {
    const auto* conv = std::get_if<records::ConversationSummary>(&entry.agent);
    if (!conv) continue;
    // Labelled as the conversation lists elsewhere label it: by its tab when it has one.
    const std::string label = records::ConversationSummary::display_label(*conv);
    conversations.push_back(s.render_conversation_item(
        *conv, ui::AnyElement(ui::make_truncated_text(label)), entry.workspace_name, cx));
  }
  if (conversations.empty())
    conversations.push_back(sidebar::render_empty_row(look, "No conversations yet.", "conversations-empty"));
  out.push_back(ui::AnyElement(
      s.render_section("conversations", "Conversations", std::move(conversations), {}, std::nullopt, cx)));
  out.push_back(ui::AnyElement(s.render_section("documents", "Documents", s.render_documents_section(cx), {}, std::nullopt, cx)));

  const auto vault = vault_rows(s.vault_entries, s.current_workspace_, s.all_workspaces_);
  if (!vault.empty()) {
    const auto* shown_doc = s.selection_ ? std::get_if<page_location::Doc>(&*s.selection_) : nullptr;
    std::vector<ui::AnyElement> rows;
    for (const auto& r : vault) {
      const PageLocation page = page_location::Doc{r.key};
      auto row = sidebar::build_nav_row(look, "vault-" + r.key)
                     .child(ui::make_icon(r.folder ? "folder" : "document", look.zoomed(14), hsla(c.fg_subtle())))
                     .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::make_truncated_text(r.name)))
                     .on_click(SidebarClickListener(cx, [page](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                       sb.select_and_open_page(page, false, scx);
                     }));
      if (shown_doc && shown_doc->path == r.key) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg()));
      rows.push_back(sidebar::wrap_row_with_target(std::move(row), NavTarget{NavTarget::Page{page}}, cx));
    }
    // The host's vault takes no new files from here: the section has no plus.
    out.push_back(ui::AnyElement(
        s.render_section("vault", "Vault", std::move(rows), {}, std::nullopt, cx, sidebar::CreateEntries{})));
  } else if (!s.vault_settled || s.vault_late) {
    // A vault on its way, or one the host keeps past its time, is no vault missing: it shows
    // coming, then says why it is not there, with a way to ask again.
    std::vector<ui::AnyElement> rows;
    if (const auto& late = s.vault_late)
      rows = sidebar::render_failed_rows("vault-error", api::load_failure_sentence("the vault", *late),
                                         [](Sidebar& sb, ui::Context<Sidebar>& scx) {
                                           // Asked again, the vault is on its way again.
                                           sb.vault_late.reset();
                                           sb.vault_settled = false;
                                           state::changes::bump(state::changes::ChangeTopic::vault);
                                           scx.notify();
                                         },
                                         cx);
    else
      rows.push_back(ui::render_skeleton_rows(look, "vault-loading", {0.55f, 0.66f}));
    out.push_back(ui::AnyElement(
        s.render_section("vault", "Vault", std::move(rows), {}, std::nullopt, cx, sidebar::CreateEntries{})));
  }
  return out;
}

}  // namespace views::sidebar

namespace views::ui {

menu::MenuEntry attach_sidebar_menu_handler(menu::MenuEntry entry, ::ui::WeakView<views::sidebar::Sidebar> sidebar) {
  return std::move(entry).on_select(
      sidebar::on_sidebar(std::move(sidebar), [](views::sidebar::Sidebar& sb, ::ui::Window& w, ::ui::Context<views::sidebar::Sidebar>& cx) {
        sb.start_tab_in_space(std::nullopt, std::nullopt, std::nullopt, true, w, cx);
      }));
}

menu::MenuEntry attach_create_menu_handler(menu::MenuEntry entry, ::ui::WeakView<views::sidebar::Sidebar> sidebar) {
  return std::move(entry).on_select(
      sidebar::on_sidebar(std::move(sidebar), [](views::sidebar::Sidebar& sb, ::ui::Window& w, ::ui::Context<views::sidebar::Sidebar>& cx) {
        sb.start_new_tab_by_mode(w, cx);
      }));
}

}  // namespace views::ui
