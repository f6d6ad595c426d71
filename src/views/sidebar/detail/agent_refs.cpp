/*
 * Works on conversations and terminal agents as one sequence of borrowed pointers: gathers them,
 * orders them by tab and pane, finds which row hangs under which, and words the subtitles and the
 * blocked-agent rows. The ordering path runs from `build_tab_sort_keys` through `sort_agent_rows`
 * to `AgentRef::order_by_tab`, which drops the keys and keeps the refs. Nesting is passed on by
 * position, so the map `map_rows_under` returns is good only for the same `rows` in the same order
 * when `agent_row_subtitle` reads it.
 */
#include "views/sidebar/detail/agent_refs.hpp"
#include "views/sidebar/sidebar.hpp"

#include <algorithm>

#include "views/model/agent_tree/agent_rows.hpp"
#include "views/sidebar/detail/agents_maps.hpp"
#include "views/model/labels/conversation_labels.hpp"

namespace views::sidebar {

// Every conversation without a tab gets the same place, `kNone` for both tab and pane, so only the
// stability of the sort orders them among themselves.
AgentRowKey AgentRowKey::of(const records::ConversationSummary& conversation) {
  if (!conversation.tab) return AgentRowKey{kNone, true, kNone, &conversation};
  return AgentRowKey{conversation.tab->number, false, conversation.tab->pane, &conversation};
}

AgentRowKey AgentRowKey::of(const records::ShellAgent& agent) {
  return AgentRowKey{agent.tab_number, false, agent.pane, &agent};
}

void sort_agent_rows(std::vector<AgentRowKey>& keys) {
  std::ranges::stable_sort(keys, [](const AgentRowKey& a, const AgentRowKey& b) {
    // The flag is compared before the number, so an agent in a tab leads a tabless one whatever
    // its tab number. Tab 3 pane 0, tabless, tab 1 pane 2, tab 1 pane 0 come out as tab 1 pane 0,
    // tab 1 pane 2, tab 3 pane 0, tabless.
    if (a.no_tab != b.no_tab) return !a.no_tab;
    if (a.tab != b.tab) return a.tab < b.tab;
    return a.pane < b.pane;
  });
}

std::unordered_map<std::size_t, std::size_t> map_rows_under(
    std::span<const AgentRef> rows, const std::unordered_map<std::string, const records::TabSummary*>& tabs) {
  // A conversation is known by its id, a terminal agent by its pane, as the host's creators name them.
  const auto& name_of = agents::agent_name;
  const auto& tab_id_of = agents::agent_tab_id;
  // Only a row in a listed tab can hang under another, and only an agent that tab's creator names,
  // or the agent of the tab it was opened from, can be its parent. Over tens of thousands of rows
  // those are few: the tables `find_parent_agent` reads hold them alone, and answer for them as
  // tables of every row would.
  std::vector<std::size_t> in_listed_tabs;
  // Both sets hold views into the strings of the tab records and the rows, which stay put for the
  // length of the call.
  std::unordered_set<std::string_view> parent_tabs;
  std::unordered_set<std::string_view> named;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto* tab_id = tab_id_of(rows[i]);
    if (!tab_id) continue;
    const auto tab = tabs.find(*tab_id);
    // An id that is not in the map and one mapped to null are treated alike: the row gets no
    // parent.
    if (tab == tabs.end() || !tab->second) continue;
    in_listed_tabs.push_back(i);
    // A creator that gives neither id counts as no creator, and the tab it was opened from
    // decides. With both ids given, the conversation's is the one taken.
    if (const auto& creator = tab->second->created_by; creator && (creator->conversation_id || creator->pane_id))
      named.insert(creator->conversation_id ? *creator->conversation_id : *creator->pane_id);
    else if (tab->second->parent_tab_id)
      parent_tabs.insert(*tab->second->parent_tab_id);
  }
  if (in_listed_tabs.empty()) return {};
  // The first row on a tab stands for it.
  std::unordered_map<std::string, std::string> row_of_tab;
  // `try_emplace` reports true only for the first row on a tab, so later rows on it do not become
  // possible parents by this route.
  if (!parent_tabs.empty())
    for (const auto& row : rows)
      if (const auto* tab_id = tab_id_of(row); tab_id && parent_tabs.contains(*tab_id))
        if (row_of_tab.try_emplace(*tab_id, name_of(row)).second) named.insert(name_of(row));
  // `listed` and `position` are filled with the same names, so a parent taken from `listed` has a
  // position for `at` below, which throws on a name it lacks. Where a name occurs twice, the first
  // row holds the position.
  std::unordered_set<std::string> listed;
  std::unordered_map<std::string_view, std::size_t> position;
  if (!named.empty())
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (const auto& name = name_of(rows[i]); named.contains(name)) {
        listed.insert(name);
        position.try_emplace(name, i);
      }
  std::unordered_map<std::size_t, std::size_t> under;
  if (listed.empty()) return under;
  for (const auto i : in_listed_tabs)
    if (const auto parent = state::agent_tree::find_parent_agent(name_of(rows[i]), std::optional(*tab_id_of(rows[i])), tabs,
                                                                 row_of_tab, listed))
      under.emplace(i, position.at(*parent));
  return under;
}

