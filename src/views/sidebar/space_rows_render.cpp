// The spaces list's rows: a space with its caret, branch, pull request badge, menu and drops,
// its tabs and its child spaces.
#include <algorithm>
#include <functional>
#include <map>

#include "views/model/spaces/space_lists.hpp"
#include "theme/theme.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/group_hover.hpp"
#include "views/common/pr_cards.hpp"
#include "views/model/pull_request/pull_request.hpp"
#include "views/sidebar/detail/drag_ghost.hpp"
#include "views/sidebar/detail/icon_images.hpp"
#include "views/sidebar/detail/nav_target.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/detail/section_header.hpp"
#include "views/sidebar/detail/tab_section.hpp"
#include "views/sidebar/detail/tab_rows.hpp"
#include "views/sidebar/row_helpers.hpp"
#include "views/model/lists/record_lists.hpp"

namespace views::sidebar {

using ui::hsla;
using ui::Look;

ui::Div Sidebar::render_caret_toggle(std::string key, bool open, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  return ui::div()
      .id("caret." + key)
      .size(look.px(20))
      .ml(look.px(-4))
      .rounded(look.px(4))
      .flex_row()
      .items_center()
      .justify_center()
      .flex_none()
      .cursor_pointer()
      .hover(ui::HoverStyle().bg(hsla(look.c().control_active())))
      .child(ui::make_caret_icon(cx.app(), open))
      .on_click(SidebarClickListener(cx, [key = std::move(key)](Sidebar& sb, const ui::ClickEvent&, ui::Window& w,
                                                   ui::Context<Sidebar>& scx) {
        sb.toggle_row_from_caret(key, w, scx);
      }));
}

ui::Div SidebarRender::yielding_branch_text(ui::App& app, const std::string& branch) {
  const Look look(app);
  return ui::div()
      .flex_shrink(8)
      .min_w(ui::px(0))
      .max_w(look.px(96))
      .text_size(look.px(12))
      .font_weight(400)
      .text_color(hsla(look.c().fg_faint()))
      .child(ui::make_truncated_text(branch));
}

ui::Div SidebarRender::open_space_on_click(ui::Div row, const records::SpaceSummary& space, const records::TabSummary* tab,
                                           const records::PaneSummary* pane, ui::Context<Sidebar>& cx) {
  std::optional<std::string> tab_id = tab ? std::optional(tab->id) : std::nullopt;
  std::optional<std::string> conversation = pane ? pane->conversation_id : std::nullopt;
  return std::move(row).on_click(SidebarClickListener(cx, [space, tab_id, conversation](Sidebar& sb, const ui::ClickEvent&, ui::Window&,
                                                                           ui::Context<Sidebar>& scx) {
    sb.open_space_row(space, tab_id, std::nullopt, conversation, scx);
  }));
}

ui::Div SidebarRender::with_space_menu(ui::Div row, const records::SpaceSummary& space, bool top_level,
                                       const std::string& group_name, const records::TabSummary* tab,
                                       const records::PaneSummary* pane, ui::Context<Sidebar>& cx) {
  // A row that stands for one agent puts its tab's section above the space's entries, and the
  // pane's own close below them.
  std::optional<std::pair<records::TabSummary, records::PaneSummary>> agent_place;
  if (tab && pane) agent_place.emplace(*tab, *pane);
  // The space is copied once and shared by the listener's copies: a space's summary holds its
  // child spaces, and every row of every render copied it again for each of them.
  auto shared = std::make_shared<const records::SpaceSummary>(space);
  return std::move(row).on_mouse_down(
      ui::MouseButton::Right,
      cx.listener([shared, top_level, group_name, agent_place](Sidebar& sb, const ui::MouseDownEvent& e, ui::Window& w,
                                                               ui::Context<Sidebar>& scx) {
        const records::SpaceSummary& space = *shared;
        auto entries = sb.build_space_menu(space, top_level, group_name, scx);
        if (agent_place) {
          const auto& [t, p] = *agent_place;
          entries = Sidebar::add_close_pane_entry(
              Sidebar::build_tab_section_menu(t, p, space.name, std::move(entries), scx.weak_view()), t, p,
              scx.weak_view());
        }
        sb.open_context_menu(e.position, std::move(entries), w, scx);
        w.stop_propagation();
      }));
}

std::vector<records::PullRequestBadge> Sidebar::collect_space_pull_rows(const records::SpaceSummary& space,
                                                                        const records::PaneSummary* pane) const {
  std::vector<records::PullRequestBadge> pulls =
      records::PullRequestBadge::make_list_from_optional(space.git ? space.git->pull_request : std::nullopt);
  if (pane && pane->conversation_id)
    if (const auto* agent = sidebar::find_conversation(conversations(), *pane->conversation_id))
      for (auto& b : linked_pull_request_states(*agent)) pulls.push_back(std::move(b));
  return pulls;
}

std::vector<ui::AnyElement> Sidebar::render_pane_label(const records::TabSummary& tab, const std::string& space_text,
                                                       ui::App& app) {
  std::vector<ui::AnyElement> out;
  const bool named = !tab.label.empty();
  out.push_back(ui::make_truncated_text(named ? tab.label : space_text));
  // Name and space text share the row: the space text gives way first, so a short name stays whole.
  if (named && !space_text.empty()) out.push_back(SidebarRender::yielding_branch_text(app, space_text));
  return out;
}

std::optional<ui::AnyElement> SidebarRender::space_pull_badge(std::vector<records::PullRequestBadge> pulls,
                                                              const records::SpaceSummary& space, const std::string& id_prefix,
                                                              ui::Context<Sidebar>& cx) {
  const ui::OpenPullRequest open = [weak = cx.weak_view()](const std::string& sid, std::uint32_t number,
                                                               ui::Window& w, ui::App& app) {
    (void)weak.update_in(app, w, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
      sb.select_and_open_page(page_location::PullRequest{sid, number}, false, scx);
    });
  };
  return ui::render_pull_request_badge(cx.app(), pulls, space.id, id_prefix, space.id, open);
}

