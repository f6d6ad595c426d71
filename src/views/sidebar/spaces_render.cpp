// The spaces list: the titled section, the group blocks in the host's order, the space rows with
// their tabs and child spaces, and the tail under them.
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "views/model/spaces/space_lists.hpp"
#include "theme/theme.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/group_hover.hpp"
#include "views/sidebar/detail/documents_render.hpp"
#include "views/sidebar/detail/drag_ghost.hpp"
#include "views/sidebar/detail/icon_images.hpp"
#include "views/blocks/lazy_list.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/section_header.hpp"
#include "views/sidebar/detail/space_drops.hpp"
#include "views/sidebar/spaces_error.hpp"
#include "views/sidebar/detail/row_lists.hpp"

namespace views::ui {

// Four placeholder rows, each a 16 px square and a 13 px bar of its fraction of the row's width,
// indented 12 px a level and 8 px more; ids `id` + "-" + i, their bars `id` + "-bar-" + i.
std::array<AnyElement, 4> render_loading_rows(const Look& look, const std::string& id,
                                              const std::array<std::pair<float, float>, 4>& rows) {
  std::array<AnyElement, 4> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto [indent, fraction] = rows[i];
    out[i] = AnyElement(
        div()
            .id(id + "-" + std::to_string(i))
            .flex_row()
            .items_center()
            .gap(rems(0.5f))
            .h(look.px(28))
            .pl(look.px(12 * indent + 8))
            .child(div().flex_none().size(look.px(16)).rounded(look.px(4)).bg(hsla(look.c().control())))
            .child(div().flex_1().min_w(px(0)).child(div()
                                                        .id(id + "-bar-" + std::to_string(i))
                                                        .w(relative(fraction))
                                                        .h(look.px(13))
                                                        .rounded(look.px(4))
                                                        .bg(hsla(look.c().control())))));
  }
  return out;
}

}  // namespace views::ui

namespace views::sidebar {

using ui::hsla;
using ui::Look;

namespace {

constexpr std::string_view kNoSpaces = "No spaces yet. A space is a folder where agents and terminals work.";

// What the spaces show before the first answer: four rows of an icon and a bar, the first at the
// top level and the others one level in.
ui::AnyElement loading_rows(const Look& look) {
  auto column = ui::div().id("spaces-loading").flex_col();
  for (auto& row : views::ui::render_loading_rows(look, "spaces-loading", {{{0, 0.46f}, {1, 0.62f}, {1, 0.50f}, {1, 0.70f}}}))
    column = std::move(column).child(std::move(row));
  return ui::AnyElement(std::move(column));
}

// A workspace's header in the lists of every workspace: dragged, it carries the workspace; another
// workspace dropped on its upper or lower half takes the place before or after it.
ui::AnyElement draggable_workspace_header(Sidebar& s, const std::string& id, ui::AnyElement header,
                                          ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  std::vector<std::string> order;
  std::string name = id;
  for (const auto& w : s.workspaces()) {
    order.push_back(w.id);
    if (w.id == id) name = w.name;
  }
  const std::string drop_key = "workspace:" + id;
  // The header's right-click menu is the kit's, named after the header row, built as it opens.
  const std::string* header_id = header.get() ? header.get()->element_id() : nullptr;
  std::string menu_id = header_id ? *header_id : "workspace-header:" + id;
  auto with_menu = menu::with_context_menu(std::move(menu_id), std::move(header),
                                           [weak = cx.weak_view(), id](ui::Window&, ui::App& app) {
                                             std::vector<menu::MenuEntry> entries;
                                             (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
                                               entries = SidebarRender::workspace_header_menu(sb, id, scx);
                                             });
                                             return entries;
                                           });
  auto row = Sidebar::make_drag_source(
                 ui::div().id("workspace-drag:" + id).relative().child(std::move(with_menu)),
                 SidebarDrag{sidebar::drag::Workspace{id}, std::make_shared<const std::string>(name)}, cx)
                 .on_drag_move<SidebarDrag>([weak = cx.weak_view(), id](
                                                    const ui::DragMoveEvent<SidebarDrag>& e, ui::Window&,
                                                    ui::App& app) {
                   (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
                     sb.track_workspace_header_drag(id, e, scx);
                   });
                 });
  s.register_drop(drop_key, [id, order](Sidebar& sb, const SidebarDrag& item, DropPosition position, ui::Window& w,
                                        ui::Context<Sidebar>& scx) {
    sb.drop_workspace_to_reorder(id, order, item, position, w, scx);
  });
  return sidebar::with_drop_mark(look, std::move(row), s.drop_hover(), drop_key);
}

