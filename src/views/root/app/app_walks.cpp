/*
 * Gathers spaces, pull request rows and batch states from the sidebar's lists into values that the
 * root view's pages and its notification pass can hold. The two space walks share one choice of
 * listings, except that the flat walk leaves the order to the sidebar when no workspace is named.
 * The sidebar is only read, and results are returned or written to the caller's map.
 */
#include "views/root/app/app_walks.hpp"

#include <algorithm>

#include "views/model/pull_request/pull_request.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::app {

namespace {

// The listings `listed_spaces` walks, in order.
std::vector<const records::SpaceListing*> listed_listings(const sidebar::Sidebar& sidebar,
                                                          const std::optional<std::string>& workspace) {
  // Holds pointers, not copies; both callers finish copying out of them before they return.
  std::vector<const records::SpaceListing*> listings;
  // With one workspace shown, its current listing is taken when no workspace is asked for or when
  // it is the one asked for.
  if (!sidebar.all_workspaces() && sidebar.space_listing() && (!workspace || sidebar.current_workspace() == workspace))
    listings.push_back(&*sidebar.space_listing());
  // A named workspace takes its kept listing only if the current one was not already taken, so it
  // is never listed twice. For example, with A shown and B asked for, the step above adds nothing
  // and B's kept listing is found here; with A asked for, `listings` is no longer empty and the
  // loop adds nothing.
  if (sidebar.all_workspaces() || workspace)
    for (const auto& [id, kept] : sidebar.workspace_listings())
      if (workspace ? listings.empty() && id == *workspace : true) listings.push_back(&kept);
  return listings;
}

}  // namespace

std::vector<records::SpaceSummary> listed_spaces(const sidebar::Sidebar& sidebar, const std::optional<std::string>& workspace) {
  std::vector<records::SpaceSummary> out;
  // The spaces the sidebar shows: its own walk, in its order.
  if (!workspace) {
    sidebar.visit_spaces(sidebar::Sidebar::collect_spaces(out));
    return out;
  }
  // The lambda receives itself as `self` because it cannot use its own name while its type is
  // being deduced. A parent is pushed before its children: A with children B and D, where B holds
  // C, gives A, B, C, D.
  const auto add = [&out](const auto& self, const records::SpaceSummary& space) -> void {
    out.push_back(space);
    for (const auto& child : space.children) self(self, child);
  };
  for (const auto* listing : listed_listings(sidebar, workspace)) {
    for (const auto& group : listing->groups)
      for (const auto& space : group.spaces) add(add, space);
    for (const auto& space : listing->ungrouped) add(add, space);
  }
  return out;
}

// Appends without merging, so groups of two listings stay separate entries even if they are alike.
// Nesting is kept as it stands, unlike the flat list of `listed_spaces`.
records::SpaceListing listed_space_tree(const sidebar::Sidebar& sidebar, const std::optional<std::string>& workspace) {
  records::SpaceListing tree;
  for (const auto* listing : listed_listings(sidebar, workspace)) {
    tree.groups.insert(tree.groups.end(), listing->groups.begin(), listing->groups.end());
    tree.ungrouped.insert(tree.ungrouped.end(), listing->ungrouped.begin(), listing->ungrouped.end());
  }
  return tree;
}

std::string shown_pull_request_space(const sidebar::Sidebar& sidebar, const std::string& space_id, std::uint32_t number) {
  const auto* groups = sidebar.pull_request_groups.value();
  // Until the requests are loaded there is nothing to look up, so the row's own space is the
  // answer.
  if (!groups) return space_id;
  std::string holder = space_id;
  sidebar.visit_spaces([&](const records::SpaceSummary& space) {
    // Looks at direct children only. If `space_id` is a child of R, `holder` becomes R; if no
    // visited space has it as a child, `holder` stays `space_id`. The callback returns false once
    // the holder is found.
    const bool holds = std::ranges::any_of(space.children, [&](const auto& child) { return child.id == space_id; });
    if (holds) holder = space.id;
    return !holds;
  });
  return state::pull_request::pull_request_space(*groups, space_id, holder, number);
}

void collect_conversation_pull_requests(const std::vector<records::ConversationSummary>& conversations,
                                        const std::vector<records::PullRequestGroup>& groups,
                                        records::PullRequestsByConversation& out) {
  // `out` is added to and never cleared, so entries of conversations that are not in this list
  // stay too.
  for (const auto& conversation : conversations) {
    if (conversation.pull_requests.empty()) continue;
    out.insert_or_assign(conversation.id, state::pull_request::conversation_pr_rows(groups, conversation));
  }
}

std::vector<notifications::PipelineWatch> copy_notice_entries(std::span<const records::IntegrationBatch> batches) {
  // The notification pass stores this vector and compares it whole with the next one, so a change
  // of order counts as a change just as a new state does.
  std::vector<notifications::PipelineWatch> out;
  out.reserve(batches.size());
  for (const auto& b : batches) out.push_back(notifications::watch_batch(b));
  return out;
}

}  // namespace views::app
