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

void index_draft_paths(const std::vector<records::SpaceSummary>& spaces, std::unordered_map<std::string, std::string>& out) {
  for (const auto& space : spaces)
    if (space.draft) out.insert_or_assign(space.id, space.path);
}

void index_brain_spaces_by_id(const std::vector<records::SpaceSummary>& spaces, const std::optional<std::string>& value,
                              std::unordered_map<std::string, std::optional<std::string>>& out) {
  for (const auto& space : spaces)
    if (space.kind == records::SpaceKind::Brain) out.insert_or_assign(space.id, value);
}

}  // namespace state
