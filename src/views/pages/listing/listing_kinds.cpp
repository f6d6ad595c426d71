// The listing page's own lists (pull requests, processes, conversations, documents): their data,
// their filters and search. Their render is in listing_frame.cpp (header, filters, search),
// listing_pulls.cpp, listing_processes.cpp and conversation_document_lists.cpp; the agents list's
// board and canvas and the page's opening in listing_board.cpp; the agents list of the space
// overview is in listing_page.cpp.
#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "core/text.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/model/space_tree/space_tree.hpp"
#include "views/blocks/runner_texts.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/host_session.hpp"
#include "views/model/agents/agent_tools.hpp"
#include "views/model/document_lookup/document_lookup.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/running_links/log_links.hpp"
#include "views/blocks/filter_bar.hpp"
#include "views/pages/listing/runners_block.hpp"
#include "views/change_counters.hpp"
#include "state/changes/changes.hpp"
#include "api/client_host.hpp"
#include "theme/theme.hpp"
#include "ui/kit/theme.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chips.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/segments.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/common/labels.hpp"
#include "views/pages/listing/listing_table.hpp"
#include "views/common/remote_image.hpp"
#include "views/common/pr_cards.hpp"
#include "views/dialogs.hpp"
#include "views/dialogs_of_records.hpp"
#include "views/menu/page_link.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/model/wording/wording.hpp"
#include "views/page_event.hpp"
#include "views/pages/listing/filter_controls.hpp"
#include "views/pages/listing/listing_filters_tasks.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/listing/agent_cells.hpp"
#include "views/blocks/group_header.hpp"
#include "state/page_prefs.hpp"
#include "views/pages/listing/listing_conversations.hpp"
#include "views/pages/listing/process_kinds.hpp"
#include "views/menu/copy_entry.hpp"
#include "views/pages/listing/listing_kinds.hpp"

