// The sidebar's list tab bar, the rows of its free terminals and the agents tab.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "views/blocks/icons.hpp"
#include "views/blocks/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/pages/free_terminal/free_terminal_page.hpp"
#include "views/sidebar/detail/list_tabs.hpp"
#include "views/menu/popup.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/section_header.hpp"
#include "views/sidebar/detail/row_lists.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"

namespace views {

using blocks::hsla;
using blocks::Look;

namespace {

constexpr std::string_view kNoAgents = "No agents running. Open a conversation to start one.";

// The agents of the spaces the sidebar lists: what its agents tab shows and counts.
std::vector<sidebar::AgentRef> collect_listed_agents(const Sidebar& s) {
  std::unordered_set<std::string> listed;
  s.visit_spaces([&](const records::SpaceSummary& space) {
    listed.insert(space.id);
    return true;
  });
  std::vector<sidebar::AgentRef> out;
  for (const auto& agent : sidebar::collect_agent_refs(s.conversations(), s.shell_agents()))
    if (listed.contains(std::visit([](const auto* r) { return r->space_id; }, agent))) out.push_back(agent);
  return out;
}

}  // namespace

void SidebarRender::set_current_tab(Sidebar& s, std::uint8_t tab, ui::Context<Sidebar>& cx) {
  s.list_tab_ = tab < 4 ? tab : 0;
  cx.notify();
}

ui::AnyElement SidebarRender::tab_bar(Sidebar& s, ui::Context<Sidebar>& cx) {
  const auto& hidden = s.hidden_tabs();
  const auto visible = sidebar::list_visible_tabs(hidden);
  const auto* groups = s.lists_.pull_request_groups.value();
  const RequestWording wording = sidebar::choose_request_wording(groups);
  std::uint64_t pressing = 0;
  for (const auto& agent : collect_listed_agents(s)) {
    const auto activity = std::visit([](const auto* record) { return record->activity; }, agent);
    if (activity != records::AgentActivity::Idle) ++pressing;
  }

  std::vector<blocks::SegmentItem> items;
  std::size_t selected = 0;
  for (std::size_t i = 0; i < visible.size(); ++i) {
    // Labels without icons: all four fit the sidebar at its narrowest.
    blocks::SegmentItem item;
    switch (visible[i]) {
      case 0: item.label = "Spaces"; break;
      case 1:
        item.label = "Agents";
        if (pressing) item.count = pressing;
        break;
      case 2: item.label = wording.short_plural; break;
      default: item.label = "Run"; break;
    }
    if (visible[i] == s.list_tab_) selected = i;
    items.push_back(std::move(item));
  }
  auto strip = blocks::render_segmented_control(
      cx.app(), "sidebar-tab", std::move(items), selected, false,
      [weak = cx.weak_view(), visible](std::size_t index, ui::Window&, ui::App& app) {
        if (index >= visible.size()) return;
        (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { set_current_tab(sb, visible[index], scx); });
      });
  return ui::AnyElement(
      ui::div()
          .id("sidebar-tabs")
          .flex_none()
          .flex_row()
          .whitespace_nowrap()
          .mr(ui::rems(0.75f))
          .child(std::move(strip))
          .on_mouse_down(ui::MouseButton::Right,
                         cx.listener([wording](Sidebar& sb, const ui::MouseDownEvent& e, ui::Window& w,
                                               ui::Context<Sidebar>& scx) {
                           w.stop_propagation();
                           open_menu(sb, e.position, sidebar::build_tabs_menu(scx.weak_view(), wording), w, scx);
                         })));
}

std::vector<ui::AnyElement> SidebarRender::free_terminal_rows(Sidebar& s, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  std::vector<ui::AnyElement> out;
  out.reserve(s.lists_.free_terminals.size());
  for (const auto& terminal : s.lists_.free_terminals) {
    const std::string id = "free-terminal-" + terminal.id;
    const PageLocation page = page_location::Terminal{terminal.id};
    auto row = blocks::build_list_row(cx.app(), id);
    if (s.shown_ == page) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg()));
    row = std::move(row)
              .child(blocks::make_icon("terminal", look.zoomed(14), hsla(c.fg_subtle())))
              .child(ui::div().flex_1().min_w(ui::px(0)).child(
                  blocks::render_truncated_text(free_terminal::folder_name(terminal.folder))))
              .on_click(cx.listener([page](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                sb.shown_ = page;
                scx.emit(SidebarEvent{sidebar_event::OpenPage{page}});
                scx.notify();
              }));
    row = sidebar::attach_free_terminal_menu(std::move(row), terminal, cx);
    out.push_back(ui::AnyElement(blocks::with_text_tooltip(std::move(row), id, terminal.folder)));
  }
  return out;
}

