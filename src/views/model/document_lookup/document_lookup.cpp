/*
 * Scans the two sets of groups in order with a plain linear search. The returned pointer aims into
 * the caller's vectors, so it holds while those stay unchanged.
 */
#include "views/model/document_lookup/document_lookup.hpp"

#include <algorithm>
#include <optional>

namespace state::document_lookup {

const records::DocumentEntry* find_document_by_id(std::span<const DocumentGroup> first,
                                                  std::span<const DocumentGroup> second, std::string_view id) {
  for (const auto groups : {first, second})
    for (const auto& [workspace, documents] : groups)
      for (const auto& document : documents)
        if (document.id == id) return &document;
  return nullptr;
}

}  // namespace state::document_lookup
