// The listing page.
//
// `pages/listing/` holds `ListingPage`, one page per listing kind (agents, conversations, pull
// requests, documents or a folder's, processes). It fetches none of its main lists: the root view
// hands it the sidebar's lists (`push_sidebar_lists` in `root/navigation/sidebar_space.cpp`, only
// when they changed) and it builds its rows from them (a list of over 2,000 pull requests on
// another thread, from the requests it keeps shared: the rows shown, or placeholder bars before the
// first, stay until the new ones are in, and a newer list replaces the run); only the agents' history
// (`?archived=1`) and the runners under what runs are its own host calls. Its rules are pure and
// tested as tables: `pull_rows.hpp` (rows, filters, search, column sort with texts folded once),
// `process_rows.hpp` (process rows, their menu, details and stop questions); the filters of each
// kind are kept in "filters.json" and the folds in "sections.json"; a column sort lasts as long as
// its page. A process row's stop, restart or start goes to the root view as a
// `ListingPageEvent`, which hands it to `Sidebar::request_process_action` (a stop is asked first).
// Every table draws its header with `render_header_cell` and its cells with `build_table_cell`
// (`pages/listing/listing_table.hpp`); the agents and conversations tables share their status, logo and
// last-action cells (`agent_cells.hpp`) and a conversation row's click (`conversation_row_action`).
// When the agents' rows are rebuilt, a row whose status changed flashes and a row that moved slides
// from where it stood (`common/row_slide.hpp`); a task drops the finished motions and draws once more.

#include "views/pages/listing/listing_page.hpp"

#include <algorithm>
#include <numeric>
#include <functional>
#include <unordered_map>

#include <fmt/format.h>

#include "core/error.hpp"
#include "api/failure.hpp"
#include "views/model/agent_tree/agent_rows.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"
#include "views/pages/home/home_order.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "state/changes/changes.hpp"
#include "state/page_prefs.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/group_header.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/common/labels.hpp"
#include "views/common/app/open_request.hpp"
#include "views/page_event.hpp"
#include "views/model/row_motion/row_motion.hpp"
#include "views/model/space_tree/space_tree.hpp"
#include "views/common/row_slide.hpp"
#include "views/blocks/segments.hpp"
#include "api/record_requests.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/host_session.hpp"
#include "views/pages/listing/listing_conversations.hpp"
#include "views/pages/listing/agent_cells.hpp"
#include "views/pages/listing/listing_rows.hpp"
#include "views/frame_timing.hpp"
#include "views/model/agents/agent_tools.hpp"

namespace views::pages::listing {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<ListingPage>;
namespace agent_order = state::agent_order;
using order::listing::SortDirection;

namespace {

// An agent row's height, the same whatever it shows; the row places count the same.
using order::listing::kAgentRowHeight;

constexpr auto& kLaneWords = views::pages::listing::kAgentStateWords;
static_assert(views::pages::listing::kAgentStateCount == kLaneCount);
constexpr std::string_view kLaneLabels[kLaneCount] = {"Needs you", "Working", "Idle", "Ended"};

using state::agent_status::live_rank;
using state::agent_status::rank_activity;
using state::agent_status::rank_index;
using state::agent_status::rank_of_code;
using state::agent_status::running_rank;
using state::agent_status::StatusRank;

const records::SpaceSummary* find_in(const std::vector<records::SpaceSummary>& spaces, const std::string& id) {
  for (const auto& s : spaces) {
    if (s.id == id) return &s;
    if (const auto* found = find_in(s.children, id)) return found;
  }
  return nullptr;
}

void collect_tabs(const std::vector<records::SpaceSummary>& spaces,
                  std::unordered_map<std::string, const records::TabSummary*>& out) {
  for (const auto& s : spaces) {
    for (const auto& tab : s.tabs) out.emplace(tab.id, &tab);
    collect_tabs(s.children, out);
  }
}

}  // namespace

std::vector<ListingColumn> agent_columns(bool show_workspace) {
  std::vector<ListingColumn> columns;
  columns.push_back({36.f, std::nullopt, "Status", "status-idle", false, true});
  columns.push_back({36.f, std::nullopt, "Agent", "bot", false, false});
  columns.push_back({std::nullopt, std::nullopt, "Title", std::nullopt, false, true, kTitleMinWidth});
  if (show_workspace) columns.push_back({130.f, std::nullopt, "Workspace", std::nullopt, false, true});
  columns.push_back({show_workspace ? 140.f : 160.f, std::nullopt, "Space", std::nullopt, false, true});
  columns.push_back({show_workspace ? 160.f : 190.f, std::nullopt, "Branch", std::nullopt, false, true});
  columns.push_back({std::nullopt, std::nullopt, "Last action", std::nullopt, false, true, 320.f});
  columns.push_back({76.f, std::nullopt, "Steps", std::nullopt, true, true});
  columns.push_back({80.f, std::nullopt, "Updated", std::nullopt, true, true});
  return columns;
}

std::optional<std::pair<std::string, std::string>> lookup_linked_entry(const ListingHostData& host,
                                                                       const std::string& space_id) {
  if (!host.workspace_names) return std::nullopt;
  const auto ws = host.space_workspaces.find(space_id);
  if (ws == host.space_workspaces.end()) return std::nullopt;
  const auto name = host.workspace_names->find(ws->second);
  if (name == host.workspace_names->end()) return std::nullopt;
  return std::pair{ws->second, name->second};
}

std::vector<ListingChoice> collect_space_choices(std::span<const records::SpaceSummary* const> spaces) {
  std::vector<ListingChoice> out;
  for (const auto* space : spaces) add_choice(out, space->id, space_choice_label(*space));
  sort_pairs_by_label_nocase(out);
  return out;
}

std::vector<ListingChoice> collect_qualified_space_choices(std::span<const records::SpaceSummary* const> spaces,
                                                        const ListingHostData& host) {
  std::vector<ListingChoice> out;
  for (const auto* space : spaces) {
    auto label = space_choice_label(*space);
    if (const auto entry = lookup_linked_entry(host, space->id)) label = fmt::format("{} \u203a {}", entry->second, label);
    add_choice(out, space->id, label);
  }
  sort_pairs_by_label_nocase(out);
  return out;
}

std::optional<std::pair<std::string, std::string>> linked_choice(const ListingHostData& host,
                                                                 const records::SpaceSummary& space) {
  return lookup_linked_entry(host, space.id);
}

std::vector<ListingChoice> collect_linked_choices(std::span<const records::SpaceSummary* const> spaces,
                                               const ListingHostData& host) {
  std::vector<ListingChoice> out;
  for (const auto* space : spaces)
    if (const auto entry = linked_choice(host, *space)) add_choice(out, entry->first, entry->second);
  sort_pairs_by_label_nocase(out);
  return out;
}

std::string_view lane_word(state::agent_status::StatusRank lane) {
  return kLaneWords[std::min(state::agent_status::rank_index(lane), kLaneCount - 1)];
}
std::string_view lane_label(state::agent_status::StatusRank lane) {
  return kLaneLabels[std::min(state::agent_status::rank_index(lane), kLaneCount - 1)];
}
void agent_state_choices(std::span<const std::uint8_t> codes, std::vector<tasks::listing::FilterOption>& out) {
  for (const std::uint8_t code : codes)
    if (const auto lane = rank_of_code(code)) out.push_back({std::string(lane_word(*lane)), std::string(lane_label(*lane))});
}

std::vector<TreePlacement> place_filtered_tree(const std::vector<std::uint32_t>& depths, const std::vector<bool>& passed) {
  struct Entry {
    std::uint32_t index;
    bool passed;
    std::uint32_t depth;
  };
  const std::size_t n = std::min(depths.size(), passed.size());
  std::vector<TreePlacement> out;
  std::vector<Entry> path;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t d = depths[k];
    if (path.size() > d) path.resize(d);
    std::uint32_t depth = 0;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
      if (it->passed) {
        depth = it->depth + 1;
        break;
      }
    const auto index = static_cast<std::uint32_t>(k);
    if (passed[k]) {
      if (!path.empty() && d != 0 && depth == 0) out.push_back({true, path.back().index, index, depth});
      else out.push_back({false, static_cast<std::uint32_t>(path.size()), index, depth});
    }
    path.push_back({index, passed[k], depth});
  }
  return out;
}