// The row of a first load that failed, with a way to ask again; while the Retry waits, the section
// shows the spaces coming as on the first load.
void push_failed_rows(const Look& look, const std::string& error, std::vector<ui::AnyElement>& rows,
                      ui::Context<Sidebar>& cx) {
  rows.push_back(sidebar::render_empty_row(look, std::string(sidebar::spaces_error_row(error)), "spaces-error"));
  rows.push_back(
      sidebar::render_retry_row("spaces-retry", [](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.retry_spaces(scx); }, cx));
}

}  // namespace

std::vector<ui::AnyElement> Sidebar::render_space_rows(std::span<const records::SpaceSummary* const> spaces,
                                                       const SpaceListContext& list, ui::Context<Sidebar>& cx) {
  std::vector<ui::AnyElement> out;
  out.reserve(spaces.size());
  for (const auto* space : spaces) out.push_back(render_space_row(*space, 0, list, std::nullopt, cx));
  return out;
}

std::vector<ui::AnyElement> render_kept_space_rows(Sidebar& s, std::vector<CollapsedSpaceRows> kept, std::size_t depth,
                                                   const SpaceListContext& list, ui::Context<Sidebar>& cx) {
  std::vector<ui::AnyElement> out;
  out.reserve(kept.size());
  for (auto& record : kept) {
    const std::optional<CollapsedSpaceRows> given(std::move(record));
    out.push_back(s.render_space_row(given->space, depth, list, given, cx));
  }
  return out;
}

std::vector<ui::AnyElement> Sidebar::render_space_tree(const records::SpaceListing& listing, const std::string& fold,
                                                       ui::Context<Sidebar>& cx) {
  std::vector<ui::AnyElement> out;
  const auto sel = SidebarRender::selection(*this);
  const auto pins_it = tab_pins_.find(fold);
  const std::vector<records::Pin> no_pins;
  const auto& pins = pins_it == tab_pins_.end() ? no_pins : pins_it->second;
  auto visit = [&](std::span<const records::SpaceSummary> spaces, const SpaceListContext& list) {
    for (auto& row : sidebar::render_kept_space_rows(
             *this, Sidebar::keep_marked_spaces(Sidebar::select_movable_spaces(spaces), sel, pins), 0, list, cx))
      out.push_back(std::move(row));
  };
  for (const auto& g : listing.groups) visit(g.spaces, SpaceListContext{g.id, g.name});
  visit(listing.ungrouped, SpaceListContext{std::nullopt, {}, listing_blocks(listing).order});
  return out;
}

