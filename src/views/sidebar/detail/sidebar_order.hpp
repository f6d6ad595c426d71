#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "records/conversations.hpp"
#include "records/discovery.hpp"
#include "records/pulls.hpp"
#include "records/running.hpp"
#include "records/workspaces.hpp"

// The sidebar's selections and orders: its sections, folds, agents by tab, blocked
// agents, discovered repositories, agent marker dots, pull-request badges and status texts, and
// which running things it lists.
namespace views::order::sidebar {

enum class SidebarSection : std::uint8_t { Spaces, Agents, Pulls, Running };
std::string_view section_name(SidebarSection section);

// One thing the running section lists.
struct RunningThing {
  std::uint8_t kind = 0;  // 0 process, 1 container, 2 build
  std::variant<const records::RunningProcess*, const records::RunningContainer*, const records::RunningBuild*> record;
  const std::string* space_id = nullptr;
};

// The first record of each listed space that has one, in space order.
template <typename Record>
std::vector<std::pair<const records::SpaceSummary*, const Record*>> join_spaces_with(
    std::span<const records::SpaceSummary* const> spaces, std::span<const Record> records) {
  std::unordered_map<std::string_view, const Record*> first;
  for (const auto& r : records) first.try_emplace(r.space_id, &r);
  std::vector<std::pair<const records::SpaceSummary*, const Record*>> out;
  for (const auto* s : spaces)
    if (auto it = first.find(s->id); it != first.end()) out.emplace_back(s, it->second);
  return out;
}

using SpaceRunningPair = std::pair<const records::SpaceSummary*, const records::SpaceRunning*>;
using SpacePullGroupPair = std::pair<const records::SpaceSummary*, const records::PullRequestGroup*>;

}  // namespace views::order::sidebar
