#include "views/canvas/detail/canvas_provenance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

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

void collect_descendants(std::size_t item, std::span<const std::optional<std::size_t>> parents,
                         std::vector<std::uint8_t>& visited, std::vector<std::size_t>& out) {
  if (visited[item]) return;
  visited[item] = 1;
  out.push_back(item);
  for (std::size_t j = 0; j < parents.size(); ++j)
    if (parents[j] == item) collect_descendants(j, parents, visited, out);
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

// Every card of every tree in pre-order, with the index of its top-level card.
struct Candidate {
  const CanvasCard* card;
  std::size_t top;
};
std::vector<Candidate> candidates_of(const std::vector<CanvasCard>& cards) {
  std::vector<Candidate> out;
  for (std::size_t i = 0; i < cards.size(); ++i)
    for (const auto* c : collect_subtree(cards[i])) out.push_back({c, i});
  return out;
}

// The first candidate matching the top-level card's creator, when it lies in another tree.
std::optional<Candidate> creator_of(std::size_t index, const std::vector<CanvasCard>& cards,
                                    const std::vector<Candidate>& candidates) {
  const auto& creator = cards[index].creator;
  if (!creator) return std::nullopt;
  for (const auto& c : candidates) {
    if (!matches_creator(*c.card, *creator)) continue;
    if (c.top == index) return std::nullopt;
    return c;
  }
  return std::nullopt;
}

}  // namespace

std::vector<CanvasCard> order_by_provenance(const std::vector<CanvasCard>& cards) {
  const auto candidates = candidates_of(cards);
  std::vector<std::optional<std::size_t>> parent(cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (auto c = creator_of(i, cards, candidates)) parent[i] = c->top;
  std::vector<std::uint8_t> visited(cards.size(), 0);
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (!parent[i]) collect_descendants(i, parent, visited, order);
  for (std::size_t i = 0; i < cards.size(); ++i) collect_descendants(i, parent, visited, order);
  std::vector<CanvasCard> out;
  out.reserve(cards.size());
  for (auto i : order) out.push_back(cards[i]);
  return out;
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
  TextMap band_of_top;
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (const auto& id : rows[i].root_ids) band_of_top.insert_or_assign(id, std::to_string(i));
  auto& band_of = out.band_of.emplace();
  for (const auto& p : placed) {
    const auto top = out.top_of.find(p.card.id);
    const auto band = band_of_top.find(top == out.top_of.end() ? p.card.id : top->second);
    if (band == band_of_top.end()) continue;
    band_of.emplace(p.card.id, band->second);
    out.bands[band->second].push_back(p.card.id);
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

std::pair<std::vector<CanvasCard>, std::unordered_map<std::string, std::string>> nest_by_provenance(
    std::vector<CanvasCard> cards) {
  std::unordered_map<std::string, std::string> parents;
  const auto candidates = candidates_of(cards);
  struct Created {
    std::string id;          // the created space's card
    std::string creator_id;  // the card of the agent that created it
    std::string creator_top;
    std::size_t depth = 0;
  };
  std::vector<std::optional<Candidate>> creator(cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i) creator[i] = creator_of(i, cards, candidates);
  // Each card's depth: creators followed up to a card without one (0 for that card itself); none
  // for a walk that comes back, a cycle. The cards that move are those with a depth above 0.
  std::vector<std::optional<std::uint64_t>> depths(cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i) {
    if (!creator[i]) {
      depths[i] = 0;
      continue;
    }
    std::vector<bool> seen(cards.size(), false);
    seen[i] = true;
    std::uint64_t depth = 0;
    std::size_t at = i;
    bool cycle = false;
    while (creator[at]) {
      at = creator[at]->top;
      ++depth;
      if (seen[at]) {
        cycle = true;
        break;
      }
      seen[at] = true;
    }
    if (!cycle) depths[i] = depth;
  }
  std::vector<Created> moves;
  for (const std::size_t i : positions_with_value(depths, 0, cards.size()))
    moves.push_back({cards[i].id, creator[i]->card->id, cards[creator[i]->top].id, static_cast<std::size_t>(*depths[i])});
  std::stable_sort(moves.begin(), moves.end(), [](const Created& a, const Created& b) { return a.depth > b.depth; });
  for (const auto& move : moves) {
    const auto from = std::find_if(cards.begin(), cards.end(), [&](const CanvasCard& c) { return c.id == move.id; });
    if (from == cards.end()) continue;
    const auto place = static_cast<std::size_t>(from - cards.begin());
    CanvasCard taken = std::move(*from);
    cards.erase(from);
    const auto top = std::find_if(cards.begin(), cards.end(), [&](const CanvasCard& c) { return c.id == move.creator_top; });
    CanvasCard* target = nullptr;
    if (top != cards.end()) {
      auto find = [&](auto& self, CanvasCard& c) -> CanvasCard* {
        if (c.id == move.creator_id) return &c;
        for (auto& child : c.children)
          if (auto* hit = self(self, child)) return hit;
        return nullptr;
      };
      target = find(find, *top);
    }
    if (!target) {
      cards.insert(cards.begin() + static_cast<std::ptrdiff_t>(std::min(place, cards.size())), std::move(taken));
      continue;
    }
    parents.emplace(taken.id, move.creator_id);
    target->children.push_back(std::move(taken));
  }
  return {std::move(cards), std::move(parents)};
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
