/*
 * Places graph nodes by simulating forces: links act as springs, all nodes push each other apart,
 * and a weak pull draws them to the origin. make builds the state, reusing positions from an
 * earlier layout by id; tick advances it one step and settle runs ticks until alpha, which scales
 * the forces, falls below kRestAlpha.
 */
#include "views/pages/graph/graph_layout.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace state::graph_layout {

void seed_positions(const std::vector<std::string>& names, std::size_t start,
                    const std::unordered_map<std::string_view, NodeState>& previous, std::vector<NodeState>& out) {
  for (std::size_t j = 0; j < names.size(); ++j) {
    // A known node keeps its velocity as well as its position.
    if (const auto it = previous.find(names[j]); it != previous.end()) {
      out.push_back(it->second);
      continue;
    }
    // New nodes lie on a spiral by their place in the list: i = 0 gives (7.07, 0), i = 1 about
    // (-9.03, 8.27), so no two start on one spot.
    const double i = static_cast<double>(start + j);
    const double angle = i * std::numbers::pi * 0.763932;
    const double r = 10 * std::sqrt(i + 0.5);
    out.push_back({static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)), 0, 0});
  }
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> collect_edge_indices(
    const std::vector<records::WorkspaceGraphEdge>& edges,
    const std::unordered_map<std::string_view, std::uint32_t>& node_places) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const auto& e : edges) {
    const auto s = node_places.find(e.source), t = node_places.find(e.target);
    // An edge with an unlisted end is dropped, so tick can index nodes unchecked.
    if (s != node_places.end() && t != node_places.end()) out.emplace_back(s->second, t->second);
  }
  return out;
}

std::unordered_map<std::string_view, NodeState> index_previous_positions(const std::vector<std::string>& ids,
                                                                         const std::vector<NodeState>& positions) {
  // The keys are views into ids, which must outlive the map.
  std::unordered_map<std::string_view, NodeState> out;
  const std::size_t n = std::min(ids.size(), positions.size());
  for (std::size_t i = 0; i < n; ++i) out.insert_or_assign(ids[i], positions[i]);
  return out;
}

GraphLayout GraphLayout::make(std::vector<std::string> ids, const std::vector<records::WorkspaceGraphEdge>& edges,
                              const GraphLayout* previous) {
  GraphLayout out;
  // An id listed twice stands at its last place.
  std::unordered_map<std::string_view, std::uint32_t> index;
  for (std::size_t i = 0; i < ids.size(); ++i) index[ids[i]] = static_cast<std::uint32_t>(i);
  out.links = collect_edge_indices(edges, index);
  const auto before = previous ? index_previous_positions(previous->ids, previous->nodes)
                               : std::unordered_map<std::string_view, NodeState>{};
  const bool some_new = std::ranges::any_of(ids, [&](const std::string& id) { return !before.contains(id); });
  // New nodes restart at full strength; otherwise the layout goes on from the alpha it had.
  out.alpha = !previous || some_new ? 1.0f : previous->alpha;
  out.nodes.reserve(ids.size());
  seed_positions(ids, 0, before, out.nodes);
  // While new nodes find their places, the ones already placed hold still.
  out.pinned.assign(ids.size(), 0);
  if (previous && some_new)
    for (std::size_t j = 0; j < ids.size(); ++j) out.pinned[j] = before.contains(ids[j]) ? 1 : 0;
  // Moved last, since the steps above read ids and index views its strings.
  out.ids = std::move(ids);
  return out;
}

void GraphLayout::tick() {
  alpha += (0 - alpha) * 0.0228f;
  const std::size_t n = nodes.size();
  std::vector<float> count(n, 0);
  // Counted in full first, because each spring below needs both ends' totals.
  for (const auto& [s, t] : links) {
    count[s] += 1;
    count[t] += 1;
  }
  for (const auto& [s, t] : links) {
    NodeState& a = nodes[s];
    NodeState& b = nodes[t];
    const float dx = (b.x + b.vx) - (a.x + a.vx), dy = (b.y + b.vy) - (a.y + a.vy);
    const float dist = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
    const float strength = 1 / std::max(std::min(count[s], count[t]), 1.0f);
    // Positive beyond a length of 60, drawing the ends together: at 90, with alpha and strength 1,
    // k is 1/3 and closes 30.
    const float k = (dist - 60) / dist * alpha * strength;
    // The end with fewer links moves more: with counts 10 and 1, b takes 10/11 of the correction.
    const float bias = count[s] / std::max(count[s] + count[t], 1.0f);
    b.vx -= dx * k * bias;
    b.vy -= dy * k * bias;
    a.vx += dx * k * (1 - bias);
    a.vy += dy * k * (1 - bias);
  }
  // The all-pairs push, over positions that do not move during it: read from plain arrays so
  // that the inner loop runs over contiguous floats.
  std::vector<float> px(n), py(n);
  for (std::size_t i = 0; i < n; ++i) {
    px[i] = nodes[i].x;
    py[i] = nodes[i].y;
  }
  const float push = alpha * -120.0f;
  for (std::size_t j = 0; j < n; ++j) {
    const float xj = px[j], yj = py[j];
    float fx = 0, fy = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const float dx = px[i] - xj, dy = py[i] - yj;
      // The floor of 1 limits the push at close range; a node's own term is zero, so it needs no
      // skip.
      const float f = push / std::max(dx * dx + dy * dy, 1.0f);
      fx += dx * f;
      fy += dy * f;
    }
    nodes[j].vx += fx;
    nodes[j].vy += fy;
  }
  const float pull = -0.08f * alpha;
  bool any_pinned = false;
  for (std::size_t j = 0; j < n; ++j) {
    NodeState& s = nodes[j];
    s.vx += s.x * pull;
    s.vy += s.y * pull;
    // Pinned nodes still act on the others but don't move.
    if (j < pinned.size() && pinned[j]) {
      s.vx = 0;
      s.vy = 0;
      any_pinned = true;
      continue;
    }
    s.vx *= 0.6f;
    s.vy *= 0.6f;
    s.x += s.vx;
    s.y += s.vy;
  }
  // Recentring would shift pinned nodes, and an empty graph would divide by zero.
  if (any_pinned || n == 0) return;
  float mx = 0, my = 0;
  for (const auto& s : nodes) {
    mx += s.x;
    my += s.y;
  }
  mx /= static_cast<float>(n);
  my /= static_cast<float>(n);
  for (auto& s : nodes) {
    s.x -= mx;
    s.y -= my;
  }
}

void GraphLayout::settle() {
  while (alpha >= kRestAlpha) tick();
  // Later ticks may then move and recentre every node.
  std::ranges::fill(pinned, std::uint8_t{0});
}

}  // namespace state::graph_layout
