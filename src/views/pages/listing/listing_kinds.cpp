// The listing page's own lists (pull requests, processes, conversations, documents): their data,
// their filters and search, and their render. The agents list of the space overview is in
// listing_page.cpp.
#include <algorithm>
#include <unordered_set>

#include "core/text.hpp"
#include "views/blocks/texts.hpp"
#include "views/task_frame.hpp"
#include "views/host_session.hpp"
#include "views/model/agents/agent_tools.hpp"
#include "views/model/documents/document_lookup.hpp"
#include "views/model/forge/pulls_order.hpp"
#include "views/model/running/log_links.hpp"
#include "views/pages/listing/filter_row.hpp"
#include "views/pages/listing/runners_block.hpp"
#include "views/change_counters.hpp"
#include "state/changes.hpp"
#include "api/client_host.hpp"
#include "theme/theme.hpp"
#include "ui/kit/theme.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/common/labels.hpp"
#include "views/common/listing_table.hpp"
#include "views/common/remote_image.hpp"
#include "views/common/pr_cards.hpp"
#include "views/dialogs.hpp"
#include "views/record_dialogs.hpp"
#include "views/menu/page_link.hpp"
#include "views/model/text/relative_time.hpp"
#include "views/model/wording/wording.hpp"
#include "views/page_event.hpp"
#include "views/pages/listing/filter_controls.hpp"
#include "views/pages/listing/listing_filters_tasks.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/listing/agent_cells.hpp"
#include "views/blocks/group_header.hpp"
#include "views/pages/listing/listing_sort.hpp"
#include "state/page_prefs.hpp"
#include "views/pages/listing/listing_conversations.hpp"
#include "views/pages/listing/process_kinds.hpp"
#include "views/menu/copy_entry.hpp"