std::vector<ui::AnyElement> SidebarRender::spaces_sections(Sidebar& s, ui::Context<Sidebar>& cx) {
  // The tab's sections go in the sidebar's order of sections. The documents area's own keys
  // belong to its view; any other key places the spaces section, the one section of this tab,
  // drawn once (its rows and ids are one list's). An order without such a key draws none.
  if (std::ranges::none_of(s.section_order_, [](const std::string& key) { return key != "brain" && key != "documents"; }))
    return {};
  const Look look(cx.app());
  std::vector<ui::AnyElement> rows;
  std::vector<ui::AnyElement> pinned;
  auto kept_tree = [&](const records::SpaceListing& listing, const std::string& fold, std::vector<ui::AnyElement>& into) {
    for (auto& row : s.render_space_tree(listing, fold, cx)) into.push_back(std::move(row));
  };

  // The blocks sit in the section's column, one pixel apart.
  ui::LazyPass lazy(s.lazy_blocks_, s.spaces_scroll_, look.zoomed(1), cx.entity_id());
  // A folded section shows none of its blocks: they are not built.
  const bool section_open = !s.collapsed_.contains(sidebar::section_fold_key("spaces"));
  if (s.all_workspaces_) {
    if (!section_open) {
      // Folded, the lists of every workspace still show their spaces shown or holding a pin.
      for (const auto& [id, listing] : s.workspace_listings_) kept_tree(listing, sidebar::section_fold_key("spaces"), pinned);
    } else if (s.workspace_listings_.empty()) {
      if (s.load_error_ && !s.spaces_retrying()) push_failed_rows(look, *s.load_error_, rows, cx);
      else rows.push_back(loading_rows(look));
    } else {
      rows = s.render_workspace_sections(s.workspace_listings_, lazy, cx);
    }
  } else {
    auto discovered = discovered_rows(s, cx);
    const bool all_mode = s.discovery_listing && s.current_workspace_ && s.discovery_listing->first == *s.current_workspace_ &&
                          s.discovery_listing->second.config.mode == records::DiscoveryMode::All;
    if (!s.current_listing_) {
      // Spaces on their way are shown coming, not as a blank section.
      if (s.load_error_ && !s.spaces_retrying()) push_failed_rows(look, *s.load_error_, rows, cx);
      else if (section_open) rows.push_back(loading_rows(look));
    } else if (sidebar::listing_is_empty(*s.current_listing_)) {
      if (discovered.empty()) rows.push_back(sidebar::render_empty_row(look, std::string(kNoSpaces)));
    } else if (!all_mode) {
      if (section_open) rows = s.render_group_blocks(*s.current_listing_, cx, &lazy);
      else kept_tree(*s.current_listing_, sidebar::section_fold_key("spaces"), pinned);
    }
    for (auto& r : discovered) rows.push_back(std::move(r));
  }
  std::vector<ui::AnyElement> out;
  out.push_back(ui::AnyElement(s.render_section("spaces", "Spaces", std::move(rows), std::move(pinned), std::nullopt, cx)));
  return out;
}

std::vector<ui::AnyElement> Sidebar::render_workspace_sections(std::span<const sidebar::WorkspaceListing> listings,
                                                               ui::LazyPass& lazy, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  // A row always built still takes its place in the pass, so the blocks after it are placed right.
  auto always = [&](const std::string& key, ui::AnyElement row) {
    (void)lazy.build(key);
    return lazy.measured(key, std::move(row));
  };
  std::vector<ui::AnyElement> sections;
  sections.reserve(listings.size());
  bool first = true;
  for (const auto& [id, listing] : listings) {
    auto key = sidebar::workspace_collapse_key(id);
    const bool open = !collapsed_.contains(key);
    // The header's block comes first in the pass: the rows under it are placed after it.
    (void)lazy.build("workspace-block:" + id);
    // Open, its groups and spaces or the row of an empty workspace; folded, its space shown and
    // the spaces holding a tab pinned there. Only the body shown is built.
    std::vector<ui::AnyElement> open_body;
    std::vector<ui::AnyElement> folded_body;
    if (!open) {
      auto kept = render_space_tree(listing, key, cx);
      for (std::size_t i = 0; i < kept.size(); ++i)
        folded_body.push_back(always("workspace-kept:" + id + "/" + std::to_string(i), std::move(kept[i])));
    } else if (sidebar::listing_is_empty(listing)) {
      open_body.push_back(always("workspace-empty:" + id, sidebar::render_empty_row(look, std::string(kNoSpaces))));
    } else {
      open_body = render_group_blocks(listing, cx, &lazy);
    }
    sections.push_back(render_workspace_section(id, std::move(open_body), std::move(folded_body), first, cx, &lazy));
    first = false;
  }
  return sections;
}

