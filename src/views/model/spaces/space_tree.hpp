#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "records/workspaces.hpp"

// The walks over a space and the spaces below it that the sidebar and the views around it share:
// looking a space or a tab up by id, and adding up the agent counts of a row and its subtree.
namespace state::space_tree {

// The first space with that id, depth first, a parent before its children.
const records::SpaceSummary* find_in_tree(std::string_view id, const records::SpaceSummary& root);

// (space id, tab id) when the space with `space_id` lists the tab and the tab names that space.
std::optional<std::pair<std::string, std::string>> find_tab_in_tree(const std::optional<std::string>& space_id,
                                                                    std::string_view tab_id,
                                                                    const records::SpaceSummary& root);

// Four counts added lane by lane.
struct RowCounts {
  std::array<std::uint32_t, 4> lanes{};
  RowCounts& operator+=(const RowCounts& o) {
    for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i] += o.lanes[i];
    return *this;
  }
  bool operator==(const RowCounts&) const = default;
};

// `start` plus the counts of `row` and of every space below it.
RowCounts sum_row_counts(const records::SpaceSummary& row, RowCounts start,
                         const std::function<RowCounts(const records::SpaceSummary&)>& count);

}  // namespace state::space_tree
