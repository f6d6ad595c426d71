// The agents tab's ordering and groups, made once per change of what they come from.
#include <algorithm>
#include <chrono>
#include <functional>
#include <span>
#include <type_traits>
#include <utility>
#include <unordered_set>
#include <variant>

#include "ui/task.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/sidebar/detail/agents_maps.hpp"
#include "views/sidebar/detail/agents_model.hpp"
#include "views/sidebar/detail/agents_tree_rows.hpp"
#include "views/sidebar/detail/listings.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/model/agent_tree/agent_tree.hpp"

namespace views::sidebar {

namespace {

// Whether two gatherings hold the same agents in the same order, each with the same tab: the
// same terminal agents, and conversations of the same ids, spaces and tabs.
bool same_agents(std::span<const AgentRef> before, std::span<const AgentRef> after) {
  if (before.size() != after.size()) return false;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].index() != after[i].index()) return false;
    const auto* const* was = std::get_if<const records::ConversationSummary*>(&before[i]);
    if (!was) {
      if (before[i] != after[i]) return false;
      continue;
    }
    const auto& a = **was;
    const auto& b = *std::get<const records::ConversationSummary*>(after[i]);
    if (a.id != b.id || a.space_id != b.space_id || static_cast<bool>(a.tab) != static_cast<bool>(b.tab) ||
        (a.tab && a.tab->id != b.tab->id))
      return false;
  }
  return true;
}

// The entries' times and ranks read again from the agents they were made for.
void refresh_order_entries(std::span<const AgentRef> agents, std::vector<state::agent_order::AgentOrderEntry>& entries) {
  for (std::size_t i = 0; i < agents.size(); ++i)
    std::visit(
        [&](const auto* r) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(*r)>, records::ShellAgent>) entries[i].time = r->last_activity_at;
          entries[i].rank = state::agent_status::live_rank(r->activity);
        },
        agents[i]);
}

// Whether the model in place can still be shown for lists from `source`: what it points at (the
// terminal agents, the listings' tabs and spaces) is still in place, and the conversations it
// points into it holds itself.
bool can_stand(const std::shared_ptr<AgentsModel>& model, const AgentsSource& source) {
  return model && model->source.listings == source.listings && model->source.all_workspaces == source.all_workspaces &&
         model->source.shell_agents == source.shell_agents;
}

// The model waiting for the background pool, and the job, let go of off the UI thread: a job
// still running finishes unobserved.
void let_go_of_aside(AgentsAside& aside) {
  ui::release_in_background(std::exchange(aside.pending, nullptr));
  ui::release_in_background(std::exchange(aside.job, nullptr));
}

ui::Task<> apply_when_ordered(tasks::ViewTask<Sidebar> task, std::shared_ptr<ui::BackgroundTask<AgentsOrderMade>> job) {
  auto done = job->finished();
  co_await done;
  (void)task.update([](Sidebar& s, ui::Context<Sidebar>& cx) {
    if (SidebarRender::take_agents_made_aside(s)) cx.notify();
  });
}

}  // namespace

