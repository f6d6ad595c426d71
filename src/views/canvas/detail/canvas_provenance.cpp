#include "views/canvas/detail/canvas_provenance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "views/canvas/detail/canvas_order.hpp"

namespace state::canvas_provenance {

bool matches_creator(const CanvasCard& card, const records::Creator& creator) {
  if (card.kind == state::canvas::kGroupCard) return false;
  if (creator.conversation_id) return card.conversation_id == creator.conversation_id;
  if (creator.pane_id) return card.pane_id == creator.pane_id && !card.conversation_id;
  return false;
}

const CanvasCard* find_creator_card(const records::Creator& creator, std::span<const CanvasCard* const> cards) {
  for (const auto* card : cards)
    if (matches_creator(*card, creator)) return card;
  return nullptr;
}

const CanvasCard* find_node(std::span<const CanvasCard> nodes, std::string_view id) {
  for (const auto& node : nodes) {
    if (node.id == id) return &node;
    if (const auto* hit = find_node(node.children, id)) return hit;
  }
  return nullptr;
}

void collect_descendants(std::size_t item, const ChildIndex& children, std::vector<std::uint8_t>& visited,
                         std::vector<std::size_t>& out) {
  if (visited[item]) return;
  // A chain of creators can be as long as the list: the walk keeps its own stack, not the call stack.
  std::vector<std::pair<std::size_t, std::size_t>> stack;  // (item, how many of its children are done)
  visited[item] = 1;
  out.push_back(item);
  stack.emplace_back(item, 0);
  while (!stack.empty()) {
    auto& [at, done] = stack.back();
    const auto kids = children.of(at);
    if (done == kids.size()) {
      stack.pop_back();
      continue;
    }
    const std::size_t next = kids[done++];
    if (visited[next]) continue;
    visited[next] = 1;
    out.push_back(next);
    stack.emplace_back(next, 0);
  }
}

void map_parents(const CanvasCard& node, std::unordered_map<std::string, std::string>& parents) {
  for (const auto& child : node.children) {
    parents.insert_or_assign(child.id, node.id);
    map_parents(child, parents);
  }
}

bool collect_ancestors(std::string_view target, const CanvasCard& node, std::vector<std::string>& path) {
  if (node.id == target) return true;
  path.push_back(node.id);
  for (const auto& child : node.children)
    if (collect_ancestors(target, child, path)) return true;
  path.pop_back();
  return false;
}

const CanvasCard* find_parent(std::string_view target, const CanvasCard& node) {
  for (const auto& child : node.children)
    if (child.id == target) return &node;
  for (const auto& child : node.children)
    if (const CanvasCard* found = find_parent(target, child)) return found;
  return nullptr;
}

std::vector<const CanvasCard*> collect_subtree(const CanvasCard& card) {
  std::vector<const CanvasCard*> out;
  auto walk = [&](auto& self, const CanvasCard& c) -> void {
    out.push_back(&c);
    for (const auto& child : c.children) self(self, child);
  };
  walk(walk, card);
  return out;
}

namespace {

// The first card of the trees (in pre-order, with its top-level index and its place in that
// pre-order) that each creator can match: by conversation, or by pane for a card without a
// conversation; never a group card.
struct CreatorCards {
  struct Found {
    const CanvasCard* card = nullptr;
    std::size_t top = 0;
    std::size_t node = 0;
  };
  boost::unordered_flat_map<std::string_view, Found> by_conversation, by_pane;

