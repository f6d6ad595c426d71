#include "views/sidebar/detail/section_header.hpp"

#include <memory>

#include "theme/theme.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/group_hover.hpp"
#include "views/sidebar/detail/drag_ghost.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/section_drag.hpp"
#include "views/sidebar/detail/spaces_list.hpp"

namespace views::ui {

ui::AnyElement render_skeleton_rows(const Look& look, std::string id, std::initializer_list<float> widths) {
  const auto& c = look.c();
  auto col = ui::div().id(std::move(id)).flex_col().gap(look.px(1));
  for (const float w : widths)
    col = std::move(col).child(ui::div()
                                   .h(look.px(28))
                                   .flex_row()
                                   .items_center()
                                   .gap(look.px(8))
                                   .px(ui::rems(0.5f))
                                   .child(ui::div().size(look.px(14)).flex_row().items_center().justify_center().child(
                                       ui::div().size(look.px(8)).rounded_full().bg(hsla(c.control_active()))))
                                   .child(ui::div().h(look.px(12)).w(ui::relative(w)).rounded(look.px(4)).bg(
                                       hsla(c.control_active()))));
  return ui::AnyElement(std::move(col));
}

}  // namespace views::ui

namespace views::sidebar {

using ui::hsla;
using ui::Look;

ui::Div build_nav_row(const Look& look, std::string id) {
  return ui::div()
      .id(std::move(id))
      .relative()
      .flex_row()
      .items_center()
      .gap(ui::rems(0.5f))
      .h(look.px(28))
      .rounded(look.px(6))
      .px(ui::rems(0.5f))
      .font_weight(500)
      .text_color(hsla(look.c().fg_subtle()))
      .cursor_pointer()
      .hover(ui::HoverStyle().bg(hsla(look.c().hover())));
}


ui::AnyElement render_empty_row(const Look& look, std::string text, std::optional<std::string> id,
                                std::optional<EmptyRowAction> create) {
  auto row = ui::div()
                 .flex_row()
                 .items_center()
                 .gap(look.px(4))
                 .min_w(ui::px(0))
                 .px(ui::rems(0.5f))
                 .py(ui::rems(0.25f))
                 .text_size(look.px(12))
                 .text_color(hsla(look.c().fg_faint()))
                 .child(ui::make_truncated_text(std::move(text)).flex_1());
  if (create) {
    // The section has nothing yet: the way to make its first item sits on the message itself.
    row = std::move(row).child(ui::div()
                                   .id(std::move(create->id))
                                   .flex_none()
                                   .flex_row()
                                   .items_center()
                                   .rounded(look.px(6))
                                   .py(look.px(2))
                                   .px(look.px(6))
                                   .cursor_pointer()
                                   .hover(ui::HoverStyle().bg(hsla(look.c().hover())))
                                   .on_click(std::move(create->on_click))
                                   .child(ui::make_icon("plus", 12 * look.z, hsla(look.c().fg_subtle()))));
  }
  if (id) row = std::move(row).id(std::move(*id));
  return row;
}

std::vector<ui::AnyElement> render_failed_rows(std::string id, std::string text,
                                               std::function<void(Sidebar&, ui::Context<Sidebar>&)> retry,
                                               ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  std::vector<ui::AnyElement> out;
  std::string button_id = id + "-retry";
  out.push_back(ui::AnyElement(ui::div()
                                   .id(std::move(id))
                                   .px(ui::rems(0.5f))
                                   .py(ui::rems(0.25f))
                                   .text_size(look.px(12))
                                   .text_color(hsla(look.c().danger()))
                                   .whitespace_normal()
                                   .child(ui::text(std::move(text)))));
  out.push_back(render_retry_row(std::move(button_id), std::move(retry), cx));
  return out;
}

std::vector<ui::AnyElement> render_without_workspace(const Sidebar& s, const std::string& id, ui::Context<Sidebar>& cx) {
  std::vector<ui::AnyElement> out;
  if (s.all_workspaces() || s.current_workspace()) {
    // A known workspace whose spaces could not be listed has its agents, requests and running
    // work unknown, not none: the tab says so, as the Spaces tab does, instead of an empty state.
    const bool listed = s.all_workspaces() ? !s.workspace_listings().empty() : s.has_space_listing();
    const auto& error = s.spaces_error();
    if (listed || !error) return out;
    if (s.spaces_retrying()) {
      out.push_back(ui::render_skeleton_rows(Look(cx.app()), id + "-loading", {0.7f, 0.55f, 0.62f}));
      return out;
    }
    // Named apart from the tab's own list failing, which may be said beside it.
    return render_failed_rows(id + "-spaces-error", *error, [](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.retry_spaces(scx); }, cx);
  }
  if (const auto& error = s.spaces_error())
    return render_failed_rows(id + "-error", *error, [](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.retry_spaces(scx); }, cx);
  // A host that answered it has no workspace left none to wait for: the tab's own rows say what
  // there is, rather than bars that never resolve.
  if (s.has_space_listing()) return out;
  out.push_back(ui::render_skeleton_rows(Look(cx.app()), id + "-loading", {0.7f, 0.55f, 0.62f}));
  return out;
}

ui::AnyElement render_retry_row(std::string id, std::function<void(Sidebar&, ui::Context<Sidebar>&)> retry,
                                ui::Context<Sidebar>& cx) {
  return ui::AnyElement(ui::div().flex_row().px(ui::rems(0.5f)).child(
      ui::render_button(cx.app(), std::move(id), std::nullopt, "Retry", ui::ButtonStyle::Control)
          .on_click(SidebarClickListener(cx, [retry = std::move(retry)](Sidebar& sb, const ui::ClickEvent&, ui::Window&,
                                                           ui::Context<Sidebar>& scx) { retry(sb, scx); }))));
}

ui::Div render_create_button(std::string id, std::string group, CreateOpener open, ui::Context<Sidebar>& cx) {
  return render_create_button(std::move(id), std::move(group), std::move(open), cx, true);
}

ui::Div render_create_button(std::string id, std::string group, CreateOpener open, ui::Context<Sidebar>& cx,
                             bool stop_click) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Where the button was last drawn: its menu opens under it.
  auto bounds = std::make_shared<ui::Bounds>();
  auto button = ui::build_icon_button(look, {std::move(id), "plus", hsla(c.fg_subtle()), 24, 12})
      .relative()
      .opacity(0)
      .child(ui::canvas([bounds](ui::Bounds b, ui::Window&, ui::App&) { *bounds = b; }).in_sight_only().absolute().inset(ui::px(0)))
      .on_click(SidebarClickListener(cx, [bounds, open = std::move(open), stop_click](Sidebar& sb, const ui::ClickEvent&,
                                                                                ui::Window& w, ui::Context<Sidebar>& scx) {
        // A row under the button that folds or opens on a click: this click is the button's own.
        if (stop_click) w.stop_propagation();
        if (open) open(sb, *bounds, w, scx);
      }));
  // Hidden until the pointer is over its row.
  return ui::reveal_on_group_hover(std::move(button), std::move(group));
}

