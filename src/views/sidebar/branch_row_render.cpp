// The branch row of a repository whose worktrees are listed under it: the repository's own checkout
// on its branch, with the tabs that run there, standing right under the space's row and before the
// worktrees. It behaves as a space row of its own: selection, a single agent, folding with pins,
// the create button, the hidden-agent marker, pull-request badges, its hover card or tooltip, its
// target's gestures and the space's menu.
#include <memory>

#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/common/pr_cards.hpp"
#include "views/model/pull_request/pull_request.hpp"
#include "views/sidebar/detail/nav_target.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/detail/tab_section.hpp"

namespace views::sidebar {

using ui::hsla;
using ui::Look;

ui::AnyElement Sidebar::render_branch_row(const records::SpaceSummary& space, const std::string& branch,
                                          bool top_level, const SpaceListContext& list,
                                          const std::optional<std::vector<records::TabSummary>>& kept_tabs,
                                          ui::Context<Sidebar>& cx) {
  using R = SidebarRender;
  Sidebar& s = *this;
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string key = "branch." + space.id;
  const std::string hover_group = "branch-row-" + space.id;
  const auto sel = R::selection(s);

  const bool single_agent = space.tabs.size() == 1 && space.tabs.front().panes.size() == 1 &&
                            (space.tabs.front().panes.front().conversation_id || space.tabs.front().panes.front().tool);
  const bool expandable = !space.tabs.empty() && !single_agent;
  const bool selected = sel.space == space.id;
  const bool collapsed = s.collapsed_.contains(key);
  const records::TabSummary* agent_tab = single_agent ? &space.tabs.front() : nullptr;
  const records::PaneSummary* agent_pane = single_agent ? &space.tabs.front().panes.front() : nullptr;
  const records::ConversationSummary* agent_conversation =
      agent_pane && agent_pane->conversation_id ? sidebar::find_conversation(s.conversations(), *agent_pane->conversation_id)
                                                : nullptr;

  // The tabs still shown, when the row decides them: those it was given, else when folded the
  // active and pinned ones. Only then does the marker count what the others hide.
  std::optional<std::vector<records::TabSummary>> shown;
  if (expandable) {
    if (kept_tabs) {
      shown = *kept_tabs;
    } else if (collapsed) {
      const auto pins = s.tab_pins_.find(key);
      shown = sidebar::collect_branch_tabs(space, sel, pins == s.tab_pins_.end() ? std::vector<records::Pin>{} : pins->second);
    }
  }

  auto row = ui::build_list_row(cx.app(), key).group(hover_group);
  if (selected) row = std::move(row).text_color(hsla(c.fg()));
  // A row that only folds needs no copy of the space.
  auto opened = expandable ? nullptr : std::make_shared<const records::SpaceSummary>(space);
  row = std::move(row).on_click(
      SidebarClickListener(cx, [opened, key, expandable, tab = agent_tab ? std::optional(agent_tab->id) : std::nullopt,
                   conversation = agent_pane ? agent_pane->conversation_id : std::nullopt](
                      Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
        static const records::SpaceSummary kNone;
        sb.click_tree_space_row(opened ? *opened : kNone, key, expandable, tab, conversation, scx);
      }));

  ui::AnyElement icon = agent_pane ? s.render_pane_glyph(*agent_pane, hsla(c.app()),
                                                      ui::BadgeHover{hover_group, hsla(c.hover())}, cx)
                                   : ui::AnyElement(ui::make_icon("branch", look.zoomed(14), hsla(c.fg_subtle())));
  auto left = ui::div()
                  .flex_row()
                  .flex_1()
                  .h_full()
                  .min_w(ui::px(0))
                  .items_center()
                  .gap(ui::rems(0.5f))
                  .child(ui::div().flex_none().flex_row().items_center().child(std::move(icon)));
  if (agent_tab) {
    // The agent's tab, then the branch it works on, which gives way first.
    left = std::move(left).children(Sidebar::render_pane_label(*agent_tab, branch, cx.app()));
  } else {
    left = std::move(left).child(ui::make_truncated_text(branch));
    if (expandable) left = std::move(left).child(ui::make_disclosure_caret(cx.app(), !collapsed));
  }
  row = std::move(row).child(std::move(left));
  if (agent_pane)
    if (auto steps = s.render_step_progress(*agent_pane, cx)) row = std::move(row).child(std::move(*steps));
  if (shown)
    if (auto marker = ui::render_agent_marker(
            cx.app(), sidebar::subtract_counts(space.agents,
                                               Sidebar::count_tab_agents(space, *shown, s.conversations(), false))))
      row = std::move(row).child(std::move(*marker));
  {
    // The checkout's own request, and those a single agent opened.
    if (auto badge = R::space_pull_badge(s.collect_space_pull_rows(space, agent_conversation ? agent_pane : nullptr), space,
                                      key, cx))
      row = std::move(row).child(std::move(*badge));
  }
  row = Sidebar::add_create_in_button(std::move(row), hover_group, "create-in-branch." + space.id, space, branch, 28, cx);

  auto target = Sidebar::row_nav_target(space, agent_tab, agent_pane);
  row = sidebar::attach_row_target_gestures(std::move(row), target, cx);
  row = R::with_space_menu(std::move(row), space, top_level, list.group_name, agent_tab, agent_pane, cx);

  auto described = s.describe_space_row(agent_tab, agent_pane, branch, space.path);
  ui::AnyElement tipped = [&]() -> ui::AnyElement {
    if (auto* shown = std::get_if<SpaceRowModel::Conversation>(&described.row))
      return s.attach_row_hover_card(std::move(row), shown->conversation, key, std::nullopt, cx);
    return ui::set_text_tooltip(std::move(row), key, std::get<SpaceRowModel::Label>(described.row).text);
  }();

  auto col = ui::div().w_full().flex_col().gap(look.px(1)).child(std::move(tipped));
  std::vector<ui::AnyElement> tabs;
  if (shown) tabs = s.render_space_tab_rows(space.tabs, shown, cx);
  else if (expandable && !collapsed) tabs = s.render_space_tab_rows(space.tabs, std::nullopt, cx);
  if (!tabs.empty()) col = std::move(col).child(ui::wrap_children(cx.app(), std::move(tabs)));
  return col;
}

void Sidebar::click_tree_space_row(const records::SpaceSummary& space, const std::string& key, bool expandable,
                                   std::optional<std::string> tab, std::optional<std::string> conversation,
                                   ui::Context<Sidebar>& cx) {
  if (expandable) return toggle_collapse_key(key, cx);
  click_space_row(space, std::move(tab), std::nullopt, std::move(conversation), cx);
}

}  // namespace views::sidebar
