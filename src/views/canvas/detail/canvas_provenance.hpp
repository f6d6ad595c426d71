#pragma once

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
#include "views/model/order/child_index.hpp"
#include "views/canvas/detail/canvas_layout.hpp"

// Which agent made what a card shows (a space an agent created carries that agent as its
// creator): the card of the creating agent, the canvas's top-level cards ordered so that created
// ones follow their creators, and the same cards nested under their creators for the tree
// arrangement. And how far the pointer is from the provenance links drawn between the cards.
namespace state::canvas_provenance {

using state::canvas::CanvasCard;
// A node of the provenance forest: a card, whose children are the cards that came from it.
using ProvenanceNode = CanvasCard;

// Whether the card stands for the creating agent: never a group card; by conversation when the
// creator names one, else by pane for a card without a conversation.
bool matches_creator(const CanvasCard& card, const records::Creator& creator);
// The first of `cards` that matches.
const CanvasCard* find_creator_card(const records::Creator& creator, std::span<const CanvasCard* const> cards);
// The card, then its children's subtrees in order.
std::vector<const CanvasCard*> collect_subtree(const CanvasCard& card);
// Whether `target` is `node` or lies below it (pre-order, the first match). When it does, `path`
// gains, root first, the ids from `node` down to the target's parent; when not, it is as it was.
bool collect_ancestors(std::string_view target, const ProvenanceNode& node, std::vector<std::string>& path);
// The card of this tree that has `target` among its direct children: a card's own children are
// looked at before anything deeper; none when the target is `node` itself or absent.
const ProvenanceNode* find_parent(std::string_view target, const ProvenanceNode& node);
// The ids of those of `children` that would be drawn enlarged (`can_be_opened`), in child order:
// the cards a resize of one of them sizes together.
std::vector<std::string> collect_resizable_child_ids(std::span<const CanvasCard> children);

// The same cards, each created space's card after its creator's tree (cycles of creators keep
// their order, after the others).
std::vector<CanvasCard> order_by_provenance(std::vector<CanvasCard> cards);
// The links of the grid and free arrangements: one per placed top-level card whose creator's card
// is placed in another tree, routed by the canvas view's `route_link` and drawn with rounded corners.
// Its facts are the placed cards of the created tree, groups aside, that name the same creator, in
// pre-order. `rows` are the grid's rows; the free arrangement passes none.
std::vector<state::canvas::CardLink> compute_links(const std::vector<CanvasCard>& cards,
                                                   std::span<const state::canvas::PlacedCard> placed,
                                                   std::span<const state::canvas::LayoutRow> rows);
// That order as the cards' places: place k of the ordered list holds cards[order[k]]. Read from
// the cards where they are, so a caller can compare before it moves any.
std::vector<std::size_t> provenance_order(std::span<const CanvasCard> cards);
using state::canvas::CardLink;
using state::canvas::CanvasPoint;
using state::canvas::ConnectorPath;
using state::canvas::PlacedCard;
using TextMap = std::unordered_map<std::string, std::string>;

// The route as a path: points within half a unit of the one before and the middles of straight
// runs left out, then every corner rounded by a quarter curve of radius min(6, half of each leg).
ConnectorPath round_corners(std::span<const CanvasPoint> points);
// A placed card as the route of a link sees it: its box, and whether a link enters it at a fixed
// anchor (its left side, 20 below its top) rather than from left of its band at half its height.
struct CanvasNode {
  std::string id;
  float x = 0, y = 0, width = 0, height = 0;
  bool fixed_anchor = false;
};
// What one layout pass works out for the routes of its links. A card's lane is the branch of its
// tree it hangs in (the subtree of one child of the top card; a top card is a lane of its own);
// its band is the grid row its tree lies in, and each band lists its cards. The arrangements
// without rows (the free one) have no bands. The head of a band, its leftmost card, is entered
// from left of the band; every other card at its fixed anchor. The bottom gutter runs 28 below
// the lowest card, the left gutter 12 left of the leftmost card and of 0.
struct LinkRouting {
  std::unordered_map<std::string, CanvasNode> nodes;
  TextMap top_of;  // each card's top-level card
  TextMap lane_of;
  std::optional<TextMap> band_of;
  std::unordered_map<std::string, std::vector<std::string>> bands;
  float bottom_gutter = 0, left_gutter = 0;
};
LinkRouting build_link_routing(const std::vector<CanvasCard>& cards, std::span<const PlacedCard> placed,
                               std::span<const state::canvas::LayoutRow> rows);

// How far a node of a provenance tree lies below its root: `depth` counts the ancestors reached
// by following parent links from the node, each once; `acyclic` is false when the links come back
// to a node already reached (the walk stops there). A root is (true, 0).
struct ProvenanceDepth {
  bool acyclic = true;
  std::uint32_t depth = 0;
  bool operator==(const ProvenanceDepth&) const = default;
};
// The parent link that names none.
inline constexpr std::uint32_t kNoParent = 0xFFFF'FFFFu;
// One depth per node, in node order; `parents[i]` is node i's parent's index, or kNoParent.
std::vector<ProvenanceDepth> measure_depths(std::span<const std::uint32_t> parents);
// The positions in [begin, end) whose value is present and not 0, in order.
std::vector<std::size_t> positions_with_value(std::span<const std::optional<std::uint64_t>> values, std::size_t begin,
                                              std::size_t end);

// The top-level cards with every created space's card moved under the card of the agent that
// created it (the deepest first), and card id to creator card id for each one moved.
std::pair<std::vector<CanvasCard>, std::unordered_map<std::string, std::string>> nest_by_provenance(
    std::vector<CanvasCard> cards);
// The same nesting with every card left where it lies: the top-level cards that stay, and the
// ones that move hung under their creator cards (read by the tree arrangement through `hung`), so
// that the card a hung card hangs under is its entry of the parent map. It refers to `cards`,
// which must outlive it. Where ids are shared between cards (which card a creator is then shows
// only as the trees are put together), the cards are nested as moved ones into `nested`, which
// `roots` refer to, with `parents` their parent map.
struct NestedCards {
  std::vector<const CanvasCard*> roots;
  state::canvas::HungCards hung;
  std::unordered_map<std::string, std::string> parents;
  std::vector<CanvasCard> nested;