namespace views::pages::listing {

using blocks::hsla;
using blocks::Look;
using Cx = ui::Context<ListingPage>;
using order::listing::SortDirection;

namespace {

std::uint8_t direction_byte(const order::listing::ListSort& sort) { return static_cast<std::uint8_t>(sort.direction); }

// The filter record a listing keeps: the conversations and documents listings search with the
// processes record's text, as they have no filters of their own.
ListingKind filter_kind(ListingKind kind) {
  return kind == ListingKind::agents || kind == ListingKind::pulls ? kind : ListingKind::processes;
}

// The placeholder of the search field names what the search looks at.
std::string_view search_placeholder(ListingKind kind) {
  switch (kind) {
    case ListingKind::agents: return "Search name, branch, space, action\u2026";
    case ListingKind::pulls: return "Search title, number, branch\u2026";
    default: return "Search name, command, port\u2026";
  }
}

std::string lower_ascii(std::string_view s) { return core::to_lower_ascii(s); }

// The processes table's columns.
std::vector<ListColumn> process_columns() {
  return {
      {36.f, std::nullopt, "Status", "status-idle", false, true},
      {std::nullopt, std::nullopt, "Name", std::nullopt, false, true, kTitleMinWidth},
      {110.f, std::nullopt, "Kind", std::nullopt, false, true},
      {150.f, std::nullopt, "Space", std::nullopt, false, true},
      {160.f, std::nullopt, "Branch", std::nullopt, false, true},
      {160.f, std::nullopt, "Started by", std::nullopt, false, true},
      {140.f, std::nullopt, "State", std::nullopt, false, true},
      {130.f, std::nullopt, "Ports", std::nullopt, false, true},
      {64.f, std::nullopt, "CPU", std::nullopt, true, true},
      {80.f, std::nullopt, "Memory", std::nullopt, true, true},
      {80.f, std::nullopt, "Uptime", std::nullopt, true, true},
      {76.f, std::nullopt, "Actions", "more", true, false},
  };
}


std::vector<ListColumn> document_columns(bool with_workspace) {
  std::vector<ListColumn> out = {
      {36.f, std::nullopt, "Document", "document", false, false},
      {std::nullopt, std::nullopt, "Title", std::nullopt, false, true, kTitleMinWidth},
      {160.f, std::nullopt, "Folder", std::nullopt, false, true},
  };
  if (with_workspace) out.push_back({150.f, std::nullopt, "Workspace", std::nullopt, false, true});
  out.push_back({80.f, std::nullopt, "Created", std::nullopt, true, true});
  out.push_back({80.f, std::nullopt, "Updated", std::nullopt, true, true});
  return out;
}

void collect_space_ids(const records::SpaceSummary& s, std::unordered_set<std::string>& out) {
  out.insert(s.id);
  for (const auto& c : s.children) collect_space_ids(c, out);
}

const records::SpaceSummary* find_space_in(const std::vector<records::SpaceSummary>& spaces, const std::string& id) {
  for (const auto& s : spaces) {
    if (s.id == id) return &s;
    if (const auto* found = find_space_in(s.children, id)) return found;
  }
  return nullptr;
}

// The rows' order for a sort column: each row's cells, sorted stably; unsorted keeps them.
template <typename Row>
void sort_by_cells(std::vector<Row>& rows, const order::listing::ListSort& sort) {
  if (sort.direction == SortDirection::None) return;
  std::vector<std::vector<CellValue>> cells;
  cells.reserve(rows.size());
  for (const auto& r : rows) cells.push_back(r.cells);
  const auto order = order::listing::sort_row_indices_by_column(cells, sort);
  std::vector<Row> sorted;
  sorted.reserve(rows.size());
  for (auto i : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

// Every word of the query in the text, ignoring case.
bool matches_words(std::string_view text, const std::vector<std::string>& words) {
  if (words.empty()) return true;
  const std::string hay = fold_natural(text);
  return std::ranges::all_of(words, [&](const std::string& w) { return hay.find(w) != std::string::npos; });
}

ui::AnyElement no_matches(ui::App& app) {
  return blocks::render_empty_state(app, "search", "No matches", {"Nothing listed matches these filters."}, {})
      .id("listing-empty")
      .flex_1();
}

std::string conversation_row_label(const records::ConversationSummary& c) { return conversation_label(c); }

}  // namespace

std::string list_title(ListingKind kind, const std::vector<records::PullRequestGroup>& groups) {
  switch (kind) {
    case ListingKind::agents: return "Agents";
    case ListingKind::conversations: return "Conversations";
    case ListingKind::pulls: return std::string(sidebar::choose_request_wording(&groups).title_plural);
    case ListingKind::documents: return "Documents";
    case ListingKind::processes: return "Processes";
  }
  return "Agents";
}

ListingPage::ListingPage(ListingKind kind, std::filesystem::path prefs_path, Cx& cx)
    : ListingPage(std::move(prefs_path), cx) {
  kind_ = kind;
  own_page_ = true;
}

void ListingPage::attach_search_and_filters(std::filesystem::path filters_path, ui::Window& window, Cx& cx) {
  const auto stored = state::listing::load_list_filters(filters_path);
  // Only this kind's record is taken: the file's others wait for their own pages.
  if (kind_ == ListingKind::agents) filters_.agents = stored.agents;
  else if (kind_ == ListingKind::pulls) filters_.pulls = stored.pulls;
  else {
    filters_.processes = stored.processes;
    if (!state::listing::process_kind_from_word(filters_.processes.kind)) filters_.processes.kind.reset();
  }
  filters_file_ = std::move(filters_path);
  std::string query = kind_ == ListingKind::agents  ? filters_.agents.query
                      : kind_ == ListingKind::pulls ? filters_.pulls.query
                                                    : filters_.processes.query;
  auto input = cx.app().new_view<ui::kit::InputState>([&](auto&) {
    ui::kit::InputState s;
    s.placeholder(std::string(search_placeholder(kind_)));
    return s;
  });
  if (!query.empty())
    cx.app().update_in(input, &window, [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) { s.set_text(query, icx); });
  search_subscription_ = cx.template subscribe<ui::kit::InputChangeEvent>(
      input, [](ListingPage& p, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& e, Cx& pcx) {
        p.set_query(e.text, pcx);
      });
  search_input_ = input;
  rebuild_agent_choices();
  apply_search_and_order();
  cx.notify();
}

void ListingPage::use_sort_file(std::filesystem::path path) {
  const auto stored = load_listing_sorts(path).of(kind_);
  sort_ = {stored.column, static_cast<SortDirection>(stored.direction)};
  sort_file_ = std::move(path);
  apply_search_and_order();
}

void ListingPage::set_query(std::string query, Cx& cx) {
  std::string& current = kind_ == ListingKind::agents  ? filters_.agents.query
                         : kind_ == ListingKind::pulls ? filters_.pulls.query
                                                       : filters_.processes.query;
  if (current == query) return;
  current = std::move(query);
  apply_filter_change(cx);
}

void ListingPage::apply_filter_change(Cx& cx) {
  // Only this kind's record goes into the file; the others stay as the file holds them.
  tasks::listing::store_filters(filters_file_, filter_kind(kind_), filters_);
  rebuild_agent_choices();
  apply_search_and_order();
  cx.notify();
}

void ListingPage::apply_filter_toggle(const std::function<void(state::ListingFilters&, bool)>& set, bool on, Cx& cx) {
  set(filters_, on);
  apply_filter_change(cx);
}

void ListingPage::clear_search_query(Cx& cx) {
  if (search_input_)
    cx.app().update(*search_input_, [](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) {
      if (!s.text().empty()) s.set_text("", icx);
    });
  if (kind_ == ListingKind::agents) filters_.agents.query.clear();
  else if (kind_ == ListingKind::pulls) filters_.pulls.query.clear();
  else filters_.processes.query.clear();
  tasks::listing::store_filters(filters_file_, filter_kind(kind_), filters_);
  rebuild_agent_choices();
  apply_search_and_order();
  cx.notify();
}

void ListingPage::clear_filters(Cx& cx) {
  clear_search_query(cx);
  if (kind_ == ListingKind::agents) filters_.agents = {};
  else if (kind_ == ListingKind::pulls) filters_.pulls = {};
  else filters_.processes = {};
  apply_filter_change(cx);
}

void ListingPage::clear_kind_filters(Cx& cx) { clear_filters(cx); }

void ListingPage::set_host_data(ListingHostData data, Cx& cx) {
  // What runs is asked for every few seconds: with the rest unchanged it takes its own way, which
  // draws again only when it changed.
  RunningLoad running = std::move(data.running);
  data.running = host_.running;
  if (host_ == data) return apply_running_listing(std::move(running), cx);
  const bool names_changed = host_.workspace_names.has_value() != data.workspace_names.has_value();
  host_ = std::move(data);
  apply_running_listing(std::move(running), cx);
  // The column list changes with the workspace column: a sort by index would point elsewhere.
  if (names_changed) sort_ = {};
  if (kind_ == ListingKind::agents) {
    forward_board_data(cx.app());
    set_sidebar_data(ListingData{host_.spaces, host_.conversations, host_.shell_agents}, cx);
    // The requests and the workspaces feed the filter even when the agents stay the same.
    rebuild_agent_choices();
    apply_agent_filters();
    cx.notify();
    return;
  }
  if (kind_ == ListingKind::pulls) {
    rebuild_pull_rows();
    // The authors' pictures are asked for as the requests arrive, before their rows are drawn.
    std::unordered_set<std::string> avatars;
    collect_missing_avatar_urls({}, host_.pull_groups, {}, common::remote_images(cx.app()), avatars);
    common::fetch_remote_images(avatars, cx.app());
  }
  cx.notify();
}

void ListingPage::apply_running_listing(RunningLoad running, Cx& cx) {
  // The rows are made afresh every time; only a result other than the one shown draws again.
  std::vector<ProcessRow> rows;
  if (kind_ == ListingKind::processes)
    if (const auto* listing = std::get_if<records::RunningListing>(&running)) rows = build_process_rows(*listing, host_.spaces);
  const bool changed = !(running == host_.running);
  process_rows_ = std::move(rows);
  host_.running = std::move(running);
  if (changed) cx.notify();
}

void ListingPage::rebuild_pull_rows() {
  PullRowPlaces places;
  for (const auto& top : host_.spaces) {
    std::unordered_set<std::string> ids;
    collect_space_ids(top, ids);
    for (const auto& id : ids) places.top_of.emplace(id, top.id);
    if (const auto ws = host_.space_workspaces.find(top.id); ws != host_.space_workspaces.end())
      places.workspace_of.emplace(top.id, ws->second);
  }
  map_space_repository_names(host_.spaces, places.label_of);
  places.workspace_names = host_.workspace_names;
  auto rows = build_pull_rows(host_.pull_groups, places, host_.workspace_names.has_value());
  if (rows == *pull_rows_) return;
  mine_available_ = std::ranges::any_of(host_.pull_groups, [](const auto& g) {
    return std::ranges::any_of(g.pull_requests, [](const auto& pr) { return pr.mine || pr.review_requested; });
  });
  pull_space_choices_ = pull_space_choices(rows);
  pull_author_choices_ = pull_author_choices(rows);
  pull_rows_ = std::make_shared<const std::vector<PullRow>>(std::move(rows));
  apply_search_and_order();
}

PullFilterState ListingPage::pull_filter_state() const {
  return listing::pull_filter_state(filters_.pulls, pull_space_choices_, pull_author_choices_, mine_available_);
}

AgentFilterState ListingPage::agent_filter_state() const {
  const auto& stored = filters_.agents;
  AgentFilterState f;
  f.query = stored.query;
  f.state = stored.state;
  f.with_pr = stored.with_pr;
  const auto offered = [](const std::optional<std::string>& key, const std::vector<ListChoice>& choices) {
    return key && std::ranges::any_of(choices, [&](const ListChoice& c) { return c.key == *key; });
  };
  if (host_.workspace_names && offered(stored.workspace_id, workspace_choices_)) f.workspace_id = stored.workspace_id;
  if (stored.space_id) {
    bool ok = false;
    if (f.workspace_id) {
      for (const auto& [space, workspace] : space_workspace_entries_) ok = ok || (space == *stored.space_id && workspace == *f.workspace_id);
    } else {
      ok = offered(stored.space_id, agent_space_choices_);
    }
    if (ok) f.space_id = stored.space_id;
  }
  if (offered(stored.provider, provider_choices_)) f.provider = stored.provider;
  return f;
}

namespace {

// Each space's top space, by id: the place an agent is filtered and offered by.
std::unordered_map<std::string, std::string> map_top_spaces(std::span<const records::SpaceSummary> spaces) {
  std::unordered_map<std::string, std::string> top_of;
  for (const auto& top : spaces) {
    std::unordered_set<std::string> ids;
    collect_space_ids(top, ids);
    for (const auto& id : ids) top_of.emplace(id, top.id);
  }
  return top_of;
}

}  // namespace

void ListingPage::rebuild_agent_choices() {
  if (kind_ != ListingKind::agents) return;
  const auto top_of = map_top_spaces(data_.spaces);
  std::unordered_map<std::string, const records::SpaceSummary*> top_space;
  for (const auto& top : data_.spaces) top_space.emplace(top.id, &top);
  std::vector<ListChoice> spaces, providers;
  std::unordered_set<std::string> seen_space, seen_provider;
  for (const auto& row : agent_rows_) {
    std::string space_id, provider;
    if (row.shell) {
      const auto& a = data_.shell_agents[row.source];
      space_id = a.space_id;
      provider = a.tool;
    } else {
      const auto& c = conversations_[row.source];
      space_id = c.space_id;
      provider = c.seat.substr(0, c.seat.find(':'));
    }
    if (const auto t = top_of.find(space_id); t != top_of.end() && seen_space.insert(t->second).second) {
      const auto* top = top_space.at(t->second);
      spaces.push_back({t->second, top->kind == records::SpaceKind::Brain ? std::string("Documents") : top->name});
    }
    // Offered by the tool's own name ("Claude Code"), filtered by its id.
    if (!provider.empty() && seen_provider.insert(provider).second)
      providers.push_back({provider, std::string(state::tool_display_name(provider))});
  }
  // By label ignoring case, as every filter menu of the page.
  sort_pairs_by_label_nocase(spaces);
  sort_pairs_by_label_nocase(providers);
  agent_space_choices_ = std::move(spaces);
  provider_choices_ = std::move(providers);
  workspace_choices_.clear();
  space_workspace_entries_.clear();
  if (host_.workspace_names) {
    std::unordered_set<std::string> seen;
    for (const auto& top : data_.spaces) {
      const auto ws = host_.space_workspaces.find(top.id);
      if (ws == host_.space_workspaces.end()) continue;
      space_workspace_entries_.emplace_back(top.id, ws->second);
      if (!seen.insert(ws->second).second) continue;
      const auto name = host_.workspace_names->find(ws->second);
      workspace_choices_.push_back({ws->second, name == host_.workspace_names->end() ? ws->second : name->second});
    }
    sort_pairs_by_label_nocase(workspace_choices_);
  }
}

void ListingPage::apply_agent_filters() {
  if (kind_ != ListingKind::agents) return;
  // Each row's place, provider and the texts its search looks at.
  const auto top_of = map_top_spaces(data_.spaces);
  using RowFacts = AgentRowFacts;
  std::vector<RowFacts> facts;
  facts.reserve(agent_rows_.size());
  for (const auto& row : agent_rows_) {
    RowFacts f;
    if (row.shell) {
      const auto& a = data_.shell_agents[row.source];
      f.space_id = a.space_id;
      f.provider = a.tool;
      f.texts[0] = a.make_display_name();
      f.texts[4] = a.location;
    } else {
      const auto& c = conversations_[row.source];
      f.space_id = c.space_id;
      f.provider = c.seat.substr(0, c.seat.find(':'));
      f.texts[0] = conversation_label(c);
      f.texts[4] = c.last_action.value_or("");
      f.conversation = c.id;
    }
    if (const auto t = top_of.find(f.space_id); t != top_of.end()) f.space = t->second;
    if (const auto* sp = find_space_in(data_.spaces, f.space_id)) {
      f.texts[2] = sp->name;
      if (sp->git && sp->git->branch) f.texts[3] = *sp->git->branch;
    }
    for (auto& text : f.texts) text = fold_natural(text);
    facts.push_back(std::move(f));
  }
  const auto f = agent_filter_state();
  const auto words = query_words(f.query);
  const bool active = !words.empty() || read_agent_state_filter(f) || f.workspace_id || f.space_id || f.provider || f.with_pr;
  if (!active) {
    visible_agent_rows_ = agent_rows_;
    return;
  }
  visible_agent_rows_.clear();
  std::vector<std::uint32_t> depths;
  depths.reserve(agent_rows_.size());
  for (const auto& row : agent_rows_) depths.push_back(static_cast<std::uint32_t>(row.depth));
  const std::vector<bool> passed = match_conversation_rows(agent_rows_, facts, f, words);
  // A row whose parent was filtered out moves up to its nearest ancestor that is still shown; it
  // keeps naming the agent that opened it.
  for (const auto& place : place_filtered_tree(depths, passed)) {
    AgentRow row = agent_rows_[place.row];
    row.depth = place.depth;
    visible_agent_rows_.push_back(std::move(row));
  }
}

std::vector<bool> ListingPage::match_conversation_rows(std::span<const AgentRow> rows, std::span<AgentRowFacts> facts,
                                                      const AgentFilterState& filter,
                                                      const std::vector<std::string>& words) const {
  // What the open requests name: the conversations that work on them and the spaces they are
  // checked out in.
  std::unordered_set<std::string> pr_conversations, pr_spaces;
  for (const auto& g : host_.pull_groups)
    for (const auto& pr : g.pull_requests) {
      if (pr.status == records::PullRequestStatus::Closed) continue;
      if (pr.conversation_id) pr_conversations.insert(*pr.conversation_id);
      if (pr.checkout) pr_spaces.insert(pr.checkout->space_id);
    }
  std::unordered_map<std::string, std::string> workspace_of(space_workspace_entries_.begin(), space_workspace_entries_.end());
  std::vector<bool> passed;
  passed.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size() && i < facts.size(); ++i) {
    auto& fa = facts[i];
    state::AgentMatchRow match;
    if (const auto ws = workspace_of.find(fa.space); ws != workspace_of.end()) match.workspace_id = ws->second;
    if (!fa.space.empty()) match.space_id = fa.space;
    match.provider = fa.provider;
    match.has_pull_request =
        (fa.conversation && pr_conversations.contains(*fa.conversation)) || pr_spaces.contains(fa.space_id);
    match.texts = std::move(fa.texts);
    passed.push_back(filter.matches(words, rows[i].status, match));
  }
  return passed;
}

void ListingPage::apply_search_and_order() {
  apply_agent_filters();
  if (kind_ != ListingKind::pulls) return;
  visible_pull_rows_ = order_pull_rows(*pull_rows_, pull_filter_state(), sort_.column, direction_byte(sort_));
}

void ListingPage::create_board_and_canvas(std::uint8_t requested, std::filesystem::path prefs_path,
                                          std::filesystem::path canvas_path, Cx& cx) {
  agents_view_file_ = prefs_path;
  board_ = cx.app().new_view<agents_kanban::AgentsKanban>(
      [&](auto& bcx) { return agents_kanban::AgentsKanban(host_api(cx.app()), prefs_path, bcx); });
  canvas_ = cx.app().new_view<canvas::AgentCanvas>(
      [&](auto& ccx) { return canvas::AgentCanvas("all", "Running agents", canvas_path, ccx); });
  // What the board and the canvas ask for (an agent, an issue, a space) the page asks its owner.
  const auto forward = [](ListingPage&, const PageEvent& e, Cx& pcx) { pcx.emit(e); };
  view_subscriptions_.clear();
  view_subscriptions_.push_back(cx.template subscribe_any<PageEvent>(ui::AnyView(*board_), forward));
  view_subscriptions_.push_back(cx.template subscribe_any<PageEvent>(ui::AnyView(*canvas_), forward));
  if (requested == 255) {
    // The saved view; the space overview's graph is shown here as the list.
    const auto saved = agents_kanban::load_agents_view_prefs(prefs_path).view;
    agents_view_ = saved == records::OverviewView::Kanban ? 1 : saved == records::OverviewView::Canvas ? 2 : 0;
  } else {
    set_agents_view(requested, cx);
  }
  forward_board_data(cx.app());
}

void ListingPage::choose_agents_view(std::size_t index, Cx& cx) {
  static constexpr std::array<std::uint8_t, 3> views{0, 1, 2};
  if (index < views.size()) set_agents_view(views[index], cx);
}

void ListingPage::set_agents_view(std::uint8_t view, Cx& cx) {
  agents_view_ = view;
  const auto& path = agents_view_file_;
  auto prefs = agents_kanban::load_agents_view_prefs(path);
  prefs.view = view == 1 ? records::OverviewView::Kanban : view == 2 ? records::OverviewView::Canvas : records::OverviewView::List;
  (void)agents_kanban::save_agents_view_prefs(prefs, path);
  cx.notify();
}

// The board and the canvas get the host's lists with every delivery, shown or not.
void ListingPage::forward_board_data(ui::App& app) {
  if (!board_ || !canvas_) return;
  board_->update(app, [&](agents_kanban::AgentsKanban& b, ui::Context<agents_kanban::AgentsKanban>& bcx) {
    b.set_agents(host_.spaces, host_.conversations, host_.shell_agents, host_.workspace_names, bcx);
    b.set_issues(host_.issues, bcx);
  });
  if (!host_.agents_loaded) return;
  // The running agents, one group card per space that has any.
  auto cards = canvas::build_group_cards(host_.spaces, host_.conversations, host_.shell_agents);
  std::vector<records::TabSummary> tabs;
  for (const auto& space : host_.spaces) {
    auto its_tabs = canvas::tabs_of_tree(space);
    tabs.insert(tabs.end(), std::make_move_iterator(its_tabs.begin()), std::make_move_iterator(its_tabs.end()));
  }
  canvas_->update(app, [&](canvas::AgentCanvas& v, ui::Context<canvas::AgentCanvas>& vcx) {
    v.set_tabs(std::move(tabs), vcx);
    v.set_agents(std::move(cards), host_.conversations, host_.shell_agents, vcx);
  });
}

void ListingPage::set_connection(Cx& cx) {
  runners_task_ = tasks::spawn_view_task(cx, [api = host_api(cx.app())](tasks::ViewTask<ListingPage> task) -> ui::Task<> {
    for (;;) {
      auto job = task.background([api] { return api::client::get_runners(api); });  // named: GCC 12
      auto answer = co_await job;
      if (!task.update([&](ListingPage& p, Cx& pcx) {
            if (tasks::listing::apply_runners_overview(p.runners_, std::move(answer))) pcx.notify();
          }))
        co_return;  // the page is gone
      const std::vector<state::changes::Topic> topics{state::changes::Topic::runners};
      co_await change_counters::wait_for_change_or_timeout(topics, std::chrono::seconds(15));
    }
  });
}

void ListingPage::choose_process_grouping(std::uint8_t choice, Cx& cx) {
  const std::uint8_t grouping = choice == 1 ? 1 : 0;
  if (process_grouping_ == grouping) return;
  process_grouping_ = grouping;
  cx.notify();
}

bool ListingPage::is_section_open(const std::string& key) const { return sections_.is_open(key); }

void ListingPage::save_section_open_state(const std::string& key, bool open, Cx& cx) {
  sidebar::save_section_open_state(sections_, key, open);
  cx.notify();
}

bool ListingPage::filters_active() const {
  if (!filters_file_) return false;
  switch (kind_) {
    case ListingKind::agents: {
      const auto f = agent_filter_state();
      return !query_words(f.query).empty() || read_agent_state_filter(f) || f.workspace_id ||
             f.space_id || f.provider || f.with_pr;
    }
    case ListingKind::pulls: return pull_filter_active(pull_filter_state());
    default: {
      const auto& f = filters_.processes;
      return !core::is_blank(f.query) || f.kind || f.top_id || f.only_running;
    }
  }
}

// ---- render ----

ui::AnyElement build_port_pill(ui::App& app, std::uint16_t port, std::string_view key, std::string_view host) {
  const Look look(app);
  const auto& c = look.c();
  const std::string address = port_address(host, port);
  const std::string id = "process-port-" + std::string(key) + "-" + std::to_string(port);
  auto pill = ui::div()
                  .id(id)
                  .flex_row()
                  .items_center()
                  .flex_none()
                  .h(look.px(20))
                  .px(look.px(6))
                  .rounded(ui::px(9999))
                  .border_1()
                  .border_color(hsla(c.line()))
                  .cursor_pointer()
                  .text_size(look.px(11))
                  .text_color(hsla(c.fg_subtle()))
                  .hover(ui::HoverStyle().text_color(hsla(c.fg())).border_color(hsla(c.accent()).scale_alpha(0.6f)))
                  .child(ui::text(":" + std::to_string(port)))
                  .on_click([address](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                    w.stop_propagation();
                    if (auto opener = a.services().opener) (void)opener->open_url(address);
                  });
  // Its own tooltip, over the row's: the address it opens.
  return blocks::attach_element_tooltip(ui::AnyElement(std::move(pill)), id + "-tip", ui::kit::text_tooltip("Open " + address));
}

ui::AnyElement build_problem_line(ui::App& app, std::string text) {
  const Look look(app);
  return ui::AnyElement(ui::div()
                            .pt(look.px(6))
                            .pb(look.px(6))
                            .pl(look.px(8))
                            .pr(look.px(8))
                            .border_b(1)
                            .border_color(hsla(look.c().line()).scale_alpha(0.6f))
                            .text_size(look.px(12))
                            .text_color(hsla(look.c().danger()))
                            .child(ui::text(std::move(text))));
}

namespace {

// How wide `title` is drawn in a header: 12 × zoom, weight 500, in the kit's face.
float header_title_width(ui::App& app, std::string_view title, float size) {
  ui::TextLayoutRequest request;
  request.text = std::string(title);
  ui::TextRun run;
  run.len = request.text.size();
  run.font = ui::Font{ui::kit::theme(app).font_family, ui::FontWeight{500}, ui::FontStyle::Normal};
  request.runs.push_back(std::move(run));
  request.font_size = size;
  request.line_height = size * 1.25f;
  return app.text_system().layout(request)->width;
}

}  // namespace

ui::AnyElement render_header_cell(ui::App& app, const ListColumn& column, std::size_t position,
                                  const order::listing::ListSort& sort, ui::WeakView<ListingPage> page) {
  const Look look(app);
  const auto& c = look.c();
  const bool active = sort.direction != SortDirection::None && sort.column == position;
  const ui::Hsla color = hsla(active ? c.fg() : c.fg_subtle());
  const float pad = ui::kit::theme(app).rem(0.75f);
  std::optional<std::string_view> title_icon = column.header_icon ? std::nullopt : column_icon_for_title(column.title);
  // A narrow fixed column ("Updated" is 80) cannot hold the title's icon, the title and the sort
  // arrow: the icon only repeats what the title says, so it goes first and the title stays whole.
  if (title_icon && column.width) {
    const float room = look.zoomed(*column.width) - pad;  // the padding away from the content yields too
    const float needed = header_title_width(app, column.title, look.zoomed(12)) + look.zoomed(12 + 6) +
                         (active ? look.zoomed(6 + 12) : 0.f);
    if (needed > room) title_icon.reset();
  }
  ui::AnyElement content = column.header_icon ? ui::AnyElement(blocks::make_icon(*column.header_icon, look.zoomed(14), color)) : [&] {
    auto inner = ui::div().flex_row().items_center().gap(look.px(6)).min_w(ui::px(0)).flex_shrink();
    if (title_icon) inner = std::move(inner).child(blocks::make_icon(*title_icon, look.zoomed(12), color));
    return ui::AnyElement(std::move(inner).child(ui::div()
                                                     .min_w(ui::px(0))
                                                     .text_size(look.px(12))
                                                     .font_weight(500)
                                                     .text_color(color)
                                                     .child(ui::text(std::string(column.title)).truncate())));
  }();
  auto cell = ui::div()
                  .id("list-head-" + std::to_string(position))
                  .flex_row()
                  .items_center()
                  .h_full()
                  .min_w(ui::px(0));
  // Rows pad their cells 0.75 rem on both sides; a fixed header cell keeps that padding on the side
  // its content is aligned to, so the title lines up with the cells below, and lets the padding on
  // the other side give way before the title is cut.
  if (!column.width) cell = std::move(cell).px(ui::rems(0.75f));
  else if (column.align_end) cell = std::move(cell).pr(ui::rems(0.75f)).child(build_yielding_padding());
  else cell = std::move(cell).pl(ui::rems(0.75f));
  cell = std::move(cell).child(std::move(content));
  if (column.align_end) cell = std::move(cell).justify_end();
  if (column.width) cell = std::move(cell).w(look.px(*column.width)).flex_none();
  else cell = std::move(cell).flex_grow().flex_shrink().flex_basis(ui::px(0));
  if (column.min_width) cell = std::move(cell).min_w(look.px(*column.min_width));
  if (column.max_width) cell = std::move(cell).max_w(look.px(*column.max_width));
  if (active)
    cell = std::move(cell).bg(hsla(c.hover())).child(
        ui::div().flex_none().ml(look.px(6)).flex_row().items_center().child(blocks::make_icon(
            sort.direction == SortDirection::Ascending ? "arrow-up" : "arrow-down", look.zoomed(12), hsla(c.fg()))));
  if (column.width && !column.align_end) cell = std::move(cell).child(build_yielding_padding());
  if (column.sortable) {
    cell = std::move(cell).cursor_pointer().on_click([page, position](const ui::ClickEvent&, ui::Window&, ui::App& a) {
      (void)page.update(a, [&](ListingPage& p, Cx& pcx) { p.cycle_sort(position, pcx); });
    });
    if (!active) cell = std::move(cell).hover(ui::HoverStyle().bg(hsla(c.hover())));
  }
  return ui::AnyElement(std::move(cell));
}

ui::AnyElement ListingPage::render_table_header(const std::vector<ListColumn>& columns, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto row = ui::div()
                 .id("list-head")
                 .flex_row()
                 .flex_none()
                 .items_center()
                 .h(look.px(36))
                 .border_b(1)
                 .border_color(hsla(c.line()).scale_alpha(0.6f));
  for (std::size_t i = 0; i < columns.size(); ++i)
    row = std::move(row).child(render_header_cell(cx.app(), columns[i], i, sort_, cx.weak_view()));
  return row;
}

std::vector<ListingPage::Crumb> ListingPage::build_breadcrumbs() const {
  std::vector<Crumb> crumbs;
  if (!folder_id_) {
    crumbs.push_back({"Home", page_location::Home{}});
    crumbs.push_back({list_title(kind_, host_.pull_groups), page_location::List{kind_}});
    return crumbs;
  }
  std::unordered_map<std::string, const records::DocumentEntry*> by_id;
  for (const auto& d : host_.documents) by_id.emplace(d.id, &d);
  const auto folder = by_id.find(*folder_id_);
  const auto title_of = [](const records::DocumentEntry& d) { return d.title.empty() ? std::string("Untitled") : d.title; };
  if (folder != by_id.end() && host_.workspace_names)
    if (const auto ws = host_.workspace_names->find(folder->second->workspace_id); ws != host_.workspace_names->end())
      crumbs.push_back({ws->second, page_location::Home{}});
  crumbs.push_back({"Documents", page_location::List{ListingKind::documents}});
  if (folder == by_id.end()) {
    crumbs.push_back({"Folder", page_location::Folder{*folder_id_}});
    return crumbs;
  }
  // Its parents, the root first; a parent that is not listed ends the walk.
  for (const auto& ancestor : state::document_lookup::collect_ancestors(host_.documents, *folder_id_))
    crumbs.push_back({title_of(ancestor), page_location::Folder{ancestor.id}});
  crumbs.push_back({title_of(*folder->second), page_location::Folder{*folder_id_}});
  return crumbs;
}

ui::AnyElement ListingPage::render_page_frame(ui::AnyElement actions, std::optional<ui::AnyElement> filter_bar,
                                              ui::AnyElement body, Cx& cx) {
  const Look look(cx.app());
  std::vector<blocks::Crumb> crumbs;
  for (auto& crumb : build_breadcrumbs())
    crumbs.push_back({std::move(crumb.label), [weak = cx.weak_view(), target = std::move(crumb.target)](ui::Window&, ui::App& app) {
                        (void)weak.update(app, [&](ListingPage&, Cx& pcx) { pcx.emit(PageEvent{page_event::Open{target}}); });
                      }});
  auto root = ui::div().id("listing-page").size_full().flex_col().min_h(ui::px(0)).bg(hsla(look.c().app()));
  root = std::move(root).child(blocks::render_page_header(cx.app(), std::move(crumbs), ui::div(), std::move(actions)));
  if (filter_bar) root = std::move(root).child(std::move(*filter_bar));
  return std::move(root).child(ui::div().flex_1().min_h(ui::px(0)).flex_col().child(std::move(body)));
}

ui::AnyElement ListingPage::render_filter_bar(Cx& cx) {
  std::vector<ui::AnyElement> controls;
  if (search_input_)
    controls.push_back(ui::div().id("listing-search").flex_none().child(blocks::render_search_field_240(cx.app(), *search_input_)));
  auto changed = [weak = cx.weak_view()](ui::App& app) { (void)weak.update(app, [](ListingPage&, Cx& pcx) { pcx.notify(); }); };
  // A setter runs inside an update of the page and then the change steps.
  auto setter = [weak = cx.weak_view()](std::function<void(state::ListingFilters&, std::optional<std::string>)> set) {
    return [weak, set](std::optional<std::string> value, ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](ListingPage& p, Cx& pcx) {
        set(p.filters_mut(), std::move(value));
        p.apply_filter_change(pcx);
      });
    };
  };
  auto toggle = [weak = cx.weak_view()](std::function<void(state::ListingFilters&, bool)> set) {
    return [weak, set](bool on, ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](ListingPage& p, Cx& pcx) { p.apply_filter_toggle(set, on, pcx); });
    };
  };
  struct Chip {
    std::string key;
    std::string value;
  };
  std::vector<Chip> chips;
  const std::string query(core::trim(kind_ == ListingKind::agents  ? filters_.agents.query
                                     : kind_ == ListingKind::pulls ? filters_.pulls.query
                                                                   : filters_.processes.query));
  if (!query.empty()) chips.push_back({"query", "\u201c" + query + "\u201d"});
  const auto to_filter_choices = [](const std::vector<ListChoice>& in) {
    std::vector<common::FilterChoice> out;
    for (const auto& ch : in) out.push_back({ch.key, ch.label});
    return out;
  };
  if (kind_ == ListingKind::agents) {
    const auto eff = agent_filter_state();
    std::vector<common::FilterChoice> states;
    constexpr std::uint8_t kAgentStates[] = {0, 1, 2, 3};
    agent_state_choices(kAgentStates, states);
    std::optional<std::string> state_sel;
    if (auto lane = read_agent_state_filter(eff)) state_sel = std::string(lane_word(*lane));
    controls.push_back(common::render_filter_select(
        cx.app(), {"agents-state", "status-idle", {}, "All states", state_sel, states}, filter_menu_, changed,
        setter([](state::ListingFilters& f, std::optional<std::string> v) { f.agents.state = std::move(v); })));
    const bool workspaces = host_.workspace_names.has_value();
    if (workspaces)
      controls.push_back(common::render_filter_select(
          cx.app(), {"agents-workspace", "general", {}, "All workspaces", eff.workspace_id, to_filter_choices(workspace_choices_)},
          filter_menu_, changed,
          setter([](state::ListingFilters& f, std::optional<std::string> v) { f.agents.workspace_id = std::move(v); })));
    // With every workspace shown, the spaces offered are the chosen workspace's.
    std::vector<ListChoice> space_choices;
    if (workspaces) {
      for (const auto& [space, workspace] : space_workspace_entries_) {
        if (eff.workspace_id && workspace != *eff.workspace_id) continue;
        for (const auto& ch : agent_space_choices_)
          if (ch.key == space) space_choices.push_back(ch);
      }
    } else {
      space_choices = agent_space_choices_;
    }
    controls.push_back(common::render_filter_select(
        cx.app(), {"agents-space", "space", {}, "All spaces", eff.space_id, to_filter_choices(space_choices)}, filter_menu_,
        changed, setter([](state::ListingFilters& f, std::optional<std::string> v) { f.agents.space_id = std::move(v); })));
    controls.push_back(common::render_filter_select(
        cx.app(), {"agents-provider", "bot", {}, "All providers", eff.provider, to_filter_choices(provider_choices_)},
        filter_menu_, changed,
        setter([](state::ListingFilters& f, std::optional<std::string> v) { f.agents.provider = std::move(v); })));
    const std::string pr_label(sidebar::choose_request_wording(&host_.pull_groups).has_one);
    controls.push_back(common::render_filter_toggle(cx.app(), "agents-with-pr", pr_label, "pull-request", eff.with_pr,
                                                    toggle([](state::ListingFilters& f, bool on) { f.agents.with_pr = on; })));
    const auto label_in = [](const std::vector<ListChoice>& choices, const std::string& key) {
      for (const auto& ch : choices)
        if (ch.key == key) return ch.label;
      return key;
    };
    if (state_sel) chips.push_back({"state", std::string(lane_label(*read_agent_state_filter(state_sel)))});
    if (eff.workspace_id) chips.push_back({"workspace", label_in(workspace_choices_, *eff.workspace_id)});
    if (eff.space_id) chips.push_back({"space", label_in(space_choices, *eff.space_id)});
    if (eff.provider) chips.push_back({"provider", label_in(provider_choices_, *eff.provider)});
    if (eff.with_pr) chips.push_back({"pr", pr_label});
  } else if (kind_ == ListingKind::pulls) {
    const auto eff = pull_filter_state();
    std::vector<common::FilterChoice> states;
    constexpr std::uint8_t kPullStates[] = {0, 1, 2, 3, 4, 5, 6};
    pull_state_choices(kPullStates, states);
    std::optional<std::string> state_sel;
    if (eff.state) if (auto code = read_pull_state_filter(eff)) state_sel = std::string(kPullStateWords[*code]);
    controls.push_back(common::render_filter_select(
        cx.app(), {"pulls-state", "pull-request", {}, "All states", state_sel, states}, filter_menu_, changed,
        setter([](state::ListingFilters& f, std::optional<std::string> v) { f.pulls.state = std::move(v); })));
    controls.push_back(common::render_filter_select(
        cx.app(), {"pulls-repo", "repo", {}, "All repositories", eff.space_id, to_filter_choices(pull_space_choices_)},
        filter_menu_, changed,
        setter([](state::ListingFilters& f, std::optional<std::string> v) { f.pulls.space_id = std::move(v); })));
    controls.push_back(common::render_filter_select(
        cx.app(), {"pulls-author", "user", {}, "All authors", eff.author, to_filter_choices(pull_author_choices_)},
        filter_menu_, changed,
        setter([](state::ListingFilters& f, std::optional<std::string> v) { f.pulls.author = std::move(v); })));
    if (mine_available_)
      controls.push_back(common::render_filter_toggle(cx.app(), "pulls-mine", "Mine", "user", eff.mine,
                                                      toggle([](state::ListingFilters& f, bool on) { f.pulls.mine = on; })));
    controls.push_back(common::render_filter_toggle(cx.app(), "pulls-with-agents", "With agents", "bot", eff.with_agents,
                                                    toggle([](state::ListingFilters& f, bool on) { f.pulls.with_agents = on; })));
    if (state_sel) chips.push_back({"state", std::string(kPullStateLabels[*read_pull_state_filter(state_sel)])});
    if (eff.space_id) {
      std::string label = "Repository";
      for (const auto& ch : pull_space_choices_) if (ch.key == *eff.space_id) label = ch.label;
      chips.push_back({"repo", label});
    }
    if (eff.author) chips.push_back({"author", *eff.author});
    if (eff.mine) chips.push_back({"mine", "Mine"});
    if (eff.with_agents) chips.push_back({"agents", "With agents"});
  } else {
    const auto& f = filters_.processes;
    std::vector<common::FilterChoice> kinds;
    constexpr std::uint8_t kKinds[] = {0, 1, 2, 3};
    for (auto& [value, label] : process_kind_options(kKinds)) kinds.push_back({std::move(value), std::move(label)});
    controls.push_back(common::render_filter_select(
        cx.app(),
        {"processes-kind", "container", [](std::string_view k) { return std::string(process_kind_icon(k)); }, "All kinds", f.kind, kinds},
        filter_menu_, changed,
        setter([](state::ListingFilters& fl, std::optional<std::string> v) {
          fl.processes.kind = state::listing::process_kind_from_word(v) ? v : std::nullopt;
        })));
    const auto space_choices = process_space_choices(process_rows_);
    const auto spaces = to_filter_choices(space_choices);
    const std::optional<std::string> top =
        f.top_id && std::ranges::any_of(space_choices, [&](const ListChoice& ch) { return ch.key == *f.top_id; }) ? f.top_id
                                                                                                               : std::nullopt;
    controls.push_back(common::render_filter_select(
        cx.app(), {"processes-space", "space", {}, "All spaces", top, spaces}, filter_menu_, changed,
        setter([](state::ListingFilters& fl, std::optional<std::string> v) { fl.processes.top_id = std::move(v); })));
    controls.push_back(common::render_filter_toggle(cx.app(), "processes-running-only", "Running only", "play", f.only_running,
                                                    toggle([](state::ListingFilters& fl, bool on) { fl.processes.only_running = on; })));
    if (f.kind) for (const auto& k : kinds) if (k.value == *f.kind) chips.push_back({"kind", k.label});
    if (top) {
      std::string label = "Space";
      for (const auto& s : spaces) if (s.value == *top) label = s.label;
      chips.push_back({"space", label});
    }
    if (f.only_running) chips.push_back({"running", "Running only"});
  }
  const std::string bar_id = std::string(id_of(filter_kind(kind_))) + "-filters";
  std::vector<blocks::FilterChip> filter_chips;
  filter_chips.reserve(chips.size());
  for (auto& chip : chips) {
    const std::string key = chip.key;
    auto remove = [weak = cx.weak_view(), key](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
      w.stop_propagation();
      (void)weak.update(app, [&](ListingPage& p, Cx& pcx) {
        // The query chip also empties the search field.
        if (key == "query") return p.clear_search_query(pcx);
        tasks::listing::clear_filter_chip(p.filters_mut(), filter_kind(p.kind()), key);
        p.apply_filter_change(pcx);
      });
    };
    filter_chips.push_back({std::move(chip.value), key, std::make_shared<const ui::Handler<ui::ClickEvent>>(std::move(remove))});
  }
  controls.push_back(ui::AnyElement(menu::render_open_menu(cx.app(), filter_menu_)));
  return render_filter_row(cx.app(), bar_id, std::move(controls), std::move(filter_chips), cx.weak_view());
}