std::vector<ui::AnyElement> SidebarRender::agents_view(Sidebar& s, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  std::vector<ui::AnyElement> out;

  const auto agents = collect_listed_agents(s);

  auto options = sidebar::make_sort_options({"By state", "By space"});
  out.push_back(ui::AnyElement(ui::div().flex_row().items_center().mr(ui::rems(0.25f)).child(
      blocks::render_segmented_control(cx.app(), "agents-sort", std::move(options), s.agents_by_space_ ? 1 : 0, false,
                                       [weak = cx.weak_view()](std::size_t index, ui::Window&, ui::App& app) {
                                         (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
                                           sb.agents_by_space_ = index == 1;
                                           scx.notify();
                                         });
                                       }))));
  out.push_back(ui::AnyElement(
      blocks::build_list_row(cx.app(), "agents-page")
          .font_weight(500)
          .child(blocks::make_icon("bot", look.zoomed(14), hsla(c.fg_subtle())))
          .child(ui::div().flex_1().min_w(ui::px(0)).child(blocks::render_truncated_text("Agents")))
          .child(ui::div().flex_none().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
              ui::text(std::to_string(agents.size()))))));
  if (agents.empty()) {
    out.push_back(sidebar::render_faint_row(look, std::string(kNoAgents), "agents-empty"));
    return out;
  }

  // Grouped by state, rows of many spaces stand together: each names its space, and an agent
  // opened by another names that one too.
  std::unordered_map<std::string_view, std::string_view> space_names;
  std::unordered_map<std::string, const records::TabSummary*> tabs;
  s.visit_spaces([&](const records::SpaceSummary& space) {
    space_names.try_emplace(space.id, space.name);
    for (const auto& tab : space.tabs) tabs.try_emplace(tab.id, &tab);
    return true;
  });
  std::unordered_map<const void*, std::size_t> positions;
  for (std::size_t i = 0; i < agents.size(); ++i)
    positions.emplace(std::visit([](const auto* r) -> const void* { return r; }, agents[i]), i);
  const auto under = s.agents_by_space_ ? std::unordered_map<std::size_t, std::size_t>{} : sidebar::map_rows_under(agents, tabs);
  const auto subtitle = [&](const sidebar::AgentRef& agent) -> std::optional<std::string> {
    if (s.agents_by_space_) return std::nullopt;
    const auto at = positions.find(std::visit([](const auto* r) -> const void* { return r; }, agent));
    if (at == positions.end()) return std::nullopt;
    return sidebar::agent_row_subtitle(agents, under, space_names, at->second);
  };

  const auto agent_row = [&](const sidebar::AgentRef& agent) -> ui::AnyElement {
    if (const auto* const* conversation = std::get_if<const records::ConversationSummary*>(&agent)) {
      const auto& conv = **conversation;
      return menu::with_context_menu(
          "conversation." + conv.id,
          ui::AnyElement(conversation_row(s, conv, ui::AnyElement(blocks::render_truncated_text(conv.title)), subtitle(agent), cx)),
          [weak = cx.weak_view(), conv](ui::Window&, ui::App& app) { return Sidebar::conversation_row_menu(conv, weak, app); });
    }
    const auto& shell = *std::get<const records::ShellAgent*>(agent);
    const std::string id = "agent.pane." + shell.pane_id;
    auto row = blocks::build_list_row(cx.app(), id)
                   .child(ui::div().flex_none().child(blocks::make_agent_tool_logo(cx.app(), shell.tool, look.zoomed(14))))
                   .child(ui::div().flex_1().min_w(ui::px(0)).child(blocks::render_truncated_text(shell.make_display_name())))
                   .child(ui::div()
                              .flex_none()
                              .max_w(ui::relative(0.45f))
                              .text_size(look.px(12))
                              .text_color(hsla(c.fg_faint()))
                              .child(blocks::render_truncated_text(subtitle(agent).value_or("Tab " + shell.location))))
                   .on_click(cx.listener([shell](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                     sb.open_space_or_defer(shell.space_id, shell.tab_id, shell.pane_id, scx);
                   }));
    return ui::AnyElement(blocks::with_text_tooltip(std::move(row), id, "In a terminal, tab " + shell.location));
  };
  const auto group_block = [&](std::string key, std::optional<records::AgentActivity> status, std::string title,
                               const std::vector<sidebar::AgentRef>& members) {
    auto head = ui::div()
                    .id(std::move(key))
                    .h(look.px(28))
                    .mt(ui::rems(0.5f))
                    .flex_row()
                    .items_center()
                    .gap(look.px(6))
                    .px(ui::rems(0.5f))
                    .text_size(look.px(12))
                    .font_weight(500)
                    .text_color(hsla(c.fg_faint()));
    if (status) head = std::move(head).child(blocks::make_agent_status_icon(cx.app(), *status, look.zoomed(14)));
    head = std::move(head)
               .child(ui::div().min_w(ui::px(0)).child(blocks::render_truncated_text(std::move(title))))
               .child(ui::div().flex_none().child(ui::text(std::to_string(members.size()))));
    auto rows = ui::div().flex_col().gap(look.px(1)).child(std::move(head));
    for (const auto& agent : members) rows = std::move(rows).child(agent_row(agent));
    return ui::AnyElement(std::move(rows));
  };

  if (!s.agents_by_space_) {
    for (auto& group : sidebar::group_agents_by_status(agents))
      if (!group.agents.empty())
        out.push_back(group_block("agents.state." + std::string(group.name), group.activity, std::string(group.name),
                                  group.agents));
    return out;
  }
  // By space, in the order the sidebar lists the spaces.
  s.visit_spaces([&](const records::SpaceSummary& space) {
    std::vector<sidebar::AgentRef> members;
    for (const auto& agent : agents)
      if (std::visit([](const auto* r) { return r->space_id; }, agent) == space.id) members.push_back(agent);
    if (!members.empty()) out.push_back(group_block("agents.space." + space.id, std::nullopt, space.name, members));
    return true;
  });
  return out;
}

}  // namespace views