  explicit CreatorCards(std::span<const std::pair<const CanvasCard*, std::size_t>> nodes) {
    by_conversation.reserve(nodes.size());
    for (std::size_t at = 0; at < nodes.size(); ++at) {
      const auto& [card, top] = nodes[at];
      if (card->kind == state::canvas::kGroupCard) continue;
      if (card->conversation_id) by_conversation.try_emplace(*card->conversation_id, Found{card, top, at});
      else if (card->pane_id) by_pane.try_emplace(*card->pane_id, Found{card, top, at});
    }
  }
  // The top-level card's creator card, when the first match lies in another tree.
  std::optional<Found> creator_of(std::size_t index, std::span<const CanvasCard> cards) const {
    const auto& creator = cards[index].creator;
    if (!creator) return std::nullopt;
    const auto& map = creator->conversation_id ? by_conversation : by_pane;
    const auto* key = creator->conversation_id ? &*creator->conversation_id : creator->pane_id ? &*creator->pane_id : nullptr;
    if (!key) return std::nullopt;
    const auto it = map.find(*key);
    if (it == map.end() || it->second.top == index) return std::nullopt;
    return it->second;
  }
};

CanvasCard* find_card(CanvasCard& card, std::string_view id) {
  if (card.id == id) return &card;
  for (auto& child : card.children)
    if (CanvasCard* found = find_card(child, id)) return found;
  return nullptr;
}

}  // namespace

std::vector<CanvasCard> order_by_provenance(std::vector<CanvasCard> cards) {
  std::vector<std::optional<std::size_t>> parent(cards.size());
  {
    const CreatorCards creators(list_nodes_with_top_index(cards));
    for (std::size_t i = 0; i < cards.size(); ++i)
      if (auto c = creators.creator_of(i, cards)) parent[i] = c->top;
  }
  const ChildIndex children = index_children(parent);
  std::vector<std::uint8_t> visited(cards.size(), 0);
  std::vector<std::size_t> order;
  order.reserve(cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (!parent[i]) collect_descendants(i, children, visited, order);
  for (std::size_t i = 0; i < cards.size(); ++i) collect_descendants(i, children, visited, order);
  // The order names every card once: the cards trade places within their own list, each moved
  // about once, rather than through a second and a third list as large.
  permute_cards(cards, order);
  return cards;
}

ConnectorPath round_corners(std::span<const CanvasPoint> points) {
  // A point on top of the last kept one adds nothing, and the middle of a straight run would be a
  // corner of radius 0: both go before the corners are rounded.
  std::vector<CanvasPoint> route;
  route.reserve(points.size());
  auto near = [](float a, float b) { return std::abs(a - b) <= 0.5f; };
  for (const auto p : points) {
    if (!route.empty() && near(route.back().x, p.x) && near(route.back().y, p.y)) continue;
    if (route.size() >= 2) {
      const auto a = route[route.size() - 2], m = route.back();
      const bool along_x = near(a.x, m.x) && near(m.x, p.x) && near(a.x, p.x);
      const bool along_y = near(a.y, m.y) && near(m.y, p.y) && near(a.y, p.y);
      if (along_x || along_y) route.pop_back();
    }
    route.push_back(p);
  }
  ConnectorPath path;
  if (route.empty()) return path;
  path.from = route.front();
  for (std::size_t i = 1; i + 1 < route.size(); ++i) {
    const auto a = route[i - 1], p = route[i], b = route[i + 1];
    const float la = std::hypot(p.x - a.x, p.y - a.y), lb = std::hypot(b.x - p.x, b.y - p.y);
    const float r = std::min({la / 2, 6.f, lb / 2});
    path.segments.push_back({false, {}, {p.x - r * (p.x - a.x) / la, p.y - r * (p.y - a.y) / la}});
    path.segments.push_back({true, p, {p.x + r * (b.x - p.x) / lb, p.y + r * (b.y - p.y) / lb}});
  }
  path.segments.push_back({false, {}, route.back()});
  return path;
}

LinkRouting build_link_routing(const std::vector<CanvasCard>& cards, std::span<const PlacedCard> placed,
                               std::span<const state::canvas::LayoutRow> rows) {
  LinkRouting out;
  float left = 0, bottom = -std::numeric_limits<float>::infinity();
  for (const auto& p : placed) {
    out.nodes.emplace(p.card.id, CanvasNode{p.card.id, p.x, p.y, p.width, p.height, true});
    left = std::min(left, p.x);
    bottom = std::max(bottom, p.y + p.height);
  }
  out.left_gutter = left - 12;
  out.bottom_gutter = (placed.empty() ? 0 : bottom) + 28;
  for (const auto& top : cards) {
    out.top_of.emplace(top.id, top.id);
    out.lane_of.emplace(top.id, top.id);
    for (const auto& child : top.children)
      for (const auto* c : collect_subtree(child)) {
        out.top_of.emplace(c->id, top.id);
        out.lane_of.emplace(c->id, child.id);
      }
  }
  if (rows.empty()) return out;
  // A band is named by its row's place in the grid.
  const state::canvas::RowIndex band_of_top = state::canvas::map_card_ids_to_bands(rows);
  auto& band_of = out.band_of.emplace();
  for (const auto& p : placed) {
    const auto top = out.top_of.find(p.card.id);
    const auto band = band_of_top.find(top == out.top_of.end() ? p.card.id : top->second);
    if (band == band_of_top.end()) continue;
    const std::string key = std::to_string(band->second - rows.data());
    band_of.emplace(p.card.id, key);
    out.bands[key].push_back(p.card.id);
  }
  // The band's leftmost card (the first placed on a tie) is reached from left of the band.
  for (const auto& [band, members] : out.bands) {
    const std::string* head = nullptr;
    for (const auto& id : members)
      if (!head || out.nodes.at(id).x < out.nodes.at(*head).x) head = &id;
    out.nodes.at(*head).fixed_anchor = false;
  }
  return out;
}

std::vector<std::size_t> positions_with_value(std::span<const std::optional<std::uint64_t>> values, std::size_t begin,
                                              std::size_t end) {
  std::vector<std::size_t> out;
  for (std::size_t i = begin; i < end; ++i)
    if (values[i] && *values[i] != 0) out.push_back(i);
  return out;
}

namespace {

// Each card's depth: creators followed up to a card without one (0 for that card itself); none
// for a walk that comes back, a cycle, or that runs into one. Each card is walked once: a walk
// stops at a card whose depth is known and hands it back along its path.
std::vector<std::optional<std::uint64_t>> creator_depths(std::span<const std::optional<std::size_t>> creator_top) {
  const std::size_t n = creator_top.size();
  enum : std::uint8_t { kUnknown, kOnWalk, kKnown };
  std::vector<std::optional<std::uint64_t>> depths(n);
  std::vector<std::uint8_t> state(n, kUnknown);
  std::vector<std::size_t> path;
  for (std::size_t i = 0; i < n; ++i) {
    if (state[i] == kKnown) continue;
    path.clear();
    std::optional<std::uint64_t> below;  // the depth of the card the walk stopped at
    for (std::size_t at = i;;) {
      if (state[at] == kKnown) {
        below = depths[at];
        break;
      }
      if (state[at] == kOnWalk) break;  // back on its own path: a cycle
      state[at] = kOnWalk;
      if (!creator_top[at]) {
        state[at] = kKnown;
        depths[at] = below = 0;
        break;
      }
      path.push_back(at);
      at = *creator_top[at];
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      if (below) below = *below + 1;
      depths[*it] = below;
      state[*it] = kKnown;
    }
  }
  return depths;
}

// Whether every card of the trees has an id no other card has.
bool ids_unique(std::span<const std::pair<const CanvasCard*, std::size_t>> nodes) {
  boost::unordered_flat_set<std::string_view> ids;
  ids.reserve(nodes.size());
  for (const auto& [card, top] : nodes)
    if (!ids.insert(card->id).second) return false;
  return true;
}

// The cards each node of the original trees (by its place in their pre-order) takes at the end of
// its children, top-level indices in the order they move.
struct Arrivals {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> first, last;  // by node
  std::vector<std::size_t> next;         // by top-level index
  std::vector<std::size_t> top_node;     // each top-level card's node
};

// Gives `card` (node `node` of the original trees, counted on in pre-order) its arrivals, its
// original children first, each arriving card complete with its own.
void settle(CanvasCard& card, std::size_t& node, const Arrivals& arrivals, std::vector<CanvasCard>& tops) {
  const std::size_t self = node++;
  for (auto& child : card.children) settle(child, node, arrivals, tops);
  if (arrivals.first[self] == Arrivals::kNone) return;
  std::size_t arriving_count = 0;
  for (std::size_t j = arrivals.first[self]; j != Arrivals::kNone; j = arrivals.next[j]) ++arriving_count;
  card.children.reserve(card.children.size() + arriving_count);
  for (std::size_t j = arrivals.first[self]; j != Arrivals::kNone; j = arrivals.next[j]) {
    CanvasCard arriving = std::move(tops[j]);
    std::size_t at = arrivals.top_node[j];
    settle(arriving, at, arrivals, tops);
    card.children.push_back(std::move(arriving));
  }
}

}  // namespace

std::pair<std::vector<CanvasCard>, std::unordered_map<std::string, std::string>> nest_by_provenance(
    std::vector<CanvasCard> cards) {
  const std::size_t n = cards.size();
  const auto nodes = list_nodes_with_top_index(cards);
  // Each card's creator card in another tree: its id, its top-level index and its node.
  std::vector<std::optional<CreatorCards::Found>> creator(n);
  std::vector<std::optional<std::size_t>> creator_top(n);
  {
    const CreatorCards creators(nodes);
    for (std::size_t i = 0; i < n; ++i)
      if (const auto c = creators.creator_of(i, cards)) {
        creator[i] = c;
        creator_top[i] = c->top;
      }
  }
  // The cards that move are those with a depth above 0, the deepest first: each is complete
  // before it moves under its creator.
  const auto depths = creator_depths(creator_top);
  std::vector<DepthOfCard> moves;
  for (const std::size_t i : positions_with_value(depths, 0, n)) moves.emplace_back(i, depths[i]);
  sort_cards_deepest_first(moves);
  std::unordered_map<std::string, std::string> parents;
  if (moves.empty()) return {std::move(cards), std::move(parents)};
  if (ids_unique(nodes)) {
    // With one card to an id, each creator card stays where it was found, and its tree is still
    // in place when the cards it created move (their creators are less deep): each node's arrivals
    // are known up front and the trees are put together in one pass.
    Arrivals arrivals;
    arrivals.first.assign(nodes.size(), Arrivals::kNone);
    arrivals.last.assign(nodes.size(), Arrivals::kNone);
    arrivals.next.assign(n, Arrivals::kNone);
    arrivals.top_node.assign(n, 0);
    for (std::size_t at = 0, top = 0; at < nodes.size(); ++at)
      if (nodes[at].first == &cards[top]) arrivals.top_node[top++] = at;
    std::vector<std::uint8_t> moved(n, 0);
    for (const auto& [i, depth] : moves) {
      const auto& c = *creator[i];
      auto& last = arrivals.last[c.node];
      (last == Arrivals::kNone ? arrivals.first[c.node] : arrivals.next[last]) = i;
      last = i;
      moved[i] = 1;
      parents.insert_or_assign(cards[i].id, c.card->id);
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (moved[i]) continue;
      std::size_t at = arrivals.top_node[i];
      settle(cards[i], at, arrivals, cards);
    }
    // Every card that moved has been taken by now: the rest close up within the list.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (moved[i]) continue;
      if (kept != i) cards[kept] = std::move(cards[i]);
      ++kept;
    }
    cards.erase(cards.begin() + static_cast<std::ptrdiff_t>(kept), cards.end());
    return {std::move(cards), std::move(parents)};
  }
  // Ids shared between cards: each creator card is looked up by id in its tree as it stands,
  // where a card moved in earlier may be the first with that id.
  std::vector<std::string> creator_ids(n);
  for (const auto& [i, depth] : moves) creator_ids[i] = creator[i]->card->id;
  std::vector<std::optional<CanvasCard>> slots(std::make_move_iterator(cards.begin()), std::make_move_iterator(cards.end()));
  for (const auto& [i, depth] : moves) {
    CanvasCard taken = std::move(*slots[i]);
    slots[i].reset();
    const std::string& creator_id = creator_ids[i];
    const std::size_t creator_top_index = creator[i]->top;
    CanvasCard* target = slots[creator_top_index] ? find_card(*slots[creator_top_index], creator_id) : nullptr;
    if (!target) {
      slots[i] = std::move(taken);
      continue;
    }
    parents.insert_or_assign(taken.id, creator_id);
    target->children.push_back(std::move(taken));
  }
  return {collect_unmoved_cards(slots), std::move(parents)};
}

std::vector<float> segment_distances(const Polyline& line, Point q) {
  std::vector<float> out;
  if (line.empty()) return out;
  if (line.size() == 1) {
    out.push_back(std::hypot(q.x - line[0].x, q.y - line[0].y));
    return out;
  }
  out.reserve(line.size() - 1);
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Point p0 = line[i], p1 = line[i + 1];
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    const float len = dx * dx + dy * dy;
    const float t = len != 0 ? std::clamp(((q.x - p0.x) * dx + (q.y - p0.y) * dy) / len, 0.0f, 1.0f) : 0.0f;
    out.push_back(std::hypot(q.x - (p0.x + t * dx), q.y - (p0.y + t * dy)));
  }
  return out;
}

float fold_nearest_distance(std::span<const Polyline> lines, Point q, float best) {
  for (const auto& line : lines)
    for (float d : segment_distances(line, q))
      if (!std::isnan(d) && d < best) best = d;
  return best;
}

}  // namespace state::canvas_provenance
