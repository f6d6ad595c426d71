#include "views/canvas/detail/canvas_provenance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "views/canvas/detail/canvas_order.hpp"

namespace state::canvas_provenance {

using state::canvas::line_to;
using state::canvas::move_to;
using state::canvas::quad_to;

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
  DescendantWalk stack;
  collect_descendants(item, children, visited, out, stack);
}

void collect_descendants(std::size_t item, const ChildIndex& children, std::vector<std::uint8_t>& visited,
                         std::vector<std::size_t>& out, DescendantWalk& stack) {
  if (visited[item]) return;
  // A chain of creators can be as long as the list: the walk keeps its own stack, not the call stack.
  stack.clear();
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

void collect_node_ids(const std::unordered_map<std::string, std::string>& parents,
                      std::span<const ProvenanceNode> nodes, std::unordered_set<std::string>& out) {
  for (const auto& [id, parent] : parents) out.insert(id);
  for (const auto& node : nodes) out.insert(node.id);
}

bool collect_ancestors(std::string_view target, const ProvenanceNode& node, std::vector<std::string>& path) {
  if (node.id == target) return true;
  path.push_back(node.id);
  for (const auto& child : node.children)
    if (collect_ancestors(target, child, path)) return true;
  path.pop_back();
  return false;
}

std::vector<std::string> collect_resizable_child_ids(std::span<const CanvasCard> children) {
  std::vector<std::string> out;
  for (const auto& child : children)
    if (state::canvas::can_be_opened(child)) out.push_back(child.id);
  return out;
}

const ProvenanceNode* find_parent(std::string_view target, const ProvenanceNode& node) {
  for (const auto& child : node.children)
    if (child.id == target) return &node;
  for (const auto& child : node.children)
    if (const ProvenanceNode* found = find_parent(target, child)) return found;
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

constexpr std::uint32_t kNoCard = std::numeric_limits<std::uint32_t>::max();
static_assert(kNoCard == kNoParent, "a card without a creator card is a root of the depths");

// The trees' cards in pre-order (each top-level card's place in it), and each top-level card's
// creator card: the first card of the trees its creator matches (by conversation, or by pane for a
// card without a conversation; never a group card), when that lies in another tree. The cards are
// read in one pass, in the order they lie, and their keys copied into one buffer as they are met:
// looking the creators up afterwards reads a few compact arrays rather than cards spread over the
// heap.
struct CreatorCards {
  struct Found {
    std::uint32_t top = kNoCard;  // kNoCard: no creator card
    std::uint32_t node = 0;
  };
  std::vector<const CanvasCard*> nodes;
  std::vector<std::uint32_t> top_node;
  std::vector<Found> creator;  // by top-level index
  // For nesting, by node: each card's id hashed, and where the card lies (its parent's node,
  // kNoCard for a top-level card, and its place in that parent's children or among the top-level
  // cards).
  std::vector<std::size_t> id_hashes;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> place;

  explicit CreatorCards(std::span<const CanvasCard> tops, bool for_nesting = false) {
    std::vector<Key> keys;                                 // every card's own key, in pre-order
    std::vector<std::pair<std::uint32_t, Key>> wanted;     // (top-level index, its creator's key)
    keys.reserve(tops.size() * 2);
    nodes.reserve(tops.size() * 2);
    if (for_nesting) {
      id_hashes.reserve(tops.size() * 2);
      place.reserve(tops.size() * 2);
    }
    top_node.reserve(tops.size());
    wanted.reserve(tops.size());
    auto take = [&](const std::string& key, bool pane) {
      // Hashed here, once, while the text is at hand.
      const Key k{boost::hash<std::string_view>()(key), static_cast<std::uint32_t>(text.size()),
                  static_cast<std::uint32_t>(key.size()), pane, {}};
      text += key;
      return k;
    };
    auto walk = [&](auto& self, const CanvasCard& card, std::uint32_t top, std::uint32_t parent, std::uint32_t at) -> void {
      const auto node = static_cast<std::uint32_t>(nodes.size());
      nodes.push_back(&card);
      if (for_nesting) {
        id_hashes.push_back(boost::hash<std::string_view>()(card.id));
        place.emplace_back(parent, at);
      }
      if (card.kind != state::canvas::kGroupCard) {
        const std::string* own = card.conversation_id ? &*card.conversation_id : card.pane_id ? &*card.pane_id : nullptr;
        if (own) {
          keys.push_back(take(*own, !card.conversation_id));
          keys.back().found = {top, node};
        }
      }
      for (std::size_t k = 0; k < card.children.size(); ++k)
        self(self, card.children[k], top, node, static_cast<std::uint32_t>(k));
    };
    // Cards are large and read in a few places each: the ones a little ahead are asked for while
    // this one is read, so that a list larger than the caches is read at the memory's pace
    // rather than one wait per card.
    auto ask_for = [](const CanvasCard& card) {
      __builtin_prefetch(&card.kind);
      __builtin_prefetch(&card.pane_id);
      __builtin_prefetch(&card.conversation_id);
      __builtin_prefetch(&card.creator);
      __builtin_prefetch(&card.children);
    };
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < tops.size(); ++i) {
      if (i + kAhead < tops.size()) ask_for(tops[i + kAhead]);
      if (i + kAhead / 2 < tops.size()) {
        const auto& children = tops[i + kAhead / 2].children;
        for (std::size_t c = 0; c < children.size() && c < 2; ++c) ask_for(children[c]);
      }
      const auto& top = tops[i];
      top_node.push_back(static_cast<std::uint32_t>(nodes.size()));
      if (const auto& c = top.creator) {
        if (c->conversation_id) wanted.emplace_back(static_cast<std::uint32_t>(i), take(*c->conversation_id, false));
        else if (c->pane_id) wanted.emplace_back(static_cast<std::uint32_t>(i), take(*c->pane_id, true));
      }
      walk(walk, top, static_cast<std::uint32_t>(i), kNoCard, static_cast<std::uint32_t>(i));
    }
    // The first card of each key, filed by its place in `keys`: four bytes a card.
    const KeyTable table{keys, text};
    boost::unordered_flat_set<std::uint32_t, KeyTable, KeyTable> first(keys.size(), table, table);
    for (std::size_t k = 0; k < keys.size(); ++k) first.insert(static_cast<std::uint32_t>(k));
    creator.resize(tops.size());
    for (const auto& [i, key] : wanted) {
      const auto it = first.find(key);
      if (it != first.end() && keys[*it].found.top != i) creator[i] = keys[*it].found;
    }
  }

 private:
  struct Key {
    std::size_t hash = 0;
    std::uint32_t offset = 0, size = 0;  // in `text`
    bool pane = false;                   // a pane's id, not a conversation's
    Found found;
  };
  std::string text;
  // Hash and equality of keys filed by their place in a list of keys, and of a key looked up.
  struct KeyTable {
    using is_transparent = void;
    const std::vector<Key>& keys;
    const std::string& text;
    std::size_t operator()(std::uint32_t k) const { return keys[k].hash; }
    std::size_t operator()(const Key& key) const { return key.hash; }
    bool same(const Key& a, const Key& b) const {
      return a.hash == b.hash && a.pane == b.pane &&
             std::string_view(text).substr(a.offset, a.size) == std::string_view(text).substr(b.offset, b.size);
    }
    bool operator()(std::uint32_t a, std::uint32_t b) const { return same(keys[a], keys[b]); }
    bool operator()(const Key& a, std::uint32_t b) const { return same(a, keys[b]); }
    bool operator()(std::uint32_t a, const Key& b) const { return same(keys[a], b); }
  };
};

CanvasCard* find_card(CanvasCard& card, std::string_view id) {
  if (card.id == id) return &card;
  for (auto& child : card.children)
    if (CanvasCard* found = find_card(child, id)) return found;
  return nullptr;
}

}  // namespace