AgentsOrderAsk make_agents_order_ask(const AgentsModel& model, std::span<const records::ShellAgent> shell_agents,
                                     const std::vector<state::agent_order::AgentOrderSlot>& saved, bool by_space) {
  AgentsOrderAsk ask;
  ask.conversations = model.conversations;
  ask.saved = saved;
  ask.by_space = by_space;
  if (by_space) ask.families = model.families;
  // The order reads of a tab only who made it and the tab it was opened from: a tab with neither
  // hangs no agent under another, looked up or not, so only the others are copied, and of them only
  // what is read. Made at their size, so that the pointers taken into them as they fill stay good.
  const auto links = [](const records::TabSummary* tab) { return tab && (tab->created_by || tab->parent_tab_id); };
  const auto linked = static_cast<std::size_t>(
      std::ranges::count_if(model.tabs, [&](const auto& entry) { return links(entry.second); }));
  ask.tab_records.reserve(linked);
  ask.tabs.reserve(linked);
  for (const auto& [id, tab] : model.tabs) {
    if (!links(tab)) continue;
    auto& copy = ask.tab_records.emplace_back();
    copy.id = tab->id;
    copy.created_by = tab->created_by;
    copy.parent_tab_id = tab->parent_tab_id;
    ask.tabs.emplace(id, &copy);
  }
  using Shell = const records::ShellAgent*;
  ask.shell_agents.reserve(static_cast<std::size_t>(
      std::ranges::count_if(model.agents, [](const AgentRef& a) { return std::holds_alternative<Shell>(a); })));
  ask.agents.reserve(model.agents.size());
  for (const auto& agent : model.agents) {
    const auto* shell = std::get_if<Shell>(&agent);
    if (!shell) {
      ask.agents.push_back(agent);
      continue;
    }
    // A ref into a list other than the one given is copied as it is read.
    const bool in_list = !shell_agents.empty() && *shell >= shell_agents.data() && *shell < shell_agents.data() + shell_agents.size();
    ask.agents.emplace_back(&ask.shell_agents.emplace_back(in_list ? shell_agents[static_cast<std::size_t>(*shell - shell_agents.data())] : **shell));
  }
  return ask;
}

AgentsOrderMade order_agents_aside(std::shared_ptr<AgentsOrderAsk> ask) {
  AgentsOrderMade made;
  auto& model = made.model;
  model.conversations = ask->conversations;
  // The model's refs and tabs point into the ask, which the made model keeps.
  model.agents = std::move(ask->agents);
  model.tabs = std::move(ask->tabs);
  model.families = std::move(ask->families);
  model.entries = Sidebar::build_agent_order_entries(model.agents, model.tabs);
  made.saved = std::move(ask->saved);
  order_agents(model, made.saved, ask->by_space);
  made.ask = std::move(ask);
  return made;
}

void take_order_made_aside(AgentsModel& model, AgentsOrderMade& made) {
  auto& from = made.model;
  model.entries = std::move(from.entries);
  model.linked.reset();
  model.under = std::move(from.under);
  model.ordered = std::move(from.ordered);
  model.grouped_by_space = from.grouped_by_space;
  model.state_groups = std::move(from.state_groups);
  model.state_counts = std::move(from.state_counts);
  model.state_keys = std::move(from.state_keys);
  model.group_of_root = std::move(from.group_of_root);
  model.space_groups = std::move(from.space_groups);
  for (auto& group : model.space_groups) {
    auto placed = make_space_group(model, group.family);
    group.space = placed.space;
    group.fold = std::move(placed.fold);
  }
}

AgentsSource SidebarRender::agents_source(const Sidebar& s) {
  return {s.listings_replaced_, s.all_workspaces_, s.conversations_.get(), s.shell_agents_revision};
}

bool SidebarRender::take_agents_made_aside(Sidebar& s) {
  if (!s.agents_aside_ || !s.agents_aside_->job || !s.agents_aside_->job->is_ready()) return false;
  auto& aside = *s.agents_aside_;
  AgentsOrderMade made = aside.job->take();
  // Applied only to the lists, grouping and kept order it was made from: anything else of them
  // since, and the tab orders them again.
  const bool fits = aside.pending && aside.pending->source == agents_source(s) && aside.by_space == s.agents_by_space_ &&
                    aside.began_after == aside.orders_kept;
  if (fits) {
    take_order_made_aside(*aside.pending, made);
    s.agent_order_cache_ = std::move(made.saved);
    ++aside.orders_kept;
    ui::release_in_background(std::exchange(s.agents_model_, std::exchange(aside.pending, nullptr)));
  }
  ui::release_in_background(std::move(made));
  let_go_of_aside(aside);
  return fits;
}