  NestedCards() = default;
  NestedCards(NestedCards&&) = default;
  NestedCards& operator=(NestedCards&&) = default;
  NestedCards(const NestedCards&) = delete;  // a copy would refer to the other's cards
  NestedCards& operator=(const NestedCards&) = delete;
};
NestedCards nest_by_provenance(std::span<const CanvasCard> cards);
// Card id -> parent id over the trees `nest_by_provenance` makes of the cards (what `map_parents`
// gives over each of its top-level cards), worked out without moving or copying a card as long as
// every id is one card's.
std::unordered_map<std::string, std::string> map_nested_parents(std::span<const CanvasCard> cards);

// The first card with the id, depth first in list order (a card before its children).
const CanvasCard* find_node(std::span<const CanvasCard> nodes, std::string_view id);
using views::order::ChildIndex;
using views::order::index_children;
// Lists `item` and then, depth first in index order, every item below it in `children`, once
// each: an item already marked in `visited` is passed over. Walking the items without a parent
// first and then all of them lists items on a parent cycle too.
void collect_descendants(std::size_t item, const ChildIndex& children, std::vector<std::uint8_t>& visited,
                         std::vector<std::size_t>& out);
// The same, with the walk's stack kept by the caller, so that walking many items makes it once.
using DescendantWalk = std::vector<std::pair<std::size_t, std::size_t>>;  // (item, how many of its children are done)
void collect_descendants(std::size_t item, const ChildIndex& children, std::vector<std::uint8_t>& visited,
                         std::vector<std::size_t>& out, DescendantWalk& stack);
// Records id -> parent id for every card below `node` (a later value for an id replaces one before).
void map_parents(const CanvasCard& node, std::unordered_map<std::string, std::string>& parents);
// Adds every card id the parent map holds (each card below a top-level node), then the id of each
// node itself: together every card of the trees once.
void collect_node_ids(const std::unordered_map<std::string, std::string>& parents,
                      std::span<const ProvenanceNode> nodes, std::unordered_set<std::string>& out);

struct Point {
  float x = 0, y = 0;
};
using Polyline = std::vector<Point>;

// The distance from `q` to each segment of a polyline (to its one point when it has one).
std::vector<float> segment_distances(const Polyline& line, Point q);
// The smallest of `best` and the distances to every segment of every polyline; NaN distances
// are passed over. The hit test starts it from positive infinity.
float fold_nearest_distance(std::span<const Polyline> lines, Point q, float best);

// Where a walk over provenance trees stands: the next root and the pre-order of the tree being
// drained, with that tree's root index.
struct NodeWithRootWalk {
  std::span<const CanvasCard> roots;
  std::size_t next = 0;
  std::vector<const CanvasCard*> sub{};
  std::size_t sub_at = 0;
};
// The next card and the index of its root, root by root from 0: the root, then its children's
// subtrees in pre-order. None at the end.
std::optional<std::pair<const CanvasCard*, std::size_t>> next_node_with_root_index(NodeWithRootWalk& walk);
// Every card of each top-level card's tree in pre-order, with its top-level card's index.
std::vector<std::pair<const CanvasCard*, std::size_t>> list_nodes_with_top_index(std::span<const CanvasCard> tops);

using DepthOfCard = std::pair<std::size_t, std::optional<std::uint64_t>>;  // (index, depth; none on a loop)
// Depth descending, a card with a depth before one without, equal depths in index order.
bool is_deeper_entry_before(const DepthOfCard& a, const DepthOfCard& b);
void sort_cards_deepest_first(std::vector<DepthOfCard>& cards);
// The cards still in their slots, in slot order.
std::vector<CanvasCard> collect_unmoved_cards(std::vector<std::optional<CanvasCard>>& slots);
// Rearranges `cards` so that place k holds the card that was at `order[k]`; `order` names every
// place once.
void permute_cards(std::vector<CanvasCard>& cards, std::span<const std::size_t> order);
// The cards of the slots named, in the order named; an emptied slot gives nothing.
std::vector<CanvasCard> take_cards_in_order(std::vector<std::optional<CanvasCard>>& slots,
                                            std::span<const std::size_t> indices);

}  // namespace state::canvas_provenance