ui::AnyElement Sidebar::render_workspace_section(const std::string& id, std::vector<ui::AnyElement> open_body,
                                                std::vector<ui::AnyElement> folded_body, bool first,
                                                ui::Context<Sidebar>& cx, ui::LazyPass* lazy) {
  const Look look(cx.app());
  const std::string key = sidebar::workspace_collapse_key(id);
  // One reading of the fold decides the caret and the body.
  const bool open = !collapsed_.contains(key);
  std::vector<ui::AnyElement> body = open ? std::move(open_body) : std::move(folded_body);
  // Each workspace reads as a section of its own: a wider step above its header (a quarter rem
  // above the first) and between the header and its rows than between two rows. The rows stay
  // single blocks of the lazily built pass, so the steps are padding on the header's block.
  auto header = ui::div()
                    .id("workspace-frame:" + id)
                    .w_full()
                    .pt(first ? ui::rems(0.25f) : look.px(2))
                    .child(draggable_workspace_header(*this, id, render_workspace_header(id, key, cx), cx));
  if (!body.empty())
    header = std::move(header).flex_col().child(
        ui::div().id("workspace-body-step:" + id).flex_none().h(ui::rems(0.25f)));
  const std::string block = "workspace-block:" + id;
  auto section = ui::div().id("workspace-section:" + id).flex_col().gap(look.px(2));
  section = std::move(section).child(lazy ? lazy->measured(block, std::move(header)) : ui::AnyElement(std::move(header)));
  // Its rows hang under the header in one indented column, as a tree's children do; none, and the
  // header stands alone.
  if (!body.empty()) section = std::move(section).child(ui::wrap_children(cx.app(), std::move(body)));
  return section;
}

ui::AnyElement SidebarRender::spaces_tail(Sidebar& s, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  auto tail = ui::div().id("spaces-tail").relative().flex_1().min_h(look.px(24)).on_mouse_down(
      ui::MouseButton::Right,
      cx.listener([](Sidebar& sb, const ui::MouseDownEvent& e, ui::Window& w, ui::Context<Sidebar>& scx) {
        sb.open_context_menu(e.position, sb.build_new_item_menu(scx), w, scx);
      }));
  if (!s.all_workspaces_ || s.workspace_listings_.empty()) return tail;
  // Below the lists of every workspace, a workspace dropped goes last.
  const std::string drop_key = "workspace-tail";
  tail = std::move(tail).on_drag_move<SidebarDrag>(
      [weak = cx.weak_view()](const ui::DragMoveEvent<SidebarDrag>& e, ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.track_workspace_tail_drag(e, scx); });
      });
  s.register_drop(drop_key, [](Sidebar& sb, const SidebarDrag& item, DropPosition, ui::Window& w,
                               ui::Context<Sidebar>& scx) { sb.move_workspace_to_end(item, w, scx); });
  return sidebar::with_drop_mark(look, std::move(tail), s.drop_hover(), drop_key);
}

namespace {

// "ungroup-zone": a grouped space dropped on it leaves its group.
ui::AnyElement ungroup_zone(Sidebar& s, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string drop_key = "ungroup";
  const bool lit = s.drop_hover() && s.drop_hover()->key == drop_key;
  auto zone = ui::div()
                  .id("ungroup-zone")
                  .flex_none()
                  .flex_row()
                  .items_center()
                  .justify_center()
                  .h(look.px(36))
                  .rounded(look.px(6))
                  .border_1()
                  .border_color(hsla(lit ? c.accent() : c.line()))
                  .text_size(look.px(12))
                  .font_weight(500)
                  .text_color(hsla(lit ? c.fg() : c.fg_faint()))
                  .child(ui::text("Drop here to take it out of its group"));
  if (lit) zone = std::move(zone).bg(hsla(c.accent()).scale_alpha(0.15f));
  s.register_drop(drop_key, [](Sidebar& sb, const SidebarDrag& item, DropPosition, ui::Window& w,
                                ui::Context<Sidebar>& scx) { sb.drop_space_to_ungroup(item, w, scx); });
  return std::move(zone).on_drag_move<SidebarDrag>(
      [weak = cx.weak_view()](const ui::DragMoveEvent<SidebarDrag>& e, ui::Window&, ui::App& app) {
        (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.track_ungroup_zone_drag(e, scx); });
      });
}

}  // namespace

