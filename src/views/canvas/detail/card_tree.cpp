#include "views/canvas/detail/card_tree.hpp"

namespace state::canvas {

std::size_t card_depths(const std::vector<std::string>& tab_ids,
                        const std::unordered_map<std::string, std::optional<std::string>>& parents, std::size_t start_index,
                        std::vector<std::pair<std::size_t, std::size_t>>& out) {
  for (std::size_t i = 0; i < tab_ids.size(); ++i) {
    std::size_t depth = 0;
    auto it = parents.find(tab_ids[i]);
    // The bound guards against a loop the caller promised away.
    while (it != parents.end() && it->second && depth <= parents.size()) {
      ++depth;
      it = parents.find(*it->second);
    }
    out.emplace_back(depth, start_index + i);
  }
  return out.size();
}

}  // namespace state::canvas
