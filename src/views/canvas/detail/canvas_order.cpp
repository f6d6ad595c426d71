/*
 * Builds the lists, sets and maps that put canvas cards in order. Tab cards are filed in a map by
 * tab id, and whatever is still in that map is later drained as the root cards, in tab order. A
 * resumable walk hands out nested cards one at a time, and collecting descendants just runs it to
 * its end. Several results hold views or pointers into their input rather than copies, so the
 * input must outlive them unchanged.
 */
#include "views/canvas/detail/canvas_order.hpp"

namespace state::canvas {

namespace {

void collect_ids(const CanvasCard& card, std::unordered_set<std::string>& out) {
  for (const auto& child : card.children) collect_ids(child, out);
  out.insert(card.id);
}

}  // namespace

CardsByTabId map_cards_by_tab_id(std::span<const records::TabSummary> tabs, std::vector<CanvasCard> cards) {
  CardsByTabId out;
  // With three tabs and two cards only indices 0 and 1 are filed; the third tab gets no entry, and
  // draining the map skips it.
  const std::size_t n = std::min(tabs.size(), cards.size());
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.insert_or_assign(std::string_view(tabs[i].id), std::move(cards[i]));
  return out;
}

// For example (1,0), (2,5), (2,1) sorts to (2,1), (2,5), (1,0).
bool tab_sorts_deeper(const TabDepthEntry& a, const TabDepthEntry& b) {
  if (a.first != b.first) return a.first > b.first;
  return a.second < b.second;
}

void sort_tabs_deepest_first(std::vector<TabDepthEntry>& pairs) { std::ranges::stable_sort(pairs, tab_sorts_deeper); }

void sort_child_cards_by_tab_index(std::vector<IndexedCard>& children) { sort_child_cards(children); }

std::vector<CanvasCard> take_root_cards_in_tab_order(std::span<const records::TabSummary> tabs, CardsByTabId& by_id) {
  std::vector<CanvasCard> out;
  for (const auto& t : tabs)
    if (const auto it = by_id.find(std::string_view(t.id)); it != by_id.end()) {
      out.push_back(std::move(it->second));
      // Erased because the card is now moved from: a second tab with the same id would otherwise
      // yield an emptied card.
      by_id.erase(it);
    }
  return out;
}

std::unordered_set<std::string> collect_card_ids(std::span<const CanvasCard> tops) {
  std::unordered_set<std::string> out;
  for (const auto& t : tops) collect_ids(t, out);
  return out;
}

std::optional<const CanvasCard*> next_nested_card(NestedCardWalk& walk) {
  // A loop rather than a single test, since a listed card without nested cards leaves `sub` empty
  // and the walk must go on to the next one.
  while (walk.sub_at >= walk.sub.size()) {
    if (walk.next >= walk.tops.size()) return std::nullopt;
    walk.sub.clear();
    walk.sub_at = 0;
    flatten_cards(walk.tops[walk.next++].children, walk.sub);
  }
  return walk.sub[walk.sub_at++];
}

std::vector<const CanvasCard*> collect_descendant_cards(std::span<const CanvasCard> tops) {
  std::vector<const CanvasCard*> out;
  NestedCardWalk walk{tops};
  while (const auto card = next_nested_card(walk)) out.push_back(*card);
  return out;
}

std::vector<float> collect_first_row_child_centres(std::span<const ChildPlacement> children) {
  std::vector<float> out;
  for (const auto& c : children)
    if (c.row == 0) out.push_back(c.centre_x);
  return out;
}

void sort_placements_by_depth(std::vector<PlacedCard>& placements) {
  sort_placed_cards(placements, [](const PlacedCard& p) { return p.depth; });
}

// The pointers lead into `placements`, so sorting or growing that list afterwards makes them point
// at other cards or at nothing.
std::vector<const PlacedCard*> collect_card_placements(std::span<const PlacedCard> placements) {
  std::vector<const PlacedCard*> out;
  for (const auto& p : placements)
    if (p.card.kind != kGroupCard) out.push_back(&p);
  return out;
}

// The index holds pointers into `rows`; link routing subtracts `rows.data()` from them to get a
// band's number.
RowIndex map_card_ids_to_bands(std::span<const LayoutRow> rows) {
  RowIndex out;
  index_group_members(rows, out);
  return out;
}

}  // namespace state::canvas