namespace views::pages::listing {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<ListingPage>;
using order::listing::SortDirection;

namespace {

// The placeholder of the search field names what the search looks at.
std::string_view search_placeholder(ListingKind kind) {
  switch (kind) {
    case ListingKind::agents: return "Search name, branch, space, action\u2026";
    case ListingKind::pulls: return "Search title, number, branch\u2026";
    default: return "Search name, command, port\u2026";
  }
}

}  // namespace

// The helpers the lists' parts share (listing_kinds.hpp).

// The filter bar a listing shows: the conversations and documents listings have the processes'
// bar and search with the processes' filter record (their bar holds the search alone).
ListingKind filter_kind(ListingKind kind) {
  return kind == ListingKind::agents || kind == ListingKind::pulls ? kind : ListingKind(ListingKind::processes);
}

std::string& ListingPage::kind_query() {
  switch (kind_) {
    case ListingKind::agents: return filters_.agents.query;
    case ListingKind::pulls: return filters_.pulls.query;
    case ListingKind::conversations:
    case ListingKind::documents:
    case ListingKind::processes: break;
  }
  return filters_.processes.query;
}


const records::SpaceSummary* find_space_in(const std::vector<records::SpaceSummary>& spaces, const std::string& id) {
  for (const auto& s : spaces) {
    if (s.id == id) return &s;
    if (const auto* found = find_space_in(s.children, id)) return found;
  }
  return nullptr;
}

std::string list_title(ListingKind kind, const std::vector<records::PullRequestGroup>& groups) {
  switch (kind) {
    case ListingKind::agents: return "Agents";
    case ListingKind::conversations: return "Conversations";
    case ListingKind::pulls: return std::string(sidebar::choose_request_wording(&groups).capital_many);
    case ListingKind::documents: return "Documents";
    case ListingKind::processes: return "Processes";
  }
  return "Agents";
}

ListingPage ListingPage::new_for_folder(std::string folder_id, Cx& cx) {
  ListingPage page(ListingKind::documents, cx);
  page.folder_id_ = std::move(folder_id);
  return page;
}

void ListingPage::attach_search_and_filters(ui::Window& window, Cx& cx) {
  attach_search_and_filters(filters_file::resolve_path(), window, cx);
}

void ListingPage::attach_search_and_filters(std::filesystem::path filters_path, ui::Window&, Cx& cx) {
  const auto stored = views::pages::listing::load_list_filters(filters_path);
  // Only this kind's record is taken: the file's others wait for their own pages.
  if (kind_ == ListingKind::agents) filters_.agents = stored.agents;
  else if (kind_ == ListingKind::pulls) filters_.pulls = stored.pulls;
  else filters_.processes = filters_file::read_saved_filter(stored.processes);
  filters_file_ = std::move(filters_path);
  std::string query = kind_query();
  auto input = cx.app().new_view<ui::kit::InputState>([&](auto&) {
    ui::kit::InputState s;
    s.placeholder(std::string(search_placeholder(kind_)));
    return s;
  });
  views::ui::set_input_default_text_owned(cx.app(), input, std::move(query));
  search_subscription_ = cx.template subscribe<ui::kit::InputChangeEvent>(
      input, [](ListingPage& p, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent& e, Cx& pcx) {
        p.set_query(e.text, pcx);
      });
  search_input_ = input;
  rebuild_agent_choices();
  apply_search_and_order();
  cx.notify();
}

void ListingPage::set_query(std::string query, Cx& cx) {
  std::string& current = kind_query();
  if (current == query) return;
  current = std::move(query);
  apply_filter_change(cx);
}

void ListingPage::apply_filter_change(Cx& cx) {
  // Only this kind's record goes into the file; the others stay as the file holds them. A failed
  // write is not reported: the filters stay in the page.
  if (filters_file_)
    views::pages::listing::save_list_filters(*filters_file_, kind_, filters_.agents, filters_.pulls,
                                                   filters_file::make_saved_filter(filters_.processes));
  rebuild_agent_choices();
  apply_search_and_order(cx);
  scroll_rows_to_top();
  cx.notify();
}

void ListingPage::clear_filter_chip(std::string_view chip, Cx& cx) {
  tasks::listing::clear_chip_filter(filters_, filter_kind(kind_), chip);
  apply_filter_change(cx);
}

std::optional<tasks::listing::RunningEntryAction> ListingPage::make_stop_action(
    const state::running_rows::RunningRow& row) {
  if (!row.stoppable) return std::nullopt;
  return tasks::listing::RunningEntryAction{row.stop(), "stop"};
}

void ListingPage::scroll_rows_to_top() {
  listing_scroll_.set_offset({listing_scroll_.offset().x, 0});
  for (const auto* list : {&scroll_, &conversation_scroll_, &document_scroll_}) list->set_offset({list->offset().x, 0});
}

void ListingPage::apply_filter_choice(
    const std::function<void(state::ListingFilters&, std::optional<std::string>)>& set, std::optional<std::string> value,
    Cx& cx) {
  set(filters_, std::move(value));
  apply_filter_change(cx);
}

void ListingPage::apply_filter_toggle(const std::function<void(state::ListingFilters&, bool)>& set, bool on, Cx& cx) {
  set(filters_, on);
  if (filters_file_)
    views::pages::listing::save_list_filters(*filters_file_, kind_, filters_.agents, filters_.pulls,
                                                   filters_file::make_saved_filter(filters_.processes));
  rebuild_agent_choices();
  apply_search_and_order(cx);
  cx.notify();
}

void ListingPage::clear_search(ui::Window&, Cx& cx) {
  if (search_input_) views::ui::set_input_text(cx.app(), *search_input_, "");
  kind_query().clear();
  if (filters_file_)
    views::pages::listing::save_list_filters(*filters_file_, kind_, filters_.agents, filters_.pulls,
                                                   filters_file::make_saved_filter(filters_.processes));
  rebuild_agent_choices();
  apply_search_and_order(cx);
  cx.notify();
}

void ListingPage::clear_filters(ui::Window& window, Cx& cx) {
  clear_search(window, cx);
  if (kind_ == ListingKind::agents) filters_.agents = {};
  else if (kind_ == ListingKind::pulls) filters_.pulls = {};
  else filters_.processes = {};
  apply_filter_change(cx);
}

void ListingPage::clear_kind_filters(ui::Window& window, Cx& cx) { clear_filters(window, cx); }

namespace {

// Whether two deliveries hold the same lists, the requests left out (a page keeps them apart) and,
// with `agents_apart`, the conversations and terminal agents too.
bool same_apart_from_requests(const ListingHostData& a, const ListingHostData& b, bool agents_apart) {
  return a.spaces == b.spaces && (agents_apart || (a.conversations == b.conversations && a.shell_agents == b.shell_agents)) &&
         a.conversations_failure == b.conversations_failure && a.agents_loaded == b.agents_loaded &&
         a.spaces_loaded == b.spaces_loaded && a.pull_failure == b.pull_failure && a.documents == b.documents &&
         a.documents_failure == b.documents_failure && a.documents_loaded == b.documents_loaded &&
         a.shell_agents_failure == b.shell_agents_failure && a.workspace_names == b.workspace_names &&
         a.space_workspaces == b.space_workspaces && a.workspace_icons == b.workspace_icons &&
         a.scope_label == b.scope_label && a.running == b.running && a.issues == b.issues &&
         a.issues_failure == b.issues_failure;
}

}  // namespace

bool ListingPage::holds(const ListingHostData& data) const {
  if (data.pull_groups.shared() != pull_groups_ && data.pull_groups.items() != *pull_groups_) return false;
  // The agents page keeps the conversations and terminal agents in the lists its rows are made
  // from, not in `host_`.
  const bool agents = kind_ == ListingKind::agents;
  if (agents && (data.conversations != data_->conversations || data.shell_agents != data_->shell_agents)) return false;
  return data.running_count == running_count_ && same_apart_from_requests(host_, data, agents);
}

void ListingPage::set_host_data(ListingHostData data, Cx& cx) {
  // What runs is asked for every few seconds: with the rest unchanged it takes its own way, which
  // draws again only when it changed.
  RunningLoad running = std::move(data.running);
  const std::size_t running_count = std::exchange(data.running_count, 0);
  // The comparison below leaves what runs out on both sides, rather than copying the listing the
  // page holds (tens of thousands of processes) into the delivery.
  RunningLoad held = std::exchange(host_.running, RunningNotLoaded{});
  data.running = RunningNotLoaded{};
  core::SharedVector<records::PullRequestGroup> pulls = std::move(data.pull_groups);
  data.pull_groups = {};
  const bool pulls_changed = pulls.shared() != pull_groups_ && pulls.items() != *pull_groups_;
  // The agents page keeps the conversations and terminal agents once, in the lists its rows are
  // made from (shared with the builds that read them), not in `host_` as well: tens of thousands
  // of them would be copied with every delivery.
  const bool agents = kind_ == ListingKind::agents;
  std::vector<records::ConversationSummary> conversations;
  std::vector<records::ShellAgent> shell_agents;
  if (agents) {
    conversations = std::exchange(data.conversations, {});
    shell_agents = std::exchange(data.shell_agents, {});
  }
  const bool agents_same = !agents || (conversations == data_->conversations && shell_agents == data_->shell_agents);
  const bool same = !pulls_changed && agents_same && host_ == data;
  host_.running = std::move(held);
  if (same) return apply_running_listing(std::move(running), running_count, host_.scope_label, cx);
  // The page goes on with the listing it holds; rows still made from it keep it (the hold takes
  // it from `host_` below), and then the page goes on with a copy.
  if (running_hold_.use_count() > 1) data.running = host_.running;
  else data.running = std::move(host_.running);
  const bool names_changed = host_.workspace_names.has_value() != data.workspace_names.has_value();
  release_records_hold();
  release_running_hold();
  host_ = std::move(data);
  ++host_generation_;
  if (pulls_changed)
    pull_groups_ = pulls.shared() ? pulls.shared() : std::make_shared<const std::vector<records::PullRequestGroup>>();
  apply_running_listing(std::move(running), running_count, host_.scope_label, cx);
  // The column list changes with the workspace column: a sort by index would point elsewhere.
  if (names_changed) {
    sort_column_ = 0;
    sort_direction_ = SortDirection::None;
  }
  if (agents) {
    watch_shell_agents();
    set_sidebar_data(ListingData{host_.spaces, std::move(conversations), std::move(shell_agents), std::nullopt}, cx);
    forward_board_data(cx.app());
    // The requests and the workspaces feed the filter even when the agents stay the same.
    rebuild_agent_choices();
    apply_agent_filters(cx);
    cx.notify();
    return;
  }
  if (kind_ == ListingKind::pulls) {
    rebuild_pull_rows(cx);
    // The authors' pictures are asked for as the requests arrive, before their rows are drawn.
    std::unordered_set<std::string> avatars;
    collect_missing_avatar_urls({}, *pull_groups_, {}, *avatars_, avatars);
    for (const auto& url : ::strings::drain_set_members(std::move(avatars))) fetch_avatar(url, cx);
  }
  cx.notify();
}

void ListingPage::apply_running_listing(RunningLoad running, std::size_t running_count, std::string scope_text,
                                        Cx& cx) {
  // Every answer takes the place of the one before and the rows are made again from it; only an
  // answer other than the one shown, or one with another count or scope, draws again.
  const bool changed = !(running == host_.running) || running_count != running_count_ || scope_text != running_key_;
  // Rows still shown point into the records they were made from: the hold keeps those.
  release_running_hold();
  host_.running = std::move(running);
  {
    const auto* listing = kind_ == ListingKind::processes ? std::get_if<records::RunningListing>(&host_.running) : nullptr;
    std::size_t count = 0;
    if (listing)
      for (const auto& s : listing->spaces) count += s.processes.size() + s.containers.size() + s.builds.size();
    ++process_rows_asked_;
    if (count <= kRowsMadeAtOnce) {
      process_rows_task_.reset();
      process_rows_pending_ = false;
      process_rows_draw_ = false;
      std::vector<ProcessRow> rows;
      if (listing) rows = state::running_rows::collect_rows(listing->spaces, false, host_.spaces);
      process_space_choices_ = process_space_choices(rows);
      process_rows_ = share_rows(std::move(rows), running_hold_);
    } else {
      // Tens of thousands of rows take longer than a frame to make: another thread makes them
      // from the records the hold keeps, and the rows shown so far stay until they are in.
      struct Made {
        std::vector<ProcessRow> rows;
        std::vector<ListingChoice> choices;
        std::uint64_t asked = 0;
        std::shared_ptr<const void> hold;
      };
      process_rows_pending_ = true;
      // Rows that differ from the ones shown draw when they are in, also when a like answer
      // came meanwhile and its rows are the ones that land.
      process_rows_draw_ = process_rows_draw_ || changed;
      process_rows_task_ = tasks::start_view_task(
          cx,
          [running = std::span<const records::SpaceRunning>(listing->spaces), spaces = host_.spaces,
           asked = process_rows_asked_, hold = std::shared_ptr<const void>(running_hold_)] {
            auto made = std::make_shared<Made>();
            made->rows = state::running_rows::collect_rows(running, false, spaces);
            made->choices = process_space_choices(made->rows);
            made->asked = asked;
            made->hold = std::move(hold);
            return made;
          },
          [](ListingPage& page, std::shared_ptr<Made> made, Cx& pcx) {
            if (made->asked != page.process_rows_asked_) return;
            page.process_rows_pending_ = false;
            page.process_space_choices_ = std::move(made->choices);
            auto old = std::exchange(page.process_rows_, share_rows(std::move(made->rows), std::move(made->hold)));
            // The rows let go are freed on another thread: tens of thousands of them take a while.
            (void)ui::background([old = std::move(old)]() mutable { old.reset(); });
            // Rows made again from an answer like the one shown look the same: no frame for them.
            if (std::exchange(page.process_rows_draw_, false)) pcx.notify();
          });
    }
  }
  running_count_ = running_count;
  running_key_ = std::move(scope_text);
  if (changed) cx.notify();
}

void ListingPage::release_running_hold() {
  // Only the hold's own page reaches it: nothing else remains to keep.
  if (running_hold_.use_count() > 1)
    if (auto* listing = std::get_if<records::RunningListing>(&host_.running))
      running_hold_->spaces = std::move(listing->spaces);
  running_hold_ = std::make_shared<RunningHold>();
}

// Rows made from the requests, with the choices the filters offer and whether any request is
// the user's own or asks for their review.
struct ListingPage::PullRowsMade {
  std::shared_ptr<const std::vector<records::PullRequestGroup>> from;
  std::vector<PullRow> rows;
  bool same = false;  // as the rows shown: nothing else is taken
  std::vector<ListingChoice> spaces, authors;
  bool mine = false;
};

namespace {

ListingPage::PullRowsMade make_pull_rows(std::shared_ptr<const std::vector<records::PullRequestGroup>> groups,
                                         const PullRowPlaces& places, bool with_workspace,
                                         const std::vector<PullRow>& shown) {
  ListingPage::PullRowsMade made;
  made.rows = ListingPage::collect_pull_rows(*groups, places, with_workspace);
  made.same = made.rows == shown;
  if (!made.same) {
    made.mine = std::ranges::any_of(*groups, [](const auto& g) {
      return std::ranges::any_of(g.pull_requests, [](const auto& pr) { return pr.mine || pr.review_requested; });
    });
    made.spaces = pull_space_choices(made.rows);
    made.authors = collect_text_choices(made.rows);
  }
  made.from = std::move(groups);
  return made;
}

}  // namespace

void ListingPage::take_pull_rows(PullRowsMade made, Cx& cx) {
  if (made.same) return;
  mine_available_ = made.mine;
  pull_space_choices_ = std::move(made.spaces);
  pull_author_choices_ = std::move(made.authors);
  // The rows point into the requests they were made from: those go with them.
  struct Held {
    std::vector<PullRow> rows;
    std::shared_ptr<const std::vector<records::PullRequestGroup>> from;
  };
  auto held = std::make_shared<Held>(Held{std::move(made.rows), std::move(made.from)});
  pull_rows_ = std::shared_ptr<const std::vector<PullRow>>(held, &held->rows);
  apply_search_and_order(cx);
}

void ListingPage::rebuild_pull_rows(Cx& cx) {
  PullRowPlaces places;
  for (const auto& top : host_.spaces) {
    for (const auto& id : records::SpaceSummary::collect_tree_ids(top)) places.top_of.emplace(id, top.id);
    if (const auto ws = host_.space_workspaces.find(top.id); ws != host_.space_workspaces.end())
      places.workspace_of.emplace(top.id, ws->second);
  }
  records::SpaceSummary::extend_label_map(host_.spaces, places.label_of);
  if (spans_all_workspaces()) places.workspace_names = host_.workspace_names;
  places.workspace_icons = host_.workspace_icons;
  const bool with_workspace = spans_all_workspaces();
  std::size_t count = 0;
  for (const auto& g : *pull_groups_) count += g.pull_requests.size();
  if (count <= kPullRowsMadeAtOnce) {
    pull_rows_task_.reset();
    pull_rows_pending_ = false;
    take_pull_rows(make_pull_rows(pull_groups_, places, with_workspace, *pull_rows_), cx);
    return;
  }
  // Tens of thousands of rows take longer than a frame to make: another thread makes them from
  // the shared requests and the rows shown so far, which stay until the new ones are in. Newer
  // requests start another run, and the older one's rows are dropped.
  pull_rows_pending_ = true;
  pull_rows_task_ = tasks::start_view_task(
      cx,
      [groups = pull_groups_, places = std::move(places), with_workspace, shown = pull_rows_] {
        return std::make_shared<PullRowsMade>(make_pull_rows(groups, places, with_workspace, *shown));
      },
      [](ListingPage& page, std::shared_ptr<PullRowsMade> made, Cx& pcx) {
        if (made->from != page.pull_groups_) return;
        page.pull_rows_pending_ = false;
        // The rows let go are freed on another thread: tens of thousands of them take a while.
        auto old = page.pull_rows_;
        page.take_pull_rows(std::move(*made), pcx);
        if (old != page.pull_rows_) (void)ui::background([old = std::move(old)]() mutable { old.reset(); });
        pcx.notify();
      });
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
  const auto offered = [](const std::optional<std::string>& key, const std::vector<ListingChoice>& choices) {
    return key && std::ranges::any_of(choices, [&](const ListingChoice& c) { return c.key == *key; });
  };
  if (spans_all_workspaces() && offered(stored.workspace_id, workspace_choices_)) f.workspace_id = stored.workspace_id;
  if (stored.space_id) {
    bool ok = false;
    ok = offered(stored.space_id, collect_workspace_space_choices(f.workspace_id));
    if (ok) f.space_id = stored.space_id;
  }
  if (offered(stored.provider, provider_choices_)) f.provider = stored.provider;
  return f;
}

const std::vector<ListingChoice>& ListingPage::collect_workspace_space_choices(const std::optional<std::string>& workspace_id) const {
  static const std::vector<ListingChoice> kNone;
  if (!spans_all_workspaces()) return agent_space_choices_;
  if (!workspace_id) return qualified_space_choices_;
  const auto it = workspace_space_choices_.find(*workspace_id);
  return it == workspace_space_choices_.end() ? kNone : it->second;
}

void ListingPage::rebuild_agent_choices() {
  if (kind_ != ListingKind::agents) return;
  // The rows' spaces and tools were found, and put in order, when the rows were made.
  agent_space_choices_ = row_space_choices_;
  provider_choices_ = row_provider_choices_;
  workspace_choices_.clear();
  qualified_space_choices_.clear();
  workspace_space_choices_.clear();
  if (spans_all_workspaces()) {
    std::vector<const records::SpaceSummary*> tops;
    std::unordered_map<std::string, std::vector<const records::SpaceSummary*>> tops_of_workspace;
    for (const auto& top : row_data().spaces) {
      tops.push_back(&top);
      if (const auto ws = host_.space_workspaces.find(top.id); ws != host_.space_workspaces.end())
        tops_of_workspace[ws->second].push_back(&top);
    }
    workspace_choices_ = collect_linked_choices(tops, host_);
    qualified_space_choices_ = collect_qualified_space_choices(tops, host_);
    for (const auto& [workspace, spaces] : tops_of_workspace)
      workspace_space_choices_.emplace(workspace, collect_space_choices(spaces));
  }
}

namespace {

bool agent_filter_on(const AgentFilterState& f, const std::vector<std::string>& words) {
  return !words.empty() || read_agent_state_filter(f) || f.workspace_id || f.space_id || f.provider || f.with_pr;
}

// The rows `filter` keeps of `rows` (their facts in `records`), in their order: a row whose parent
// was filtered out moves up to its nearest ancestor that is still shown, and keeps naming the
// agent that opened it. The workspaces of the rows' spaces come from `links`, and a row has a
// request when an open one names its agent or its space.
std::vector<AgentRow> keep_agent_rows(const std::vector<AgentRow>& rows, const ListingPage::AgentRowFacts* const* facts,
                                      const AgentFilterState& filter, const std::vector<std::string>& words,
                                      const ListingHostData& links,
                                      const std::vector<records::PullRequestGroup>& pulls) {
  const std::vector<bool> passed = ListingPage::match_conversation_rows(rows, facts, filter, words, links, pulls);
  std::vector<std::uint32_t> depths;
  depths.reserve(rows.size());
  for (const AgentRow& row : rows) depths.push_back(static_cast<std::uint32_t>(row.depth));
  std::vector<AgentRow> visible;
  for (const auto& place : place_filtered_tree(depths, passed)) {
    AgentRow row = rows[place.row];
    row.depth = place.depth;
    visible.push_back(std::move(row));
  }
  return visible;
}

}  // namespace

std::vector<bool> ListingPage::match_conversation_rows(const std::vector<AgentRow>& rows,
                                                      const AgentRowFacts* const* facts, const AgentFilterState& filter,
                                                      const std::vector<std::string>& words,
                                                      const ListingHostData& links,
                                                      const std::vector<records::PullRequestGroup>& pulls) {
  std::unordered_set<std::string_view> pr_conversations, pr_spaces;
  for (const auto& g : pulls)
    for (const auto& pr : g.pull_requests) {
      if (pr.status == records::PullRequestStatus::Closed) continue;
      if (pr.conversation_id) pr_conversations.insert(*pr.conversation_id);
      if (pr.checkout) pr_spaces.insert(pr.checkout->space_id);
    }
  std::vector<bool> passed;
  passed.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& fa = *facts[i];
    state::AgentMatchRow match;
    if (fa.top_space_id) match.space_id = *fa.top_space_id;
    match.provider = std::string(fa.provider);
    if (filter.workspace_id)
      if (const auto ws = lookup_linked_entry(links, *fa.space_id)) match.workspace_id = ws->first;
    if (filter.with_pr)
      match.has_pull_request =
          (fa.conversation && pr_conversations.contains(*fa.conversation)) || pr_spaces.contains(*fa.space_id);
    passed.push_back(filter.matches(words, state::agent_status::rank_code(rows[i].status), match, fa.search_text));
  }
  return passed;
}

