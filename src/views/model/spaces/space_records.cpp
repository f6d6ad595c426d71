/*
 * Builds a space's provenance record from its summary, gathering the tab creators in one pass over
 * the space's own tabs; the tabs of its children are not walked.
 */
#include "views/model/spaces/space_records.hpp"

namespace state {

SpaceProvenance SpaceProvenance::from_space(const records::SpaceSummary& space) {
  SpaceProvenance out;
  out.id = space.id;
  out.name = space.name;
  // A space without git data leaves the branch unset.
  if (space.git) out.branch = space.git->branch;
  out.created_by = space.created_by;
  out.tab_creators = canvas::collect_tab_creators(space.tabs);
  return out;
}

std::unordered_map<std::string, records::Creator> canvas::collect_tab_creators(const std::vector<records::TabSummary>& tabs) {
  std::unordered_map<std::string, records::Creator> out;
  for (const auto& tab : tabs)
    if (tab.created_by) out.insert_or_assign(tab.id, *tab.created_by);
  return out;
}

}  // namespace state
