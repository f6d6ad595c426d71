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
#include "views/model/heavy_queue/heavy_queue.hpp"
#include "views/model/agent_tree/agent_tree.hpp"

// The orders of start-up, the sidebar's reviews and heavy queue, the benchmark's times, and a few
// selections beside them.
namespace views::order::startup {

// Changes requested, then approved, then comments.
std::uint8_t verdict_rank(records::ReviewVerdict verdict);

}  // namespace views::order::startup

namespace views::sidebar::pulls {
// Reviews in `records::PullRequestReview::is_before_by_verdict` order.
void sort_reviews_by_verdict(std::vector<const records::PullRequestReview*>& reviews);
}  // namespace views::sidebar::pulls

namespace views::sidebar {
// A section's (space id, tab id) entries whose space is not listed, or whose space still has that tab.
std::vector<std::pair<std::string, std::string>> keep_live_tab_entries(
    std::span<const std::pair<std::string, std::string>> entries, std::span<const records::SpaceSummary> spaces);
}  // namespace views::sidebar