void SidebarRender::prepare_agents_model(Sidebar& s, ui::Context<Sidebar>& cx) {
  if (!s.conversations_ || s.conversations_->size() < kAgentsOrderedAside) return;
  // Only a new list of conversations is ordered ahead: the listings, replaced by every pass of the
  // workspace, leave it to the tab's opening.
  if (s.agents_model_ && s.agents_model_->source.conversations == s.conversations_.get()) return;
  (void)make_agents_model(s, cx, false);
}

const AgentsModel& SidebarRender::agents_model(Sidebar& s, ui::Context<Sidebar>& cx) {
  return *make_agents_model(s, cx, true);
}

const AgentsModel* SidebarRender::make_agents_model(Sidebar& s, ui::Context<Sidebar>& cx, bool shown) {
  if (!s.agents_aside_) s.agents_aside_ = std::make_shared<AgentsAside>();
  auto& aside = *s.agents_aside_;
  const AgentsSource source = agents_source(s);
  // A model the pool finished since the last render goes in first.
  (void)take_agents_made_aside(s);
  // Holds the UI thread for the pool's model: only when nothing in place can stand for it.
  const auto wait_for_aside = [&] {
    if (aside.job) (void)aside.job->wait_for(std::chrono::hours(24));
    (void)take_agents_made_aside(s);
  };
  const auto on_its_way = [&] {
    return aside.pending && aside.pending->source == source && aside.by_space == s.agents_by_space_ &&
           aside.began_after == aside.orders_kept;
  };
  if ((!s.agents_model_ || s.agents_model_->source != source) && on_its_way()) {
    // The model in place shows until it comes.
    if (!shown || can_stand(s.agents_model_, source)) return s.agents_model_.get();
    wait_for_aside();
  }
  if (!s.agents_model_ || s.agents_model_->source != source) {
    if (aside.pending) let_go_of_aside(aside);
    auto gathered = std::make_shared<AgentsModel>();
    gathered->source = source;
    gathered->conversations = s.conversations_;
    // The refs point into the sidebar's lists, which the source names: a list replaced gathers
    // them again before any of them is read.
    gathered->agents = s.collect_shown_agents();
    const auto& agents = gathered->agents;
    const auto& was = s.agents_model_;
    const bool same_listings =
        was && was->source.listings == source.listings && was->source.all_workspaces == source.all_workspaces;
    // The order and groups in place, for a poll that changed a few agents to move their rows rather
    // than order and group tens of thousands of agents again for them.
    const bool same_terminal_agents = same_listings && was->source.shell_agents == source.shell_agents;
    const bool follows = same_terminal_agents && was->grouped_by_space == s.agents_by_space_;
    // A new list of the same agents (a poll where states or times changed) keeps their parents:
    // those follow from the agents' ids and tabs alone.
    // Compared on the background pool when the list came beside the one the model was made of.
    const bool same_shown = same_terminal_agents && (s.same_agents_as_.lock() == was->conversations
                                                         ? was->agents.size() == agents.size()
                                                         : same_agents(was->agents, agents));
    // A long list ordered anew is ordered on the background pool while the model in place shows.
    const bool aside_ordered = !same_shown && agents.size() >= kAgentsOrderedAside;
    const bool keep_showing = aside_ordered && (!shown || can_stand(was, source));
    // What the listings give (the spaces' names, the tabs by id) stays while they do: a new list
    // of conversations looks its agents up in the same maps (copied when the model in place goes
    // on showing).
    if (same_listings) {
      const auto take = [&](auto& into, auto& from) {
        if (keep_showing) into = from;
        else into = std::move(from);
      };
      take(gathered->space_names, was->space_names);
      take(gathered->tabs, was->tabs);
      take(gathered->families, was->families);
      take(gathered->space_of_id, was->space_of_id);
      take(gathered->space_places, was->space_places);
    } else {
      // Grouped by state, rows of many spaces stand together: each names its space, and an agent
      // opened by another names that one too.
      std::vector<const records::SpaceSummary*> listed_spaces;
      s.visit_spaces([&](const records::SpaceSummary& space) {
        gathered->space_names.try_emplace(space.id, space.name);
        listed_spaces.push_back(&space);
        return true;
      });
      gathered->tabs = agents::map_tab_ids_to_tabs(listed_spaces);
    }
    const auto take_order = [&] {
      gathered->ordered = std::move(was->ordered);
      gathered->grouped_by_space = was->grouped_by_space;
      gathered->state_groups = std::move(was->state_groups);
      gathered->state_counts = std::move(was->state_counts);
      gathered->state_keys = std::move(was->state_keys);
      gathered->space_groups = std::move(was->space_groups);
      gathered->group_of_root = std::move(was->group_of_root);
    };
    if (aside_ordered) {
      if (s.agents_by_space_) gather_space_families(s, *gathered);
      let_go_of_aside(aside);
      auto ask = std::make_shared<AgentsOrderAsk>(
          make_agents_order_ask(*gathered, s.shell_agents, s.agent_order_cache_, s.agents_by_space_));
      aside.pending = std::move(gathered);
      aside.by_space = s.agents_by_space_;
      aside.began_after = aside.orders_kept;
      aside.job = std::make_shared<ui::BackgroundTask<AgentsOrderMade>>(
          ui::background([ask = std::move(ask)]() mutable { return order_agents_aside(std::move(ask)); }));
      aside.wait = tasks::spawn_view_task(
          cx, [job = aside.job](tasks::ViewTask<Sidebar> task) { return apply_when_ordered(std::move(task), job); });
      if (keep_showing) return s.agents_model_.get();
      wait_for_aside();
    } else if (same_shown) {
      gathered->entries = std::move(was->entries);
      gathered->linked = std::move(was->linked);
      // Which agent hangs under which follows from the same ids and tabs too.
      gathered->under = std::move(was->under);
      refresh_order_entries(agents, gathered->entries);
      if (follows) {
        take_order();
        if (!reorder_agents(*gathered, s.agent_order_cache_)) gathered->grouped_by_space.reset();
        ++aside.orders_kept;
      }
    } else {
      gathered->entries = Sidebar::build_agent_order_entries(agents, gathered->tabs);
      // A few agents came or went (or moved to another space): their rows go or come where the
      // order puts them, the rest keep theirs.
      if (follows) {
        take_order();
        if (!follow_agents_change(*gathered, *was, s.agent_order_cache_)) gathered->grouped_by_space.reset();
        ++aside.orders_kept;
      }
    }
    // The model let go holds tens of thousands of nodes and keys (and, often, the last hold on the
    // list before): freed here, they would cost the frame as much as the new one took to make.
    if (gathered) ui::release_in_background(std::exchange(s.agents_model_, std::move(gathered)));
  }
  if (!shown) return s.agents_model_.get();
  // The order and groups follow the grouping too: "By space" lets an agent hang under one of
  // another state.
  AgentsModel& model = *s.agents_model_;
  if (model.grouped_by_space == s.agents_by_space_) return &model;
  if (s.agents_by_space_) gather_space_families(s, model);
  order_agents(model, s.agent_order_cache_, s.agents_by_space_);
  ++aside.orders_kept;
  return &model;
}