std::vector<ui::AnyElement> Sidebar::render_group_blocks(const records::SpaceListing& listing,
                                                         ui::Context<Sidebar>& cx, ui::LazyPass* lazy) {
  using R = SidebarRender;
  Sidebar& s = *this;
  // The blocks were resolved from the order when the listing came: a render walks only them.
  const auto& kept = s.listing_blocks(listing);
  const auto& shared_order = kept.order;
  SpaceListContext top{std::nullopt, {}, shared_order};
  std::vector<ui::AnyElement> out;
  out.reserve(kept.blocks.size());
  for (const auto& b : kept.blocks) {
    if (!lazy || lazy->build(b.key)) {
      auto block = b.group ? R::group_block(s, *b.group, shared_order, cx) : s.render_space_row(*b.space, 0, top, std::nullopt, cx);
      if (!lazy) {
        out.push_back(std::move(block));
      } else {
        if (auto run = lazy->take_stand_in()) out.push_back(std::move(*run));
        out.push_back(lazy->measured(b.key, std::move(block)));
      }
    }
  }
  if (lazy)
    if (auto run = lazy->take_stand_in()) out.push_back(std::move(*run));
  // While a space of one of these groups is dragged, a zone at the end takes it out of its group.
  const SidebarDrag* drag = cx.window() ? cx.window()->active_drag<SidebarDrag>() : nullptr;
  const auto* dragged = drag ? std::get_if<sidebar::drag::Space>(&drag->item) : nullptr;
  if (dragged && std::ranges::any_of(listing.groups, [&](const records::GroupListing& g) {
        return std::ranges::any_of(g.spaces, [&](const records::SpaceSummary& sp) { return sp.id == dragged->space; });
      }))
    out.push_back(ungroup_zone(s, cx));
  return out;
}

ui::AnyElement SidebarRender::group_block(Sidebar& s, const records::GroupListing& group,
                                          const SharedIds& order, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const auto sel = selection(s);
  const auto visible = Sidebar::select_movable_spaces(group.spaces);
  const std::string fold = sidebar::group_fold_key(group.id);
  const bool collapsed = s.collapsed_.contains(fold);
  SpaceListContext list{group.id, group.name,
                        std::make_shared<const std::vector<std::string>>(sidebar::collect_row_space_ids(visible))};

  std::vector<sidebar::CollapsedSpaceRows> kept;
  records::AgentCounts hidden;
  if (collapsed) {
    const auto pins_it = s.tab_pins_.find(fold);
    const std::vector<records::Pin> no_pins;
    const auto& pins = pins_it == s.tab_pins_.end() ? no_pins : pins_it->second;
    kept = Sidebar::keep_marked_spaces(visible, sel, pins);
    records::AgentCounts all, shown;
    for (const auto* sp : visible) sidebar::add_counts(all, sidebar::total_agents(*sp));
    for (const auto& k : kept) shown = Sidebar::sum_row_counts(k, shown, &Sidebar::count_row_agents, s.conversations());
    hidden = sidebar::subtract_counts(all, shown);
  }

  auto header = ui::build_list_row(cx.app(), "group-header:" + group.id)
                    .child(entity_icon::render_icon(cx.app(), s.describe_group_identity(group.id, group.name),
                                                    look.zoomed(14)))
                    .child(ui::make_truncated_text(group.name))
                    .child(ui::make_caret_icon(cx.app(), !collapsed))
                    .on_click(SidebarClickListener(cx, [fold](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                      sb.toggle_section_from_header(fold, scx);
                    }))
                    .on_mouse_down(ui::MouseButton::Right,
                                   cx.listener([group](Sidebar& sb, const ui::MouseDownEvent& e, ui::Window& w,
                                                       ui::Context<Sidebar>& scx) {
                                     sb.open_context_menu(e.position, sb.build_group_menu(group, scx), w, scx);
                                     w.stop_propagation();
                                   }));
  // A space dropped on the header's lower half goes into the group, on its upper half it leaves
  // any group for the top level just before this one.
  const std::string drop_key = "group-header:" + group.id;
  header = Sidebar::make_drag_source(
               std::move(header),
               SidebarDrag{sidebar::drag::Group{group.id},
                               std::make_shared<const std::string>(group.name)},
               cx)
               .on_drag_move<SidebarDrag>([weak = cx.weak_view(), id = group.id](
                                                  const ui::DragMoveEvent<SidebarDrag>& e, ui::Window&,
                                                  ui::App& app) {
                 (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.track_group_header_drag(id, e, scx); });
               });
  s.register_drop(drop_key, [id = group.id, siblings = order](Sidebar& sb, const SidebarDrag& item,
                                                              DropPosition position, ui::Window& w,
                                                              ui::Context<Sidebar>& scx) {
    sb.drop_space_on_group(id, *siblings, item, position, w, scx);
  });
  header = sidebar::with_drop_mark(look, std::move(header), s.drop_target_, drop_key);
  if (collapsed) {
    header = std::move(header).child(ui::div().flex_1());
    if (auto marker = ui::render_agent_marker(cx.app(), hidden)) header = std::move(header).child(std::move(*marker));
  }

  auto block = ui::div().id("group-block:" + group.id).flex_col().gap(look.px(1)).child(std::move(header));
  if (!collapsed) {
    std::vector<ui::AnyElement> rows = s.render_space_rows(visible, list, cx);
    if (rows.empty())
      rows.push_back(ui::div()
                         .py(ui::rems(0.25f))
                         .px(ui::rems(0.5f))
                         .text_size(look.px(12))
                         .text_color(hsla(c.fg_faint()))
                         .child(ui::text("Drag spaces here.")));
    block = std::move(block).child(ui::wrap_children(cx.app(), std::move(rows)));
  } else if (!kept.empty()) {
    block = std::move(block).child(ui::wrap_children(cx.app(), sidebar::render_kept_space_rows(s, std::move(kept), 1, list, cx)));
  }
  // Another group dropped on the block's upper or lower half takes its place before or after it.
  const std::string block_key = "group-block:" + group.id;
  block = std::move(block)
              .relative()
              .on_drag_move<SidebarDrag>([weak = cx.weak_view(), id = group.id](
                                                 const ui::DragMoveEvent<SidebarDrag>& e, ui::Window&, ui::App& app) {
                (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.track_group_block_drag(id, e, scx); });
              });
  s.register_drop(block_key, [id = group.id, siblings = order](Sidebar& sb, const SidebarDrag& item,
                                                               DropPosition position, ui::Window& w,
                                                               ui::Context<Sidebar>& scx) {
    sb.drop_group_to_reorder(id, *siblings, item, position, w, scx);
  });
  return sidebar::with_drop_mark(look, std::move(block), s.drop_target_, block_key);
}