std::string Sidebar::agent_row_subtitle(std::span<const AgentRef> rows,
                                        const std::unordered_map<std::size_t, std::size_t>& under,
                                        const std::unordered_map<std::string_view, std::string_view>& space_names,
                                        std::size_t position) {
  // The space named is the row's own, not that of the agent it hangs under.
  const auto space_id = std::visit([](const auto* r) -> std::string_view { return r->space_id; }, rows[position]);
  const auto named = space_names.find(space_id);
  std::string space = named == space_names.end() ? std::string("Removed space") : std::string(named->second);
  const auto parent = under.find(position);
  if (parent == under.end()) return space;
  // `under` gives a position in `rows`, not a name. A row under an agent labelled "Build" in the
  // space "Web" reads "↳ Build · Web"; without a parent it reads just "Web".
  const auto& head = rows[parent->second];
  std::string label;
  if (const auto* const* shell = std::get_if<const records::ShellAgent*>(&head)) label = (*shell)->make_display_name();
  else label = records::ConversationSummary::format_label(*std::get<const records::ConversationSummary*>(head));
  if (label.empty()) label = "New conversation";
  return "\u21b3 " + label + " \u00b7 " + space;
}

std::vector<AgentRef> Sidebar::collect_agent_refs(const std::vector<records::ConversationSummary>& conversations,
                                                  const std::vector<records::ShellAgent>& shell_agents) {
  std::vector<AgentRef> out;
  out.reserve(conversations.size() + shell_agents.size());
  // Taken by reference, so that each pointer is into the caller's list and not to a loop copy.
  // Conversations first, at rising addresses, is also the layout the binary search in
  // `conversation_position` needs.
  for (const auto& c : conversations) out.emplace_back(&c);
  for (const auto& a : shell_agents) out.emplace_back(&a);
  return out;
}

std::optional<BlockedAgentRow> next_blocked_agent_row(BlockedAgentRows& walk) {
  while (walk.next_conversation_ < walk.conversations_.size()) {
    // The index moves on before the state is tested, so a returned agent is not met again and the
    // next call resumes right after it.
    const auto& c = walk.conversations_[walk.next_conversation_++];
    if (c.activity != records::AgentActivity::Blocked) continue;
    return BlockedAgentRow{"conversation:" + c.id, c.title, c.summary};
  }
  while (walk.next_shell_agent_ < walk.shell_agents_.size()) {
    const auto& a = walk.shell_agents_[walk.next_shell_agent_++];
    if (a.activity != records::AgentActivity::Blocked) continue;
    return BlockedAgentRow{"pane:" + a.pane_id, a.title ? *a.title : a.tool, "In a terminal, tab " + a.location};
  }
  return std::nullopt;
}

std::vector<BlockedAgentRow> Sidebar::collect_blocked_agent_rows(const std::vector<records::ConversationSummary>& conversations,
                                                                 const std::vector<records::ShellAgent>& shell_agents) {
  std::vector<BlockedAgentRow> rows;
  BlockedAgentRows walk(conversations, shell_agents);
  // The walk gives the rows in order; the list titles a terminal agent by its tab's name, else its
  // tool, and gives an empty detail where the conversation has no summary.
  std::size_t next_shell = 0;
  // The walk's rows carry no index, so `next_shell` retraces its steps over the terminal agents.
  // Each "pane:" row stands for one more blocked agent, which is why the inner search needs no
  // bounds check. With agents idle, blocked, idle, blocked, the rows match indexes 1 and 3.
  while (auto row = next_blocked_agent_row(walk)) {
    if (row->key.starts_with("pane:")) {
      while (shell_agents[next_shell].activity != records::AgentActivity::Blocked) ++next_shell;
      const auto& agent = shell_agents[next_shell++];
      row->title = agent.tab_name ? *agent.tab_name : agent.tool;
    }
    if (!row->detail) row->detail.emplace();
    rows.push_back(std::move(*row));
  }
  return rows;
}

// The keys are copied, so the set may outlive the rows.
std::unordered_set<std::string> collect_blocked_keys(std::span<const BlockedAgentRow> rows) {
  std::unordered_set<std::string> keys;
  for (const auto& r : rows) keys.insert(r.key);
  return keys;
}

}  // namespace views::sidebar

namespace state::agent_order {

using views::sidebar::AgentRowKey;

std::vector<AgentRowKey> build_tab_sort_keys(std::span<const records::ConversationSummary* const> conversations,
                                             std::span<const records::ShellAgent* const> shell_agents) {
  std::vector<AgentRowKey> keys;
  keys.reserve(conversations.size() + shell_agents.size());
  for (const auto* c : conversations) keys.push_back(AgentRowKey::of(*c));
  for (const auto* a : shell_agents) keys.push_back(AgentRowKey::of(*a));
  return keys;
}

}  // namespace state::agent_order

namespace state::agent_tree {

// The keys and their sort are the sidebar's, which every list that mixes the two kinds shares.
std::vector<AgentRef> AgentRef::order_by_tab(std::span<const records::ConversationSummary* const> conversations,
                                             std::span<const records::ShellAgent* const> shell_agents) {
  // Conversations go in ahead of terminal agents, and the stable sort keeps that order where tab
  // and pane are equal.
  auto keys = state::agent_order::build_tab_sort_keys(conversations, shell_agents);
  views::sidebar::sort_agent_rows(keys);
  std::vector<AgentRef> refs;
  refs.reserve(keys.size());
  for (const auto& key : keys) refs.push_back(key.item);
  return refs;
}

}  // namespace state::agent_tree
