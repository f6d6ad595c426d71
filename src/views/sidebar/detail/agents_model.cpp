// The agents tab's ordering and groups, made once per change of what they come from.
#include <algorithm>
#include <functional>
#include <span>
#include <type_traits>
#include <utility>
#include <unordered_set>
#include <variant>

#include "ui/task.hpp"
#include "views/sidebar/detail/agents_maps.hpp"
#include "views/sidebar/detail/agents_model.hpp"
#include "views/sidebar/detail/agents_tree_rows.hpp"
#include "views/sidebar/detail/listings.hpp"
#include "views/sidebar/detail/render_parts.hpp"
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
void refresh_order_entries(std::span<const AgentRef> agents, std::vector<order::agent_order::AgentOrderEntry>& entries) {
  for (std::size_t i = 0; i < agents.size(); ++i)
    std::visit(
        [&](const auto* r) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(*r)>, records::ShellAgent>) entries[i].time = r->last_activity_at;
          entries[i].rank = state::agent_status::live_rank(r->activity);
        },
        agents[i]);
}

}  // namespace

const AgentsModel& SidebarRender::agents_model(Sidebar& s) {
  const AgentsSource source{s.listings_replaced_, s.all_workspaces_, s.conversations_.get(), s.lists_.shell_agents_revision};
  if (!s.agents_model_ || s.agents_model_->source != source) {
    auto gathered = std::make_shared<AgentsModel>();
    gathered->source = source;
    gathered->conversations = s.conversations_;
    // The refs point into the sidebar's lists, which the source names: a list replaced gathers
    // them again before any of them is read.
    gathered->agents = s.collect_shown_agents();
    // What the listings give (the spaces' names, the tabs by id) stays while they do: a new list
    // of conversations looks its agents up in the same maps.
    const auto& was = s.agents_model_;
    const bool same_listings =
        was && was->source.listings == source.listings && was->source.all_workspaces == source.all_workspaces;
    if (same_listings) {
      gathered->space_names = std::move(was->space_names);
      gathered->tabs = std::move(was->tabs);
      gathered->families = std::move(was->families);
      gathered->space_of_id = std::move(was->space_of_id);
      gathered->space_places = std::move(was->space_places);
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
    const auto& agents = gathered->agents;
    // The order and groups in place, for a poll that changed a few agents to move their rows rather
    // than order and group tens of thousands of agents again for them.
    const bool same_terminal_agents = same_listings && was->source.shell_agents == source.shell_agents;
    const bool follows = same_terminal_agents && was->grouped_by_space == s.agents_by_space_;
    const auto take_order = [&] {
      gathered->ordered = std::move(was->ordered);
      gathered->grouped_by_space = was->grouped_by_space;
      gathered->state_groups = std::move(was->state_groups);
      gathered->state_counts = std::move(was->state_counts);
      gathered->state_keys = std::move(was->state_keys);
      gathered->space_groups = std::move(was->space_groups);
      gathered->group_of_root = std::move(was->group_of_root);
    };
    // A new list of the same agents (a poll where states or times changed) keeps their parents:
    // those follow from the agents' ids and tabs alone.
    // Compared on the background pool when the list came beside the one the model was made of.
    const bool same_shown = same_terminal_agents && (s.same_agents_as_.lock() == was->conversations
                                                         ? was->agents.size() == agents.size()
                                                         : same_agents(was->agents, agents));
    if (same_shown) {
      gathered->entries = std::move(was->entries);
      gathered->linked = std::move(was->linked);
      // Which agent hangs under which follows from the same ids and tabs too.
      gathered->under = std::move(was->under);
      refresh_order_entries(agents, gathered->entries);
      if (follows) {
        take_order();
        if (!reorder_agents(*gathered, s.agent_order_)) gathered->grouped_by_space.reset();
      }
    } else {
      gathered->entries = Sidebar::build_agent_order_entries(agents, gathered->tabs);
      // A few agents came or went (or moved to another space): their rows go or come where the
      // order puts them, the rest keep theirs.
      if (follows) {
        take_order();
        if (!follow_agents_change(*gathered, *was, s.agent_order_)) gathered->grouped_by_space.reset();
      }
    }
    // The model let go holds tens of thousands of nodes and keys (and, often, the last hold on the
    // list before): freed here, they would cost the frame as much as the new one took to make.
    ui::release_in_background(std::exchange(s.agents_model_, std::move(gathered)));
  }
  // The order and groups follow the grouping too: "By space" lets an agent hang under one of
  // another state.
  AgentsModel& model = *s.agents_model_;
  if (model.grouped_by_space == s.agents_by_space_) return model;
  // By space, in the order the sidebar lists the spaces; a child space's agents go to the space
  // above it.
  if (s.agents_by_space_ && !model.families) {
    model.families = collect_space_label_lists(
        collect_listing_spaces(shown_listings(s.space_listing_, s.workspace_listings_, s.all_workspaces_)));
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
    if (s.space_listing_) index_listing(*s.space_listing_);
    for (const auto* listings : {&s.workspace_listings_, &s.listing_cache_})
      for (const auto& [workspace, listing] : *listings) index_listing(listing);
  }
  order_agents(model, s.agent_order_, s.agents_by_space_);
  return model;
}

void order_agents(AgentsModel& model, std::vector<order::agent_order::AgentOrderSlot>& saved, bool by_space) {
  model.grouped_by_space = by_space;
  model.state_groups.clear();
  model.state_counts.clear();
  model.state_keys.clear();
  model.space_groups.clear();
  model.group_of_root.clear();
  const auto& agents = model.agents;

  // The agents as a forest, each under the agent that started it, in the order the tab kept.
  model.ordered = order::agent_order::build_parent_order(model.entries, saved, by_space);
  const auto& ordered = model.ordered;
  std::vector<order::agent_order::AgentOrderSlot> remembered;
  agents::collect_remembered_order(ordered, agents, remembered);
  saved = std::move(remembered);

  if (!by_space) {
    // Only rows grouped by state name the agent they hang under.
    if (!model.under) model.under = map_rows_under(agents, model.tabs);
    model.state_groups = group_agents_by_status(ordered);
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
      if (node.kind == state::agent_tree::AgentTreeNode::Kind::Agent) model.group_of_root[node.entry] = at;
      for (const auto& child : node.children)
        if (node.kind == state::agent_tree::AgentTreeNode::Kind::Space) model.group_of_root[child.entry] = at;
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
