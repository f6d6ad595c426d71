// The sidebar's list tab bar, the rows of its free terminals and the agents tab.
#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <string_view>

#include "views/blocks/boxes.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/lazy_list.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/counted_tabs.hpp"
#include "views/model/free_terminal/free_terminal_rules.hpp"
#include "views/sidebar/detail/collapsible_section.hpp"
#include "views/sidebar/detail/icon_images.hpp"
#include "views/sidebar/detail/list_tabs.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/menu/popup.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/section_header.hpp"
#include "views/sidebar/detail/row_lists.hpp"
#include "views/sidebar/detail/row_wrapper.hpp"
#include "views/sidebar/detail/spaces_list.hpp"
#include "views/sidebar/detail/run_pulls_parts.hpp"
#include "views/model/agent_tree/agent_rows.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/agent_tree/agent_tree.hpp"
#include "views/sidebar/detail/agents_maps.hpp"
#include "views/sidebar/detail/agents_model.hpp"
#include "views/sidebar/detail/agents_tree_rows.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/tree_row.hpp"
#include "views/model/relative_time/relative_time.hpp"

namespace views::free_terminal {

// The click of a free terminal row: the sidebar selects the terminal's page and opens it.
void open_terminal_row(sidebar::Sidebar& sidebar, const std::string& terminal_id, ui::Context<sidebar::Sidebar>& cx) {
  sidebar.select_and_open_page(page_location::FreeTerminal{terminal_id}, false, cx);
}

}  // namespace views::free_terminal

namespace views::sidebar {

using ui::hsla;
using ui::Look;

namespace {

constexpr std::string_view kNoAgents = "No agents running. Open a conversation to start one.";

}  // namespace

ui::AnyElement Sidebar::render_space_group(const std::string& prefix, const records::SpaceSummary& space,
                                           std::optional<ui::AnyElement> trailing, std::vector<ui::AnyElement> rows,
                                           ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const std::string fold = prefix + ".group." + space.id;
  const std::string open_id = prefix + ".group.open." + space.id;
  const bool open = !is_key_collapsed(fold);
  auto place = ui::div()
                   .id(open_id)
                   .flex_row()
                   .min_w(ui::px(0))
                   .items_center()
                   .gap(ui::rems(0.5f))
                   .cursor_pointer()
                   .child(ui::div().flex_none().child(render_space_icon(space, cx.app())))
                   .child(ui::div().min_w(ui::px(0)).child(ui::make_truncated_text(space.name)))
                   .on_click(SidebarClickListener(cx, [space](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
                     sb.open_group_space(space, scx);
                   }));
  auto header = ui::build_list_row(cx.app(), fold)
                    .child(ui::set_text_tooltip(std::move(place), open_id, space.path))
                    .child(Sidebar::render_caret_toggle(fold, open, cx))
                    .child(ui::div().flex_1());
  if (!open && trailing) header = std::move(header).child(std::move(*trailing));
  auto group = ui::div().flex_col().gap(look.px(1)).child(std::move(header));
  if (open) group = std::move(group).children(std::move(rows));
  return ui::AnyElement(std::move(group));
}

void SidebarRender::set_current_tab(Sidebar& s, std::uint8_t tab, ui::Context<Sidebar>& cx) {
  const std::uint8_t next = tab < 4 ? tab : 0;
  if (next != s.tab_ && s.tab_ < s.tab_offsets_.size()) {
    s.tab_offsets_[s.tab_] = s.spaces_scroll_.offset();
    s.spaces_scroll_.set_offset(s.tab_offsets_[next]);
  }
  s.tab_ = next;
  cx.notify();
}

ui::AnyElement SidebarRender::tab_bar(Sidebar& s, ui::Context<Sidebar>& cx) {
  const auto& hidden = s.hidden_tabs();
  const auto visible = sidebar::list_visible_tabs(hidden);
  const auto* groups = s.pull_request_groups.value();
  const wording::RequestWording wording = sidebar::choose_request_wording(groups);
  std::uint64_t requests_needing = 0;
  if (const auto by_rank = s.count_pull_requests_by_rank()) requests_needing = (*by_rank)[0] + (*by_rank)[1] + (*by_rank)[2];
  const Look look(cx.app());
  const auto& c = look.c();
  std::vector<sidebar::tabs::TabItem> tabs;
  const std::string_view agents_incomplete =
      s.conversations_error() || (!s.shell_agents_loaded && s.shell_agents_failure) ? "not all could be listed"
      : !s.conversations_listed() || s.conversations_retrying() || !s.shell_agents_loaded ? "loading"
                                                                                        : "";
  sidebar::tabs::build_tab_items(cx.app(), visible, s.tab_, s.collect_shown_agents(), agents_incomplete, wording,
                                 s.describe_pull_request_needs(), requests_needing, s.count_running_items(), c,
                                 theme::ui_zoom_percent(cx.app()), tabs);

  // Icon tabs sharing the bar's width equally; a click hands the tab's index to the sidebar's
  // one-byte option step.
  auto clicks = std::make_shared<ui::CountedTabClicks>();
  clicks->keys = visible;
  clicks->choose = [weak = cx.weak_view()](std::uint8_t key, ui::Window&, ui::App& app) {
    (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.choose_option_byte(key, scx); });
  };
  ui::CountedTabStrip strip;
  strip.tab_height = 28;
  strip.clicks = clicks;
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (visible[i] == s.tab_) strip.selected = i;
  std::vector<ui::CountedTab> items;
  items.reserve(tabs.size());
  for (auto& tab : tabs)
    items.push_back(ui::CountedTab{std::move(tab.id), std::move(tab.tooltip), std::move(tab.icon), tab.count, hsla(tab.count_color)});
  return ui::AnyElement(
      ui::render_segmented_tabs(cx.app(), "sidebar-tabs", strip, std::move(items))
          .mr(ui::rems(0.75f))
          .on_mouse_down(ui::MouseButton::Right,
                         cx.listener([wording](Sidebar& sb, const ui::MouseDownEvent& e, ui::Window& w,
                                               ui::Context<Sidebar>& scx) {
                           w.stop_propagation();
                           sb.open_context_menu(e.position, sidebar::build_tabs_menu(scx.weak_view(), wording), w, scx);
                         })));
}

