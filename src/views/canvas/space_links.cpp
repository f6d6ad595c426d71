// The links from an agent's card to the spaces it created: which cards they join and the way each
// runs round the cards of the grid and free arrangements.

#include <algorithm>
#include <limits>

#include "views/canvas/agent_canvas.hpp"
#include "views/canvas/detail/canvas_lists.hpp"
#include "views/canvas/detail/canvas_order.hpp"
#include "views/canvas/detail/canvas_provenance.hpp"

namespace views::canvas {

namespace sc = state::canvas;
namespace prov = state::canvas_provenance;

namespace {

const std::string* key_of(const prov::TextMap& map, const std::string& id) {
  const auto it = map.find(id);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

void AgentCanvas::route_link(const prov::LinkRouting& routing, const prov::CanvasNode& source,
                             const prov::CanvasNode& target, std::vector<std::vector<sc::CanvasPoint>>& links) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Out past every card of the source's lane, so that the run down stays clear of its branch.
  float lane_right = source.x + source.width;
  if (const std::string* lane = key_of(routing.lane_of, source.id))
    for (const auto& [id, node] : routing.nodes)
      if (const std::string* other = key_of(routing.lane_of, id); other && *other == *lane)
        lane_right = std::max(lane_right, node.x + node.width);
  const float a = lane_right + 12, exit_y = source.y + 20;

  const std::string* source_band = routing.band_of ? key_of(*routing.band_of, source.id) : nullptr;
  const std::string* target_band = routing.band_of ? key_of(*routing.band_of, target.id) : nullptr;
  // A target without a fixed anchor is reached from left of its band's cards.
  float d = target.x;
  if (!target.fixed_anchor) {
    d = inf;
    for (const auto& [id, node] : routing.nodes) {
      const std::string* band = routing.band_of ? key_of(*routing.band_of, id) : nullptr;
      const bool alike = !routing.band_of || (target_band ? band && *band == *target_band : !band);
      if (alike) d = std::min(d, node.x);
    }
  }
  d -= 12;
  const float e = target.fixed_anchor ? target.y + 20 : target.y + target.height / 2;

  std::vector<sc::CanvasPoint> route{{source.x + source.width, exit_y}, {a, exit_y}};
  const auto source_record = source_band ? routing.bands.find(*source_band) : routing.bands.end();
  const auto target_record = target_band ? routing.bands.find(*target_band) : routing.bands.end();
  if (source_record == routing.bands.end() || target_record == routing.bands.end()) {
    route.push_back({a, routing.bottom_gutter});
    route.push_back({d, routing.bottom_gutter});
  } else {
    float lowest = -inf;
    for (const auto& id : source_record->second) {
      const auto& node = routing.nodes.at(id);
      lowest = std::max(lowest, node.y + node.height);
    }
    const float corridor = lowest + 36;
    route.push_back({a, corridor});
    if (*source_band == *target_band) {
      route.push_back({d, corridor});
    } else {
      // Another band is reached round by the left gutter and the gap above it, so that the climb
      // passes no other band's cards.
      float highest = inf;
      for (const auto& id : target_record->second) highest = std::min(highest, routing.nodes.at(id).y);
      route.push_back({routing.left_gutter, corridor});
      route.push_back({routing.left_gutter, highest - 36});
      route.push_back({d, highest - 36});
    }
  }
  route.push_back({d, e});
  route.push_back({target.x, e});
  links.push_back(std::move(route));
}

std::pair<std::vector<sc::ConnectorPath>, std::vector<sc::ConnectorPath>> AgentCanvas::partition_links_by_emphasis(
    std::span<const sc::ConnectorPath> paths, std::span<const std::pair<std::string, std::string>> pairs,
    const sc::TextPairs& emphasised) {
  std::pair<std::vector<sc::ConnectorPath>, std::vector<sc::ConnectorPath>> out;
  const std::size_t n = std::min(paths.size(), pairs.size());
  for (std::size_t i = 0; i < n; ++i) (emphasised.contains(pairs[i]) ? out.first : out.second).push_back(paths[i]);
  return out;
}

}  // namespace views::canvas

namespace state::canvas_provenance {

namespace sc = state::canvas;

std::vector<sc::CardLink> compute_links(const std::vector<sc::CanvasCard>& cards, std::span<const sc::PlacedCard> placed,
                                        std::span<const sc::LayoutRow> rows) {
  const auto routing = build_link_routing(cards, placed, rows);
  std::unordered_set<std::string> placed_ids;
  for (const auto& p : placed) placed_ids.insert(p.card.id);
  // A creating agent is a tab or pane card; placements come in the trees' pre-order.
  std::vector<const sc::CanvasCard*> placed_cards;
  for (const auto* p : sc::collect_card_placements(placed)) placed_cards.push_back(&p->card);
  std::vector<sc::CardLink> links;
  std::vector<std::vector<sc::CanvasPoint>> routes;
  for (const auto& created : cards) {
    if (!placed_ids.contains(created.id) || !created.creator) continue;
    const auto* maker = find_creator_card(*created.creator, placed_cards);
    if (!maker || routing.top_of.at(maker->id) == created.id) continue;
    // The cards of the created space that the same agent made light up with the link.
    std::vector<std::string> facts =
        sc::collect_scope_card_ids_in_set(collect_subtree(created), *created.creator, placed_ids);
    views::canvas::AgentCanvas::route_link(routing, routing.nodes.at(maker->id), routing.nodes.at(created.id), routes);
    links.push_back({maker->id + ">" + created.id, maker->id, created.id, std::move(facts), round_corners(routes.back())});
  }
  return links;
}

}  // namespace state::canvas_provenance