void SidebarRender::gather_space_families(Sidebar& s, AgentsModel& model) {
  // By space, in the order the sidebar lists the spaces; a child space's agents go to the space
  // above it.
  if (model.families) return;
  model.families = Sidebar::collect_space_label_lists(
      Sidebar::collect_listing_spaces(shown_listings(s.current_listing_, s.workspace_listings_, s.all_workspaces_)));
  // Each family's space is the one `find_space` gives: the first of that id in the walk of the
  // listings it makes, indexed in one walk rather than walked again for each of thousands.
  const auto index_listing = [&](const records::SpaceListing& listing) {
    const auto index_tree = [&](const auto& self, const records::SpaceSummary& space) -> void {
      model.space_of_id.try_emplace(space.id, &space);
      for (const auto& child : space.children) self(self, child);
    };
    for (const auto& group : listing.groups)
      for (const auto& space : group.spaces) index_tree(index_tree, space);
    for (const auto& space : listing.ungrouped) index_tree(index_tree, space);
  };
  if (s.current_listing_) index_listing(*s.current_listing_);
  for (const auto* listings : {&s.workspace_listings_, &s.listing_cache_})
    for (const auto& [workspace, listing] : *listings) index_listing(listing);
}

void order_agents(AgentsModel& model, std::vector<state::agent_order::AgentOrderSlot>& saved, bool by_space) {
  model.grouped_by_space = by_space;
  model.state_groups.clear();
  model.state_counts.clear();
  model.state_keys.clear();
  model.space_groups.clear();
  model.group_of_root.clear();
  const auto& agents = model.agents;

  // The agents as a forest, each under the agent that started it, in the order the tab kept.
  model.ordered = state::agent_order::build_parent_order(model.entries, saved, by_space);
  const auto& ordered = model.ordered;
  std::vector<state::agent_order::AgentOrderSlot> remembered;
  sidebar::collect_remembered_order(ordered, agents, remembered);
  saved = std::move(remembered);

  if (!by_space) {
    // Only rows grouped by state name the agent they hang under.
    if (!model.under) model.under = map_rows_under(agents, model.tabs);
    model.state_groups = Sidebar::group_agents_by_status(ordered);
    for (const auto& group : model.state_groups) {
      model.state_counts.push_back(state::agent_tree::count_agent_nodes(group.nodes));
      auto& keys = model.state_keys.emplace_back();
      keys.reserve(group.nodes.size());
      for (const auto& node : group.nodes) keys.push_back(agents::agent_node_key(node, agents));
    }
    return;
  }

  model.group_of_root.assign(agents.size(), kNoSpaceGroup);
  for (auto& block : state::agent_tree::group_by_space(ordered, *model.families, agents)) {
    AgentSpaceGroup group = make_space_group(model, block.family);
    group.keys.reserve(block.nodes.size());
    const auto at = static_cast<std::uint32_t>(model.space_groups.size());
    for (const auto& node : block.nodes) {
      group.keys.push_back(agents::agent_node_key(node, agents));
      if (node.kind == state::agent_tree::AgentTreeNode::Kind::Agent) model.group_of_root[node.index] = at;
      for (const auto& child : node.children)
        if (node.kind == state::agent_tree::AgentTreeNode::Kind::Space) model.group_of_root[child.index] = at;
    }
    group.nodes = std::move(block.nodes);
    model.space_groups.push_back(std::move(group));
  }
}