void Sidebar::choose_option_byte(std::uint8_t tab, ui::Context<Sidebar>& cx) { SidebarRender::set_current_tab(*this, tab, cx); }

std::vector<ui::AnyElement> Sidebar::build_free_terminal_rows(ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  std::vector<ui::AnyElement> out;
  // A host may list a hundred thousand: those far out of sight stand in as empty boxes (the nav
  // list's rows are 1 px apart).
  ui::LazyPass lazy(lazy_free_terminals_, spaces_scroll_, 1, cx.entity_id());
  for (const auto& terminal : free_terminals) {
    const std::string id = "free-terminal-" + terminal.id;
    if (!lazy.build(id)) continue;
    if (auto stand_in = lazy.take_stand_in()) out.push_back(std::move(*stand_in));
    const PageLocation page = page_location::FreeTerminal{terminal.id};
    auto row = ui::build_list_row(cx.app(), id);
    if (selection_ && selection_->equals(page)) row = std::move(row).bg(hsla(c.hover())).text_color(hsla(c.fg()));
    row = std::move(row)
              .child(ui::make_icon("terminal", look.zoomed(14), hsla(c.fg_subtle())))
              .child(ui::div().flex_1().min_w(ui::px(0)).child(
                  ui::make_truncated_text(terminal.folder_name())))
              .on_click(SidebarClickListener(cx, [terminal_id = terminal.id](Sidebar& sb, const ui::ClickEvent&, ui::Window&,
                                                                ui::Context<Sidebar>& scx) {
                free_terminal::open_terminal_row(sb, terminal_id, scx);
              }));
    auto tipped = ui::AnyElement(ui::set_text_tooltip(std::move(row), id, terminal.folder));
    out.push_back(lazy.measured(id, sidebar::wrap_row_with_context_menu(id, std::move(tipped), terminal, cx)));
  }
  if (auto stand_in = lazy.take_stand_in()) out.push_back(std::move(*stand_in));
  return out;
}

