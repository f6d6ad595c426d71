/*
 * Orders pull request reviews by verdict, and picks the tab entries and account labels that still
 * apply. The review sort goes through `is_before_by_verdict`, which compares the numbers from
 * `verdict_rank`, so a change to those ranks changes the order everywhere it is used.
 */
#include "views/model/startup/startup.hpp"

#include <algorithm>
#include <unordered_set>

#include "views/model/order/names.hpp"

namespace views::order::startup {

namespace {


// Depth first: a space's whole subtree is searched before its next sibling. The pointer points
// into `spaces`.
const records::SpaceSummary* find_space(std::span<const records::SpaceSummary> spaces, std::string_view id) {
  for (const auto& s : spaces) {
    if (s.id == id) return &s;
    if (const auto* found = find_space(s.children, id)) return found;
  }
  return nullptr;
}

}  // namespace

std::uint8_t verdict_rank(records::ReviewVerdict verdict) {
  switch (verdict) {
    case records::ReviewVerdict::ChangesRequested: return 0;
    case records::ReviewVerdict::Approved: return 1;
    // `Commented` shares rank 2 with any value the cases do not name.
    case records::ReviewVerdict::Commented: break;
  }
  return 2;
}


}  // namespace views::order::startup

namespace views::sidebar::pulls {

void sort_reviews_by_verdict(std::vector<const records::PullRequestReview*>& reviews) {
  // The stable sort keeps reviews of equal verdict in their incoming order. Each pointer is
  // dereferenced, so none may be null.
  std::stable_sort(reviews.begin(), reviews.end(), [](const auto* a, const auto* b) { return records::PullRequestReview::is_before_by_verdict(*a, *b); });
}

}  // namespace views::sidebar::pulls

namespace views::sidebar {

std::vector<std::pair<std::string, std::string>> keep_live_tab_entries(
    std::span<const std::pair<std::string, std::string>> entries, std::span<const records::SpaceSummary> spaces) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [space_id, tab_id] : entries) {
    const auto* space = views::order::startup::find_space(spaces, space_id);
    // A space that is not found proves nothing about its tabs, so its entry stays; only a listed
    // space can drop one.
    const bool live = !space || std::any_of(space->tabs.begin(), space->tabs.end(),
                                            [&](const records::TabSummary& t) { return t.id == tab_id; });
    if (live) out.emplace_back(space_id, tab_id);
  }
  return out;
}

}  // namespace views::sidebar

// The views borrow the account texts, so the list must not outlive `status`. An account without an
// email shows its seat.
std::vector<std::string_view> records::SetupStatus::collect_account_labels(const SetupStatus& status) {
  std::vector<std::string_view> out;
  for (const auto& a : status.accounts)
    if (a.tool == status.default_tool) out.push_back(a.email ? std::string_view(*a.email) : std::string_view(a.seat));
  return out;
}

bool records::PullRequestReview::is_before_by_verdict(const PullRequestReview& a, const PullRequestReview& b) {
  return views::order::startup::verdict_rank(a.verdict) < views::order::startup::verdict_rank(b.verdict);
}
