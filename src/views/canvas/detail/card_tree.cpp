#include "views/canvas/detail/card_tree.hpp"

#include <string_view>

namespace state::canvas {

std::size_t card_depths(const std::vector<std::string>& tab_ids,
                        const std::unordered_map<std::string, std::optional<std::string>>& parents, std::size_t start_index,
                        std::vector<std::pair<std::size_t, std::size_t>>& out) {
  // Each tab's depth is found once: a walk up stops at the first tab whose depth is known, so a
  // canvas of many tabs in long chains costs one step per tab, not one per tab and ancestor.
  struct Node {
    const std::optional<std::string>* parent = nullptr;
    std::optional<std::size_t> depth;
  };
  std::unordered_map<std::string_view, Node> nodes;
  nodes.reserve(parents.size());
  for (const auto& [id, parent] : parents) nodes.try_emplace(id, Node{&parent, std::nullopt});
  std::vector<Node*> path;
  out.reserve(out.size() + tab_ids.size());
  for (std::size_t i = 0; i < tab_ids.size(); ++i) {
    Node* at = &nodes[tab_ids[i]];
    // The bound guards against a loop the caller promised away.
    while (!at->depth && at->parent && *at->parent && path.size() <= parents.size()) {
      path.push_back(at);
      at = &nodes[**at->parent];
    }
    std::size_t depth = at->depth.value_or(0);
    at->depth = depth;
    while (!path.empty()) {
      path.back()->depth = ++depth;
      path.pop_back();
    }
    out.emplace_back(*nodes[tab_ids[i]].depth, start_index + i);
  }
  return out.size();
}

}  // namespace state::canvas
