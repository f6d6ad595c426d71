/*
 * Selects and orders small lists: the words of a text, the non-brain spaces of a listing, and the
 * non-zero counts of a request's checks.
 */
#include "views/model/lists/lists.hpp"

#include <algorithm>
#include <cmath>

#include "core/unicode_case.hpp"
#include "views/model/order/names.hpp"

namespace views::order::lists {

std::vector<std::string_view> split_into_slices(std::string_view text) { return core::split_unicode_space(text); }


// The pointers refer into `listing`, which must outlive the result and keep its vectors unchanged.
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

namespace views::ui {

std::vector<views::order::lists::CheckSegment> collect_check_segments(const records::PullRequestChecks& checks) {
  using views::order::lists::CheckSegment;
  std::vector<CheckSegment> out;
  // This list sets the order, not the kind number: 2 failed, 5 passed and none else give {1, 2},
  // {0, 5}.
  for (CheckSegment s : {CheckSegment{1, checks.failed}, CheckSegment{2, checks.pending}, CheckSegment{0, checks.passed},
                         CheckSegment{3, checks.skipped}})
    if (s.count != 0) out.push_back(s);
  return out;
}

}  // namespace views::ui
