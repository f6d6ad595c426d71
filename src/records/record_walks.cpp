#include "records/record_walks.hpp"

#include <algorithm>

namespace records {

bool has_id_in_tree(const SpaceSummary& space, std::string_view id) {
  if (space.id == id) return true;
  return std::any_of(space.children.begin(), space.children.end(),
                     [&](const SpaceSummary& child) { return has_id_in_tree(child, id); });
}

namespace {

void insert_space_tab_ids(const SpaceSummary& space, std::set<std::string>& ids) {
  for (const auto& tab : space.tabs) ids.insert(tab.id);
  for (const auto& child : space.children) insert_space_tab_ids(child, ids);
}

const TabSummary* find_in_space(const SpaceSummary& space, std::string_view tab_id) {
  for (const auto& tab : space.tabs)
    if (tab.id == tab_id) return &tab;
  for (const auto& child : space.children)
    if (const auto* found = find_in_space(child, tab_id)) return found;
  return nullptr;
}

}  // namespace

void insert_tree_tab_ids(std::span<const SpaceSummary> trees, std::set<std::string>& ids) {
  for (const auto& space : trees) insert_space_tab_ids(space, ids);
}

void insert_tab_ids(std::span<const TabSummary> first, std::span<const SpaceSummary> spaces,
                    std::span<const TabSummary> last, std::set<std::string>& ids) {
  for (const auto& tab : first) ids.insert(tab.id);
  for (const auto& space : spaces)
    for (const auto& tab : space.tabs) ids.insert(tab.id);
  for (const auto& tab : last) ids.insert(tab.id);
}

const TabSummary* find_tab_in_tree(std::span<const SpaceSummary> spaces, std::string_view tab_id) {
  for (const auto& space : spaces)
    if (const auto* found = find_in_space(space, tab_id)) return found;
  return nullptr;
}

std::string pane_pool_key(const PaneSummary& pane) {
  if (!pane.conversation_id) return "shell:" + pane.id;
  if (pane.mode == ConversationMode::Chat) return "chat:" + *pane.conversation_id;
  return "agent:" + *pane.conversation_id;
}

std::vector<std::string> gone_pool_keys(std::span<const TabSummary> before, std::span<const TabSummary> after) {
  std::set<std::string> kept;
  for (const auto& tab : after)
    for (const auto& pane : tab.panes) kept.insert(pane_pool_key(pane));
  std::vector<std::string> gone;
  for (const auto& tab : before)
    for (const auto& pane : tab.panes)
      if (auto key = pane_pool_key(pane); !kept.contains(key)) gone.push_back(std::move(key));
  return gone;
}

std::optional<IssueLink::Pr> next_pr_link(std::span<const IssueEntry> first, std::span<const IssueEntry> middle,
                                          std::span<const IssueEntry> last) {
  for (auto run : {first, middle, last})
    for (const auto& issue : run)
      for (const auto& link : issue.links)
        if (const auto* pr = std::get_if<IssueLink::Pr>(static_cast<const IssueLink::variant*>(&link))) return *pr;
  return std::nullopt;
}

}  // namespace records