std::vector<std::size_t> provenance_order(std::span<const CanvasCard> cards) {
  const std::size_t n = cards.size();
  std::vector<std::optional<std::size_t>> parent(n);
  {
    const CreatorCards creators(cards);
    for (std::size_t i = 0; i < n; ++i)
      if (const auto top = creators.creator[i].top; top != kNoCard) parent[i] = top;
  }
  const ChildIndex children = index_children(parent);
  std::vector<std::uint8_t> visited(n, 0);
  std::vector<std::size_t> order;
  order.reserve(n);
  DescendantWalk stack;
  for (std::size_t i = 0; i < n; ++i)
    if (!parent[i]) collect_descendants(i, children, visited, order, stack);
  for (std::size_t i = 0; i < n; ++i) collect_descendants(i, children, visited, order, stack);
  return order;
}

std::vector<CanvasCard> order_by_provenance(std::vector<CanvasCard> cards) {
  // The order names every card once: the cards trade places within their own list, each moved
  // about once, rather than through a second and a third list as large.
  permute_cards(cards, provenance_order(cards));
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
  path.segments.push_back(move_to(route.front()));
  for (std::size_t i = 1; i + 1 < route.size(); ++i) {
    const auto a = route[i - 1], p = route[i], b = route[i + 1];
    const float la = std::hypot(p.x - a.x, p.y - a.y), lb = std::hypot(b.x - p.x, b.y - p.y);
    const float r = std::min({la / 2, 6.f, lb / 2});
    path.segments.push_back(line_to({p.x - r * (p.x - a.x) / la, p.y - r * (p.y - a.y) / la}));
    path.segments.push_back(quad_to(p, {p.x + r * (b.x - p.x) / lb, p.y + r * (b.y - p.y) / lb}));
  }
  path.segments.push_back(line_to(route.back()));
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
  NodeWithRootWalk walk{cards};
  while (const auto node = next_node_with_root_index(walk)) out.top_of.emplace(node->first->id, cards[node->second].id);
  for (const auto& top : cards) {
    out.lane_of.emplace(top.id, top.id);
    for (const auto& child : top.children)
      for (const auto* c : collect_subtree(child)) out.lane_of.emplace(c->id, child.id);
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

std::vector<ProvenanceDepth> measure_depths(std::span<const std::uint32_t> parents) {
  // Each node is walked once: a walk stops at a node whose depth is known, or at one of its own
  // path (a cycle, whose members each reach all the others), and hands the depth back along it.
  const std::size_t n = parents.size();
  enum : std::uint8_t { kUnknown, kOnWalk, kKnown };
  std::vector<ProvenanceDepth> depths(n);
  std::vector<std::uint8_t> state(n, kUnknown);
  std::vector<std::uint32_t> path;
  for (std::size_t i = 0; i < n; ++i) {
    if (state[i] == kKnown) continue;
    path.clear();
    ProvenanceDepth below;  // the node the walk stopped at
    std::size_t rest = 0;   // the path's nodes still to be given their depths, from the end back
    for (auto at = static_cast<std::uint32_t>(i);;) {
      if (state[at] == kKnown) {
        below = depths[at];
        rest = path.size();
        break;
      }
      if (state[at] == kOnWalk) {
        const auto from = static_cast<std::size_t>(std::find(path.begin(), path.end(), at) - path.begin());
        below = {false, static_cast<std::uint32_t>(path.size() - from - 1)};
        for (std::size_t k = from; k < path.size(); ++k) {
          depths[path[k]] = below;
          state[path[k]] = kKnown;
        }
        rest = from;
        break;
      }
      if (parents[at] == kNoParent) {
        depths[at] = below = {true, 0};
        state[at] = kKnown;
        rest = path.size();
        break;
      }
      state[at] = kOnWalk;
      path.push_back(at);
      at = parents[at];
    }
    while (rest > 0) {
      const std::uint32_t at = path[--rest];
      ++below.depth;
      depths[at] = below;
      state[at] = kKnown;
    }
  }
  return depths;
}

std::vector<std::size_t> positions_with_value(std::span<const std::optional<std::uint64_t>> values, std::size_t begin,
                                              std::size_t end) {
  std::vector<std::size_t> out;
  for (std::size_t i = begin; i < end; ++i)
    if (values[i] && *values[i] != 0) out.push_back(i);
  return out;
}

namespace {

// Whether every card of the trees has an id no other card has, from the ids' hashes: two ids of
// one hash count as the same, which only sends the cards the way that allows for shared ids.
bool ids_unique(std::span<const std::size_t> hashes) {
  boost::unordered_flat_set<std::size_t> ids;
  ids.reserve(hashes.size());
  for (const auto h : hashes)
    if (!ids.insert(h).second) return false;
  return true;
}

// What nesting the cards does, worked out from the cards as they are: the top-level cards that
// move under their creator cards (the deepest first, equal depths in list order: each is complete
// before it moves), each with its creator card, and whether every card's id is its own.
struct Nesting {
  CreatorCards creators;
  std::vector<std::pair<std::uint32_t, CreatorCards::Found>> moves;  // (top-level index, its creator card)
  bool unique_ids = true;

  explicit Nesting(std::span<const CanvasCard> cards) : creators(cards, true) {
    const std::size_t n = cards.size();
    std::vector<std::uint32_t> creator_top(n);
    for (std::size_t i = 0; i < n; ++i) creator_top[i] = creators.creator[i].top;
    const auto depths = measure_depths(creator_top);
    // A card on a loop of creators has no depth; a root's is 0: neither moves.
    std::vector<std::optional<std::uint64_t>> depth_of(n);
    for (std::size_t i = 0; i < n; ++i)
      if (depths[i].acyclic) depth_of[i] = depths[i].depth;
    // (depth, index) in one word: deeper first, then by place.
    std::vector<std::uint64_t> keys;
    for (const std::size_t i : positions_with_value(depth_of, 0, n))
      keys.push_back((std::uint64_t{kNoCard - depths[i].depth} << 32) | static_cast<std::uint64_t>(i));
    std::ranges::sort(keys);
    moves.reserve(keys.size());
    for (const auto key : keys) {
      const auto i = static_cast<std::uint32_t>(key & kNoCard);
      moves.emplace_back(i, creators.creator[i]);
    }
    if (!moves.empty()) unique_ids = ids_unique(creators.id_hashes);
  }
  const std::string& creator_id(const CreatorCards::Found& found) const { return creators.nodes[found.node]->id; }
};

}  // namespace

std::pair<std::vector<CanvasCard>, std::unordered_map<std::string, std::string>> nest_by_provenance(
    std::vector<CanvasCard> cards) {
  const std::size_t n = cards.size();
  const Nesting nesting(cards);
  std::unordered_map<std::string, std::string> parents;
  if (nesting.moves.empty()) return {std::move(cards), std::move(parents)};
  parents.reserve(nesting.moves.size());
  if (nesting.unique_ids) {
    // With one card to an id, each creator card is the one found, and it has not moved when the
    // cards it created move: those are deeper than it, and the deepest move first. So each card
    // moves straight under its creator card. Every creator card's list of children is first made
    // large enough for all its arrivals, so that no list grows while they move in.
    const auto& place = nesting.creators.place;
    std::vector<std::uint32_t> arriving(place.size(), 0);
    for (const auto& [i, c] : nesting.moves) ++arriving[c.node];
    // Where a card of the trees lies now, from its parent's place down. Making a list larger
    // moves the cards in it, so the creator cards are made room in in pre-order (a card before
    // any below it) and each is found after every list above it has been made larger: a place
    // worked out once stays right from then on.
    std::vector<CanvasCard*> found(place.size(), nullptr);
    std::vector<std::uint32_t> path;
    auto card_at = [&](std::uint32_t node) {
      path.clear();
      while (!found[node] && place[node].first != kNoCard) {
        path.push_back(node);
        node = place[node].first;
      }
      if (!found[node]) found[node] = &cards[place[node].second];
      for (auto it = path.rbegin(); it != path.rend(); node = *it++) found[*it] = &found[node]->children[place[*it].second];
      return found[path.empty() ? node : path.front()];
    };
    for (std::uint32_t node = 0; node < arriving.size(); ++node)
      if (arriving[node]) {
        auto& list = card_at(node)->children;
        list.reserve(list.size() + arriving[node]);
      }
    std::vector<std::uint8_t> moved(n, 0);
    // A moving card is read whole and lands at the end of a list in another tree, both anywhere in
    // the heap: the cards a few moves ahead, their creator cards and then the places they land in
    // are asked for meanwhile, so that the moves wait on memory together rather than one by one.
    // (Every creator card's place was worked out above and stays right.)
    constexpr std::size_t kAhead = 8;
    const auto& moves = nesting.moves;
    for (std::size_t m = 0; m < moves.size(); ++m) {
      if (m + kAhead < moves.size()) {
        const auto* ahead = reinterpret_cast<const char*>(&cards[moves[m + kAhead].first]);
        for (std::size_t line = 0; line < sizeof(CanvasCard); line += 64) __builtin_prefetch(ahead + line);
        const CanvasCard* to = found[moves[m + kAhead].second.node];
        __builtin_prefetch(&to->id);
        __builtin_prefetch(&to->children);
      }
      if (m + kAhead / 2 < moves.size()) {
        const auto& list = found[moves[m + kAhead / 2].second.node]->children;
        const auto* end = reinterpret_cast<const char*>(list.data() + list.size());
        for (std::size_t line = 0; line < sizeof(CanvasCard); line += 64) __builtin_prefetch(end + line, 1);
      }
      const auto& [i, c] = moves[m];
      CanvasCard& creator = *card_at(c.node);
      parents.insert_or_assign(cards[i].id, creator.id);
      creator.children.push_back(std::move(cards[i]));
      moved[i] = 1;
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
  // where a card moved in earlier may be the first with that id. The ids are copied before any
  // card moves.
  std::vector<std::pair<std::string, std::uint32_t>> creators;  // (creator card's id, its top-level index)
  creators.reserve(nesting.moves.size());
  for (const auto& [i, c] : nesting.moves) creators.emplace_back(nesting.creator_id(c), c.top);
  std::vector<std::optional<CanvasCard>> slots(std::make_move_iterator(cards.begin()), std::make_move_iterator(cards.end()));
  for (std::size_t m = 0; m < nesting.moves.size(); ++m) {
    const std::uint32_t i = nesting.moves[m].first;
    const auto& [creator_id, creator_top_index] = creators[m];
    CanvasCard taken = std::move(*slots[i]);
    slots[i].reset();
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

NestedCards nest_by_provenance(std::span<const CanvasCard> cards) {
  NestedCards out;
  const Nesting nesting(cards);
  if (!nesting.unique_ids) {
    auto [roots, parents] = nest_by_provenance(std::vector<CanvasCard>(cards.begin(), cards.end()));
    out.nested = std::move(roots);
    out.parents = std::move(parents);
    out.roots.reserve(out.nested.size());
    for (const auto& root : out.nested) out.roots.push_back(&root);
    return out;
  }
  // With one card to an id each moving card goes straight under the creator card found (see the
  // moving nesting above), in the order they move: each creator card's arrivals are gathered into
  // one list, in that order. What hangs where is the parent map: no map of texts is made.
  const std::size_t n = cards.size();
  const auto& moves = nesting.moves;
  std::vector<std::uint8_t> moved(n, 0);
  std::vector<std::uint32_t> first(nesting.creators.nodes.size() + 1, 0);
  for (const auto& [i, c] : moves) ++first[c.node + 1];
  for (std::size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
  out.hung.cards.resize(moves.size());
  out.hung.under.reserve(moves.size());
  std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
  for (const auto& [i, c] : moves) {
    const CanvasCard* creator = nesting.creators.nodes[c.node];
    out.hung.cards[next[c.node]++] = &cards[i];
    out.hung.under.try_emplace(creator, first[c.node], first[c.node + 1]);
    moved[i] = 1;
  }
  out.roots.reserve(n - moves.size());
  for (std::size_t i = 0; i < n; ++i)
    if (!moved[i]) out.roots.push_back(&cards[i]);
  return out;
}

std::unordered_map<std::string, std::string> map_nested_parents(std::span<const CanvasCard> cards) {
  std::unordered_map<std::string, std::string> parents;
  const Nesting nesting(cards);
  if (!nesting.unique_ids) {
    // Which of the cards sharing an id a creator is, and so which parent an id ends with, is only
    // known once the trees are put together.
    for (const auto& root : nest_by_provenance(std::vector<CanvasCard>(cards.begin(), cards.end())).first)
      map_parents(root, parents);
    return parents;
  }
  // Each id is one card's: its parent is the one in its own tree, or for a card that moves, its
  // creator card, whatever order they are filed in.
  // Made at its size: grown as it fills, the table would be built again at each doubling, every
  // entry moved to a bucket of the larger one.
  const auto count_below = [](const auto& self, const CanvasCard& card) -> std::size_t {
    std::size_t n = card.children.size();
    for (const auto& child : card.children) n += self(self, child);
    return n;
  };
  std::size_t entries = nesting.moves.size();
  for (const auto& root : cards) entries += count_below(count_below, root);
  parents.reserve(entries);
  for (const auto& root : cards) map_parents(root, parents);
  for (const auto& [i, c] : nesting.moves) parents.insert_or_assign(cards[i].id, nesting.creator_id(c));
  return parents;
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

std::optional<std::pair<const CanvasCard*, std::size_t>> next_node_with_root_index(NodeWithRootWalk& walk) {
  while (walk.sub_at >= walk.sub.size()) {
    if (walk.next >= walk.roots.size()) return std::nullopt;
    walk.sub = collect_subtree(walk.roots[walk.next++]);
    walk.sub_at = 0;
  }
  return std::pair{walk.sub[walk.sub_at++], walk.next - 1};
}

std::vector<std::pair<const CanvasCard*, std::size_t>> list_nodes_with_top_index(std::span<const CanvasCard> tops) {
  std::vector<std::pair<const CanvasCard*, std::size_t>> out;
  NodeWithRootWalk walk{tops};
  while (const auto node = next_node_with_root_index(walk)) out.push_back(*node);
  return out;
}

bool is_deeper_entry_before(const DepthOfCard& a, const DepthOfCard& b) {
  if (a.second.has_value() != b.second.has_value()) return a.second.has_value();
  return a.second && *a.second > *b.second;
}

void sort_cards_deepest_first(std::vector<DepthOfCard>& cards) { std::ranges::stable_sort(cards, is_deeper_entry_before); }

std::vector<CanvasCard> collect_unmoved_cards(std::vector<std::optional<CanvasCard>>& slots) {
  std::vector<CanvasCard> out;
  for (auto& s : slots)
    if (s) out.push_back(std::move(*s));
  return out;
}

void permute_cards(std::vector<CanvasCard>& cards, std::span<const std::size_t> order) {
  // Each cycle of the permutation is followed once: its first card waits aside while every place
  // of the cycle takes the card it names.
  std::vector<std::uint8_t> done(cards.size(), 0);
  for (std::size_t start = 0; start < cards.size(); ++start) {
    if (done[start] || order[start] == start) continue;
    CanvasCard first = std::move(cards[start]);
    std::size_t at = start;
    while (order[at] != start) {
      cards[at] = std::move(cards[order[at]]);
      done[at] = 1;
      at = order[at];
    }
    cards[at] = std::move(first);
    done[at] = 1;
  }
}

std::vector<CanvasCard> take_cards_in_order(std::vector<std::optional<CanvasCard>>& slots,
                                            std::span<const std::size_t> indices) {
  std::vector<CanvasCard> out;
  for (std::size_t i : indices) {
    if (i >= slots.size() || !slots[i]) continue;
    out.push_back(std::move(*slots[i]));
    slots[i].reset();
  }
  return out;
}

}  // namespace state::canvas_provenance
