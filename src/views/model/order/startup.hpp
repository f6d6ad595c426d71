#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/pulls.hpp"
#include "records/running.hpp"
#include "records/setup.hpp"
#include "records/workspaces.hpp"
#include "state/app_tabs.hpp"
#include "views/model/running/heavy_queue.hpp"
#include "views/model/agents/agent_tree.hpp"

// The orders of start-up, the listing's filter choices, the slash menu, the sidebar's reviews,
// heavy queue and agents by tab, the restored app tabs, and a few selections beside them.
namespace views::order::startup {

// A listing filter choice, and the choices by label ignoring case.
struct ListingChoice {
  std::string key;
  std::string label;
  bool operator==(const ListingChoice&) const = default;
};
void sort_pairs_by_label_nocase(std::vector<ListingChoice>& choices);

struct SlashMatch {
  std::uint8_t match_class = 0;  // 0 best .. 4
  std::uint64_t recent = std::numeric_limits<std::uint64_t>::max();  // place among recent names, or last
  std::uint64_t index = 0;  // place in the candidate list
};
// Better classes first, then the recently used, then list order; the candidates' places.
std::vector<std::uint64_t> sort_matches(std::vector<SlashMatch> matches);

// Changes requested, then approved, then comments.
std::uint8_t verdict_rank(records::ReviewVerdict verdict);
void sort_reviews_by_verdict(std::vector<const records::PullRequestReview*>& reviews);

// Oldest queued first, then by id bytewise: the heavy queue's own order.
using state::heavy_queue::QueuedOrder;
using state::heavy_queue::sort_by_queued_at;

// Run times in the total order of doubles (NaN after every number).
void sort_run_times(std::vector<double>& times);

// A section's (space id, tab id) entries whose space is not listed, or whose space still has that tab.
std::vector<std::pair<std::string, std::string>> keep_live_tab_entries(
    std::span<const std::pair<std::string, std::string>> entries, std::span<const records::SpaceSummary> spaces);

// The default tool's accounts as shown: the e-mail, else the seat.
std::vector<std::string_view> collect_account_labels(const records::SetupStatus& status);

}  // namespace views::order::startup
