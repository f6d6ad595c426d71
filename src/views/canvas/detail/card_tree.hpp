#pragma once

#include <cstddef>
#include <unordered_map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/tabs.hpp"

// The agent canvas's passes over its cards: how deep each tab card sits in the tab tree, and
// which card created each agent card. Each appends one output per card, in the cards' order, to
// the caller's list and returns its new length.
namespace state::canvas {

// (depth, card index): the parent steps up to a tab without a parent. `parents` holds every
// card's tab id, and every parent named is a key of it too; the chains end.
std::size_t card_depths(const std::vector<std::string>& tab_ids,
                        const std::unordered_map<std::string, std::optional<std::string>>& parents, std::size_t start_index,
                        std::vector<std::pair<std::size_t, std::size_t>>& out);

}  // namespace state::canvas

namespace state::canvas_provenance {

struct AgentCard {
  std::optional<std::string> conversation_id;
  std::optional<std::string> tab_id;
  bool candidate = false;  // may be named as a parent
  std::string title;
  std::optional<records::Creator> creator;
};

// The parent of `cards[i]` among `candidates` (indices into `cards`): by the creator's
// conversation when it names one, else by its tab among the terminal agents; never itself.
std::optional<std::size_t> parent_of(const std::vector<AgentCard>& cards, const std::vector<std::size_t>& candidates,
                                     std::size_t i);

std::size_t parent_titles(const std::vector<AgentCard>& cards, const std::vector<std::size_t>& candidates,
                          std::vector<std::optional<std::pair<std::string, std::size_t>>>& out);
// (has a parent, its index); the index means nothing without a parent.
std::size_t parent_links(const std::vector<AgentCard>& cards, const std::vector<std::size_t>& candidates,
                         std::vector<std::pair<bool, std::size_t>>& out);

}  // namespace state::canvas_provenance