AgentSpaceGroup make_space_group(const AgentsModel& model, std::size_t family) {
  const auto& id = (*model.families)[family].id;
  const auto found = model.space_of_id.find(id);
  AgentSpaceGroup group;
  group.family = family;
  // The families come from the listings, so their spaces are there; one that is not shows its
  // rows without a header.
  group.space = found == model.space_of_id.end() ? nullptr : found->second;
  group.fold = group.space ? "agents.group." + group.space->id : "agents.rows." + id;
  return group;
}

std::optional<std::size_t> conversation_position(const AgentsModel& model, const records::ConversationSummary* conversation) {
  // The conversations come first, in the order of the list they point into: one is found by its
  // address, with no table of tens of thousands of them made for each list.
  using Conversation = const records::ConversationSummary*;
  const auto& agents = model.agents;
  const auto end = std::partition_point(agents.begin(), agents.end(),
                                        [](const AgentRef& a) { return std::holds_alternative<Conversation>(a); });
  const auto it = std::lower_bound(agents.begin(), end, conversation, [](const AgentRef& a, Conversation c) {
    return std::less<Conversation>{}(std::get<Conversation>(a), c);
  });
  if (it == end || std::get<Conversation>(*it) != conversation) return std::nullopt;
  return static_cast<std::size_t>(it - agents.begin());
}

}  // namespace views::sidebar