// The conversations and documents are searched by their titles; they have no other filter.
std::optional<ui::AnyElement> ListingPage::render_search_bar(Cx& cx) {
  if (!search_input_) return std::nullopt;
  const Look look(cx.app());
  const auto& c = look.c();
  return ui::AnyElement(ui::div()
                            .id(std::string(id_of(kind_)) + "-filters")
                            .flex_row()
                            .flex_none()
                            .items_center()
                            .gap(look.px(8))
                            .px(look.px(16))
                            .py(look.px(8))
                            .border_b(1)
                            .border_color(hsla(c.line()).scale_alpha(0.6f))
                            .child(ui::div().id("listing-search").flex_none().child(
                                blocks::render_search_field_240(cx.app(), *search_input_))));
}

// The host's self-hosted runners (when it manages them) with their last five jobs each, under one
// fold ("processes.runners"); a runner row opens its log on the host, a job row its log when it has
// finished, else its page on GitHub.
std::optional<ui::AnyElement> ListingPage::render_runners_panel(Cx& cx) {
  if (!runners_ || !runners_->manager) return std::nullopt;
  std::vector<std::pair<const records::RunnerHostSummary*, const records::RunnerSummary*>> pairs;
  for (const auto& host : runners_->hosts)
    for (const auto& runner : host.runners) pairs.emplace_back(&host, &runner);
  if (pairs.empty()) return std::nullopt;
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string key = "processes.runners";
  const bool open = is_section_open(key);
  const auto& session = host_session(cx.app());
  const std::optional<records::Host> host = session.api ? std::optional(session.host) : std::nullopt;
  const auto one_line = [&](std::string text, float size, ui::Hsla color) {
    return ui::text(std::move(text)).truncate().whitespace_nowrap().text_size(look.px(size)).text_color(color);
  };
  const auto list_row = [&](std::string id, bool indent) {
    return ui::div()
        .id(std::move(id))
        .flex_row()
        .items_center()
        .gap(ui::rems(0.75f))
        .h(look.px(36))
        .text_size(look.px(13))
        .pr(look.px(8))
        .pl(look.px(indent ? 30 : 8))
        .cursor_pointer()
        .hover(ui::HoverStyle().bg(hsla(c.hover())));
  };
  auto fold = ui::div()
                  .id("runners-fold")
                  .size(look.px(20))
                  .flex_none()
                  .flex_row()
                  .items_center()
                  .justify_center()
                  .rounded(look.px(4))
                  .cursor_pointer()
                  .hover(ui::HoverStyle().bg(hsla(c.control_active())))
                  .child(blocks::make_caret_icon(cx.app(), open))
                  .on_click(cx.listener([key, open](ListingPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                    p.save_section_open_state(key, !open, pcx);
                  }));
  auto header = ui::div()
                    .id("runners-header")
                    .flex_row()
                    .flex_none()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .h(look.px(32))
                    .px(look.px(8))
                    .text_size(look.px(12))
                    .font_weight(500)
                    .text_color(hsla(c.fg_subtle()))
                    .child(blocks::with_text_tooltip(std::move(fold), "runners-fold", open ? "Collapse runners" : "Expand runners"))
                    .child(blocks::make_icon("play", look.zoomed(14), hsla(c.fg_subtle())))
                    .child(ui::text("Runners"))
                    .child(ui::div().font_weight(400).text_color(hsla(c.fg_faint())).child(ui::text(std::to_string(pairs.size()))));
  auto block = ui::div().id("runners-panel").flex_col().flex_none().child(std::move(header));
  if (!open) return ui::AnyElement(std::move(block));
  for (const auto& [summary, runner] : pairs) {
    const std::string rkey = listing::runner_key(*runner);
    const ui::Hsla dot = runner->state == records::RunnerState::Busy   ? hsla(c.status_in_progress())
                         : runner->state == records::RunnerState::Idle ? hsla(c.done())
                         : runner->state == records::RunnerState::Failed ? hsla(c.danger())
                                                                         : hsla(c.fg_faint());
    const std::string state_label = blocks::runner_state_label(runner->state, summary->stale);
    std::string current = std::string(listing::kDash);
    if (runner->current_job) current = listing::runner_job_title(*runner->current_job);
    auto status = ui::div()
                      .id("runner-status-" + rkey)
                      .size(look.px(14))
                      .flex_none()
                      .flex_row()
                      .items_center()
                      .justify_center()
                      .child(ui::div().size(look.px(8)).rounded_full().bg(dot));
    std::optional<std::string> log;
    if (host) log = state::running_links::process_log_url(*host, "runner:" + rkey);
    auto row = list_row("list-runner-" + rkey, false)
                   .child(blocks::with_text_tooltip(std::move(status), "runner-status-" + rkey, state_label))
                   .child(ui::text(runner->name).flex_none().whitespace_nowrap().font_weight(500).text_color(hsla(c.fg())))
                   .child(ui::div().flex_1().min_w(ui::px(0)).child(
                       one_line(listing::runner_detail_line(*runner, summary->host.name), 12, hsla(c.fg_faint()))))
                   .child(ui::div().w(look.px(128)).flex_none().child(one_line(state_label, 12, hsla(c.fg_subtle()))))
                   .child(ui::div().w(look.px(128)).flex_none().child(one_line(current, 12, hsla(c.fg_faint()))))
                   .child(ui::div().size(look.px(14)).flex_none())
                   .on_click([log](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                     if (!log) return;
                     if (auto opener = app.services().opener) (void)opener->open_url(*log);
                   });
    block = std::move(block).child(std::move(row));
    const std::size_t shown = std::min<std::size_t>(runner->jobs.size(), 5);
    for (std::size_t j = 0; j < shown; ++j) {
      const auto& job = runner->jobs[j];
      const std::string jkey = listing::runner_job_key(*runner, job);
      const std::string link = listing::runner_job_link(*runner, job, host);
      const std::string github_id = "runner-job-github-" + jkey;
      auto github = ui::div()
                        .id(github_id)
                        .group("runner-job-github")
                        .size(look.px(14))
                        .flex_none()
                        .flex_row()
                        .items_center()
                        .justify_center()
                        .text_color(hsla(c.fg_faint()))
                        .group_hover("runner-job-github", ui::HoverStyle().text_color(hsla(c.fg())))
                        .child(blocks::make_icon("open", look.zoomed(14), hsla(c.fg_faint())))
                        .on_click([url = job.url](const ui::ClickEvent&, ui::Window& w, ui::App& app) {
                          w.stop_propagation();
                          if (auto opener = app.services().opener) (void)opener->open_url(url);
                        });
      auto job_row = list_row("list-runner-job-" + jkey, true)
                         .child(ui::div().flex_1().min_w(ui::px(0)).child(
                             one_line(listing::runner_job_title(job), 13, hsla(c.fg_subtle()))))
                         .child(ui::div().w(look.px(128)).flex_none().child(
                             one_line(listing::runner_job_outcome_label(job), 12, hsla(c.fg_subtle()))))
                         .child(ui::div().w(look.px(128)).flex_none().child(
                             one_line(listing::format_short_local_time(job.started_at), 12, hsla(c.fg_faint()))))
                         .child(blocks::with_text_tooltip(std::move(github), github_id, "Open on GitHub"))
                         .on_click([link](const ui::ClickEvent&, ui::Window&, ui::App& app) {
                           if (auto opener = app.services().opener) (void)opener->open_url(link);
                         });
      block = std::move(block).child(std::move(job_row));
    }
  }
  return ui::AnyElement(std::move(block));
}

