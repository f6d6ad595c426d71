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

namespace {

constexpr std::size_t kMaxAncestors = 65;

const records::DocumentEntry* find_first(std::span<const records::DocumentEntry> documents, std::string_view id) {
  for (const auto& d : documents)
    if (d.id == id) return &d;
  return nullptr;
}

}  // namespace

std::vector<records::DocumentEntry> collect_ancestors(std::span<const records::DocumentEntry> documents,
                                                      std::string_view id) {
  std::vector<records::DocumentEntry> out;
  const records::DocumentEntry* doc = find_first(documents, id);
  if (!doc || !doc->parent_id) return out;
  std::optional<std::string> parent = doc->parent_id;
  while (parent && out.size() < kMaxAncestors) {
    const records::DocumentEntry* up = find_first(documents, *parent);
    if (!up) break;
    out.push_back(*up);
    parent = up->parent_id;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace state::document_lookup
