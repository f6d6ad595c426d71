/*
 * Computes everything the pull request lists need for one set of groups at one moment, so that
 * later renders can reuse it. make_pull_order ranks and groups the requests, works out until when
 * that ranking holds, and prepares the row keys. pull_order_fits then tells whether a kept order
 * still answers for the current inputs and clock.
 */
#include "views/sidebar/detail/pull_order.hpp"
#include "views/sidebar/sidebar.hpp"

#include <algorithm>

#include "views/sidebar/pull_tree/pull_links.hpp"

namespace views::sidebar {

namespace {

// Seven days in milliseconds: 7 x 24 x 3600 x 1000.
constexpr std::int64_t kWeekMs = 604'800'000;

}  // namespace

std::size_t count_requests(std::span<const records::PullRequestGroup* const> groups) {
  std::size_t n = 0;
  for (const auto* g : groups) n += g->pull_requests.size();
  return n;
}

std::shared_ptr<const PullOrder> make_pull_order(std::shared_ptr<const std::vector<records::PullRequestGroup>> source,
                                                 std::vector<const records::PullRequestGroup*> groups, std::int64_t now) {
  auto order = std::make_shared<PullOrder>();
  order->source = std::move(source);
  order->groups = std::move(groups);
  for (const auto* g : order->groups) order->lists.push_back(&g->pull_requests);
  order->requests = count_requests(order->groups);
  order->sorted = state::pull_tree::collect_sorted_pull_refs(order->lists, now);
  order->counts = state::pull_tree::count_by_action_rank(order->lists, now);
  order->by_action = Sidebar::group_pulls_by_action(order->sorted, order->lists);
  order->by_space = state::pull_tree::build_rows(order->lists, now);
  // A merged request ranks until a week after its update; a later clock ranks no other anew.
  order->made_at = now;
  for (const auto& ref : order->sorted)
    if (ref.rank == static_cast<std::uint8_t>(state::pull_tree::ActionRank::Merged)) {
      const std::int64_t updated = (*order->lists[ref.group])[ref.index].updated_at;
      // Skips update times so late that adding a week would overflow. Otherwise the earliest
      // expiry wins: a request updated at 1,000,000 limits the order to 605,800,000.
      if (updated <= std::numeric_limits<std::int64_t>::max() - kWeekMs)
        order->good_until = std::min(order->good_until, updated + kWeekMs);
    }
  // The pairs as the section makes them: each group with the space it is of (by its id alone).
  std::vector<records::SpaceSummary> spaces(order->groups.size());
  // The tree is given the addresses of elements of `spaces`, which is therefore sized beforehand
  // and not grown in the loop.
  state::pull_tree::PullsTree tree;
  for (std::size_t g = 0; g < order->groups.size(); ++g) {
    spaces[g].id = order->groups[g]->space_id;
    tree.pairs.emplace_back(&spaces[g], order->groups[g]);
  }
  order->shared_urls = std::make_shared<const std::unordered_set<std::string>>(state::pull_tree::collect_shared_urls(tree));
  // Set before any row key is made, as pull_row_key is given this tree.
  tree.shared_urls = order->shared_urls;
  order->row_keys.resize(order->groups.size());
  for (std::size_t g = 0; g < order->groups.size(); ++g) order->row_keys[g].resize(order->lists[g]->size());
  for (const auto& ref : order->sorted)
    order->row_keys[ref.group][ref.index] = state::pull_tree::pull_row_key(tree, ref.group, (*order->lists[ref.group])[ref.index]);
  return order;
}

// Compares addresses, not contents, so an equal list in a new vector does not fit. The order holds
// its source, so that address cannot be reused meanwhile. A clock set back before made_at also
// fails.
bool pull_order_fits(const PullOrder& order, const std::vector<records::PullRequestGroup>* source,
                     std::span<const records::PullRequestGroup* const> groups, std::int64_t now) {
  return order.source.get() == source && now >= order.made_at && now <= order.good_until && std::ranges::equal(order.groups, groups);
}

}  // namespace views::sidebar