// ---- pull requests ----

std::vector<ui::AnyElement> ListingPage::render_pull_row_cells(ui::App& app, const PullRow& row,
                                                             const std::vector<ListColumn>& columns, bool with_workspace,
                                                             std::int64_t now) {
  const Look look(app);
  const auto& c = look.c();
  static constexpr std::string_view kLabels[] = {"Open", "Draft", "Merged", "Closed"};
  const ui::Hsla tone = row.status == 0   ? hsla(c.done())
                        : row.status == 1 ? hsla(c.fg_subtle())
                        : row.status == 2 ? hsla(c.pull_merged())
                                          : hsla(c.pull_closed());
  // Rows are built as they scroll into sight: each is kept to few elements.
  std::vector<ui::AnyElement> cells;
  cells.push_back(ui::div()
                      .flex_row()
                      .items_center()
                      .gap(look.px(6))
                      .text_size(look.px(12))
                      .text_color(tone)
                      .child(blocks::make_icon("pull-request", look.zoomed(14), tone))
                      .child(std::string(kLabels[std::min<std::uint8_t>(row.status, 3)])));
  cells.push_back(ui::text(row.title).truncate().min_w(ui::px(0)).text_size(look.px(13)).text_color(hsla(c.fg())));
  if (with_workspace)
    cells.push_back(row.workspace ? common::make_icon_with_label(app, std::nullopt, *row.workspace, look.zoomed(13))
                                  : ui::AnyElement(ui::div()));
  auto repo = ui::div().flex_row().items_center().gap(look.px(6)).min_w(ui::px(0)).text_size(look.px(13));
  if (auto logo = blocks::make_forge_logo(app, row.url, look.zoomed(14))) repo = std::move(repo).child(std::move(*logo));
  repo = std::move(repo)
             .child(ui::text(row.repository).truncate().flex_none().text_color(hsla(c.fg_subtle())))
             .child(ui::text(row.repository_detail).truncate().flex_1().min_w(ui::px(0)).text_color(hsla(c.fg_faint())));
  cells.push_back(std::move(repo));
  cells.push_back(ui::div()
                      .flex_row()
                      .items_center()
                      .gap(look.px(6))
                      .min_w(ui::px(0))
                      .text_size(look.px(12))
                      .text_color(hsla(c.fg_faint()))
                      .child(blocks::make_icon("branch", look.zoomed(12), hsla(c.fg_faint())))
                      .child(ui::text(row.branch).truncate()));
  if (row.author) {
    std::optional<ui::ImageSource> picture;
    if (row.avatar_url) picture = common::remote_image_source(*row.avatar_url);
    cells.push_back(ui::div()
                        .flex_row()
                        .items_center()
                        .gap(look.px(6))
                        .min_w(ui::px(0))
                        .text_size(look.px(12))
                        .text_color(hsla(c.fg_subtle()))
                        .child(common::make_avatar(app, *row.author, std::move(picture)))
                        .child(ui::text(*row.author).truncate()));
  } else {
    cells.push_back(ui::div());
  }
  cells.push_back(ui::text(state::relative_time::format_ago(row.updated_at, now))
                      .truncate()
                      .min_w(ui::px(0))
                      .text_size(look.px(12))
                      .text_color(hsla(c.fg_faint())));
  std::vector<ui::AnyElement> wrapped;
  for (std::size_t k = 0; k < cells.size() && k < columns.size(); ++k)
    wrapped.push_back(render_table_cell(app, columns[k], std::move(cells[k])));
  return wrapped;
}