std::string conversation_label(const records::ConversationSummary& c) {
  std::string label = c.title;
  if (c.tab) {
    switch (c.tab->label_source) {
      case records::LabelSource::Name: label = c.tab->label; break;
      case records::LabelSource::Number:
        label = "Tab " + std::to_string(c.tab->number);
        if (c.tab->pane != 0) label += " \u203a " + std::to_string(c.tab->pane + 1);
        break;
      default: break;
    }
  }
  return label.empty() ? std::string("New conversation") : label;
}

namespace {

const records::ConversationSummary& record_of(const records::ConversationSummary& c) { return c; }
const records::ConversationSummary& record_of(const records::ConversationSummary* c) { return *c; }

template <typename Conversation>
void collect_tree_entries_of(std::span<const state::agent_order::OrderedAgent> order,
                             std::span<const state::agent_order::AgentOrderEntry> items, std::span<Conversation> conversations,
                             std::span<const records::ShellAgent> shell_agents, std::vector<AgentTreeEntry>& out) {
  // The first record of each id, found once rather than searched for every row.
  std::unordered_map<std::string_view, const records::ConversationSummary*> conversation_of;
  std::unordered_map<std::string_view, const records::ShellAgent*> shell_of;
  const bool nested = std::ranges::any_of(
      order, [](const state::agent_order::OrderedAgent& o) { return o.depth > 0 || o.cross_parent.has_value(); });
  if (nested) {
    for (const auto& c : conversations) conversation_of.emplace(record_of(c).id, &record_of(c));
    for (const auto& a : shell_agents) shell_of.emplace(a.pane_id, &a);
  }
  out.reserve(out.size() + order.size());
  for (const auto& o : order) {
    if (o.index >= items.size()) core::fatal("agent tree row out of range");
    const auto& item = items[o.index];
    AgentTreeEntry entry{item.name, std::nullopt, o.depth, o.rank};
    // The agent that started this one: its parent in the tree, or for a root the parent the order
    // recorded in another status section.
    std::optional<std::string_view> parent;
    if (o.depth > 0 && item.parent) parent = *item.parent;
    else if (o.cross_parent) {
      if (*o.cross_parent >= items.size()) core::fatal("agent tree parent out of range");
      parent = items[*o.cross_parent].name;
    }
    if (parent) {
      if (const auto c = conversation_of.find(*parent); c != conversation_of.end())
        entry.opener = conversation_label(*c->second);
      else if (const auto a = shell_of.find(*parent); a != shell_of.end())
        entry.opener = a->second->make_display_name();
    }
    out.push_back(std::move(entry));
  }
}

}  // namespace

void collect_tree_entries(std::span<const state::agent_order::OrderedAgent> order,
                          std::span<const state::agent_order::AgentOrderEntry> items,
                          std::span<const records::ConversationSummary> conversations,
                          std::span<const records::ShellAgent> shell_agents, std::vector<AgentTreeEntry>& out) {
  collect_tree_entries_of(order, items, conversations, shell_agents, out);
}

void collect_tree_entries(std::span<const state::agent_order::OrderedAgent> order,
                          std::span<const state::agent_order::AgentOrderEntry> items,
                          std::span<const records::ConversationSummary* const> conversations,
                          std::span<const records::ShellAgent> shell_agents, std::vector<AgentTreeEntry>& out) {
  collect_tree_entries_of(order, items, conversations, shell_agents, out);
}

ListingPage::ListingPage(ListingKind kind, Cx&) : kind_(kind) {
  // A missing or unreadable file leaves every fold at its default: only the ended ones closed.
  sections_ = ::shared::load_json_map_file(sidebar::resolve_sections_path());
  sections_.path = sidebar::resolve_sections_path();
}

void ListingPage::set_view_prefs_file(std::filesystem::path path, Cx& cx) {
  view_prefs_file_ = std::move(path);
  show_history_ = agents_kanban::load_agents_view_prefs(view_prefs_file_).history;
  if (show_history_) load_history(cx);
}

void ListingPage::set_sidebar_data(ListingData data, Cx& cx) {
  if (*data_ == data) return;
  // A conversation that left the live list while the history shows may have been archived just
  // now: the history is asked for again.
  bool gone = false;
  if (show_history_ && !data_->conversations.empty()) {
    std::unordered_set<std::string> live;
    for (const auto& c : data.conversations) live.insert(c.id);
    gone = std::ranges::any_of(data_->conversations, [&](const auto& c) { return !live.contains(c.id); });
  }
  data_ = std::make_shared<const ListingData>(std::move(data));
  fixed_scope_ = data_->fixed_scope;
  if (gone) load_history(cx);
  // The agents of the worktrees and other child spaces nested in the listed spaces are listed with
  // them, as the board and the sidebar count them: an agent working in a worktree, one waiting
  // for the user among them, is still one of the workspace's agents.
  space_ids_.clear();
  for (const auto& s : data_->spaces) space_ids_.merge(records::SpaceSummary::collect_tree_ids(s));
  rebuild_rows(cx);
  cx.notify();
}

void ListingPage::set_empty_texts(std::optional<EmptyTexts> texts, Cx& cx) {
  if (empty_texts_ == texts) return;
  empty_texts_ = std::move(texts);
  cx.notify();
}

void ListingPage::set_scope(ListingKind kind, Cx& cx) {
  if (kind_ == kind) return;
  kind_ = kind;
  rebuild_rows(cx);
  cx.notify();
}

void ListingPage::set_overview_rows(EmptyTexts texts, ListingData data, Cx& cx) {
  set_empty_texts(std::move(texts), cx);
  set_sidebar_data(std::move(data), cx);
}

void ListingPage::load_history(Cx& cx) {
  run_host_call(
      [](const api::client::Client& api) { return api::client::list_conversations_at(api, api::client::kArchivedConversationsPath); },
      [](ListingPage& p, core::Result<std::vector<records::ConversationSummary>> answer, Cx& pcx) {
        p.store_history_task(std::move(answer), pcx);
      },
      cx);
}

void ListingPage::store_history_task(core::Result<std::vector<records::ConversationSummary>> answer, Cx& cx) {
  if (!answer) return;
  history_ = std::make_shared<const std::vector<records::ConversationSummary>>(std::move(*answer));
  rebuild_rows(cx);
  cx.notify();
}

void ListingPage::set_show_history(bool show, Cx& cx) {
  if (show_history_ == show) return;
  show_history_ = show;
  if (show_history_) load_history(cx);
  rebuild_rows(cx);
  cx.notify();
}

bool ListingPage::is_agent_section_collapsed(StatusRank lane) const {
  if (rank_index(lane) >= kLaneCount) return false;
  // "agents." and the lane's word in "sections.json"; unsaved, only the ended section is folded.
  return !sections_.is_open(order::listing::section_key(lane));
}