void ListingPage::collect_agent_facts(AgentRecords& records) {
  const ListingData& data = *records.data;
  records.spaces = state::SpaceIndex(data.spaces);
  const auto facts_of = [&](const std::string& space_id, std::string_view provider, std::string title,
                            const std::string& last, const std::string* conversation) {
    AgentRowFacts facts;
    facts.space_id = &space_id;
    facts.conversation = conversation;
    facts.provider = provider;
    if (const auto* top = records.spaces.top_of(space_id); top && !top->empty()) facts.top_space_id = top;
    std::array<std::string, 5> texts;
    texts[0] = std::move(title);
    texts[4] = last;
    if (const auto* sp = records.spaces.find(space_id)) {
      texts[2] = sp->kind == records::SpaceKind::Brain ? std::string("Documents") : sp->name;
      if (sp->git && sp->git->branch) texts[3] = *sp->git->branch;
      // A conversation's row shows the repository its worktree belongs to: that name is found too.
      if (conversation)
        if (const auto place = records.spaces.find_with_parent(space_id); place && place->owner && place->owner != sp)
          texts[1] = place->owner->name;
    }
    for (auto& text : texts) text = fold_natural(text);
    facts.search_text = state::agent_search_text(texts);
    return facts;
  };
  static const std::string kNone;
  records.conversation_facts.clear();
  records.conversation_facts.reserve(records.conversations.size());
  for (const auto* c : records.conversations)
    records.conversation_facts.push_back(facts_of(c->space_id, std::string_view(c->seat).substr(0, c->seat.find(':')),
                                                  conversation_label(*c), c->last_action ? *c->last_action : kNone,
                                                  &c->id));
  records.shell_facts.clear();
  records.shell_facts.reserve(data.shell_agents.size());
  for (const auto& a : data.shell_agents)
    records.shell_facts.push_back(facts_of(a.space_id, a.tool, a.make_display_name(), a.location, nullptr));
}