ui::AnyElement Sidebar::render_agent_tree_row(const records::ShellAgent& agent, std::string label,
                                              ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string row_id = "shell-agent." + agent.pane_id;
  const bool selected = selection_ && selection_->equals(page_location::Space{agent.space_id}) && active_tab_ &&
                        *active_tab_ == agent.tab_id;
  sidebar::TreeRow row;
  row.id = "tree-row." + row_id;
  // The status badge's ring follows the row's fill: the hover colour when selected or hovered.
  auto icon = ui::make_icon_with_badge(cx.app(), ui::make_agent_tool_logo(cx.app(), agent.tool, look.zoomed(14)),
                                           ui::make_agent_status_icon(cx.app(), agent.activity, look.zoomed(9)),
                                           hsla(selected ? c.hover() : c.app()),
                                           ui::BadgeHover{sidebar::tree_row_group(row.id), hsla(c.hover())}, 1.0f);
  state::agent_status::AgentStatusFacts snapshot;
  snapshot.activity = agent.activity;
  const auto status = state::agent_status::describe_row(std::nullopt, std::string_view(agent.tool), snapshot,
                                                        state::relative_time::now_millis());
  const std::string glyph_id = "glyph." + row_id;
  row.icon = ui::AnyElement(ui::set_text_tooltip(ui::div().id(glyph_id).flex_none().child(std::move(icon)), glyph_id,
                                                      status.name + " \u00b7 " + status.phrase));
  row.label = std::move(label);
  row.detail = agent.title_or_tool_name() + " \u00b7 started in terminal " + agent.location;
  row.selected = selected;
  auto element = Sidebar::render_tree_row(cx.app(), std::move(row), cx.weak_view());
  auto clickable = ui::div().id(row_id).w_full().flex_col().child(std::move(element)).on_click(
      SidebarClickListener(cx, [space = agent.space_id, tab = agent.tab_id](Sidebar& sb, const ui::ClickEvent&, ui::Window&,
                                                              ui::Context<Sidebar>& scx) {
        sb.open_tree_row_space(space, tab, scx);
      }));
  return sidebar::wrap_row_with_target(std::move(clickable),
                                       NavTarget{NavTarget::Space{agent.space_id, agent.tab_id, agent.pane_id}}, cx);
}

void Sidebar::open_tree_row_space(const std::string& space_id, const std::string& tab_id, ui::Context<Sidebar>& cx) {
  std::optional<records::SpaceSummary> found;
  visit_spaces(find_space_visitor(space_id, found));
  if (found) click_space_row(*found, tab_id, std::nullopt, std::nullopt, cx);
}

std::vector<state::agent_order::AgentOrderEntry> Sidebar::build_agent_order_entries(
    std::span<const sidebar::AgentRef> agents, const std::unordered_map<std::string, const records::TabSummary*>& tabs) {
  // `find_parent_agent` reads the agent of a tab only for a tab another listed tab was opened from
  // (and has no creator): the map is made of the agents in those tabs, few among tens of thousands.
  std::unordered_set<std::string_view> opened_from;
  for (const auto& agent : agents) {
    const auto* tab_id = sidebar::agents::agent_tab_id(agent);
    if (!tab_id) continue;
    const auto tab = tabs.find(*tab_id);
    if (tab == tabs.end() || !tab->second || !tab->second->parent_tab_id) continue;
    if (const auto& creator = tab->second->created_by; creator && (creator->conversation_id || creator->pane_id)) continue;
    opened_from.insert(*tab->second->parent_tab_id);
  }
  std::vector<sidebar::AgentRef> in_opened_from;
  if (!opened_from.empty())
    for (const auto& agent : agents)
      if (const auto* tab_id = sidebar::agents::agent_tab_id(agent); tab_id && opened_from.contains(*tab_id)) in_opened_from.push_back(agent);
  const auto row_of_tab = sidebar::agents::map_tab_ids_to_agents(in_opened_from);
  const auto listed = sidebar::agents::collect_listed_parents(agents, tabs, row_of_tab);
  std::vector<state::agent_order::AgentOrderEntry> entries;
  entries.reserve(agents.size());
  for (const auto& agent : agents)
    entries.push_back(std::visit(
        [&](const auto* r) -> state::agent_order::AgentOrderEntry {
          if constexpr (std::is_same_v<std::decay_t<decltype(*r)>, records::ShellAgent>)
            return {r->pane_id, state::agent_tree::find_parent_agent(r->pane_id, r->tab_id, tabs, row_of_tab, listed), 0,
                    state::agent_status::live_rank(r->activity)};
          else
            return {r->id,
                    state::agent_tree::find_parent_agent(r->id, r->tab ? std::optional(r->tab->id) : std::nullopt, tabs,
                                                         row_of_tab, listed),
                    r->last_activity_at, state::agent_status::live_rank(r->activity)};
        },
        agent));
  return entries;
}