void ListingPage::save_agent_section_state(StatusRank lane, bool open, Cx& cx) {
  if (rank_index(lane) >= kLaneCount) return;
  sidebar::save_section_open_state(sections_, order::listing::section_key(lane), open);
  cx.notify();
}

std::function<void(ui::Window&, ui::App&)> ListingPage::open_row_target_handler(std::shared_ptr<const PageLocation> target,
                                                                                ui::WeakView<ListingPage> page) {
  return [target = std::move(target), page = std::move(page)](ui::Window&, ui::App& app) {
    auto held = target;
    (void)page.update(app, [&](ListingPage&, ui::Context<ListingPage>& pcx) {
      pcx.emit(PageEvent{page_event::Open{views::app::clone_open_request(*held)}});
    });
  };
}

std::vector<std::size_t> ListingPage::order_rows_by_column(std::span<const std::vector<CellValue>> rows,
                                                           const order::listing::ListSort& sort) {
  return ListingPage::sort_row_indices_by_column(rows, sort);
}

std::vector<std::size_t> ListingPage::order_rows_by_column(std::span<const CellValue* const> cells,
                                                           const order::listing::ListSort& sort) {
  std::vector<std::size_t> order(cells.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (sort.direction == SortDirection::None) return order;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return is_row_before(cells, sort.direction, a, b); });
  return order;
}

void ListingPage::on_column_header_click(std::size_t column, Cx& cx) {
  const auto next = ListingPage::toggle_sort_column(sort(), column);
  sort_column_ = next.column;
  sort_direction_ = next.direction;
  apply_search_and_order(cx);
  cx.notify();
}

const records::SpaceSummary* ListingPage::find_space(const std::string& id) const { return find_in(row_data().spaces, id); }

std::vector<std::optional<state::SpaceWithParent>> find_row_spaces(
    const std::vector<std::string>& keys, const std::unordered_map<std::string, std::string>& space_of_key,
    const std::vector<records::SpaceSummary>& spaces) {
  std::vector<std::optional<state::SpaceWithParent>> out;
  out.reserve(keys.size());
  for (const auto& key : keys) {
    const auto it = space_of_key.find(key);
    out.push_back(it == space_of_key.end() ? std::nullopt : records::SpaceSummary::find_with_parent(spaces, it->second));
  }
  return out;
}

std::vector<std::optional<state::SpaceWithParent>> ListingPage::find_row_spaces() const {
  std::unordered_map<std::string, std::string> space_of_key;
  for (const auto* c : agent_records_->conversations) space_of_key.emplace(c->id, c->space_id);
  for (const auto& a : row_data().shell_agents) space_of_key.emplace(a.pane_id, a.space_id);
  std::vector<std::string> keys;
  keys.reserve(agent_rows_->size());
  for (const auto& r : *agent_rows_) keys.push_back(r.id);
  return views::pages::listing::find_row_spaces(keys, space_of_key, row_data().spaces);
}

std::unordered_map<std::string, std::string> ListingPage::map_tabs_to_conversations(
    std::span<const records::ConversationSummary* const> conversations,
    std::span<const std::pair<std::string, std::string>> extra) {
  return state::agent_tree::map_tabs_to_conversations(conversations, extra);
}

std::vector<state::agent_order::AgentOrderEntry> ListingPage::build_agent_order_entries(
    const AgentRecords& made, std::span<const records::ShellAgent* const> shell_agents,
    const std::unordered_set<std::string>& listed,
    const std::unordered_map<std::string, const records::TabSummary*>& tabs,
    const std::unordered_map<std::string, std::string>& row_of_tab, std::vector<AgentRow>& sources) {
  std::vector<state::agent_order::AgentOrderEntry> entries;
  entries.reserve(made.conversations.size() + shell_agents.size());
  sources.reserve(made.conversations.size() + shell_agents.size());
  for (std::size_t i = 0; i < made.conversations.size(); ++i) {
    const auto& c = *made.conversations[i];
    const auto tab = c.tab ? std::optional(c.tab->id) : std::nullopt;
    entries.push_back({c.id, state::agent_tree::find_parent_agent(c.id, tab, tabs, row_of_tab, listed),
                       c.last_activity_at, running_rank(c)});
    sources.push_back({c.id, false, i, 0, std::nullopt, running_rank(c)});
  }
  // A terminal agent's row points into the page's own list of them.
  const records::ShellAgent* const first = made.data->shell_agents.data();
  for (const records::ShellAgent* agent : shell_agents) {
    const auto& a = *agent;
    const auto i = static_cast<std::size_t>(agent - first);
    entries.push_back({a.pane_id, state::agent_tree::find_parent_agent(a.pane_id, a.tab_id, tabs, row_of_tab, listed), 0,
                       live_rank(a.activity)});
    sources.push_back({a.pane_id, true, i, 0, std::nullopt, live_rank(a.activity)});
  }
  return entries;
}

namespace {

// The spaces (by their top space) and the tools of the rows, each once, in row order.
void collect_row_choices(std::span<const AgentRow> rows, const ListingData& data,
                         std::span<const records::ConversationSummary* const> conversations,
                         std::vector<ListingChoice>& spaces, std::vector<ListingChoice>& providers) {
  std::unordered_map<std::string, const records::SpaceSummary*> top_of;
  for (const auto& top : data.spaces)
    for (const auto& id : records::SpaceSummary::collect_tree_ids(top)) top_of.emplace(id, &top);
  // Each row's space id looked up once: the rows of one space share it.
  std::unordered_map<std::string_view, const records::SpaceSummary*> top_of_row_space;
  std::unordered_set<const records::SpaceSummary*> seen_space;
  std::vector<const records::SpaceSummary*> row_tops;
  std::unordered_set<std::string_view> seen_provider;
  for (const auto& row : rows) {
    std::string_view space_id, provider;
    if (row.shell) {
      const auto& a = data.shell_agents[row.source];
      space_id = a.space_id;
      provider = a.tool;
    } else {
      const auto& c = *conversations[row.source];
      space_id = c.space_id;
      provider = std::string_view(c.seat).substr(0, c.seat.find(':'));
    }
    auto [top, fresh] = top_of_row_space.try_emplace(space_id, nullptr);
    if (fresh)
      if (const auto t = top_of.find(std::string(space_id)); t != top_of.end()) top->second = t->second;
    if (top->second && seen_space.insert(top->second).second) row_tops.push_back(top->second);
    // Offered by the tool's own name ("Claude Code"), filtered by its id.
    if (!provider.empty() && seen_provider.insert(provider).second)
      providers.push_back({std::string(provider), std::string(state::tool_display_name(provider))});
  }
  spaces = collect_space_choices(row_tops);
  // By label ignoring case, as every filter menu of the page.
  sort_pairs_by_label_nocase(providers);
}

}  // namespace

