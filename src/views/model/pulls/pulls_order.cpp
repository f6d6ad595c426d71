/*
 * Holds the orderings and searches behind the request lists, check logs, thread navigation and
 * written files. Each function works from its arguments alone, and only `sort_groups` changes what
 * it is given. The sorts are stable, so equal entries stay in their incoming order.
 */
#include "views/model/pulls/pulls_order.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/strings/name_order.hpp"

namespace views::order::pulls {

std::optional<std::int64_t> find_earliest_start(const std::vector<records::PullRequestGroup>& groups) {
  if (groups.empty()) return std::nullopt;
  std::int64_t earliest = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!groups[i].refreshed_at) return std::nullopt;
    // The first time is taken as it is; starting the minimum from 0 would let 0 win over every
    // real time.
    earliest = i == 0 ? *groups[i].refreshed_at : std::min(earliest, *groups[i].refreshed_at);
  }
  return earliest;
}

std::vector<LogMatch> find_log_matches(std::span<const records::CheckLogStep> steps, std::string_view query) {
  std::vector<LogMatch> out;
  const std::string needle = core::to_lower_ascii(core::trim_unicode(query));
  // An empty needle is found in every string, so a blank query would otherwise match every line.
  if (needle.empty()) return out;
  for (const auto& step : steps)
    for (std::size_t i = 0; i < step.lines.size(); ++i)
      if (core::to_lower_ascii(step.lines[i].text).find(needle) != std::string::npos) out.push_back({step.number, i});
  return out;
}

std::vector<const records::PullRequestThread*> list_threads_for_navigation(
    std::span<const std::string> file_paths, std::span<const records::PullRequestThread> threads) {
  // Keys and pointers refer to the caller's threads, so the returned list is valid only while
  // `threads` stays in place.
  std::unordered_map<std::string_view, std::vector<const records::PullRequestThread*>> by_path;
  for (const auto& t : threads)
    if (t.placed) by_path[t.path].push_back(&t);
  std::vector<const records::PullRequestThread*> out;
  for (const auto& path : file_paths) {
    auto it = by_path.find(path);
    if (it == by_path.end()) continue;
    // Sorts a copy, so a path listed twice yields its threads twice.
    auto list = it->second;
    std::stable_sort(list.begin(), list.end(),
                     [](const auto* a, const auto* b) { return records::PullRequestThread::is_before_by_line(*a, *b); });
    out.insert(out.end(), list.begin(), list.end());
  }
  return out;
}

}  // namespace views::order::pulls

namespace state::written_files {

void sort_groups(std::vector<OutsideGroup>& groups) {
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return strings::is_less_ignoring_case(a.display, b.display); });
  for (auto& g : groups)
    std::stable_sort(g.files.begin(), g.files.end(),
                     [](const auto& a, const auto& b) { return strings::is_less_ignoring_case(a.name, b.name); });
}

}  // namespace state::written_files

// Items without a request add no flag, so the result can be shorter than `items` and its positions
// need not match theirs.
std::vector<bool> records::PipelineItem::collect_gitlab_flags(std::span<const PipelineItem> items) {
  std::vector<bool> out;
  for (const auto& item : items)
    if (item.pull_request) out.push_back(state::is_gitlab_url(item.pull_request->url));
  return out;
}
