#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "records/tabs.hpp"
#include "views/canvas/detail/canvas_layout.hpp"

// The steps the canvas's trees and orders are made of: tab cards nested under the tab they were
// opened from, top-level cards nested under (and ordered after) the card that started them, which
// cards a layout or a link pass takes, and in which order placed cards come out. Each reads its
// input and returns a new list, map or order.
namespace state::canvas {

// ---- The tab tree of a space ----
// The i-th tab's card under its id (as far as the shorter list goes; a later id replaces). The
// keys are the tabs' own ids: the map lives no longer than the tab list it was made from.
using CardsByTabId = boost::unordered_flat_map<std::string_view, CanvasCard>;
CardsByTabId map_cards_by_tab_id(std::span<const records::TabSummary> tabs, std::vector<CanvasCard> cards);
using TabDepthEntry = std::pair<std::uint64_t, std::uint64_t>;  // (depth, index)
// Depth descending, then index ascending: each card is complete before it moves into its parent.
bool tab_sorts_deeper(const TabDepthEntry& a, const TabDepthEntry& b);
void sort_tabs_deepest_first(std::vector<TabDepthEntry>& pairs);
// The children of one card by their tabs' places in the tab list, ascending, whatever the card.
template <typename Card>
void sort_child_cards(std::vector<std::pair<std::size_t, Card>>& children) {
  std::ranges::stable_sort(children, [](const auto& a, const auto& b) { return a.first < b.first; });
}
using IndexedCard = std::pair<std::size_t, CanvasCard>;  // (child tab's index, its card)
void sort_child_cards_by_tab_index(std::vector<IndexedCard>& children);
// The cards still filed under their tab's id, in tab order; each is taken out of the map.
std::vector<CanvasCard> take_root_cards_in_tab_order(std::span<const records::TabSummary> tabs, CardsByTabId& by_id);

// ---- Layout passes ----
// Every card of the trees, each id once.
std::unordered_set<std::string> collect_card_ids(std::span<const CanvasCard> tops);
// Where a walk over the listed cards' nested cards stands: the next listed card and the nested
// cards of the one being drained.
struct NestedCardWalk {
  std::span<const CanvasCard> tops;
  std::size_t next = 0;
  std::vector<const CanvasCard*> sub{};
  std::size_t sub_at = 0;
};
// The next nested card, listed card by listed card: what `flatten_cards` gives for its children;
// the listed cards themselves are not given. None at the end.
std::optional<const CanvasCard*> next_nested_card(NestedCardWalk& walk);
// The flattened children of each top-level card (`flatten_cards`), not the top-level cards.
std::vector<const CanvasCard*> collect_descendant_cards(std::span<const CanvasCard> tops);

// A child of a tree node as it was placed: its card, its row under the node (from 0), its centre
// x and its top.
struct ChildPlacement {
  const CanvasCard* card = nullptr;
  std::uint64_t row = 0;
  float centre_x = 0;
  float top = 0;
};
std::vector<float> collect_first_row_child_centres(std::span<const ChildPlacement> children);

// Placed cards by their depth, shallowest first; cards of one depth keep their recording order.
template <typename Placed, typename DepthOf>
void sort_placed_cards(std::vector<Placed>& placed, const DepthOf& depth_of) {
  std::ranges::stable_sort(placed, [&](const Placed& a, const Placed& b) { return depth_of(a) < depth_of(b); });
}
void sort_placements_by_depth(std::vector<PlacedCard>& placements);
// Tab and pane cards only, in placement order.
std::vector<const PlacedCard*> collect_card_placements(std::span<const PlacedCard> placements);
// Each card id a grid row lists, to that row (an id two rows list to the later).
RowIndex map_card_ids_to_bands(std::span<const LayoutRow> rows);

}  // namespace state::canvas