std::shared_ptr<ListingPage::AgentRowsMade> ListingPage::make_agent_rows(AgentRowsAsk ask) {
  auto made = std::make_shared<AgentRowsMade>();
  made->asked = ask.asked;
  auto records = std::make_shared<AgentRecords>();
  records->data = std::move(ask.data);
  records->history = std::move(ask.history);
  const ListingData& data = *records->data;
  // The archived conversations join only while the history shows.
  records->conversations = collect_conversation_rows(data.conversations, records->history.get(), ask.space_ids);
  collect_agent_facts(*records);
  const std::vector<const records::ShellAgent*> shells =
      views::order::home::select_entries_with_ids_in_set(data.shell_agents, ask.space_ids);

  std::unordered_map<std::string, const records::TabSummary*> tabs;
  collect_tabs(data.spaces, tabs);
  std::unordered_set<std::string> listed;
  state::agent_order::collect_agent_keys(records->conversations, shells, listed);
  // The agent row of each tab, so that an agent opened from a tab nests under that tab's agent.
  std::vector<std::pair<std::string, std::string>> shell_tabs;
  shell_tabs.reserve(shells.size());
  for (const auto* a : shells) shell_tabs.emplace_back(a->tab_id, a->pane_id);
  const auto row_of_tab = ListingPage::map_tabs_to_conversations(records->conversations, shell_tabs);

  std::vector<AgentRow> sources;
  const auto entries = build_agent_order_entries(*records, shells, listed, tabs, row_of_tab, sources);

  // A sub-agent stands under the agent that started it while both are of one status class: the
  // rows fall into status sections, and one of another class stands first in its own.
  const auto ordered = state::agent_order::build_parent_order(entries, *ask.previous_order, false);
  std::vector<AgentTreeEntry> tree;
  collect_tree_entries(ordered, entries, records->conversations, data.shell_agents, tree);
  auto remembered = std::make_shared<Placements>();
  state::agent_order::collect_remembered_order(ordered, entries, *remembered);
  made->order = std::move(remembered);
  auto snapshot = std::make_shared<Placements>();
  state::agent_order::collect_status_snapshot(ordered, entries, *snapshot);
  auto rows = std::make_shared<std::vector<AgentRow>>();
  rows->reserve(ordered.size());
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    AgentRow row = sources[ordered[i].index];
    row.depth = tree[i].depth;
    row.parent_label = std::move(tree[i].opener);
    rows->push_back(std::move(row));
  }
  // The rows whose status changed since the last build flash (nothing on the first build).
  made->changes = state::agent_status::collect_changes_since(*snapshot, *ask.status_snapshot);
  made->snapshot = std::move(snapshot);
  // The rows that moved slide from where they stood.
  if (ask.previous_rows) {
    made->moves = ListingPage::collect_row_moves(collect_row_positions(*ask.previous_rows, ask.collapsed),
                                                    collect_row_positions(*rows, ask.collapsed));
    ListingPage::sort_row_moves_by_id(made->moves);
  }
  collect_row_choices(*rows, data, records->conversations, made->spaces, made->providers);
  made->rows = std::move(rows);
  // The table of every row in the tree's own order, what a page with no filter and no sort shows.
  if (ask.with_table) {
    auto table = std::make_shared<AgentTable>();
    table->rows = made->rows;
    std::vector<std::size_t> order(made->rows->size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    fill_agent_table(*table, order, *records);
    table->records = records;
    made->table = std::move(table);
  }
  made->records = std::move(records);
  return made;
}

void ListingPage::rebuild_rows(Cx& cx) {
  // Only the agents table has agent rows; the other lists leave them, and their motions, alone.
  if (kind_ != ListingKind::agents) return;
  AgentRowsAsk ask;
  ask.data = data_;
  if (show_history_) ask.history = history_;
  ask.space_ids = space_ids_;
  ask.previous_order = previous_order_;
  ask.status_snapshot = status_snapshot_;
  // Rows slide only while the table shows the tree's own order, since a filter or a column sort
  // puts rows where these positions do not say.
  if (!filters_active() && sort_direction_ == SortDirection::None) {
    ask.previous_rows = agent_rows_;
    for (const StatusRank lane : {StatusRank::Blocked, StatusRank::Working, StatusRank::Idle, StatusRank::NotRunning})
      if (is_agent_section_collapsed(lane)) ask.collapsed.insert(order::listing::section_key(lane));
  }
  ask.asked = ++agent_rows_asked_;
  std::size_t count = data_->conversations.size() + data_->shell_agents.size();
  if (show_history_) count += history_->size();
  // A long list's table is made aside with its rows while nothing reorders or filters them.
  ask.with_table = count > kAgentRowsMadeAtOnce && !filters_active() && sort_direction_ == SortDirection::None;
  if (count <= kAgentRowsMadeAtOnce) {
    agent_rows_task_.reset();
    agent_rows_pending_ = false;
    take_agent_rows(make_agent_rows(std::move(ask)), cx);
    return;
  }
  // Tens of thousands of agents take longer than a frame to order: another thread makes their
  // rows from the shared lists, and the rows shown stay until the new ones are in. A newer ask
  // drops the rows of an older one, which all started from the same last build.
  agent_rows_pending_ = true;
  agent_rows_task_ = tasks::start_view_task(
      cx, [ask = std::move(ask)]() mutable { return make_agent_rows(std::move(ask)); },
      [](ListingPage& page, std::shared_ptr<AgentRowsMade> made, Cx& pcx) {
        if (made->asked != page.agent_rows_asked_) return;
        page.agent_rows_pending_ = false;
        page.take_agent_rows(std::move(made), pcx);
        pcx.notify();
      });
}

void ListingPage::take_agent_rows(std::shared_ptr<AgentRowsMade> made, Cx& cx) {
  // What the rows let go of is freed on another thread once no build reads it: tens of thousands
  // of rows take a while.
  struct Old {
    std::shared_ptr<const AgentRecords> records;
    std::shared_ptr<const std::vector<AgentRow>> rows, visible;
    std::shared_ptr<const Placements> order, snapshot;
  };
  Old old{std::exchange(agent_records_, std::move(made->records)), std::exchange(agent_rows_, std::move(made->rows)),
          visible_agent_rows_, std::exchange(previous_order_, std::move(made->order)),
          std::exchange(status_snapshot_, std::move(made->snapshot))};
  if (old.rows && old.rows->size() > kAgentRowsMadeAtOnce)
    (void)ui::background([old = std::move(old)]() mutable { old = {}; });
  row_space_choices_ = std::move(made->spaces);
  row_provider_choices_ = std::move(made->providers);
  rebuild_agent_choices();
  // The table made with the rows holds while the page still shows them all in their own order.
  if (made->table && !agent_filter_active() && sort_direction_ == SortDirection::None) {
    agent_order_task_.reset();
    agent_order_pending_ = false;
    made->table->rows_generation = ++agent_rows_generation_;
    take_agent_order(AgentOrderMade{agent_rows_, agent_rows_, std::move(made->table), sort(), agent_rows_generation_});
  } else {
    apply_agent_filters(cx);
  }
  const auto now = core::now();
  (void)state::row_motion::prune_expired(row_motion_, now);
  state::row_motion::record_row_changes(row_motion_, made->changes, made->moves, now);
  if (state::row_motion::next_expiry(row_motion_)) settle_row_motion_task(cx);
}

std::vector<state::agent_status::SectionItem> make_tree_entries(std::span<const AgentRow> rows,
                                                                std::span<const std::size_t> order) {
  std::vector<state::agent_status::SectionItem> entries;
  entries.reserve(order.size());
  for (std::size_t i : order) entries.push_back({i, rows[i].depth, rows[i].status});
  return entries;
}

std::vector<state::agent_status::SectionItem> make_tree_entries(std::span<const AgentRow> rows) {
  std::vector<state::agent_status::SectionItem> entries;
  entries.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) entries.push_back({i, rows[i].depth, rows[i].status});
  return entries;
}