ListingPage::AgentOrderAsk ListingPage::make_agent_order_ask(const order::listing::ListSort& sort) const {
  AgentOrderAsk ask;
  ask.records = agent_records_;
  ask.rows = agent_rows_;
  ask.filter = agent_filter_state();
  if (!agent_links_ || agent_links_generation_ != host_generation_) {
    auto links = std::make_shared<ListingHostData>();
    links->workspace_names = host_.workspace_names;
    links->space_workspaces = host_.space_workspaces;
    agent_links_ = std::move(links);
    agent_links_generation_ = host_generation_;
  }
  ask.links = agent_links_;
  ask.pulls = pull_groups_;
  ask.with_workspace = spans_all_workspaces();
  ask.sort = sort;
  return ask;
}

std::shared_ptr<const std::vector<AgentRow>> ListingPage::keep_filtered_agent_rows(const AgentOrderAsk& ask) {
  const auto words = query_words(ask.filter.query);
  // Without a filter every row shows: what the filter looks at of each is not worked out.
  if (!agent_filter_on(ask.filter, words)) return ask.rows;
  const auto& rows = *ask.rows;
  const auto& records = *ask.records;
  std::vector<const AgentRowFacts*> facts;
  facts.reserve(rows.size());
  for (const auto& row : rows)
    facts.push_back(row.shell ? &records.shell_facts[row.source] : &records.conversation_facts[row.source]);
  return std::make_shared<const std::vector<AgentRow>>(
      keep_agent_rows(rows, facts.data(), ask.filter, words, *ask.links, *ask.pulls));
}