ui::AnyElement render_pull_row(ui::App& app, const PullRow& row, std::vector<ui::AnyElement> cells,
                               std::function<void(ui::Window&, ui::App&)> open) {
  // A link to the request's page: it drags as that page, and its right click offers it in a new
  // tab.
  return page_link::make_page_link_with_action(
      "pulls-link-" + row.url, render_table_row(app, "list-pr-" + row.url, std::move(cells), nullptr, std::nullopt),
      records::SavedPage{records::saved_page::PullRequest{row.space_id, row.number}}, row.title, std::move(open));
}

ui::AnyElement ListingPage::render_pulls(ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::int64_t now_ms = std::max<std::int64_t>(0, state::relative_time::now_millis());
  const auto wording = sidebar::choose_request_wording(&host_.pull_groups);
  const std::string plural_lower = lower_ascii(wording.title_plural);
  const bool active = filters_active();
  const std::size_t shown = visible_pull_rows_.size(), total = pull_rows_->size();

  // The header: the subtitle, then the refresh strip.
  std::string subtitle = host_.scope_label + " \u00b7 " + std::to_string(shown);
  if (active && shown != total) subtitle = host_.scope_label + " \u00b7 " + std::to_string(shown) + " of " + std::to_string(total);
  auto strip = ui::div().flex_row().items_center().gap(look.px(6)).text_size(look.px(12)).text_color(hsla(c.fg_faint()));
  std::vector<std::string> failures;
  for (const auto& g : host_.pull_groups)
    if (g.error) failures.push_back(*g.error);
  if (!failures.empty()) {
    const std::string text = failures.size() == 1 ? std::string("Could not refresh 1 repository")
                                                  : "Could not refresh " + std::to_string(failures.size()) + " repositories";
    std::string tip;
    for (const auto& f : failures) tip += (tip.empty() ? "" : "\n") + f;
    strip = std::move(strip).child(blocks::with_text_tooltip(ui::div().id("pulls-failed").text_color(hsla(c.danger())).child(text),
                                                             "pulls-failed", tip));
  }
  // The age of the stalest list.
  if (const auto oldest = order::pulls::find_earliest_start(host_.pull_groups)) {
    const std::string ago = state::relative_time::format_ago(*oldest, now_ms);
    // Beyond a few weeks the age is a date, which reads without "ago".
    constexpr std::int64_t kDatedAfter = 35LL * 24 * 3600 * 1000;
    const std::string text = ago == "now"                       ? std::string("Refreshed now")
                             : now_ms - *oldest >= kDatedAfter ? "Refreshed " + ago
                                                               : "Refreshed " + ago + " ago";
    strip = std::move(strip).child(ui::div().id("pulls-refreshed").child(text));
  }
  strip = std::move(strip).child(
      blocks::with_text_tooltip(blocks::make_icon_box(cx.app(), "pulls-page-refresh", "restart", look.zoomed(24))
                                    .p(look.px(6))
                                    .on_click(cx.listener([](ListingPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                      pcx.emit(ListingPageEvent{ListingPageEvent::RefreshPulls{}});
                                    })),
                                "pulls-page-refresh", "Refresh " + plural_lower));
  auto actions = ui::div()
                     .flex_row()
                     .items_center()
                     .gap(look.px(12))
                     .child(ui::div().id("listing-subtitle").text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(subtitle))
                     .child(std::move(strip));

  ui::AnyElement body = ui::div();
  if (active && shown == 0 && total > 0) {
    body = blocks::render_empty_state(cx.app(), "search", "No matches", {"Nothing listed matches these filters."}, {})
               .id("listing-empty")
               .flex_1();
  } else if (shown > 0) {
    const bool with_workspace = host_.workspace_names.has_value();
    const auto columns = table_columns(with_workspace);
    auto rows = pull_rows_;
    auto visible = std::make_shared<const std::vector<std::size_t>>(visible_pull_rows_);
    auto list = ui::uniform_list(
                    "listing-pulls", visible->size(),
                    [rows, visible, columns, with_workspace, weak = cx.weak_view()](ui::ItemRange range, ui::Window&, ui::App& app) {
                      const std::int64_t now = std::max<std::int64_t>(0, state::relative_time::now_millis());
                      std::vector<ui::AnyElement> out;
                      for (std::size_t i = range.start; i < range.end && i < visible->size(); ++i) {
                        const std::size_t index = (*visible)[i];
                        if (index >= rows->size()) continue;
                        const PullRow& row = (*rows)[index];
                        const PageLocation target = page_location::PullRequest{row.space_id, row.number};
                        auto open = [weak, target](ui::Window&, ui::App& a) {
                          (void)weak.update(a, [&](ListingPage&, Cx& pcx) { pcx.emit(PageEvent{page_event::Open{target}}); });
                        };
                        out.push_back(render_pull_row(app, row, render_pull_row_cells(app, row, columns, with_workspace, now),
                                                      std::move(open)));
                      }
                      return out;
                    })
                    .track_scroll(scroll_)
                    .flex_1()
                    .min_h(ui::px(0));
    // The header stays above the rows that scroll under it; a table wider than the page scrolls
    // sideways as one, header and rows together.
    body = ui::div()
               .id("listing-pulls-table")
               .flex_1()
               .min_h(ui::px(0))
               .flex_col()
               .overflow_x_scroll()
               .child(ui::div()
                          .flex_1()
                          .min_h(ui::px(0))
                          .flex_col()
                          .w_full()
                          .min_w(look.px(table_min_width(columns)))
                          .child(render_table_header(columns, cx))
                          .child(std::move(list)));
  } else {
    body = blocks::render_empty_state(cx.app(), "pull-request", "No " + plural_lower,
                                      {"Open " + plural_lower + " of this workspace's repositories show here."}, {})
               .id("listing-empty")
               .flex_1();
  }
  std::optional<ui::AnyElement> bar;
  if (search_input_) bar = render_filter_bar(cx);
  return render_page_frame(std::move(actions), std::move(bar), std::move(body), cx);
}