std::unordered_map<std::string, float> ListingPage::collect_row_positions(const std::vector<AgentRow>& rows) const {
  std::unordered_set<std::string> collapsed;
  for (const StatusRank lane : {StatusRank::Blocked, StatusRank::Working, StatusRank::Idle, StatusRank::NotRunning})
    if (is_agent_section_collapsed(lane)) collapsed.insert(order::listing::section_key(lane));
  return collect_row_positions(rows, collapsed);
}

std::unordered_map<std::string, float> ListingPage::collect_row_positions(const std::vector<AgentRow>& rows,
                                                                       const std::unordered_set<std::string>& collapsed) {
  const std::vector<state::agent_status::SectionItem> items = make_tree_entries(rows);
  std::vector<state::agent_order::AgentOrderEntry> entries;
  entries.reserve(rows.size());
  for (const AgentRow& row : rows) entries.push_back({row.id, std::nullopt, 0, row.status});
  std::vector<order::listing::AgentSection> sections;
  for (const auto& section : state::agent_status::group_rows_into_sections(items)) {
    auto& s = sections.emplace_back(order::listing::AgentSection{section.key, {}});
    s.rows.reserve(section.items.size());
    for (const auto& item : section.items) s.rows.push_back(item.row);
  }
  return collect_row_tops(sections, entries, collapsed);
}

std::unordered_map<std::string, float> ListingPage::collect_row_tops(
    std::span<const order::listing::AgentSection> sections, std::span<const state::agent_order::AgentOrderEntry> entries,
    const std::unordered_set<std::string>& collapsed) {
  std::unordered_map<std::string, float> tops;
  float top = 0;
  for (const auto& section : sections) {
    top += order::listing::kSectionHeaderHeight;
    if (collapsed.contains(order::listing::section_key(section.rank))) continue;
    for (std::size_t e : section.rows) {
      tops.insert_or_assign(entries[e].name, top);
      top += order::listing::kAgentRowHeight;
    }
  }
  return tops;
}

void ListingPage::settle_row_motion_task(Cx& cx) {
  motion_task_ = tasks::spawn_view_task(cx, [](tasks::ViewTask<ListingPage> task) -> ui::Task<> {
    for (;;) {
      std::optional<core::Instant> end;
      if (!task.update([&](ListingPage& p, Cx&) { end = state::row_motion::next_expiry(p.row_motion_); }) || !end)
        co_return;
      // Each record goes at its own end, so a flash or slide that is over stops being drawn then.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*end - core::now());
      if (wait.count() > 0) co_await task.timer(wait);
      if (!task.update([](ListingPage& p, Cx& pcx) {
            if (state::row_motion::prune_expired(p.row_motion_, core::now())) pcx.notify();
          }))
        co_return;
    }
  });
}

std::vector<CellValue> ListingPage::sort_values(const AgentRow& row, const AgentRecords& records,
                                                const ListingHostData* links) {
  std::vector<CellValue> values;
  const bool shell = row.shell;
  const auto* c = shell ? nullptr : records.conversations[row.source];
  const auto* a = shell ? &records.data->shell_agents[row.source] : nullptr;
  const std::string& space_id = shell ? a->space_id : c->space_id;
  const auto place = records.spaces.find_with_parent(space_id);
  const auto* space = place ? place->space : nullptr;
  // Status: blocked first, then working, then a conversation done and not seen, then the other
  // idle ones; archived conversations last.
  values.push_back(Number{shell ? (a->activity == records::AgentActivity::Idle ? 3.0 : static_cast<double>(rank_index(row.status)))
                                    : conversation_status_value(*c)});
  values.push_back(Empty{});
  values.push_back(text_cell(shell ? a->make_display_name() : conversation_label(*c)));
  if (links) {
    const auto workspace = lookup_linked_entry(*links, space_id);
    values.push_back(text_cell(workspace ? workspace->second : std::string()));
  }
  // A conversation sorts by the repository it runs in, a terminal agent by its own space.
  const auto* shown_space = shell ? space : place ? place->owner : nullptr;
  if (!shown_space) values.push_back(Empty{});
  else values.push_back(text_cell(shown_space->kind == records::SpaceKind::Brain ? "Documents" : shown_space->name));
  values.push_back(space && space->git && space->git->branch ? text_cell(*space->git->branch) : CellValue{Empty{}});
  if (shell) {
    values.push_back(text_cell("Started by hand \u00b7 tab " + a->location));
    values.push_back(Empty{});
    values.push_back(Empty{});
  } else {
    const std::string& last = c->last_action && !c->last_action->empty() ? *c->last_action : c->summary.value_or("");
    values.push_back(last.empty() ? CellValue{Empty{}} : text_cell(last));
    if (c->steps.empty()) values.push_back(Empty{});
    else {
      const auto done = std::ranges::count_if(c->steps, [](const auto& s) { return s.done; });
      values.push_back(Pair{static_cast<double>(done), static_cast<double>(c->steps.size())});
    }
    values.push_back(Number{static_cast<double>(c->last_activity_at)});
  }
  return values;
}

namespace {

// The agent that made an agent's place: a conversation's space, a terminal agent's tab. A
// conversation names it by its label (a live one before an archived one), a terminal agent by its
// display name; an agent that made its own place (`own`: its id or pane id) names nobody.
std::optional<std::string> maker_of_place(const std::optional<records::Creator>& creator, const std::string& own,
                                          std::span<const records::ConversationSummary> live,
                                          std::span<const records::ConversationSummary> archived,
                                          const std::vector<records::ShellAgent>& shell_agents) {
  if (!creator) return std::nullopt;
  if (creator->conversation_id) {
    if (*creator->conversation_id == own) return std::nullopt;
    for (const auto list : {live, archived})
      for (const auto& c : list)
        if (c.id == *creator->conversation_id) return conversation_label(c);
  }
  if (creator->pane_id && *creator->pane_id != own)
    for (const auto& a : shell_agents)
      if (a.pane_id == *creator->pane_id) return a.make_display_name();
  return std::nullopt;
}

}  // namespace

ui::AnyElement ListingPage::render_space_title(const std::string& title, ui::Hsla colour, std::size_t depth,
                                               const std::optional<std::string>& origin, const std::string& key,
                                               ui::App& app) const {
  const Look look(app);
  const auto& c = look.c();
  // A nested agent is marked "\u21b3" and indented one step less than its depth; the agent that
  // opened it is named after the title, and in full on hover. The indent stops growing at depth 7
  // (96 px): in the narrowest window the Title column is at its floor of 220 px, and from depth 14
  // on the indent, mark and gap alone would push the title out of the column.
  const float indent = depth > 1 ? static_cast<float>(std::min<std::size_t>(depth, 7) - 1) * 16.f : 0.f;
  auto title_cell = ui::div()
                        .flex_row()
                        .items_center()
                        .gap(look.px(6))
                        .min_w(ui::px(0))
                        .pl(look.px(indent))
                        .text_size(look.px(13))
                        .text_color(colour);
  if (depth > 0)
    title_cell = std::move(title_cell).child(
        ui::div().flex_none().text_size(look.px(13)).text_color(hsla(c.fg_faint())).child("\u21b3"));
  if (!origin) return ui::AnyElement(std::move(title_cell).child(ui::text(title).truncate()));
  // The title keeps its room and the "from …" note gives way first: a long maker's name must not
  // squeeze the title out of a narrow column, nor wrap onto a second line.
  title_cell = std::move(title_cell)
                   .child(ui::text(title).truncate().flex_shrink_0().max_w(ui::relative(1)))
                   .child(ui::text("from " + *origin)
                              .truncate()
                              .min_w(ui::px(0))
                              .text_size(look.px(12))
                              .text_color(hsla(c.fg_faint())));
  // Named after the row: two agents of one space would otherwise share one id.
  const std::string from_id = "list-from-" + key;
  return ui::set_text_tooltip(std::move(title_cell).id(from_id), from_id, "Opened by " + *origin);
}

