// The agents tab's ordering and groups, made once per change of what they come from.
#include <unordered_set>

#include "views/sidebar/detail/agents_maps.hpp"
#include "views/sidebar/detail/agents_model.hpp"
#include "views/sidebar/detail/agents_tree_rows.hpp"
#include "views/sidebar/detail/listings.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/model/agent_tree/agent_tree.hpp"

namespace views::sidebar {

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
    if (was && was->source.listings == source.listings && was->source.all_workspaces == source.all_workspaces) {
      gathered->space_names = std::move(was->space_names);
      gathered->tabs = std::move(was->tabs);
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
    for (std::size_t i = 0; i < agents.size(); ++i)
      gathered->positions.emplace(std::visit([](const auto* r) -> const void* { return r; }, agents[i]), i);
    gathered->entries = Sidebar::build_agent_order_entries(agents, gathered->tabs);
    s.agents_model_ = std::move(gathered);
  }
  // The order and groups follow the grouping too: "By space" lets an agent hang under one of
  // another state.
  AgentsModel& model = *s.agents_model_;
  if (model.grouped_by_space == s.agents_by_space_) return model;
  model.grouped_by_space = s.agents_by_space_;
  model.state_groups.clear();
  model.state_counts.clear();
  model.state_keys.clear();
  model.space_groups.clear();
  const auto& agents = model.agents;

  // The agents as a forest, each under the agent that started it, in the order the tab kept.
  const auto ordered = order::agent_order::build_parent_order(model.entries, s.agent_order_, s.agents_by_space_);
  std::vector<order::agent_order::AgentPlacement> remembered;
  agents::collect_remembered_order(ordered, agents, remembered);
  s.agent_order_ = std::move(remembered);

  if (!s.agents_by_space_) {
    // Only rows grouped by state name the agent they hang under.
    if (!model.under) model.under = map_rows_under(agents, model.tabs);
    model.state_groups = group_agents_by_status(ordered);
    for (const auto& group : model.state_groups) {
      model.state_counts.push_back(state::agent_tree::count_agent_nodes(group.nodes));
      auto& keys = model.state_keys.emplace_back();
      keys.reserve(group.nodes.size());
      for (const auto& node : group.nodes) keys.push_back(agents::agent_node_key(node, agents));
    }
    return model;
  }

  // By space, in the order the sidebar lists the spaces; a child space's agents go to the space
  // above it.
  const auto families = collect_space_label_lists(
      collect_listing_spaces(shown_listings(s.space_listing_, s.all_workspace_spaces_, s.all_workspaces_)));
  // Each family's space is the one `find_space` gives: the first of that id in the walk of the
  // listings it makes, indexed in one walk rather than walked again for each of thousands.
  std::unordered_map<std::string_view, const records::SpaceSummary*> space_of_id;
  const auto index_listing = [&](const records::SpaceListing& listing) {
    const auto index_tree = [&](const auto& self, const records::SpaceSummary& space) -> void {
      space_of_id.try_emplace(space.id, &space);
      for (const auto& child : space.children) self(self, child);
    };
    for (const auto& group : listing.groups)
      for (const auto& space : group.spaces) index_tree(index_tree, space);
    for (const auto& space : listing.ungrouped) index_tree(index_tree, space);
  };
  if (s.space_listing_) index_listing(*s.space_listing_);
  for (const auto* listings : {&s.all_workspace_spaces_, &s.listing_cache_})
    for (const auto& [workspace, listing] : *listings) index_listing(listing);
  for (auto& block : state::agent_tree::group_by_space(ordered, families, agents)) {
    const auto& family = families[block.family];
    const auto found = space_of_id.find(family.id);
    AgentSpaceGroup group;
    // The families come from the listings, so their spaces are there; one that is not shows its
    // rows without a header.
    group.space = found == space_of_id.end() ? nullptr : found->second;
    group.fold = group.space ? "agents.group." + group.space->id : "agents.rows." + family.id;
    group.keys.reserve(block.nodes.size());
    for (const auto& node : block.nodes) group.keys.push_back(agents::agent_node_key(node, agents));
    group.nodes = std::move(block.nodes);
    model.space_groups.push_back(std::move(group));
  }
  return model;
}

}  // namespace views::sidebar