// ---- processes ----

ui::AnyElement ListingPage::render_process_row(const ProcessRow& row, const std::vector<ListColumn>& columns,
                                               std::int64_t now_ms, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::string& key = row.key;
  const auto agent_label = find_agent_label(row, host_.conversations);
  const auto* space = find_space_in(host_.spaces, row.space_id);
  const ui::Hsla amber = ui::Hsla{0.1326f, 1.0f, 0.4706f, 1.0f};
  ui::Hsla dot = hsla(c.fg_faint());
  switch (row.tone) {
    case 0: dot = row.group == state::running_rows::RunningGroupKind::Builds ? amber : hsla(c.done()); break;
    case 1: dot = amber; break;
    case 2: dot = hsla(c.danger()); break;
    default: break;
  }
  if (row.tone == 4) dot = amber;
  std::vector<ui::AnyElement> cells;
  cells.push_back(blocks::with_text_tooltip(ui::div()
                                                .id("process-status-" + key)
                                                .size(look.px(14))
                                                .flex_row()
                                                .items_center()
                                                .justify_center()
                                                .child(ui::div().size(look.px(8)).rounded_full().bg(dot)),
                                            "process-status-" + key, row.status));
  auto name = ui::div()
                  .id("process-name-" + key)
                  .w_full()
                  .flex_row()
                  .items_baseline()
                  .gap(ui::rems(0.5f))
                  .min_w(ui::px(0))
                  .overflow_hidden()
                  .child(ui::div()
                             .flex_none()
                             .max_w(ui::relative(0.6f))
                             .text_size(look.px(13))
                             .font_weight(500)
                             .text_color(hsla(c.fg()))
                             .child(ui::text(row.title).truncate()));
  if (row.detail != row.title) {
    std::string shortened = state::running_rows::command_text(row.detail);
    if (shortened.size() > 80) shortened = shortened.substr(0, 79) + "\u2026";
    name = std::move(name).child(
        ui::div().min_w(ui::px(0)).text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text(std::move(shortened)).truncate()));
  }
  cells.push_back(blocks::with_text_tooltip(std::move(name), "process-name-" + key, row.detail));
  cells.push_back(ui::div()
                      .flex_row()
                      .items_center()
                      .gap(look.px(6))
                      .text_size(look.px(12))
                      .text_color(hsla(c.fg_subtle()))
                      .child(blocks::make_icon(process_kind_icon_name(row), look.zoomed(14), hsla(c.fg_subtle())))
                      .child(ui::text(std::string(process_kind_name(row))).truncate()));
  cells.push_back(common::render_space_label(cx.app(), space, std::nullopt, "process-" + key, look.zoomed(13), false));
  // The row's own branch, so the cell shows what the details say and the column sorts by.
  std::optional<common::BranchRef> branch;
  if (row.branch) branch = common::BranchRef{*row.branch, space ? space->path : std::string()};
  cells.push_back(common::render_branch_chip(cx.app(), branch, "process-" + key, look.zoomed(13), false));
  if (row.agent) {
    const std::string space_id = row.space_id;
    const std::string agent = *row.agent;
    cells.push_back(ui::div()
                        .id("process-agent-" + key)
                        .flex_row()
                        .items_center()
                        .gap(look.px(6))
                        .min_w(ui::px(0))
                        .cursor_pointer()
                        .text_size(look.px(12))
                        .text_color(hsla(c.fg_subtle()))
                        .hover(ui::HoverStyle().text_color(hsla(c.fg())))
                        .child(blocks::make_icon("bot", look.zoomed(12), hsla(c.fg_subtle())))
                        .child(ui::text(agent_label.value_or("Agent")).truncate())
                        .on_click(cx.listener([space_id, agent](ListingPage&, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                          w.stop_propagation();
                          pcx.emit(PageEvent{page_event::OpenSpace{space_id, std::nullopt, agent}});
                        })));
  } else {
    cells.push_back(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child("\u2014"));
  }
  cells.push_back(ui::div()
                      .min_w(ui::px(0))
                      .text_size(look.px(12))
                      .text_color(hsla(row.tone == 2 ? c.danger() : row.active ? c.fg_subtle() : c.fg_faint()))
                      .child(ui::text(row.status).truncate()));
  auto ports = ui::div().flex_row().items_center().gap(ui::rems(0.25f));
  for (const auto port : row.ports) ports = std::move(ports).child(build_port_pill(cx.app(), port, key, host_name_));
  cells.push_back(std::move(ports));
  auto faint = [&](std::optional<std::string> text) {
    return ui::AnyElement(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(text.value_or("")));
  };
  cells.push_back(faint(format_cpu(row.cpu)));
  cells.push_back(faint(format_memory(row.memory)));
  cells.push_back(faint(row.since ? std::optional(format_uptime(*row.since, now_ms)) : std::nullopt));
  auto buttons = ui::div().flex_row().items_center().gap(look.px(2));
  auto action_button = [&](std::string id, std::string_view icon, std::string tip, ProcessAction action) {
    return blocks::with_text_tooltip(blocks::make_icon_box(cx.app(), id, icon, look.zoomed(24))
                                         .on_click(cx.listener([action](ListingPage&, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                                           w.stop_propagation();
                                           pcx.emit(ListingPageEvent{action});
                                         })),
                                     id, std::move(tip));
  };
  if (auto act = container_action(row)) {
    const bool restart = act->action == "restart";
    buttons = std::move(buttons).child(action_button("process-" + act->action + "-" + key, restart ? "restart" : "play",
                                                     restart ? "Restart container" : "Start container", *act));
  }
  if (auto stop = stop_action(row)) {
    std::string tip = "Stop " + lower_ascii(process_kind_name(row));
    buttons = std::move(buttons).child(action_button("process-stop-" + key, "stop", std::move(tip), *stop));
  }
  cells.push_back(std::move(buttons));

  const std::string id = "list-process-" + key;
  auto element = ui::div()
                     .id(id)
                     .flex_row()
                     .flex_none()
                     .items_center()
                     .min_h(look.px(40))
                     .w_full()
                     .min_w(look.px(table_min_width(columns)))
                     .border_b(1)
                     .border_color(hsla(c.line()).scale_alpha(0.6f))
                     .cursor_pointer()
                     .hover(ui::HoverStyle().bg(hsla(c.hover())));
  for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i)
    element = std::move(element).child(render_table_cell(cx.app(), columns[i], std::move(cells[i])));
  const std::string space_id = row.space_id;
  const std::optional<std::string> agent = row.agent;
  element = std::move(element).on_click(cx.listener([space_id, agent](ListingPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
    pcx.emit(PageEvent{page_event::OpenSpace{space_id, std::nullopt, agent}});
  }));
  // The menu's entries and the details are made with the row, before any right click.
  const auto details = process_details(row, host_name_, agent_label, now_ms);
  const std::string details_text = process_details_text(row, details);
  auto entries = std::make_shared<const std::vector<ProcessMenuEntry>>(
      process_menu_entries(row, host_name_, agent_label, details_text));
  const std::string title = row.title;
  return menu::with_context_menu(
      id, std::move(element),
      [entries, details, title, space_id, agent, weak = cx.weak_view()](ui::Window&, ui::App&) {
        using Does = ProcessMenuEntry::Does;
        std::vector<menu::MenuEntry> out;
        for (const auto& e : *entries) {
          if (e.does == Does::Separator) {
            out.push_back(menu::MenuEntry::separator());
            continue;
          }
          auto item = menu::MenuEntry::item(e.label).with_icon(menu::MenuIcon::named(e.icon));
          switch (e.does) {
            case Does::OpenAddress:
              item = std::move(item).on_select([url = e.text](ui::Window&, ui::App& app) { (void)app.services().opener->open_url(url); });
              break;
            case Does::Copy:
              item = std::move(item).on_select(menu::copy_entry_text(e.text));
              break;
            case Does::OpenAgent:
              item = std::move(item).on_select([weak, space_id, agent](ui::Window&, ui::App& app) {
                (void)weak.update(app, [&](ListingPage&, Cx& pcx) { pcx.emit(PageEvent{page_event::OpenSpace{space_id, std::nullopt, agent}}); });
              });
              break;
            case Does::ShowDetails:
              item = std::move(item).on_select(
                  [title, details, text = e.text](ui::Window& w, ui::App&) { dialogs::show_details(title, details, text, w); });
              break;
            case Does::OpenSpace:
              item = std::move(item).on_select([weak, space_id](ui::Window&, ui::App& app) {
                (void)weak.update(app, [&](ListingPage&, Cx& pcx) { pcx.emit(PageEvent{page_event::OpenSpace{space_id, std::nullopt, std::nullopt}}); });
              });
              break;
            case Does::Act:
              item = std::move(item).on_select([weak, action = *e.action](ui::Window&, ui::App& app) {
                (void)weak.update(app, [&](ListingPage&, Cx& pcx) { pcx.emit(ListingPageEvent{action}); });
              });
              break;
            case Does::Separator: break;
          }
          out.push_back(std::move(item));
        }
        return out;
      });
}

