#include "views/model/lists/lists.hpp"

#include <algorithm>
#include <cmath>

#include "core/unicode_case.hpp"
#include "views/model/order/names.hpp"

namespace views::order::lists {

std::vector<std::string_view> split_into_slices(std::string_view text) { return core::split_unicode_space(text); }

std::vector<CheckSegment> collect_check_segments(const records::PullRequestChecks& checks) {
  std::vector<CheckSegment> out;
  for (CheckSegment s : {CheckSegment{1, checks.failed}, CheckSegment{2, checks.pending}, CheckSegment{0, checks.passed},
                         CheckSegment{3, checks.skipped}})
    if (s.count != 0) out.push_back(s);
  return out;
}

std::vector<FileWriter> collect_file_writers(std::span<const records::ConversationSummary> conversations,
                                             const std::unordered_set<std::string>& spaces) {
  std::vector<FileWriter> out;
  for (const auto& c : conversations)
    if (spaces.contains(c.space_id) && !c.written_paths.empty()) out.push_back({c.id, c.title, c.written_paths});
  return out;
}

std::unordered_set<std::string> collect_prefixed_paths(const std::unordered_set<std::string>& paths,
                                                       std::string_view prefix) {
  std::unordered_set<std::string> out;
  for (const auto& p : paths)
    if (std::string_view(p).starts_with(prefix)) out.insert(p.substr(prefix.size()));
  return out;
}

std::vector<const records::SpaceSummary*> collect_flagged_spaces(const records::SpaceListing& listing) {
  std::vector<const records::SpaceSummary*> out;
  const auto keep = [&](const records::SpaceSummary& s) {
    if (s.kind != records::SpaceKind::Brain) out.push_back(&s);
  };
  for (const auto& g : listing.groups)
    for (const auto& s : g.spaces) keep(s);
  for (const auto& s : listing.ungrouped) keep(s);
  return out;
}

}  // namespace views::order::lists
