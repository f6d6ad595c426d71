#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/documents.hpp"

// The documents of one workspace as a tree: each names its parent, siblings stand by position. The
// sidebar draws and changes its copy through these, and pages find a document's folders with them.
namespace views::order::document_tree {

using records::DocumentEntry;

struct DocumentTreeRow {
  DocumentEntry document;
  std::size_t depth = 0;
  bool operator==(const DocumentTreeRow&) const = default;
};

enum class DropZone : std::uint8_t { Before = 0, After = 1, Into = 2 };

struct DocumentPlacement {
  std::optional<std::string> parent;  // none: the top level
  std::optional<std::string> before;  // none: the end
  bool operator==(const DocumentPlacement&) const = default;
};

// A row the tree shows: the document, its depth, and whether it stands open (a folder whose
// children follow it, one level deeper).
struct ShownRow {
  const DocumentEntry* document = nullptr;
  std::size_t depth = 0;
  bool open = false;
};
// The rows the tree shows, picked from the ordered rows of `DocumentEntry::order_as_tree`: each
// root, and the children of every open folder; a closed row (a closed folder, or a document that
// others name as their parent) shows none of what lies below it, except the `selected` document,
// which then follows it as its one child, closed. The rows point into `ordered`.
std::vector<ShownRow> shown_rows(std::span<const DocumentTreeRow> ordered, std::span<const std::string_view> open_folders,
                                 std::optional<std::string_view> selected);


}  // namespace views::order::document_tree