ui::AnyElement ListingPage::render_processes(ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::int64_t now_ms = std::max<std::int64_t>(0, state::relative_time::now_millis());
  std::size_t running = 0;
  for (const auto& r : process_rows_) running += r.active;
  const std::vector<blocks::SegmentItem> segments = {{std::nullopt, "By space", std::nullopt, nullptr, false},
                                                     {std::nullopt, "By kind", std::nullopt, nullptr, false}};
  auto actions = ui::div()
                     .flex_row()
                     .items_center()
                     .gap(look.px(12))
                     .child(ui::div()
                                .id("listing-subtitle")
                                .text_size(look.px(12))
                                .text_color(hsla(c.fg_subtle()))
                                .child(host_.scope_label + " \u00b7 " + std::to_string(running) + " running"))
                     .child(blocks::render_segmented_control(
                                cx.app(), "processes-group", segments, process_grouping_, false,
                                [weak = cx.weak_view()](std::size_t index, ui::Window&, ui::App& app) {
                                  (void)weak.update(app, [&](ListingPage& p, Cx& pcx) {
                                    p.choose_process_grouping(static_cast<std::uint8_t>(index), pcx);
                                  });
                                })
                                .id("processes-group"));

  // Load errors, one line each.
  std::vector<std::string> errors;
  if (const auto* failed = std::get_if<RunningFailed>(&host_.running)) errors.push_back("Could not load what is running: " + failed->message);
  if (const auto* listing = std::get_if<records::RunningListing>(&host_.running)) {
    if (listing->process_error) errors.push_back("Processes: " + *listing->process_error);
    if (listing->container_error) errors.push_back("Docker: " + *listing->container_error);
    if (listing->build_error) errors.push_back("Builds: " + *listing->build_error);
  }

  // The rows the filter keeps, sorted, then grouped.
  auto filter = filters_.processes;
  const bool has_top = filter.top_id && std::ranges::any_of(process_rows_, [&](const auto& r) { return r.space_id == *filter.top_id; });
  if (!has_top) filter.top_id.reset();
  auto kept = state::running_rows::filter_process_rows(process_rows_, filter);
  if (sort_.direction != SortDirection::None) {
    std::vector<CellValue> values;
    values.reserve(kept.size());
    for (const auto& r : kept) values.push_back(process_sort_values(r.get(), sort_.column, find_agent_label(r.get(), host_.conversations), now_ms));
    const auto order = sort_rows(values, sort_.direction == SortDirection::Ascending);
    std::vector<std::reference_wrapper<const ProcessRow>> sorted;
    for (auto i : order) sorted.push_back(kept[i]);
    kept = std::move(sorted);
  }
  const auto groups = state::running_rows::group_process_rows(kept, process_grouping_ == 1);

  ui::AnyElement body = ui::div().flex_1();
  if (!groups.empty()) {
    const auto columns = process_columns();
    const float min_width = table_min_width(columns);
    auto table = ui::div().flex_col().w_full().min_w(look.px(min_width)).child(render_table_header(columns, cx));
    static constexpr std::string_view kIcons[] = {"terminal", "build", "container", "host"};
    for (const auto& group : groups) {
      const std::string section = "processes." + group.key;
      const bool open = is_section_open(section);
      const std::string_view icon = group.kind < 4 ? kIcons[group.kind] : std::string_view("space");
      table = std::move(table).child(blocks::render_group_header(
          cx.app(), "list-section-" + group.key, blocks::make_icon(icon, look.zoomed(14), hsla(c.fg_subtle())), group.label,
          group.rows.size(), open, ui::AnyElement(),
          cx.listener([section, open](ListingPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
            p.save_section_open_state(section, !open, pcx);
          })));
      if (!open) continue;
      for (const auto& r : group.rows) table = std::move(table).child(render_process_row(r.get(), columns, now_ms, cx));
    }
    body = ui::div().id("listing-scroll").flex_1().min_h(ui::px(0)).overflow_scroll().child(std::move(table));
  } else if (std::holds_alternative<RunningNotLoaded>(host_.running)) {
    body = ui::div().flex_1();
  } else if (!filters_active() || process_rows_.empty()) {
    body = blocks::render_empty_state(cx.app(), "container", "Nothing running",
                                      {"Dev servers, builds and Docker containers of this workspace's spaces show here."}, {})
               .id("listing-empty")
               .flex_1();
  } else {
    body = blocks::render_empty_state(cx.app(), "search", "No matches", {"Nothing listed matches these filters."}, {})
               .id("listing-empty")
               .flex_1();
  }
  auto column = ui::div().flex_1().min_h(ui::px(0)).flex_col();
  for (std::size_t i = 0; i < errors.size(); ++i)
    column = std::move(column).child(
        ui::div().id("processes-error-" + std::to_string(i)).child(build_problem_line(cx.app(), errors[i])));
  if (auto runners = render_runners_panel(cx)) column = std::move(column).child(std::move(*runners));
  column = std::move(column).child(std::move(body));
  return render_page_frame(std::move(actions), render_filter_bar(cx), std::move(column), cx);
}

// ---- conversations and documents ----

std::function<void(ui::Window&, ui::App&)> ListingPage::conversation_row_action(const records::ConversationSummary& conv,
                                                                                const std::optional<state::SpaceWithParent>& place,
                                                                                Cx& cx) {
  const records::SpaceSummary* space = place ? place->space : nullptr;
  // A worktree's note names the repository it belongs to, and its way back opens that repository.
  const records::SpaceSummary* owner = place ? place->owner : nullptr;
  const std::string space_id = conv.space_id;
  const std::optional<std::string> tab = conv.tab ? std::optional(conv.tab->id) : std::nullopt;
  const std::string id = conv.id;
  std::function<void(ui::Window&, ui::App&)> on_click;
  if (!conv.archived) {
    on_click = [weak = cx.weak_view(), space_id, tab, id](ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](ListingPage&, Cx& pcx) { pcx.emit(PageEvent{page_event::OpenSpace{space_id, tab, id}}); });
    };
  } else {
    // An archived conversation opens its note: what it did, and the way back to it.
    dialogs::ArchivedConversation note;
    note.title = conversation_row_label(conv);
    note.summary_paragraphs = records::summary_paragraphs(conv);
    note.steps = conv.steps;
    std::string folder = space ? space->path : std::string();
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    for (const auto& path : conv.written_paths)
      note.written_paths.push_back(!folder.empty() && path.starts_with(folder + "/") ? path.substr(folder.size() + 1) : path);
    if (owner) note.space_name = owner->kind == records::SpaceKind::Brain ? std::string("Documents") : owner->name;
    if (space && space->git && space->git->branch) note.branch = space->git->branch;
    note.last_action = conv.last_action && !conv.last_action->empty() ? conv.last_action : std::nullopt;
    const auto weak = cx.weak_view();
    if (owner)
      note.open_space = std::make_shared<const std::function<void(ui::Window&, ui::App&)>>(
          [weak, target = PageLocation(page_location::Space{owner->id})](ui::Window&, ui::App& app) {
            (void)weak.update(app, [&](ListingPage&, Cx& pcx) { pcx.emit(PageEvent{page_event::Open{target}}); });
          });
    note.resume = std::make_shared<const std::function<void(ui::Window&, ui::App&)>>([weak, id](ui::Window&, ui::App& app) {
      (void)weak.update(app, [&](ListingPage&, Cx& pcx) { pcx.emit(PageEvent{page_event::ResumeAgent{id}}); });
    });
    on_click = [note = std::move(note)](ui::Window& w, ui::App&) { dialogs::open_archived_conversation(note, w); };
  }
  return open_row_in_list_view(state::page_prefs::overview_path(), std::move(on_click));
}