ui::AnyElement ListingPage::render_workspace_cell(const std::string& space_id, ui::App& app) const {
  const auto workspace = lookup_linked_entry(host_, space_id);
  if (!workspace) return ui::div();
  return ui::make_icon_with_label(app, find_workspace_icon(host_.workspace_icons, workspace->first),
                                      workspace->second, ui::Look(app).zoomed(13));
}

ui::AnyElement ListingPage::render_space_cell(const records::SpaceSummary* space, const std::string& id, ui::App& app) const {
  return ui::render_space_label(app, space, std::nullopt, id, ui::Look(app).zoomed(13), false);
}

ui::AnyElement ListingPage::render_row(const AgentRow& row, const AgentRecords& records,
                                       const std::optional<state::SpaceWithParent>& place,
                                       const std::vector<ListingColumn>& columns, std::int64_t now_ms, ui::App& app,
                                       const ui::WeakView<ListingPage>& weak) const {
  const Look look(app);
  const auto& c = look.c();
  const ListingData& data = *records.data;
  const auto* conv = row.shell ? nullptr : records.conversations[row.source];
  const auto* shell = row.shell ? &data.shell_agents[row.source] : nullptr;
  const std::string& space_id = row.shell ? shell->space_id : conv->space_id;
  const records::SpaceSummary* space = place ? place->space : nullptr;
  const std::string& key = row.id;

  std::vector<ui::AnyElement> cells;
  // Status and agent: the agent's state and tool, with its status phrase on hover.
  cells.push_back(row.shell ? render_shell_status_cell(app, *shell) : render_conversation_status_cell(app, *conv));
  cells.push_back(row.shell ? render_shell_logo_cell(app, *shell) : render_conversation_logo_cell(app, *conv));
  // Title: a nested agent is marked "↳" and indented one step less than its depth; the agent that
  // opened it is named after the title, and in full on hover.
  // The origin: the agent that made the row's space (a conversation) or tab (a terminal agent),
  // else the agent it hangs under.
  std::optional<std::string> origin;
  const auto& history = records.history;
  const std::span<const records::ConversationSummary> archived =
      history ? std::span<const records::ConversationSummary>(*history) : std::span<const records::ConversationSummary>();
  if (conv && space) origin = maker_of_place(space->created_by, conv->id, data.conversations, archived, data.shell_agents);
  if (shell)
    if (const auto* tab = records::SpaceSummary::find_tab_in_tree(shell->space_id, shell->tab_id, data.spaces))
      origin = maker_of_place(tab->created_by, shell->pane_id, data.conversations, archived, data.shell_agents);
  if (!origin && row.parent_label) origin = *row.parent_label;
  cells.push_back(render_space_title(row.shell ? shell->make_display_name() : conversation_label(*conv),
                                     hsla(row.status == StatusRank::NotRunning ? c.fg_subtle() : c.fg()), row.depth,
                                     origin, key, app));
  if (spans_all_workspaces()) cells.push_back(render_workspace_cell(space_id, app));
  // A conversation shows the repository it runs in (its worktree's branch is the next cell).
  cells.push_back(render_space_cell(!row.shell && place ? place->owner : space, "list-" + key, app));
  // Branch
  std::optional<ui::BranchRef> branch;
  if (space && space->git && space->git->branch) branch = ui::BranchRef{*space->git->branch, space->path};
  cells.push_back(ui::render_branch_chip(app, branch, "list-" + key, look.zoomed(13), true));
  // Last action: a terminal agent reports none, so the row says how it was started.
  if (row.shell) {
    cells.push_back(render_last_action_cell(app, key, "Started by hand \u00b7 tab " + shell->location, std::nullopt));
  } else {
    const bool reported = conv->last_action && !conv->last_action->empty();
    cells.push_back(render_last_action_cell(app, key, reported ? *conv->last_action : conv->summary.value_or(""),
                                            reported ? conv->last_action : std::nullopt));
  }
  // Steps and updated
  if (conv && !conv->steps.empty()) {
    std::vector<bool> flags;
    for (const auto& s : conv->steps) flags.push_back(s.done);
    cells.push_back(ui::render_steps_count(app, flags));
  } else {
    cells.push_back(ui::div());
  }
  if (conv)
    cells.push_back(ui::div()
                        .min_w(ui::px(0))
                        .text_size(look.px(12))
                        .text_color(hsla(c.fg_faint()))
                        .child(ui::text(state::relative_time::format_ago(conv->last_activity_at, now_ms)).truncate()));
  else
    cells.push_back(ui::div());

  ListRow list_row;
  list_row.element_id = (row.shell ? "list-shell-" : "list-conversation-") + key;
  list_row.key = key;
  // The table has a cell per column whatever the columns.
  for (std::size_t i = 0; i < columns.size() && i < cells.size(); ++i)
    list_row.cells.push_back(build_table_cell(app, columns[i], std::move(cells[i])));
  std::optional<std::string> tab;
  if (row.shell) tab = shell->tab_id;
  else if (conv->tab) tab = conv->tab->id;
  std::optional<std::string> conversation;
  if (!row.shell) conversation = conv->id;
  if (row.shell)
    list_row.on_click = [weak, space_id, tab, conversation](ui::Window& w, ui::App& a) {
      (void)weak.update_in(a, w, [&](ListingPage&, Cx& pcx) { pcx.emit(PageEvent{page_event::OpenSpace{space_id, tab, conversation}}); });
    };
  else
    list_row.on_click = conversation_row_action(*conv, place, weak);
  // A row whose agent changed status lights up once; one that moved when the list was rebuilt
  // slides from where it stood.
  return build_status_row(app, std::move(list_row), row_motion_.flashes, row_motion_.moves, !app.reduced_motion());
}

namespace {
// Below this window width the agents page's header has no room for its count beside the sidebar,
// its History toggle and its views.
constexpr float kNarrowHeaderWindow = 1000;
}  // namespace