void ListingPage::apply_agent_filters() {
  if (kind_ != ListingKind::agents) return;
  agent_order_task_.reset();
  agent_order_pending_ = false;
  auto ask = make_agent_order_ask(sort());
  ask.generation = ++agent_rows_generation_;
  take_agent_order(make_agent_order(std::move(ask)));
}

void ListingPage::apply_agent_filters(Cx& cx) {
  if (kind_ != ListingKind::agents) return;
  if (agent_rows_->size() <= kAgentRowsMadeAtOnce) return apply_agent_filters();
  // Filtering and sorting tens of thousands of agents takes longer than a frame: another thread
  // does it, and the rows shown stay in their order until the new ones are in. A newer ask drops
  // the older one's rows.
  auto ask = make_agent_order_ask(sort());
  ask.generation = ++agent_rows_generation_;
  agent_order_pending_ = true;
  agent_order_task_ = tasks::start_view_task(
      cx, [ask = std::move(ask)]() mutable { return std::make_shared<AgentOrderMade>(make_agent_order(std::move(ask))); },
      [](ListingPage& page, std::shared_ptr<AgentOrderMade> made, Cx& pcx) {
        if (made->generation != page.agent_rows_generation_) return;
        page.agent_order_pending_ = false;
        page.take_agent_order(std::move(*made));
        pcx.notify();
      });
}