ui::AnyElement SidebarRender::agents_head(Sidebar& s, ui::Context<Sidebar>& cx) {
  auto options = Sidebar::make_sort_options({"By state", "By space"});
  auto chooser = ui::div().flex_row().items_center().mr(ui::rems(0.25f)).child(
      ui::render_segmented_control(cx.app(), "agents-sort", std::move(options), s.agents_by_space_ ? 1 : 0, false,
                                       [weak = cx.weak_view()](std::size_t index, ui::Window&, ui::App& app) {
                                         (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.choose_agent_grouping(index, scx); });
                                       }));
  // The row opens the agents list, as the Run tab's row opens the processes.
  const std::size_t count = agents_model(s, cx).agents.size();
  return ui::AnyElement(ui::div()
                            .id("agents-head")
                            .flex_none()
                            .flex_col()
                            .gap(ui::rems(0.25f))
                            .pt(ui::rems(0.75f))
                            .pr(ui::rems(0.5f))
                            .child(std::move(chooser))
                            .child(s.render_tab_page_row(ListingKind::agents, "bot", "Agents", count, cx)));
}

std::vector<ui::AnyElement> SidebarRender::agents_view(Sidebar& s, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  std::vector<ui::AnyElement> out;

  // The agents of the panes come with the spaces; the conversations' own agents only with their
  // list, so a list that failed or is slow is said above whatever is shown.
  const auto note = [&](std::string id, std::string text, ui::Hsla color) {
    return ui::AnyElement(ui::div()
                              .id(std::move(id))
                              .px(ui::rems(0.5f))
                              .py(ui::rems(0.25f))
                              .text_size(look.px(12))
                              .text_color(color)
                              .child(ui::text(std::move(text))));
  };
  if (const auto& error = s.conversations_error()) {
    out.push_back(note("agents-error", "Could not load conversations: " + *error + ".", hsla(look.c().danger())));
    out.push_back(ui::AnyElement(ui::div().flex_row().px(ui::rems(0.5f)).child(
        ui::render_button(cx.app(), "agents-retry", std::nullopt, "Retry", ui::ButtonStyle::Control)
            .on_click(SidebarClickListener(cx, [](Sidebar& sb, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
              sb.retry_conversations(scx);
            })))));
  } else if (s.conversations_slow()) {
    out.push_back(note("agents-waiting", "Still waiting for the host to list the conversations…", hsla(look.c().fg_faint())));
  }
  // The terminal agents come in a list of their own: one that failed is said too, over the
  // agents the sidebar still has.
  if (const auto& failure = s.shell_agents_failure) {
    out.push_back(note("shell-agents-error", "Could not load the terminal agents: " + *failure + ".", hsla(look.c().danger())));
    out.push_back(ui::AnyElement(ui::div().flex_row().px(ui::rems(0.5f)).child(
        ui::render_button(cx.app(), "shell-agents-retry", std::nullopt, "Retry", ui::ButtonStyle::Control)
            .on_click(SidebarClickListener(cx, [](Sidebar&, const ui::ClickEvent&, ui::Window&, ui::Context<Sidebar>& scx) {
              Sidebar::retry_shell_agents();
              scx.notify();
            })))));
  }
  const auto& model = agents_model(s, cx);
  const std::span<const AgentRef> agents = model.agents;
  if (agents.empty()) {
    // A list that failed says so above: none running is not known, and rows coming under it
    // would read as failed and loading at once. The agents the spaces bring show when they come.
    if (s.conversations_error() || s.shell_agents_failure) return out;
    if (auto rows = sidebar::render_without_workspace(s, "agents", cx); !rows.empty()) {
      std::ranges::move(rows, std::back_inserter(out));
      return out;
    }
    // Until the host has listed the conversations, and the spaces that pick the ones shown, no
    // agents is not known yet: conversations that come first belong to no listed space.
    const bool spaces_listed = s.all_workspaces_ ? !s.workspace_listings_.empty() : s.current_listing_.has_value();
    if (!s.conversations_listed() || (!spaces_listed && !s.spaces_error())) {
      out.push_back(ui::render_skeleton_rows(look, "agents-loading", {0.7f, 0.55f, 0.62f}));
      return out;
    }
    out.push_back(sidebar::render_empty_row(look, std::string(kNoAgents), "agents-empty"));
    return out;
  }

  const auto subtitle = [&](const records::ConversationSummary* agent) -> std::optional<std::string> {
    if (s.agents_by_space_) return std::nullopt;
    const auto at = conversation_position(model, agent);
    if (!at) return std::nullopt;
    return Sidebar::agent_row_subtitle(agents, *model.under, model.space_names, *at);
  };
  agents::AgentTreeRowBuilders builders;
  builders.conversation = [&](const records::ConversationSummary& conv, std::string label) -> ui::AnyElement {
    return s.render_conversation_item(conv, ui::AnyElement(ui::make_truncated_text(std::move(label))), subtitle(&conv), cx);
  };
  builders.shell_agent = [&](const records::ShellAgent& shell, std::string label) -> ui::AnyElement {
    return s.render_agent_tree_row(shell, std::move(label), cx);
  };
  // A conversation is named as its tab places it, as every other list of conversations names it:
  // a new chat in a numbered tab reads "Tab 2" here too, not its placeholder title.
  const agents::AgentLabel label_of = [&](std::size_t entry) {
    return std::visit(
        [](const auto* r) {
          if constexpr (std::is_same_v<std::decay_t<decltype(*r)>, records::ShellAgent>) return r->make_display_name();
          else return records::ConversationSummary::display_label(*r);
        },
        agents[entry]);
  };

  if (!s.agents_by_space_) {
    // A host may list a hundred thousand agents: each group builds only its rows near sight, and a
    // folded group none (the rows are 1 px apart). A status group folds under its key; its count
    // takes in the agents nested below each row.
    float header_top = 0;  // where the next group's header is estimated to lie
    for (std::size_t i = 0; i < model.state_groups.size(); ++i) {
      const auto& group = model.state_groups[i];
      const std::string fold = "agents.state." + std::string(group.name);
      auto rows = ui::AnyElement(ui::div());
      if (!s.is_key_collapsed(fold)) {
        std::vector<ui::AnyElement> built;
        ui::LazyPass lazy(s.lazy_group(fold), s.spaces_scroll_, look.z, cx.entity_id());
        lazy.start_below_header(header_top);
        sidebar::render_agent_tree_rows(group.nodes, s, cx, agents, label_of, builders, built, &lazy,
                                        model.state_keys[i]);
        header_top = lazy.next_top();
        rows = ui::AnyElement(ui::wrap_children(cx.app(), std::move(built)));
      }
      out.push_back(sidebar::render_collapsible_section(
          s, fold, ui::make_agent_status_icon(cx.app(), group.activity, look.zoomed(14)), std::string(group.name),
          std::nullopt, sidebar::render_section_count(model.state_counts[i], cx.app()), std::move(rows), cx));
    }
    return out;
  }

  // By space, every space's header and rows are the entries of one list: a host of thousands of
  // spaces builds the headers and rows near sight, and stands in for the rest, headers too. The
  // entries carry their own spacing (a space's header a quarter rem below what is above it, a row
  // one pixel below), so that one they stand in for keeps it too.
  ui::LazyPass lazy(s.lazy_agent_spaces_, s.spaces_scroll_, 0, cx.entity_id());
  std::vector<ui::AnyElement> entries;
  const auto place = [&](const std::string& key, bool first, bool group_top, ui::Div entry) {
    if (auto stand_in = lazy.take_stand_in()) entries.push_back(std::move(*stand_in));
    const ui::Length above = first ? ui::px(0) : group_top ? ui::rems(0.25f) : look.px(1);
    entries.push_back(lazy.measured_slot(key, std::move(entry).flex_col().pt(above)));
  };
  bool first = true;
  for (const auto& group : model.space_groups) {
    const bool open = !s.is_key_collapsed(group.fold);
    if (group.space && lazy.build(group.fold)) {
      // Folded, a space's header shows what its agents are doing.
      std::optional<ui::AnyElement> marker;
      if (!open) marker = ui::render_agent_marker(cx.app(), sidebar::count_agent_statuses(group.nodes, agents));
      // The group's rows are entries of their own, so that only those near sight get built.
      place(group.fold, first, true, ui::div().child(s.render_space_group("agents", *group.space, std::move(marker), {}, cx)));
    }
    const bool headed = group.space != nullptr;
    const bool group_first = first;
    first = false;
    if (!open) continue;
    // Each row hangs from its space's tree as the rows of a group do, the last one closing it.
    for (std::size_t i = 0; i < group.nodes.size(); ++i) {
      if (!lazy.build(group.keys[i])) continue;
      std::vector<ui::AnyElement> built;
      sidebar::render_agent_tree_rows(std::span(&group.nodes[i], 1), s, cx, agents, label_of, builders, built);
      auto row = ui::div().ml(look.px(15)).pl(look.px(12));
      for (auto& element : built)
        row = std::move(row).child(views::ui::wrap_tree_branch(cx.app(), std::move(element), i + 1 == group.nodes.size()));
      place(group.keys[i], group_first && !headed && i == 0, !headed && i == 0, std::move(row));
    }
  }
  if (auto stand_in = lazy.take_stand_in()) entries.push_back(std::move(*stand_in));
  out.push_back(ui::AnyElement(ui::div().id("agents-spaces").flex_col().children(std::move(entries))));
  return out;
}

}  // namespace views::sidebar
