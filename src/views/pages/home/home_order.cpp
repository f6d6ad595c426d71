/*
 * Picks and orders the rows that the home page shows from its loaded lists.
 * HomePage::pick_shown_rows chains most of these functions: open conversations are sorted, then
 * split by activity, and the ids of both parts keep those conversations out of the recent ones.
 * The results point into the caller's lists instead of copying records, so they hold only while
 * those lists stay alive and unchanged. The filters keep their input's order, so a sort made
 * before a split still holds in each part.
 */
#include "views/pages/home/home_order.hpp"

#include <algorithm>

#include "views/pages/home/home_page.hpp"

namespace views::order::home {

namespace {

// T is named at each call because it cannot be deduced from a vector; once named, the vector
// converts to the span.
template <typename T, typename Keep>
std::vector<T> keep_if(std::span<const T> in, Keep keep) {
  std::vector<T> out;
  for (const auto& x : in)
    if (keep(x)) out.push_back(x);
  return out;
}

}  // namespace

std::vector<const records::ShellAgent*> select_entries_with_ids_in_set(std::span<const records::ShellAgent> agents,
                                                                       const std::unordered_set<std::string>& spaces) {
  std::vector<const records::ShellAgent*> out;
  // Bound by reference: the address of a loop copy would dangle after its pass.
  for (const auto& a : agents)
    if (spaces.contains(a.space_id)) out.push_back(&a);
  return out;
}

}  // namespace views::order::home

void records::DocumentEntry::insertion_sort_by_updated_at(std::vector<const DocumentEntry*>& documents) {
  // A merge sort under the old name: stable like an insertion sort, without its n squared.
  std::stable_sort(documents.begin(), documents.end(),
                   [](const auto* a, const auto* b) { return is_before_by_updated_at(*a, *b); });
}

namespace views::pages::home {

using order::home::ConversationRefs;
using order::home::OpenRequest;
using order::home::keep_if;
using order::home::kRecentLimit;

// A conversation that is open but neither blocked nor working passes here, then lands in neither
// group, so it can still appear among the recent ones.
ConversationRefs HomePage::select_open_terminal_conversations(std::span<const records::ConversationSummary> conversations,
                                                    const std::unordered_set<std::string>& spaces) {
  ConversationRefs out;
  for (const auto& c : conversations)
    if (c.terminal_open && spaces.contains(c.space_id)) out.push_back(&c);
  return out;
}

ConversationRefs HomePage::select_blocked_conversations(const ConversationRefs& ordered) {
  return keep_if<const records::ConversationSummary*>(
      ordered, [](const auto* c) { return c->activity == records::AgentActivity::Blocked; });
}

ConversationRefs HomePage::select_working_conversations(const ConversationRefs& ordered) {
  return keep_if<const records::ConversationSummary*>(
      ordered, [](const auto* c) { return c->activity == records::AgentActivity::Working; });
}

std::vector<const records::ShellAgent*> HomePage::select_blocked_shell_agents(std::span<const records::ShellAgent* const> agents) {
  return keep_if<const records::ShellAgent*>(agents, [](const auto* a) { return a->activity == records::AgentActivity::Blocked; });
}

std::vector<const records::ShellAgent*> HomePage::select_working_shell_agents(std::span<const records::ShellAgent* const> agents) {
  return keep_if<const records::ShellAgent*>(agents, [](const auto* a) { return a->activity == records::AgentActivity::Working; });
}

std::unordered_set<std::string> HomePage::collect_shown_conversation_ids(const ConversationRefs& blocked,
                                                               const ConversationRefs& working) {
  std::unordered_set<std::string> ids;
  for (const auto* c : blocked) ids.insert(c->id);
  for (const auto* c : working) ids.insert(c->id);
  return ids;
}

ConversationRefs HomePage::select_recent_conversations(std::span<const records::ConversationSummary> conversations,
                                             const std::unordered_set<std::string>& spaces,
                                             const std::unordered_set<std::string>& shown) {
  ConversationRefs out;
  for (const auto& c : conversations)
    if (spaces.contains(c.space_id) && !shown.contains(c.id)) out.push_back(&c);
  records::ConversationSummary::sort_refs_by_last_activity(out);
  // Cut after the sort, so the first six by last activity remain: of nine matches three go. With
  // four, the check stops resize from padding the list with null pointers.
  if (out.size() > kRecentLimit) out.resize(kRecentLimit);
  return out;
}

// Each pair borrows its group's space id, so apply_home_data moves the lists into the page before
// calling this.
std::vector<OpenRequest> HomePage::collect_open_pull_requests(std::span<const records::PullRequestGroup> groups) {
  std::vector<OpenRequest> out;
  for (const auto& g : groups)
    for (const auto& pr : g.pull_requests)
      if (pr.status == records::PullRequestStatus::Open || pr.status == records::PullRequestStatus::Draft)
        out.emplace_back(&pr, &g.space_id);
  return out;
}

// The largest updated_at comes first; requests with equal values keep the order of their groups.
void HomePage::sort_pull_requests_by_update(std::vector<OpenRequest>& requests) {
  std::stable_sort(requests.begin(), requests.end(),
                   [](const auto& a, const auto& b) { return a.first->updated_at > b.first->updated_at; });
}

// Keeps the input order; pick_shown_rows sorts the result before cutting it to the row limit.
std::vector<const records::DocumentEntry*> HomePage::select_documents(std::span<const records::DocumentEntry> documents) {
  std::vector<const records::DocumentEntry*> out;
  for (const auto& d : documents)
    if (d.kind == records::DocumentKind::Document) out.push_back(&d);
  return out;
}

}  // namespace views::pages::home