ui::AnyElement ListingPage::render(ui::Window& window, Cx& cx) {
  // Counted in the frame's page build time while the frame switch is on.
  const PageBuildTimer timed;
  switch (kind_) {
    case ListingKind::pulls: return render_pulls(window, cx);
    case ListingKind::processes: return render_processes(window, cx);
    case ListingKind::conversations: return render_conversations(cx);
    case ListingKind::documents: return render_documents(cx);
    case ListingKind::agents: break;
  }
  const AgentsView view = agents_view();
  // Kept to one space, the list has no header of its own: the page holding it names the space.
  // Its board and canvas, like the agents page's, come with the header and its view switch.
  if (fixed_scope_ && view == 0) {
    auto body = render_shell_agents_state(render_agents_table(cx), cx);
    if (!search_input_) return body;
    return ui::AnyElement(
        ui::div().size_full().flex_col().min_h(ui::px(0)).child(render_filter_bar(cx)).child(std::move(body)));
  }
  const Look look(cx.app());
  const auto live_of = [&](const std::vector<AgentRow>& rows) {
    std::size_t n = 0;
    for (const auto& r : rows) n += show_history_ || r.status != StatusRank::NotRunning;
    return n;
  };
  const std::size_t shown = live_of(*visible_agent_rows_), total = live_of(*filtered_from_);
  // Before the host has answered nothing is counted: "0" would say that none runs; nor while the
  // rows of what it answered are still being made.
  const bool coming = total == 0 && (!host_.agents_loaded || agent_rows_pending_ || agent_order_pending_);
  std::string subtitle = coming ? host_.scope_label : host_.scope_label + " \u00b7 " + std::to_string(shown);
  if (!coming && filters_active() && shown != total) subtitle += " of " + std::to_string(total);
  auto actions = ui::div().flex_row().items_center().gap(look.px(12));
  // The board says its own counts; in a narrow window the count gives way before the page's name.
  const bool narrow = window.viewport_size().width < kNarrowHeaderWindow * look.z;
  if (view != 1 && !narrow)
    actions = std::move(actions).child(ui::div()
                                           .id("listing-subtitle")
                                           .text_size(look.px(12))
                                           .text_color(hsla(look.c().fg_subtle()))
                                           .child(std::move(subtitle)));
  // Only the agents page, which has its other views, offers History: the space overview's listing
  // is told it by the overview.
  if (canvas_ && view == 0 && !view_prefs_file_.empty())
    actions = std::move(actions).child(ui::render_agents_history_header(
        cx.app(),
        // The click asks for the opposite of the state this draw showed: two clicks before the
        // next draw ask for the same state twice.
        [weak = cx.weak_view(), open = !show_history_](ui::Window&, ui::App& app) {
          (void)weak.update(app, [open](ListingPage& p, Cx& pcx) { p.toggle_history(open, pcx); });
        },
        show_history_));
  if (canvas_) {
    std::vector<ui::SegmentItem> segments = {{std::nullopt, "List", "text", nullptr, false},
                                                 {std::nullopt, "Kanban", "board", nullptr, false},
                                                 {std::nullopt, "Canvas", "canvas", nullptr, false}};
    actions = std::move(actions).child(
        ui::render_segmented_control(cx.app(), "agents-view", std::move(segments), view, false,
                                         [weak = cx.weak_view()](std::size_t index, ui::Window&, ui::App& app) {
                                           (void)weak.update(app, [&](ListingPage& p, Cx& pcx) {
                                             p.choose_agents_view(index, pcx);
                                           });
                                         })
            .id("agents-view"));
  }
  if (view == 1 && board_)
    return render_page_frame(
        std::move(actions), std::nullopt,
        render_shell_agents_state(
            ui::AnyElement(ui::div().id("listing-board").flex_1().min_h(ui::px(0)).flex_col().child(ui::AnyView(*board_))),
            cx),
        cx);
  if (view == 2 && canvas_)
    return render_page_frame(
        std::move(actions), std::nullopt,
        render_shell_agents_state(
            ui::AnyElement(ui::div().id("listing-canvas").flex_1().min_h(ui::px(0)).flex_col().child(ui::AnyView(*canvas_))),
            cx),
        cx);
  std::optional<ui::AnyElement> bar;
  if (search_input_) bar = render_filter_bar(cx);
  return render_page_frame(std::move(actions), std::move(bar), render_shell_agents_state(render_agents_table(cx), cx), cx);
}

// The agents in any of their views, under the state of the conversations' and the terminal
// agents' lists while they are not in: the agents shown stay, and the page says what it could not
// refresh. Each Retry wakes the sidebar's loop of its list.
ui::AnyElement ListingPage::render_shell_agents_state(ui::AnyElement body, Cx& cx) {
  const std::optional<std::string>& failure = host_.shell_agents_failure;
  const bool waiting = !failure && shell_agents_waiting_;
  const auto& conversations_failure = host_.conversations_failure;
  if (!failure && !waiting && !conversations_failure) return body;
  const Look look(cx.app());
  auto lines = ui::div().flex_col();
  if (conversations_failure)
    lines = std::move(lines).child(ui::render_load_failed(
        cx.app(), "conversations", *conversations_failure,
        cx.listener([](ListingPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
          pcx.emit(PageEvent{page_event::ConversationsChanged{}});
        }),
        "listing-agents-conversations-failed"));
  if (failure)
    lines = std::move(lines).child(ui::render_load_failed(
        cx.app(), "the terminal agents", *failure,
        [weak = cx.weak_view()](const ui::ClickEvent&, ui::Window&, ui::App& app) {
          (void)weak.update(app, [](ListingPage& p, Cx&) { p.retry_shell_agents(); });
        },
        "listing-shell-agents-failed"));
  else if (waiting)
    lines = std::move(lines).child(ui::div()
                                       .id("listing-shell-agents-waiting")
                                       .px(look.px(16))
                                       .py(look.px(8))
                                       .text_size(look.px(12))
                                       .text_color(hsla(look.c().fg_faint()))
                                       .child(ui::text("Loading the terminal agents\u2026")));
  return ui::AnyElement(ui::div()
                            .flex_1()
                            .min_h(ui::px(0))
                            .flex_col()
                            .child(std::move(lines))
                            .child(ui::AnyElement(ui::div().flex_1().min_h(ui::px(0)).flex_col().child(std::move(body)))));
}

