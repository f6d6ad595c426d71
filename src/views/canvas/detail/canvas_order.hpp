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

#include "records/tabs.hpp"

// The agent canvas's trees and orders: tab cards nested under the tab they were opened from,
// agent cards nested under the card that started them (and the canvas's order of them), which
// cards a layout or a link pass takes, and in which order placed cards come out.
namespace views::order::canvas {

// 0 a space card, 1 a tab card, 2 a pane card inside a tab card of several panes.
inline constexpr std::uint8_t kSpaceCard = 0;
inline constexpr std::uint8_t kTabCard = 1;
inline constexpr std::uint8_t kPaneCard = 2;

struct CanvasCard {
  std::string id;  // a tab card carries its tab's id, a pane card its pane's
  std::vector<CanvasCard> children;
  std::uint8_t kind = kTabCard;
  bool operator==(const CanvasCard&) const = default;
};

// ---- The tab tree of a space ----
// The i-th tab's card under its id (as far as the shorter list goes; a later id replaces).
std::unordered_map<std::string, CanvasCard> map_cards_by_tab_id(std::span<const records::TabSummary> tabs,
                                                                std::vector<CanvasCard> cards);
// Each tab's parent index: kept when it names a listed tab and the walk up never comes back to the
// tab itself (so every tab on a parent loop is a root).
std::vector<std::optional<std::size_t>> resolve_tab_parents(std::span<const records::TabSummary> tabs);
using DepthIndex = std::pair<std::uint64_t, std::uint64_t>;  // (depth, index)
// Depth descending, then index ascending: each card is complete before it moves into its parent.
bool tab_sorts_deeper(const DepthIndex& a, const DepthIndex& b);
void sort_tabs_deepest_first(std::vector<DepthIndex>& pairs);
// The children of one card by their tabs' places in the tab list, ascending, whatever the card.
template <typename Card>
void sort_child_cards(std::vector<std::pair<std::size_t, Card>>& children) {
  std::ranges::stable_sort(children, [](const auto& a, const auto& b) { return a.first < b.first; });
}
using IndexedCard = std::pair<std::size_t, CanvasCard>;  // (child tab's index, its card)
void sort_child_cards_by_tab_index(std::vector<IndexedCard>& children);
// The cards still filed under their tab's id, in tab order.
std::vector<CanvasCard> take_root_cards_in_tab_order(std::span<const records::TabSummary> tabs,
                                                     std::unordered_map<std::string, CanvasCard>& by_id);
// The space card's children: the tab cards nested by parent, every level in tab-list order. A tab
// listed twice keeps its first place only.
std::vector<CanvasCard> build_tab_tree(std::span<const records::TabSummary> tabs, std::vector<CanvasCard> cards);

// ---- Provenance ----
// Every card of each top-level card's tree in pre-order, with its top-level card's index.
std::vector<std::pair<const CanvasCard*, std::size_t>> list_nodes_with_top_index(std::span<const CanvasCard> tops);

// A top-level card's provenance parent: the id of the card that started it and its top-level index.
struct ProvenanceParent {
  std::string id;
  std::size_t top = 0;
};
using DepthOfCard = std::pair<std::size_t, std::optional<std::uint64_t>>;  // (index, depth; none on a loop)
// Depth descending, a card with a depth before one without, equal depths in index order.
bool card_sorts_deeper(const DepthOfCard& a, const DepthOfCard& b);
void sort_cards_deepest_first(std::vector<DepthOfCard>& cards);
std::vector<CanvasCard> collect_unmoved_cards(std::vector<std::optional<CanvasCard>>& slots);
std::vector<CanvasCard> take_cards_in_order(std::vector<std::optional<CanvasCard>>& slots,
                                            std::span<const std::size_t> indices);

struct NestedCards {
  std::vector<CanvasCard> roots;
  std::unordered_map<std::string, std::string> parent_of;  // card id to the id of the card it hangs under
};
// The "tree" mode: each card with a parent appended under that card (deepest first); cards on a
// loop, and those whose parent is no longer there, stay top-level.
NestedCards nest_cards_by_provenance(std::vector<CanvasCard> tops,
                                     std::span<const std::optional<ProvenanceParent>> parents);
// The canvas's order: each root, then depth first the cards it started (in index order); cards on
// parent loops last.
std::vector<CanvasCard> order_cards_by_provenance(std::vector<CanvasCard> tops,
                                                  std::span<const std::optional<std::size_t>> parent_index);

// ---- Layout passes ----
std::unordered_set<std::string> collect_card_ids(std::span<const CanvasCard> tops);
// Depth first, a card before its children; a tab card that holds pane cards gives them instead.
void flatten_cards(const CanvasCard& card, std::vector<const CanvasCard*>& out);
// The flattened children of each top-level card (not the top-level cards themselves).
std::vector<const CanvasCard*> collect_descendant_cards(std::span<const CanvasCard> tops);

struct ChildPlacement {
  const CanvasCard* card = nullptr;
  std::uint64_t row = 0;
  float centre_x = 0;
  float top = 0;
};
std::vector<float> collect_first_row_child_centres(std::span<const ChildPlacement> children);

struct CanvasPlacement {
  std::string id;
  std::uint8_t kind = kTabCard;
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const CanvasPlacement&) const = default;
};
// Placed cards by their depth, shallowest first; cards of one depth keep their recording order.
template <typename Placed, typename DepthOf>
void sort_placed_cards(std::vector<Placed>& placed, const DepthOf& depth_of) {
  std::ranges::stable_sort(placed, [&](const Placed& a, const Placed& b) { return depth_of(a) < depth_of(b); });
}
using PlacementAtDepth = std::pair<CanvasPlacement, std::uint64_t>;
// Shallowest first, placement order within a depth.
void sort_placements_by_depth(std::vector<PlacementAtDepth>& placements);
// Tab and pane cards only.
std::vector<const CanvasPlacement*> collect_card_placements(std::span<const CanvasPlacement> placements);

struct LinkPoint {
  float x = 0, y = 0;
  bool operator==(const LinkPoint&) const = default;
};
using CardPair = std::pair<std::string, std::string>;  // (parent id, child id)
struct CanvasLink {
  std::vector<LinkPoint> path;
  CardPair pair;
  bool operator==(const CanvasLink&) const = default;
};
struct CardPairHash {
  std::size_t operator()(const CardPair& p) const;
};
// The links whose pair is emphasised, and the rest, both in input order.
std::pair<std::vector<CanvasLink>, std::vector<CanvasLink>> partition_links_by_emphasis(
    std::span<const std::vector<LinkPoint>> paths, std::span<const CardPair> pairs,
    const std::unordered_set<CardPair, CardPairHash>& emphasised);

}  // namespace views::order::canvas