bool ListingPage::agent_filter_active() const {
  const auto f = agent_filter_state();
  return agent_filter_on(f, query_words(f.query));
}

std::size_t ListingPage::order_agents_at_once(const order::listing::ListSort& sort) const {
  return make_agent_order(make_agent_order_ask(sort)).visible->size();
}

std::vector<std::size_t> ListingPage::order_pull_rows(const std::vector<PullRow>& rows, const PullFilterState& filter,
                                                      const order::listing::ListSort& sort) {
  if (sort.direction == SortDirection::None) {
    std::vector<std::size_t> stored(rows.size());
    std::iota(stored.begin(), stored.end(), std::size_t{0});
    return keep_matching_pull_rows(rows, filter, stored);
  }
  const auto cells = pull_sort_cells(rows, sort.column);
  return keep_matching_pull_rows(rows, filter, order_rows_by_column(cells.cells, sort));
}

void ListingPage::apply_search_and_order() {
  apply_agent_filters();
  if (kind_ != ListingKind::pulls) return;
  pull_order_task_.reset();
  pull_order_pending_ = false;
  ++pull_order_asked_;
  visible_pull_rows_ = std::make_shared<const std::vector<std::size_t>>(
      order_pull_rows(*pull_rows_, pull_filter_state(), sort()));
  shown_pull_rows_ = pull_rows_;
}