ui::Div render_workspace_row(const std::string& key, const std::string& name, entity_icon::IconIdentity icon, bool open,
                             CreateOpener open_create, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // A workspace heads the lists: its name a size up and brighter, its icon before it.
  static const views::ui::DisclosureStyle kWorkspaceHead{
      .height = 28.0f,
      .gap = views::ui::BoxLength::rems(0.5f),
      .radius = 0,
      .text_size = 13,
      .text = theme::Entry::fg_muted,
      .hover_fill = std::nullopt,
      .hover_text = theme::Entry::fg,
  };
  std::vector<ui::AnyElement> leading;
  leading.emplace_back(entity_icon::render_icon(cx.app(), icon, look.zoomed(18)));
  auto bar = views::ui::render_disclosure_button_with_label_element(
                 cx.app(), key, std::move(leading), ui::div().min_w(ui::px(0)).child(ui::make_truncated_text(name)),
                 open, kWorkspaceHead)
                 .flex_1()
                 .min_w(ui::px(0))
                 .on_click(SidebarClickListener(cx, [key](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                   sb.toggle_section_from_header(key, scx);
                 }));
  auto create = render_create_button("create-" + key, "bar-" + key, std::move(open_create), cx);
  return ui::div()
      .id("row-" + key)
      .group("bar-" + key)
      .flex_row()
      .items_center()
      .justify_between()
      .h(look.px(28))
      .pr(ui::rems(0.25f))
      .rounded(look.px(8))
      .hover(ui::HoverStyle().bg(hsla(c.hover())))
      .child(std::move(bar))
      .child(ui::set_text_tooltip(std::move(create), "create-" + key, "Create in " + name));
}

ui::Div with_drop_mark(const Look& look, ui::Div row, const std::optional<DropHover>& hover, std::string_view key) {
  if (!hover || hover->key != key) return row;
  if (hover->position == DropPosition::Into)
    return std::move(row).bg(hsla(look.c().accent()).scale_alpha(0.15f)).text_color(hsla(look.c().fg()));
  auto bar = ui::div().absolute().h(look.px(2)).rounded_full().left(ui::rems(0.25f)).right(ui::rems(0.25f)).bg(
      hsla(look.c().accent()));
  return std::move(row).child(hover->position == DropPosition::Before ? std::move(bar).top(look.px(-1))
                                                                       : std::move(bar).bottom(look.px(-1)));
}

}  // namespace views::sidebar

