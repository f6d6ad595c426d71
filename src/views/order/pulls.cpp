/*
 * Sorts, filters and searches records already in memory, for pull request views and conversations.
 * The functions share no state and can be called in any order. Where pointers are returned, they
 * point into the caller's records, which must outlive the result and not be moved. The sorts are
 * stable, so ties keep their incoming order.
 */
#include "views/order/pulls.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/order/names.hpp"

namespace views::order::pulls {

std::vector<std::size_t> order_checks_by_state(std::span<const records::PullRequestCheck> checks) {
  std::vector<std::size_t> order(checks.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorts positions by the rank of the check they refer to: ranks 4, 0, 4 give 1, 0, 2.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return records::check_state_rank(checks[a].state) < records::check_state_rank(checks[b].state);
  });
  return order;
}

std::vector<LogMatch> find_log_matches(std::span<const records::CheckLogStep> steps, std::string_view query) {
  std::vector<LogMatch> out;
  const std::string needle = core::to_lower_ascii(core::trim_unicode(query));
  // An empty needle would be found in every line, so a blank query returns no matches.
  if (needle.empty()) return out;
  // A line gives one match however often it holds the needle.
  for (const auto& step : steps)
    for (std::size_t i = 0; i < step.lines.size(); ++i)
      if (core::to_lower_ascii(step.lines[i].text).find(needle) != std::string::npos) out.push_back({step.number, i});
  return out;
}

bool is_tree_node_before(const TreeName& a, const TreeName& b) {
  if (a.folder != b.folder) return a.folder;
  if (strings::is_less_ignoring_case(a.name, b.name)) return true;
  if (strings::is_less_ignoring_case(b.name, a.name)) return false;
  // Keeps names that differ only in case from comparing equal: "README" comes before "Readme", as
  // 'E' is the smaller byte.
  return a.name < b.name;
}

std::vector<const records::PullRequestThread*> list_threads_for_navigation(
    std::span<const std::string> file_paths, std::span<const records::PullRequestThread> threads) {
  std::unordered_map<std::string_view, std::vector<const records::PullRequestThread*>> by_path;
  for (const auto& t : threads)
    if (t.placed) by_path[t.path].push_back(&t);
  std::vector<const records::PullRequestThread*> out;
  for (const auto& path : file_paths) {
    // Threads on a path not in file_paths are never looked up, so they are left out.
    auto it = by_path.find(path);
    if (it == by_path.end()) continue;
    auto list = it->second;
    std::stable_sort(list.begin(), list.end(), [](const auto* a, const auto* b) { return a->line.value_or(0) < b->line.value_or(0); });
    out.insert(out.end(), list.begin(), list.end());
  }
  return out;
}

std::vector<const records::CommitPerson*> collect_commit_authors(std::span<const records::PullRequestCommitEntry> commits) {
  std::vector<const records::CommitPerson*> out;
  // Holds lowercased e-mails; the first person with an address is kept, and people with an empty
  // one count as a single person.
  std::unordered_set<std::string> seen;
  for (const auto& commit : commits)
    for (const auto& person : commit.authors)
      if (seen.insert(strings::lower_full(person.email)).second) out.push_back(&person);
  return out;
}

void sort_groups(std::vector<WrittenGroup>& groups) {
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return strings::is_less_ignoring_case(a.label, b.label); });
  for (auto& g : groups)
    std::stable_sort(g.files.begin(), g.files.end(),
                     [](const auto& a, const auto& b) { return strings::is_less_ignoring_case(a.first, b.first); });
}

}  // namespace views::order::pulls

namespace views::order::chat {

std::vector<const records::ChatMessage*> messages_in_order(const std::map<std::string, records::ChatMessage>& messages) {
  std::vector<const records::ChatMessage*> out;
  out.reserve(messages.size());
  // The map yields ids in string order, "10" before "9", which the stable sort keeps for equal
  // seq.
  for (const auto& [id, m] : messages) out.push_back(&m);
  std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->seq < b->seq; });
  return out;
}

}  // namespace views::order::chat