void ListingPage::apply_search_and_order(Cx& cx) {
  if (kind_ == ListingKind::agents) return apply_agent_filters(cx);
  const auto filter = pull_filter_state();
  // Unsorted and unfiltered the order is the rows' own, taken at once.
  if (kind_ != ListingKind::pulls || pull_rows_->size() <= kPullRowsMadeAtOnce ||
      (sort_direction_ == SortDirection::None && !pull_filter_active(filter)))
    return apply_search_and_order();
  apply_agent_filters();
  // Sorting tens of thousands of requests takes longer than a frame: another thread sorts them,
  // and the rows shown stay in their order until the new one is in. A newer ask drops the older.
  struct Made {
    std::shared_ptr<const std::vector<PullRow>> rows;
    std::vector<std::size_t> visible;
    std::uint64_t asked = 0;
  };
  pull_order_pending_ = true;
  pull_order_task_ = tasks::start_view_task(
      cx,
      [rows = pull_rows_, filter, sort = sort(), asked = ++pull_order_asked_]() mutable {
        auto made = std::make_shared<Made>();
        made->visible = order_pull_rows(*rows, filter, sort);
        made->rows = std::move(rows);
        made->asked = asked;
        return made;
      },
      [](ListingPage& page, std::shared_ptr<Made> made, Cx& pcx) {
        if (made->asked != page.pull_order_asked_ || made->rows != page.pull_rows_) return;
        page.pull_order_pending_ = false;
        page.visible_pull_rows_ = std::make_shared<const std::vector<std::size_t>>(std::move(made->visible));
        page.shown_pull_rows_ = std::move(made->rows);
        pcx.notify();
      });
}

