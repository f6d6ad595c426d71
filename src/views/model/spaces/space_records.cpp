#include "views/model/spaces/space_records.hpp"

namespace state {

SpaceProvenance SpaceProvenance::from_space(const records::SpaceSummary& space) {
  SpaceProvenance out;
  out.id = space.id;
  out.name = space.name;
  if (space.git) out.branch = space.git->branch;
  out.created_by = space.created_by;
  for (const auto& tab : space.tabs)
    if (tab.created_by) out.tab_creators.insert_or_assign(tab.id, *tab.created_by);
  return out;
}

}  // namespace state