namespace views::sidebar {

ui::Div Sidebar::render_section(std::string key, std::string title, std::vector<ui::AnyElement> rows,
                                std::vector<ui::AnyElement> pinned, std::optional<std::string> override_key,
                                ui::Context<Sidebar>& cx, std::optional<sidebar::CreateEntries> create) {
  const ui::Look look(cx.app());
  const std::string fold = sidebar::section_fold_key(key);
  const bool open = override_key ? is_folder_open(*override_key) : !collapsed_.contains(fold);
  auto title_button = views::ui::render_collapsible_header(cx.app(), fold, std::nullopt, title, open)
                          .flex_1()
                          .min_w(ui::px(0))
                          .on_click(SidebarClickListener(cx, [fold, override_key](Sidebar& sb, const ui::ClickEvent&, ui::Window&,
                                                                     ui::Context<Sidebar>& scx) {
                            sb.toggle_section(fold, override_key, scx);
                          }));
  const std::string group = "section-header-" + key;
  auto row = ui::div()
                 .id("section-row-" + key)
                 .group(group)
                 .relative()
                 .h(look.px(28))
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .pr(ui::rems(0.25f))
                 .child(std::move(title_button));
  // The plus offers what the key's place takes; a section whose rows cannot be made here has no
  // plus, and no right-click menu: that menu offers what the plus offers.
  sidebar::CreateEntries entries =
      create ? std::move(*create)
             : sidebar::CreateEntries([key](Sidebar& sb, ui::Context<Sidebar>& scx) { return sb.build_section_menu(key, scx); });
  const bool has_menu = static_cast<bool>(entries);
  if (has_menu) {
    // Without menu entries of its own the plus offers what the section's key takes.
    sidebar::CreateOpener opener =
        create ? sidebar::CreateOpener([entries](Sidebar& sb, const ui::Bounds& button, ui::Window& w, ui::Context<Sidebar>& scx) {
          sb.open_create_menu_below(entries(sb, scx), button, w, scx);
        })
               : sidebar::CreateOpener([key](Sidebar& sb, const ui::Bounds& button, ui::Window& w, ui::Context<Sidebar>& scx) {
                   sb.open_section_create_menu(key, button, w, scx);
                 });
    // The section's title beside it folds the section, not the row under both: the click goes on.
    auto create_box = sidebar::render_create_button("create-in-" + key, group, std::move(opener), cx, false);
    row = std::move(row).child(ui::set_text_tooltip(std::move(create_box), "create-in-" + key, "Create in " + title));
  }
  // Dragged, the row carries the section; held over it, another section, a group or a document
  // finds its place by the order of sections as drawn, and is handed to the sidebar on the drop.
  const std::string drop_key = sidebar::section_drop_key(key);
  auto order = std::make_shared<const std::vector<std::string>>(section_order());
  row = make_drag_source(std::move(row),
                                  SidebarDrag{sidebar::drag::Section{key}, std::make_shared<const std::string>(title)},
                                  cx)
            .on_drag_move<SidebarDrag>([weak = cx.weak_view(), key, order](const ui::DragMoveEvent<SidebarDrag>& e,
                                                                           ui::Window&, ui::App& app) {
              (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
                sb.track_section_drag(*order, key, e.payload ? &e.drag() : nullptr, e.bounds, e.position, scx);
              });
            });
  register_drop(drop_key, [key](Sidebar& sb, const SidebarDrag& item, DropPosition position, ui::Window& w,
                               ui::Context<Sidebar>& scx) { sb.drop_on_section(key, item, position, w, scx); });
  row = sidebar::with_drop_mark(look, std::move(row), drop_hover(), drop_key);
  // The kit names the right-click menu "context-menu-" + the row's id.
  ui::AnyElement head = has_menu ? menu::with_context_menu("section-row-" + key, ui::AnyElement(std::move(row).w_full()),
                                                           [weak = cx.weak_view(), entries = std::move(entries)](
                                                               ui::Window&, ui::App& app) {
                                                             std::vector<menu::MenuEntry> out;
                                                             (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
                                                               out = entries(sb, scx);
                                                             });
                                                             return out;
                                                           })
                                 : ui::AnyElement(std::move(row));
  auto out = ui::div().flex_col().mt(ui::rems(1)).child(std::move(head));
  // Open, every row (the column even when there are none); closed, the pinned rows alone.
  std::vector<ui::AnyElement>& shown = open ? rows : pinned;
  if (!open && shown.empty()) return out;
  auto col = ui::div().flex_col().gap(look.px(1));
  for (auto& r : shown) col = std::move(col).child(std::move(r));
  return std::move(out).child(std::move(col));
}

}  // namespace views::sidebar