void ListingPage::fetch_avatar(const std::string& url, Cx& cx) {
  auto avatars = std::make_shared<PullAvatars>(*avatars_);
  if (!avatars->emplace(url, nullptr).second) return;
  avatars_ = std::move(avatars);
  tasks::start_view_task(
      cx, [url] { return ui::fetch_remote_image(url); },
      [url](ListingPage& page, std::optional<std::shared_ptr<const ui::RenderImage>> image, Cx& pcx) {
        page.store_avatar_task(url, std::move(image), pcx);
      })
      .detach();
}

void ListingPage::store_avatar_task(const std::string& url, std::optional<std::shared_ptr<const ui::RenderImage>> image,
                                    Cx& cx) {
  if (!image || !*image) return;
  // The rows drawn share the pictures they were drawn with: a new picture makes a new set.
  auto avatars = std::make_shared<PullAvatars>(*avatars_);
  (*avatars)[url] = std::move(*image);
  avatars_ = std::move(avatars);
  cx.notify();
}

void ListingPage::set_connection(api::client::Client connection, Cx& cx) {
  connection_ = std::move(connection);
  runners_task_ = refresh_runners_loop(cx);
}

core::Result<records::RunnersOverview> ListingPage::fetch_runners(const api::client::Client& api) {
  return api::client::get_runners(api);
}

ui::Task<> ListingPage::refresh_runners_loop(Cx& cx) {
  return tasks::spawn_view_task(cx, [](tasks::ViewTask<ListingPage> task) -> ui::Task<> {
    for (;;) {
      // The page's own connection each time round: a page without one (or gone) refreshes nothing.
      std::optional<api::client::Client> api;
      if (!task.update([&](ListingPage& p, Cx&) { api = p.connection_; }) || !api) co_return;
      auto job = task.background([api = std::move(*api)] { return ListingPage::fetch_runners(api); });  // named: GCC 12
      auto answer = co_await job;
      if (!task.update([&](ListingPage& p, Cx& pcx) {
            if (tasks::listing::apply_runners_overview(p.runners_, std::move(answer))) pcx.notify();
          }))
        co_return;  // the page is gone
      const std::vector<state::changes::ChangeTopic> topics{state::changes::ChangeTopic::runners};
      co_await state::changes::wait_for_change(std::chrono::seconds(15), topics);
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

}  // namespace views::pages::listing