ui::Div Sidebar::add_create_in_button(ui::Div row, const std::string& hover_group, std::string id,
                                      const records::SpaceSummary& space, const std::string& place,
                                      float right_offset, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  // Where the button was last drawn: its menu opens under it.
  auto bounds = std::make_shared<ui::Bounds>();
  // The space is copied once and shared by the listener's copies: a space's summary holds its
  // child spaces, and every row of every render copied it again for each of them.
  auto shared = std::make_shared<const records::SpaceSummary>(space);
  // Room for the buttons at the right end while the row is hovered.
  if (right_offset > 0) row = ui::pad_on_group_hover(cx.app(), std::move(row), hover_group, right_offset);
  auto button = ui::div()
                    .id(id)
                    .absolute()
                    .right(look.px(4))
                    .top(look.px(4))
                    .size(look.px(20))
                    .rounded(look.px(4))
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .bg(hsla(c.hover()))
                    .cursor_pointer()
                    .opacity(0)
                    .hover(ui::HoverStyle().bg(hsla(c.control_active())))
                    .child(ui::canvas([bounds](ui::Bounds b, ui::Window&, ui::App&) { *bounds = b; })
                               .in_sight_only()
                               .absolute()
                               .inset(ui::px(0)))
                    .child(ui::make_icon("plus", look.zoomed(12), hsla(c.fg_subtle())))
                    .on_click(SidebarClickListener(cx, [bounds, shared](Sidebar& sb, const ui::ClickEvent&, ui::Window& w,
                                                           ui::Context<Sidebar>& scx) {
                      // The row under the button opens or folds on a click: this one is the button's.
                      w.stop_propagation();
                      sb.open_space_create_menu(*shared, *bounds, w, scx);
                    }));
  button = ui::reveal_on_group_hover(std::move(button), hover_group);
  return std::move(row).child(ui::set_text_tooltip(std::move(button), id, "Create in " + place));
}

}  // namespace views::sidebar
