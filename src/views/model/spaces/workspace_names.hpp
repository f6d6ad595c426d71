#pragma once

#include <span>

#include "records/workspaces.hpp"

// The workspaces' names by id, as the tab strip, the page factory, the sidebar and the documents
// lists look them up.
namespace state {

// Files each workspace's name under its id; a later workspace with the same id replaces the
// earlier name. `Map` is any map from text (or text view) to text (or text view); views keep
// pointing into `workspaces`.
template <class Map>
void extend_id_to_name_map(std::span<const records::WorkspaceSummary> workspaces, Map& names) {
  for (const auto& w : workspaces)
    names.insert_or_assign(typename Map::key_type(w.id), typename Map::mapped_type(w.name));
}

}  // namespace state
