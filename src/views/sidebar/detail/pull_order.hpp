#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "records/pulls.hpp"
#include "views/sidebar/detail/list_tabs.hpp"
#include "views/sidebar/pull_tree/pull_tree.hpp"

// The pull requests section's order, made once per list of groups rather than in every frame: the
// sorted references, the counts per action, the rows "By action" and "By space", and the urls two
// groups share. A long host's order is made on the background pool from the groups the sidebar
// holds, which the order keeps alive (they are never changed once held), so that it stays good to
// show until the order of a newer list is in.
namespace views::sidebar {

struct PullOrder {
  // The groups it was made from, and the shown spaces' groups among them in the sidebar's order.
  std::shared_ptr<const std::vector<records::PullRequestGroup>> source;
  std::vector<const records::PullRequestGroup*> groups;
  std::vector<const state::pull_tree::PullList*> lists;
  // The order holds from the time it was made at until this time (ms since the epoch): then a
  // request merged in the week before leaves "Merged this week".
  std::int64_t made_at = 0;
  std::int64_t good_until = std::numeric_limits<std::int64_t>::max();
  std::size_t requests = 0;
  std::vector<state::pull_tree::PullRef> sorted;
  state::pull_tree::PullRequestCounts counts{};
  std::vector<PullActionGroup> by_action;
  std::vector<std::vector<state::pull_tree::PullTreeRow>> by_space;
  std::shared_ptr<const std::unordered_set<std::string>> shared_urls;
  // Each ranked request's row key (`state::pull_tree::pull_row_key`), by group and index: a
  // frame looks its rows up by them without making them again.
  std::vector<std::vector<std::string>> row_keys;
};

// Up to this many requests an order is made at once, in the frame that needs it; a longer list's
// is made on the background pool.
inline constexpr std::size_t kPullsOrderedAtOnce = 2'000;

// How many requests the groups hold.
std::size_t count_requests(std::span<const records::PullRequestGroup* const> groups);

// The order of `groups` (the shown spaces' groups, each one of `source`) at `now`.
std::shared_ptr<const PullOrder> make_pull_order(std::shared_ptr<const std::vector<records::PullRequestGroup>> source,
                                                 std::vector<const records::PullRequestGroup*> groups, std::int64_t now);

// Whether `order` is the order of these groups of `source` at `now`.
bool pull_order_fits(const PullOrder& order, const std::vector<records::PullRequestGroup>* source,
                     std::span<const records::PullRequestGroup* const> groups, std::int64_t now);

}  // namespace views::sidebar