ui::AnyElement ListingPage::render_conversations(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::int64_t now_ms = std::max<std::int64_t>(0, state::relative_time::now_millis());
  // A worktree's conversations are listed with its repository's, as the agents table lists them.
  std::unordered_set<std::string> listed;
  for (const auto& s : host_.spaces) collect_space_ids(s, listed);
  const auto words = query_words(filters_.processes.query);
  std::vector<const records::ConversationSummary*> convs;
  for (const auto& conv : host_.conversations)
    if (listed.contains(conv.space_id) &&
        matches_words(conversation_row_label(conv) + "\n" + conv.last_action.value_or("") + "\n" + conv.seat, words))
      convs.push_back(&conv);
  std::ranges::stable_sort(convs, [](const auto* a, const auto* b) { return a->last_activity_at > b->last_activity_at; });
  const bool with_workspace = host_.workspace_names.has_value();
  const auto columns = agent_columns(with_workspace);
  struct Row {
    std::vector<CellValue> cells;
    const records::ConversationSummary* conv = nullptr;
  };
  std::vector<Row> rows;
  for (const auto* conv : convs) {
    const auto place = state::find_with_parent(host_.spaces, conv->space_id);
    const auto* space = place ? place->space : nullptr;
    const auto* owner = place ? place->owner : nullptr;
    Row r{{}, conv};
    r.cells.push_back(CellNumber{conversation_status_value(*conv)});
    r.cells.push_back(CellEmpty{});
    r.cells.push_back(text_cell(conversation_row_label(*conv)));
    if (with_workspace) {
      const auto workspace = lookup_linked_entry(host_, conv->space_id);
      r.cells.push_back(text_cell(workspace ? workspace->second : std::string()));
    }
    r.cells.push_back(owner ? text_cell(owner->kind == records::SpaceKind::Brain ? "Documents" : owner->name) : CellValue(CellEmpty{}));
    r.cells.push_back(space && space->git && space->git->branch ? text_cell(*space->git->branch) : CellValue(CellEmpty{}));
    std::string last = conv->last_action && !conv->last_action->empty() ? *conv->last_action : conv->summary.value_or("");
    r.cells.push_back(text_cell(last));
    if (conv->steps.empty()) r.cells.push_back(CellEmpty{});
    else r.cells.push_back(CellPair{static_cast<double>(std::ranges::count_if(conv->steps, [](const auto& s) { return s.done; })),
                                    static_cast<double>(conv->steps.size())});
    r.cells.push_back(CellNumber{static_cast<double>(conv->last_activity_at)});
    rows.push_back(std::move(r));
  }
  sort_by_cells(rows, sort_);
  const std::string subtitle = host_.scope_label + " \u00b7 " + std::to_string(rows.size());
  auto actions = ui::div().id("listing-subtitle").text_size(look.px(12)).text_color(hsla(c.fg_subtle())).child(subtitle);
  ui::AnyElement body = ui::div();
  if (rows.empty() && !words.empty()) {
    body = no_matches(cx.app());
  } else if (rows.empty()) {
    body = blocks::render_empty_state(cx.app(), "terminal", "No conversations yet",
                                      {"Each conversation is an agent's tab. Start one from Home or in any space."}, {})
               .id("listing-empty")
               .flex_1();
  } else {
    auto table = ui::div().flex_col().w_full().min_w(look.px(table_min_width(columns))).child(render_table_header(columns, cx));
    for (const auto& r : rows) {
      const auto& conv = *r.conv;
      const auto place = state::find_with_parent(host_.spaces, conv.space_id);
      const auto* space = place ? place->space : nullptr;
      std::vector<ui::AnyElement> cells;
      cells.push_back(render_conversation_status_cell(cx.app(), conv));
      cells.push_back(render_conversation_logo_cell(cx.app(), conv));
      cells.push_back(ui::div()
                          .min_w(ui::px(0))
                          .text_size(look.px(13))
                          .font_weight(500)
                          .text_color(hsla(conv.archived ? c.fg_subtle() : c.fg()))
                          .child(ui::text(conversation_row_label(conv)).truncate()));
      if (with_workspace) cells.push_back(render_workspace_cell(conv.space_id, cx));
      // The repository it runs in; a worktree's own branch is the next cell.
      cells.push_back(render_space_cell(place ? place->owner : nullptr, conv.id, cx));
      std::optional<common::BranchRef> branch;
      if (space && space->git && space->git->branch) branch = common::BranchRef{*space->git->branch, space->path};
      cells.push_back(common::render_branch_chip(cx.app(), branch, "list-" + conv.id, look.zoomed(13), true));
      const auto* last = std::get_if<CellText>(&r.cells[with_workspace ? 6 : 5]);
      cells.push_back(render_last_action_cell(cx.app(), conv.id, last ? last->text : std::string(),
                                              conv.last_action && !conv.last_action->empty() ? conv.last_action
                                                                                             : std::nullopt));
      std::vector<bool> flags;
      for (const auto& s : conv.steps) flags.push_back(s.done);
      cells.push_back(common::render_steps_count(cx.app(), flags));
      cells.push_back(ui::div().min_w(ui::px(0)).text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text(state::relative_time::format_ago(conv.last_activity_at, now_ms)).truncate()));
      std::vector<ui::AnyElement> wrapped;
      for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i)
        wrapped.push_back(render_table_cell(cx.app(), columns[i], std::move(cells[i])));
      auto on_click = conversation_row_action(conv, place, cx);
      table = std::move(table).child(
          render_table_row(cx.app(), "list-conversation-" + conv.id, std::move(wrapped), std::move(on_click), std::nullopt));
    }
    body = ui::div().id("listing-scroll").flex_1().min_h(ui::px(0)).overflow_scroll().child(std::move(table));
  }
  return render_page_frame(std::move(actions), render_search_bar(cx), std::move(body), cx);
}

std::vector<ui::AnyElement> ListingPage::render_document_rows(const std::vector<DocumentRow>& rows,
                                                              const std::vector<ListColumn>& columns,
                                                              bool with_workspace, std::int64_t now_ms, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  std::vector<ui::AnyElement> out;
  out.reserve(rows.size());
  for (const auto& r : rows) {
    const auto& d = *r.doc;
    std::vector<ui::AnyElement> cells;
    const bool is_folder = d.kind == records::DocumentKind::Folder;
    cells.push_back(blocks::make_icon(is_folder ? "folder" : "document", look.zoomed(14), hsla(c.fg_subtle())));
    const std::string& title = std::get<CellText>(r.cells[1]).text;
    cells.push_back(ui::div().min_w(ui::px(0)).text_size(look.px(13)).text_color(hsla(c.fg())).child(
        ui::text(title).truncate()));
    if (const auto* folder = std::get_if<CellText>(&r.cells[2]))
      cells.push_back(ui::div().min_w(ui::px(0)).text_size(look.px(13)).text_color(hsla(c.fg_subtle())).child(
          ui::text(folder->text).truncate()));
    else
      cells.push_back(ui::div().text_size(look.px(13)).text_color(hsla(c.fg_faint())).child(ui::text("\u2014")));
    if (with_workspace) {
      const auto* ws = std::get_if<CellText>(&r.cells[3]);
      cells.push_back(ui::div().min_w(ui::px(0)).text_size(look.px(13)).text_color(hsla(c.fg_subtle())).child(
          ui::text(ws ? ws->text : std::string()).truncate()));
    }
    cells.push_back(ui::div().min_w(ui::px(0)).text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text(state::relative_time::format_ago(d.created_at, now_ms)).truncate()));
    cells.push_back(ui::div().min_w(ui::px(0)).text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(ui::text(state::relative_time::format_ago(d.updated_at, now_ms)).truncate()));
    std::vector<ui::AnyElement> wrapped;
    for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i)
      wrapped.push_back(render_table_cell(cx.app(), columns[i], std::move(cells[i])));
    const PageLocation target = is_folder ? PageLocation(page_location::Folder{d.id}) : PageLocation(page_location::Document{d.id});
    // The row drags as its page, and a middle click or its menu opens that page in a new tab.
    const records::SavedPage page = is_folder ? records::SavedPage{records::saved_page::Folder{d.id}}
                                              : records::SavedPage{records::saved_page::Document{d.id}};
    RowLink link{std::make_shared<std::function<void(ui::Window&, ui::App&)>>(
                     [page](ui::Window& w, ui::App& app) { page_link::open_page_via_handler(page, w, app); }),
                 menu::PageDrag{page, title}};
    out.push_back(render_table_row(
        cx.app(), "list-doc-" + d.id, std::move(wrapped),
        [weak = cx.weak_view(), target](ui::Window&, ui::App& app) {
          (void)weak.update(app, [&](ListingPage&, Cx& pcx) { pcx.emit(PageEvent{page_event::Open{target}}); });
        },
        std::move(link)));
  }
  return out;
}

ui::AnyElement ListingPage::render_documents(Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  const std::int64_t now_ms = std::max<std::int64_t>(0, state::relative_time::now_millis());
  std::unordered_map<std::string, std::string> folders;
  for (const auto& d : host_.documents)
    if (d.kind == records::DocumentKind::Folder) folders.emplace(d.id, d.title.empty() ? "Untitled" : d.title);
  const auto words = query_words(filters_.processes.query);
  std::vector<const records::DocumentEntry*> docs = order::listing::select_folder_documents(host_.documents, folder_id_);
  std::erase_if(docs, [&](const records::DocumentEntry* d) { return !matches_words(d->title, words); });
  std::ranges::stable_sort(docs, [](const auto* a, const auto* b) { return a->updated_at > b->updated_at; });
  const bool with_workspace = host_.workspace_names.has_value();
  const auto columns = document_columns(with_workspace);
  std::vector<DocumentRow> rows;
  for (const auto* d : docs) {
    DocumentRow r{{}, d};
    std::string folder;
    if (d->parent_id)
      if (auto f = folders.find(*d->parent_id); f != folders.end()) folder = f->second;
    std::string workspace;
    if (host_.workspace_names)
      if (auto w = host_.workspace_names->find(d->workspace_id); w != host_.workspace_names->end()) workspace = w->second;
    r.cells.push_back(CellEmpty{});
    r.cells.push_back(text_cell(d->title.empty() ? "Untitled" : d->title));
    // Without a listed parent the cell shows a dash and sorts as having none.
    if (folder.empty() && !(d->parent_id && folders.contains(*d->parent_id))) r.cells.push_back(CellEmpty{});
    else r.cells.push_back(text_cell(folder));
    if (with_workspace) r.cells.push_back(text_cell(workspace));
    r.cells.push_back(CellNumber{static_cast<double>(d->created_at)});
    r.cells.push_back(CellNumber{static_cast<double>(d->updated_at)});
    rows.push_back(std::move(r));
  }
  sort_by_cells(rows, sort_);
  auto actions = ui::div()
                     .id("listing-subtitle")
                     .text_size(look.px(12))
                     .text_color(hsla(c.fg_subtle()))
                     .child(host_.scope_label + " \u00b7 " + std::to_string(rows.size()));
  ui::AnyElement body = ui::div();
  if (rows.empty() && !words.empty()) {
    body = no_matches(cx.app());
  } else if (rows.empty() && folder_id_) {
    body = blocks::render_empty_state(cx.app(), "folder", "This folder is empty", {"Documents moved into it show here."}, {})
               .id("listing-empty")
               .flex_1();
  } else if (rows.empty()) {
    std::vector<ui::AnyElement> buttons;
    buttons.push_back(blocks::render_button(cx.app(), "listing-new-document", "plus", "New document", blocks::ButtonStyle::Accent)
                          .on_click(cx.listener([](ListingPage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                            pcx.emit(PageEvent{page_event::NewDocument{}});
                          })));
    body = blocks::render_empty_state(cx.app(), "document", "No documents yet",
                                      {"Notes, specs and plans live here, linked to the groups and spaces they are about."},
                                      std::move(buttons))
               .id("listing-empty")
               .flex_1();
  } else {
    auto table = ui::div().flex_col().w_full().min_w(look.px(table_min_width(columns))).child(render_table_header(columns, cx));
    table = std::move(table).children(render_document_rows(rows, columns, with_workspace, now_ms, cx));
    body = ui::div().id("listing-scroll").flex_1().min_h(ui::px(0)).overflow_scroll().child(std::move(table));
  }
  return render_page_frame(std::move(actions), render_search_bar(cx), std::move(body), cx);
}

std::optional<ui::AnyView> build_listing_page(const PageLocation& location, ui::Window& window, ui::App& app) {
  const auto* list = std::get_if<page_location::List>(&location);
  const auto* folder = std::get_if<page_location::Folder>(&location);
  const bool canvas = std::holds_alternative<page_location::Canvas>(location);
  if (!list && !folder && !canvas) return std::nullopt;
  const ListingKind kind = list ? list->kind : folder ? ListingKind::documents : ListingKind::agents;
  // A canvas location is the agents page in its canvas view; a list opens in the view saved last.
  const std::uint8_t requested_view = canvas ? 2 : 255;
  auto page = app.new_view<ListingPage>([&](Cx& cx) {
    return ListingPage(kind, kind == ListingKind::agents ? state::page_prefs::agents_view_path() : std::filesystem::path(), cx);
  });
  app.update_in(page, &window, [&](ListingPage& p, Cx& cx) {
    // Process ports are opened on the host's machine, which is this computer only for a local host.
    p.set_host_name(process_host_name(host_session(app).host.urls));
    auto sections = shared::load_json_map_file(sidebar::resolve_sections_path());
    sections.path = sidebar::resolve_sections_path();
    p.use_sections(std::move(sections));
    if (folder) p.show_folder(folder->id);
    p.use_sort_file(resolve_sort_path());
    p.attach_search_and_filters(state::listing::resolve_filters_path(), window, cx);
    if (kind == ListingKind::processes) p.set_connection(cx);
    if (kind == ListingKind::agents)
      p.create_board_and_canvas(requested_view, agents_kanban::resolve_agents_view_path(), state::page_prefs::canvas_path(), cx);
  });
  return ui::AnyView(page);
}

}  // namespace views::pages::listing