ui::AnyElement ListingPage::render_agents_table(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::int64_t now_ms = std::max<std::int64_t>(0, state::relative_time::now_millis());
  auto root = ui::div().id("listing").size_full().flex_col().min_h(ui::px(0)).bg(hsla(c.app()));
  const std::vector<AgentRow>& shown = *visible_agent_rows_;
  // A long list's first rows are still being made: they are coming, not none.
  if (shown.empty() && (agent_rows_pending_ || (agent_order_pending_ && !kept_agents_)))
    return std::move(root).child(render_rows_coming(cx.app(), "listing-agents-loading"));
  if (filters_active() && shown.empty() && !agent_rows_->empty()) {
    return std::move(root).child(ui::render_empty_state(cx.app(), "search", "No matches",
                                                            {"Nothing listed matches these filters."}, {})
                                     .id("listing-empty")
                                     .flex_1());
  }
  // No rows while the conversations' or the terminal agents' list failed is not "none running":
  // the failure above says it.
  if (shown.empty() && (host_.conversations_failure || host_.shell_agents_failure)) return root;
  // Nor is it while the host has not answered for them yet: they are coming.
  if (shown.empty() && !fixed_scope_ && !host_.agents_loaded) return std::move(root).child(render_rows_coming(cx.app(), "listing-agents-loading"));
  if (shown.empty()) {
    const bool history = show_history_;
    std::string_view line = history ? "Agents that ran in a space, archived ones too, show here."
                                    : "Agents you start in a space show here while they work.";
    if (empty_texts_) line = history ? empty_texts_->second : empty_texts_->first;
    return std::move(root).child(render_kind_empty_state(cx.app(), "canvas", history ? "No agents yet" : "No agents running",
                                                         line)
                                     .id("listing-empty")
                                     .flex_1());
  }

  const auto columns = agent_columns(spans_all_workspaces());
  // The sections, the sort and each row's space are made with the rows the filter keeps: a scroll
  // or a hover costs what is in sight. While a long list's are being made the table shown stays.
  if (!agent_order_pending_ &&
      (!kept_agents_ || kept_agents_->rows_generation != agent_rows_generation_ || kept_agents_->sort != sort()))
    apply_agent_filters();
  const std::shared_ptr<const AgentTable> made = kept_agents_->table;
  if (reveal_history_ && show_history_ &&
      std::any_of(made->sections.begin(), made->sections.end(),
                  [](const auto& section) { return section.key == StatusRank::NotRunning; })) {
    reveal_history_ = false;
    listing_scroll_.scroll_to_bottom();
  }
  // Every row is one height: each open section's rows are a list in the table's flow of that many
  // rows' height, of which only the rows in sight are made.
  const float row_height = look.zoomed(kAgentRowHeight);
  auto table = ui::div().flex_col().w_full().min_w(look.px(table_min_width(columns))).child(render_table_header(sort(), columns, cx));
  for (std::size_t s = 0; s < made->sections.size(); ++s) {
    const auto& section = made->sections[s];
    const StatusRank lane = section.key;
    // The section of the state the filter asks for shows open whatever its fold.
    const auto filter_lane = rank_of_code(read_agent_state_filter(filters_.agents));
    const bool collapsed = filter_lane != lane && is_agent_section_collapsed(lane);
    ui::AnyElement icon = lane == StatusRank::NotRunning
                              ? ui::AnyElement(ui::make_icon("archive", look.zoomed(14), hsla(c.fg_faint())))
                              : ui::make_agent_status_icon(cx.app(), rank_activity(lane), look.zoomed(14));
    table = std::move(table).child(render_group_header(cx.app(), "list-section-" + std::string(lane_word(lane)),
                                                       std::move(icon), lane_label(lane), section.items.size(),
                                                       !collapsed, ui::AnyElement(), cx.weak_view(), lane));
    if (collapsed || section.items.empty()) continue;
    const std::size_t count = section.items.size();
    table = std::move(table).child(render_section_rows(
        "list-rows-" + std::string(lane_word(lane)), count, row_height,
        [made, s, columns, now_ms, weak = cx.weak_view()](ui::ItemRange range, ui::Window&, ui::App& app) {
          std::vector<ui::AnyElement> out;
          const auto page = weak.upgrade();
          if (!page) return out;
          const ListingPage& p = page->read(app);
          // A table shown no more is drawn by the render that follows.
          if (!p.kept_agents_ || p.kept_agents_->table != made) return out;
          const auto& items = made->sections[s].items;
          out.reserve(range.size());
          for (std::size_t i = range.start; i < range.end && i < items.size(); ++i) {
            const std::size_t row = items[i].row;
            out.push_back(
                p.render_row((*made->rows)[row], *made->records, made->row_spaces[row], columns, now_ms, app, weak));
          }
          return out;
        }));
  }
  return std::move(root).child(render_scroll_body(listing_scroll_, ui::AnyElement(std::move(table).flex_none())));
}

ListingPage::AgentOrderMade ListingPage::make_agent_order(AgentOrderAsk ask) {
  AgentOrderMade made;
  made.generation = ask.generation;
  made.sort = ask.sort;
  made.from = ask.rows;
  made.visible = keep_filtered_agent_rows(ask);
  const std::vector<AgentRow>& shown = *made.visible;
  auto table = std::make_shared<AgentTable>();
  table->rows_generation = ask.generation;
  table->rows = made.visible;
  table->records = ask.records;
  // The rows in tree order; a column sort reorders siblings and keeps every agent under its parent.
  std::vector<std::size_t> order(shown.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (ask.sort.direction != SortDirection::None) {
    std::vector<state::agent_order::AgentOrderEntry> entries;
    std::vector<state::agent_order::OrderedAgent> rows;
    std::unordered_map<std::string, std::vector<CellValue>> cells;
    entries.reserve(shown.size());
    rows.reserve(shown.size());
    cells.reserve(shown.size());
    const ListingHostData* links = ask.with_workspace ? ask.links.get() : nullptr;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const auto& r = shown[i];
      // Siblings keep their status lanes and are sorted within them, so the sections stay whole.
      entries.push_back({r.id, std::nullopt, 0, r.status});
      rows.push_back({std::nullopt, i, r.depth, r.status});
      cells.emplace(r.id, sort_values(r, *ask.records, links));
    }
    state::agent_order::ColumnSort sort{&cells, ask.sort.column, ask.sort.direction == SortDirection::Ascending};
    const auto sorted = state::agent_order::rebuild_tree_from_depths(rows, entries, sort);
    for (std::size_t i = 0; i < sorted.size(); ++i) order[i] = sorted[i].index;
  }
  fill_agent_table(*table, order, *ask.records);
  made.table = std::move(table);
  return made;
}

void ListingPage::take_agent_order(AgentOrderMade made) {
  // What the rows let go of is freed on another thread: tens of thousands of rows take a while.
  // The table let go of is still held by the frame drawn with it, which goes with the next frame:
  // it waits for the next change, and the one that waited goes then.
  struct Old {
    std::shared_ptr<const std::vector<AgentRow>> visible, from;
    std::shared_ptr<const AgentTable> table;
  };
  auto table = std::exchange(kept_agents_, KeptAgentTable{made.generation, made.sort, std::move(made.table)});
  Old old{std::exchange(visible_agent_rows_, std::move(made.visible)), std::exchange(filtered_from_, std::move(made.from)),
          std::exchange(retired_agent_table_, table ? table->table : nullptr)};
  if (old.from && old.from->size() > kAgentRowsMadeAtOnce)
    (void)ui::background([old = std::move(old)]() mutable { old = {}; });
}

void ListingPage::fill_agent_table(AgentTable& table, std::span<const std::size_t> order, const AgentRecords& records) {
  const std::vector<AgentRow>& shown = *table.rows;
  table.sections = state::agent_status::group_rows_into_sections(make_tree_entries(shown, order));

  // Each row's space, looked up once a space: the rows of one space share its place.
  const ListingData& data = *records.data;
  std::unordered_map<std::string_view, std::optional<state::SpaceWithParent>> place_of;
  table.row_spaces.reserve(shown.size());
  for (const auto& r : shown) {
    const std::string& space_id = r.shell ? data.shell_agents[r.source].space_id : records.conversations[r.source]->space_id;
    auto [place, fresh] = place_of.try_emplace(space_id);
    if (fresh) place->second = records.spaces.find_with_parent(space_id);
    table.row_spaces.push_back(place->second);
  }
}

ui::Div render_group_header_owned(ui::App& app, std::string id, ui::AnyElement leading, std::string title,
                                  std::uint64_t count, bool open, ui::AnyElement trailing, std::string section_key,
                                  ui::WeakView<ListingPage> page) {
  auto toggle = [key = std::move(section_key), page = std::move(page), open](const ui::ClickEvent&, ui::Window&, ui::App& a) {
    (void)page.update(a, [&](ListingPage& p, ui::Context<ListingPage>& pcx) { p.save_section_open_state(key, !open, pcx); });
  };
  return views::ui::render_group_header(app, std::move(id), std::move(leading), std::move(title), count, open,
                                        std::move(trailing), std::move(toggle));
}

ui::Div render_group_header(ui::App& app, std::string id, ui::AnyElement leading, std::string_view title,
                            std::uint64_t count, bool open, ui::AnyElement trailing, ui::WeakView<ListingPage> page,
                            state::agent_status::StatusRank lane) {
  auto toggle = [page = std::move(page), lane, open](const ui::ClickEvent&, ui::Window&, ui::App& a) {
    (void)page.update(a, [&](ListingPage& p, ui::Context<ListingPage>& pcx) { p.save_agent_section_state(lane, !open, pcx); });
  };
  return views::ui::render_group_header(app, std::move(id), std::move(leading), std::string(title), count, open,
                                        std::move(trailing), std::move(toggle));
}

}  // namespace views::pages::listing
