#pragma once

#include <cstddef>
#include <unordered_map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How deep each tab card of the agent canvas sits in the tab tree. Which card created which is
// found by the canvas's provenance code (canvas_provenance.hpp), by conversation, else by pane.
namespace state::canvas {

// (depth, card index): the parent steps up to a tab without a parent. `parents` holds every
// card's tab id, and every parent named is a key of it too; the chains end.
std::size_t card_depths(const std::vector<std::string>& tab_ids,
                        const std::unordered_map<std::string, std::optional<std::string>>& parents, std::size_t start_index,
                        std::vector<std::pair<std::size_t, std::size_t>>& out);

}  // namespace state::canvas
