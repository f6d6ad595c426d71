#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/documents.hpp"

// Finding one document among the lists of several workspaces.
namespace state::document_lookup {

// Documents grouped by the workspace they were listed for.
using DocumentGroup = std::pair<std::string, std::vector<records::DocumentEntry>>;

// The first entry with the id, through the groups of `first`, then those of `second`; none when
// neither holds it.
const records::DocumentEntry* find_document_by_id(std::span<const DocumentGroup> first,
                                                  std::span<const DocumentGroup> second, std::string_view id);

}  // namespace state::document_lookup
