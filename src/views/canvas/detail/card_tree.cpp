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

namespace state::canvas_provenance {

std::optional<std::size_t> parent_of(const std::vector<AgentCard>& cards, const std::vector<std::size_t>& candidates,
                                     std::size_t i) {
  const auto& creator = cards[i].creator;
  if (!creator) return std::nullopt;
  std::optional<std::size_t> match;
  for (const std::size_t c : candidates) {
    const AgentCard& card = cards[c];
    if (!card.candidate) continue;
    if (creator->conversation_id) {
      if (card.conversation_id == creator->conversation_id) {
        match = c;
        break;
      }
    } else if (creator->tab_id && card.tab_id == creator->tab_id && !card.conversation_id) {
      match = c;
      break;
    }
  }
  if (match == i) return std::nullopt;
  return match;
}

std::size_t parent_titles(const std::vector<AgentCard>& cards, const std::vector<std::size_t>& candidates,
                          std::vector<std::optional<std::pair<std::string, std::size_t>>>& out) {
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const auto parent = parent_of(cards, candidates, i);
    if (parent) out.emplace_back(std::pair{cards[*parent].title, *parent});
    else out.emplace_back(std::nullopt);
  }
  return out.size();
}

std::size_t parent_links(const std::vector<AgentCard>& cards, const std::vector<std::size_t>& candidates,
                         std::vector<std::pair<bool, std::size_t>>& out) {
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const auto parent = parent_of(cards, candidates, i);
    out.emplace_back(parent.has_value(), parent.value_or(0));
  }
  return out.size();
}

}  // namespace state::canvas_provenance
