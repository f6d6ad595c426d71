#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/workspaces.hpp"

// The small records the views keep of spaces instead of whole space summaries: where a space
// came from, the folders of draft spaces, and which spaces are the notes ("brain") space. Each is
// a copy, so it outlives the host's answer.
namespace state {

struct SpaceProvenance {
  std::string id;
  std::string name;
  std::optional<std::string> branch;
  std::optional<records::Creator> created_by;
  // The tabs an agent opened, by tab id; tabs the user opened are left out.
  std::unordered_map<std::string, records::Creator> tab_creators;
  bool operator==(const SpaceProvenance&) const = default;

  static SpaceProvenance from_space(const records::SpaceSummary& space);
};

}  // namespace state

namespace state::canvas {

// The tabs of a space that an agent opened, each tab's id to a copy of its creator; tabs the user
// opened are left out, and a later tab with the same id replaces an earlier one.
std::unordered_map<std::string, records::Creator> collect_tab_creators(const std::vector<records::TabSummary>& tabs);

}  // namespace state::canvas