ui::AnyElement Sidebar::render_space_row(const records::SpaceSummary& space, std::size_t depth,
                                         const SpaceListContext& list,
                                         const std::optional<sidebar::CollapsedSpaceRows>& given,
                                         ui::Context<Sidebar>& cx) {
  using R = SidebarRender;
  Sidebar& s = *this;
  const Look look(cx.app());
  const auto& c = look.c();
  const auto kind = sidebar::classify_space_row(space);
  const std::string fold = sidebar::space_fold_key(space.id);
  const bool collapsed = s.collapsed_.contains(fold);
  const auto sel = R::selection(s);
  const bool selected = sel.space == space.id;
  const std::string hover_group = "space-row-" + space.id;
  const std::string row_id = "row." + space.id;

  const records::TabSummary* agent_tab = kind.single_agent ? &space.tabs.front() : nullptr;
  const records::PaneSummary* agent_pane = kind.single_agent ? &space.tabs.front().panes.front() : nullptr;

  // What a folded space still shows, and the agents hidden with the rest.
  std::optional<sidebar::CollapsedSpaceRows> kept = given;
  if (!kept && kind.expandable && collapsed) {
    const auto pins_it = s.tab_pins_.find(fold);
    const std::vector<records::Pin> no_pins;
    kept = Sidebar::collapsed_space_content(space, sel, pins_it == s.tab_pins_.end() ? no_pins : pins_it->second);
  }
  records::AgentCounts hidden;
  if (kept) hidden = Sidebar::count_unlisted_agents(*kept, s.conversations());

  auto row = ui::build_list_row(cx.app(), row_id).group(hover_group);
  // The selected space reads in the full text colour; its row keeps the list's background.
  if (selected && !kind.branch_with_children) row = std::move(row).text_color(hsla(c.fg()));

  // A row that stands for one agent shows that agent's logo and status, its ring cut out of the row:
  // the badge's disc is the sidebar's background, and the hover colour under the pointer.
  ui::AnyElement icon =
      agent_pane ? s.render_pane_glyph(*agent_pane, hsla(c.app()), ui::BadgeHover{hover_group, hsla(c.hover())}, cx)
                 : entity_icon::render_icon(cx.app(), s.describe_space_identity(space), look.zoomed(14));
  auto left = ui::div()
                  .flex_row()
                  .items_center()
                  .gap(ui::rems(0.5f))
                  .min_w(ui::px(0))
                  .child(ui::div().flex_none().flex_row().items_center().child(std::move(icon)));
  if (agent_tab) {
    // A single agent's row reads as its tab, beside the branch it works on (else the space's name).
    left = std::move(left).children(Sidebar::render_pane_label(
        *agent_tab, space.git && space.git->branch ? *space.git->branch : space.name, cx.app()));
  } else {
    left = std::move(left).child(ui::make_truncated_text(space.name));
    // Name and branch share the row: the branch gives way first, so a short name stays whole.
    if (kind.branch_leaf) left = std::move(left).child(R::yielding_branch_text(cx.app(), *space.git->branch));
  }
  row = std::move(row).child(std::move(left));
  if (kind.expandable) row = std::move(row).child(ui::make_disclosure_caret(cx.app(), !collapsed));
  row = std::move(row).child(ui::div().flex_1());
  // A single agent's conversation, when the sidebar holds it: its requests join the row's badge
  // and its card takes the place of the row's tooltip.
  const records::ConversationSummary* agent =
      !kind.expandable && agent_pane && agent_pane->conversation_id
          ? sidebar::find_conversation(s.conversations(), *agent_pane->conversation_id)
          : nullptr;
  if (agent_pane)
    if (auto steps = s.render_step_progress(*agent_pane, cx)) row = std::move(row).child(std::move(*steps));
  {
    // The space's pull requests: its branch's, and on a single agent's row those its agent opened.
    // A repository that lists its worktrees shows its own request on its branch row instead.
    auto pulls = s.collect_space_pull_rows(space, agent ? agent_pane : nullptr);
    if (kind.branch_with_children && space.git && space.git->pull_request) pulls.erase(pulls.begin());
    if (auto badge = R::space_pull_badge(std::move(pulls), space, space.id, cx))
      row = std::move(row).child(std::move(*badge));
  }
  if (space.draft) {
    const bool existing = space.draft->existing_space_id.has_value();
    row = std::move(row).child(ui::set_text_tooltip(
        ui::div()
            .id("draft-offer-" + space.id)
            .flex_none()
            .px(ui::rems(0.375f))
            .border(1)
            .border_color(hsla(c.line()))
            .rounded(look.px(4))
            .text_size(look.px(12))
            .text_color(hsla(c.fg_subtle()))
            .cursor_pointer()
            .hover(ui::HoverStyle().bg(hsla(c.hover())).text_color(hsla(c.fg())))
            .child(ui::text(existing ? "Open existing" : "Keep"))
            .on_click(SidebarClickListener(cx, [id = space.id, existing](Sidebar& sb, const ui::ClickEvent&, ui::Window& w,
                                                             ui::Context<Sidebar>& scx) {
              sb.keep_or_adopt_draft_space(id, existing, w, scx);
            })),
        "draft-offer-" + space.id, existing ? "This folder is already a space: open it here" : "Keep this folder as a space"));
  }
  if (auto marker = ui::render_agent_marker(cx.app(), hidden)) row = std::move(row).child(std::move(*marker));
  if (space.kind == records::SpaceKind::Folder) {
    // All the agents of the space and its worktrees: the space's overview page.
    auto overview = ui::reveal_on_group_hover(ui::div()
                        .id("space-overview." + space.id)
                        .absolute()
                        .right(look.px(28))
                        .top(look.px(4))
                        .size(look.px(20))
                        .bg(hsla(c.hover()))
                        .flex_row()
                        .items_center()
                        .justify_center()
                        .rounded(look.px(4))
                        .cursor_pointer()
                        .opacity(0)
                        .hover(ui::HoverStyle().bg(hsla(c.control_active())))
                        .child(ui::make_icon("canvas", look.zoomed(12), hsla(c.fg_subtle())))
                        .on_click(SidebarClickListener(cx, [id = space.id](Sidebar& sb, const ui::ClickEvent&, ui::Window& w,
                                                              ui::Context<Sidebar>& scx) {
                          sb.open_space_overview(id, w, scx);
                        })), hover_group);
    // It drags as the overview page (a drag that starts on it: a press on the rest of the row
    // drags the space) and a middle press opens the overview in a new tab, which the row under
    // it does not see (it would open the space in another tab as well).
    overview = sidebar::attach_row_target_gestures(std::move(overview),
                                                   NavTarget{NavTarget::Page{page_location::Overview{space.id}}}, cx)
                   .on_mouse_down(ui::MouseButton::Middle,
                                  [](const ui::MouseDownEvent&, ui::Window& w, ui::App&) { w.stop_propagation(); });
    row = std::move(row).child(ui::set_text_tooltip(std::move(overview), "space-overview." + space.id,
                                                         "All agents in this space and its worktrees"));
  }
  float create_offset = 0;
  {
    // The room the hovered row makes at its right end for the buttons, when something shows there.
    // A draft's choice counts too: the buttons would cover it while the pointer is there.
    const bool right_end = kind.single_agent || hidden.working + hidden.idle + hidden.blocked + hidden.done > 0 ||
                           (!kind.branch_with_children && space.git && space.git->pull_request) || space.draft;
    create_offset = !right_end ? 0.0f : space.kind == records::SpaceKind::Folder ? 52.0f : 28.0f;
    row = Sidebar::add_create_in_button(std::move(row), hover_group, "create-in-space." + space.id, space, space.name,
                               create_offset, cx);
  }

  // The click: a leaf opens the space, an expandable row folds.
  if (kind.expandable) {
    row = std::move(row).on_click(SidebarClickListener(cx, [fold](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
      sb.toggle_section_from_header(fold, scx);
    }));
  } else {
    row = R::open_space_on_click(std::move(row), space, agent_tab, agent_pane, cx);
  }

  row = R::with_space_menu(std::move(row), space, depth == 0, list.group_name, agent_tab, agent_pane, cx);

  // Top-level spaces are dragged between groups and places.
  auto target = Sidebar::row_nav_target(space, agent_tab, agent_pane);
  if (depth == 0 && target) {
    row = Sidebar::make_drag_source(
        std::move(row),
        SidebarDrag{sidebar::drag::Space{space.id}, std::make_shared<const std::string>(space.name)}, cx);
  }
  // A worktree is dragged among its repository's other worktrees: dropped on one's upper or lower
  // half it takes the place before or after it.
  const bool worktree_row = depth > 0 && !given && space.kind == records::SpaceKind::Worktree;
  if (worktree_row) {
    const std::string drop_key = "worktree:" + space.id;
    row = Sidebar::make_drag_source(std::move(row),
                                             SidebarDrag{sidebar::drag::Worktree{space.id},
                                                             std::make_shared<const std::string>(space.name)},
                                             cx)
              .on_drag_move<SidebarDrag>([weak = cx.weak_view(), id = space.id, siblings = list.ids](
                                                 const ui::DragMoveEvent<SidebarDrag>& e, ui::Window&,
                                                 ui::App& app) {
                (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
                  sb.track_worktree_row_drag(id, *siblings, e, scx);
                });
              });
    s.register_drop(drop_key, [id = space.id, siblings = list.ids](Sidebar& sb, const SidebarDrag& item,
                                                                   DropPosition position, ui::Window& w,
                                                                   ui::Context<Sidebar>& scx) {
      sb.drop_space_to_reorder(id, *siblings, item, position, w, scx);
    });
    row = sidebar::with_drop_mark(look, std::move(row), s.drop_target_, drop_key);
  }
  row = sidebar::attach_row_target_gestures(std::move(row), std::move(target), cx);

  // Another space dropped on the row's upper or lower half lands before or after it in the row's
  // list (its group, or the top level); at the top level a group takes that place too.
  // A child that is not a worktree is neither dragged nor a place to drop.
  if (depth == 0 && !given) {
    const std::string drop_key = "space:" + space.id;
    row = std::move(row)
              .on_drag_move<SidebarDrag>([weak = cx.weak_view(), id = space.id, top = !list.group_id](
                                                 const ui::DragMoveEvent<SidebarDrag>& e, ui::Window&, ui::App& app) {
                (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
                  sb.track_space_row_drag(id, top, e, scx);
                });
              });
    s.register_drop(drop_key, [id = space.id, group = list.group_id, siblings = list.ids](
                                  Sidebar& sb, const SidebarDrag& item, DropPosition position, ui::Window& w,
                                  ui::Context<Sidebar>& scx) {
      sb.drop_on_space_row(id, group, *siblings, item, position, w, scx);
    });
    row = sidebar::with_drop_mark(look, std::move(row), s.drop_target_, drop_key);
  }

  // A single agent's row shows its card, whose footer says where the space lies; without the
  // agent's conversation at hand its tooltip names the pane and that place. Any other row names
  // the space's path (after its branch on a branch row) in its tooltip.
  const std::optional<std::string> leaf_branch = kind.branch_leaf ? space.git->branch : std::nullopt;
  auto described = s.describe_space_row(agent_tab, agent_pane, leaf_branch, space.path);
  ui::AnyElement tipped = [&]() -> ui::AnyElement {
    if (auto* shown = std::get_if<SpaceRowModel::Conversation>(&described.row))
      return s.attach_row_hover_card(std::move(row), shown->conversation, row_id, shown->parts.place, cx);
    const auto& label = std::get<SpaceRowModel::Label>(described.row);
    return ui::set_text_tooltip(std::move(row), row_id,
                                 label.parts ? label.parts->pane_title + " \u00B7 " + label.parts->place : label.text);
  }();

  // The rows under the space.
  std::vector<ui::AnyElement> sub;
  // A repository with worktrees lists its own checkout's tabs under its branch row, before them.
  if (kept) {
    if (kind.branch_with_children) {
      if (kept->keep_branch_row) sub.push_back(s.render_branch_row(space, *space.git->branch, depth == 0, list, kept->tabs, cx));
    } else if (!kind.single_agent) {
      for (auto& r : s.render_space_tab_rows(space.tabs, kept->tabs, cx)) sub.push_back(std::move(r));
    }
    for (const auto& child : kept->children) sub.push_back(s.render_space_row(child.space, 1, list, child, cx));
  } else if (kind.expandable && !collapsed) {
    if (kind.branch_with_children)
      sub.push_back(s.render_branch_row(space, *space.git->branch, depth == 0, list, std::nullopt, cx));
    else
      for (auto& r : s.render_space_tab_rows(space.tabs, std::nullopt, cx)) sub.push_back(std::move(r));
    for (auto& r : s.render_child_space_rows(space, depth, list, cx)) sub.push_back(std::move(r));
  }
  // The full width of its place, so that what the row shows at its right end stands there.
  auto col = ui::div().w_full().flex_col().gap(look.px(1)).child(std::move(tipped));
  if (!sub.empty()) col = std::move(col).child(ui::wrap_children(cx.app(), std::move(sub)));
  return col;
}

std::vector<ui::AnyElement> Sidebar::render_child_space_rows(const records::SpaceSummary& space, std::size_t depth,
                                                             const SpaceListContext& list, ui::Context<Sidebar>& cx) {
  // The children are each other's siblings for a drop among them, in the space's group.
  SpaceListContext children{list.group_id, list.group_name,
                            std::make_shared<const std::vector<std::string>>(records::SpaceSummary::collect_ids(space.children))};
  std::vector<ui::AnyElement> out;
  out.reserve(space.children.size());
  for (const auto& child : space.children)
    out.push_back(render_space_row(child, depth + 1, children, std::nullopt, cx));
  return out;
}

void Sidebar::open_space_overview(const std::string& space_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  // The button sits on the space's row, which would open the space itself.
  window.stop_propagation();
  select_and_open_page(page_location::Overview{space_id}, false, cx);
}

}  // namespace views::sidebar
