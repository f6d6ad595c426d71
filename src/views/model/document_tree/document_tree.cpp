/*
 * Turns a flat list of documents, linked by parent ids, into tree rows and moves documents within
 * it. `order_as_tree` gives depth-first rows, which `shown_rows` cuts down to what the open
 * folders reveal; `place_drop` turns a drop into a parent and a following sibling, and
 * `apply_move` turns such a pair into a position number. Lookups by id are linear and take the
 * first match. Parent ids may name a missing document or form a cycle, so the walks up end at a
 * missing parent or after a bounded number of steps.
 */
#include "views/model/document_tree/document_tree.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "views/model/order/names.hpp"

namespace views::order::document_tree {

namespace {

constexpr std::size_t kMaxAncestors = 65;

bool same_parent(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a == b; }

const DocumentEntry* find_first(std::span<const DocumentEntry> documents, std::string_view id) {
  for (const auto& d : documents)
    if (d.id == id) return &d;
  return nullptr;
}

// The moved document is left out, so the neighbours are those it will stand between after the
// move. The pointers aim into `documents`.
std::vector<const DocumentEntry*> sorted_siblings(std::span<const DocumentEntry> documents,
                                                  const std::optional<std::string>& parent, std::string_view moved) {
  auto siblings = DocumentEntry::select_siblings(documents, parent, moved);
  DocumentEntry::sort_siblings(siblings);
  return siblings;
}


}  // namespace

std::vector<ShownRow> shown_rows(std::span<const DocumentTreeRow> ordered, std::span<const std::string_view> open_folders,
                                 std::optional<std::string_view> selected) {
  // Asked once a folder: hashed, so that thousands of open folders stay cheap.
  const std::unordered_set<std::string_view> open_set(open_folders.begin(), open_folders.end());
  std::vector<ShownRow> out;
  // The depth of the closed row whose descendants are being passed over, and whether the selected
  // document already stands under it.
  bool hiding = false;
  std::size_t hidden_below = 0;
  bool selected_placed = false;
  for (const auto& row : ordered) {
    const auto& doc = row.document;
    // Rows come parent first, so the rows deeper than the closed one, up to the next at its depth
    // or above, lie under it.
    if (hiding && row.depth > hidden_below) {
      if (!selected_placed && selected && doc.id == *selected) {
        // With a closed folder A at depth 0, B at 1 and the selected C at 2, C is shown at depth 1
        // right after A.
        out.push_back({&doc, hidden_below + 1, false});
        selected_placed = true;
      }
      continue;
    }
    selected_placed = false;
    const bool open = doc.kind == records::DocumentKind::Folder && open_set.contains(doc.id);
    out.push_back({&doc, row.depth, open});
    hiding = !open;
    hidden_below = row.depth;
  }
  return out;
}

}  // namespace views::order::document_tree

namespace records {

// Stable, so documents equal in position and creation time keep their list order.
void DocumentEntry::sort_siblings(std::vector<const DocumentEntry*>& siblings) {
  std::stable_sort(siblings.begin(), siblings.end(), [](const auto* a, const auto* b) { return DocumentEntry::is_sibling_before(*a, *b); });
}

std::vector<const DocumentEntry*> DocumentEntry::select_children(std::span<const DocumentEntry> documents,
                                                                 std::size_t first, std::size_t last, const std::optional<std::string>& parent) {
  std::vector<const DocumentEntry*> out;
  last = std::min(last, documents.size());
  for (std::size_t i = first; i < last; ++i)
    if (views::order::document_tree::same_parent(documents[i].parent_id, parent)) out.push_back(&documents[i]);
  return out;
}

std::vector<const DocumentEntry*> DocumentEntry::select_siblings(std::span<const DocumentEntry> documents,
                                                                 const std::optional<std::string>& parent,
                                                                 std::string_view id) {
  std::vector<const DocumentEntry*> out;
  for (const auto& d : documents)
    if (views::order::document_tree::same_parent(d.parent_id, parent) && d.id != id) out.push_back(&d);
  return out;
}

// None refuses the drop: the target is unknown, a drop into it meets something that is no folder,
// or the new parent lies in the moved document's own subtree. Nothing is changed here; the result
// fits the parameters of `apply_move`.
std::optional<views::order::document_tree::DocumentPlacement> DocumentEntry::place_drop(
    std::span<const DocumentEntry> documents, std::string_view moved, std::string_view target,
    views::order::document_tree::DropZone zone) {
  using namespace views::order::document_tree;
  const DocumentEntry* t = find_first(documents, target);
  if (!t) return std::nullopt;
  DocumentPlacement placement;
  switch (zone) {
    case DropZone::Before:
      placement = {t->parent_id, t->id};
      break;
    case DropZone::After: {
      placement.parent = t->parent_id;
      // The place after the target is given as the place before its next sibling. After the last
      // sibling there is none, and `before` stays empty for the end.
      const auto siblings = sorted_siblings(documents, t->parent_id, moved);
      for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == t && i + 1 < siblings.size()) placement.before = siblings[i + 1]->id;
      break;
    }
    default:
      if (t->kind != records::DocumentKind::Folder) return std::nullopt;
      placement.parent = t->id;
      break;
  }
  if (!placement.parent) return placement;
  // Not into its own subtree. The walk up is bounded as the ancestors are, so a parent cycle that
  // does not hold the moved document ends it; the move then stands.
  std::optional<std::string> at = placement.parent;
  for (std::size_t steps = 0; at && steps <= kMaxAncestors; ++steps) {
    // With A holding B and B holding C, a drop of A into C walks C, B, A and is refused. Starting
    // at the new parent itself also refuses a folder dropped into itself.
    if (*at == moved) return std::nullopt;
    const DocumentEntry* up = find_first(documents, *at);
    if (!up) break;
    at = up->parent_id;
  }
  return placement;
}

// Writes the moved document alone: positions are fractions, so no sibling needs a new number. An
// unknown `moved` changes nothing.
void DocumentEntry::apply_move(std::vector<DocumentEntry>& documents, std::string_view moved,
                               const std::optional<std::string>& parent, const std::optional<std::string>& before) {
  using namespace views::order::document_tree;
  const auto siblings = sorted_siblings(documents, parent, moved);
  // The end is the default, and it stays when `before` is not among the siblings.
  double position = siblings.empty() ? 1.0 : siblings.back()->position + 1.0;
  if (before) {
    for (std::size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i]->id != *before) continue;
      const double p = siblings[i]->position;
      // Between siblings at 2.0 and 3.0 the result is 2.5; before a first one at 1.0, q is 0.0 and
      // the result 0.5.
      const double q = i == 0 ? p - 1.0 : siblings[i - 1]->position;
      position = (p + q) / 2.0;
      break;
    }
  }
  for (auto& d : documents) {
    if (d.id != moved) continue;
    d.parent_id = parent;
    d.position = position;
    return;
  }
}

}  // namespace records

bool records::DocumentEntry::is_sibling_before(const DocumentEntry& a, const DocumentEntry& b) {
  using views::order::total_order_key;
  const auto pa = total_order_key(a.position), pb = total_order_key(b.position);
  if (pa != pb) return pa < pb;
  return a.created_at < b.created_at;
}

std::vector<records::DocumentEntry> records::DocumentEntry::collect_ancestors(std::span<const DocumentEntry> documents,
                                                                           std::string_view id) {
  using namespace views::order::document_tree;
  std::vector<DocumentEntry> out;
  const DocumentEntry* doc = find_first(documents, id);
  if (!doc || !doc->parent_id) return out;
  std::optional<std::string> parent = doc->parent_id;
  // Gathers from the nearest parent up, and the reversal at the end puts the topmost first: for C
  // under B under A, it gathers B, A and returns A, B.
  while (parent && out.size() < kMaxAncestors) {
    const DocumentEntry* up = find_first(documents, *parent);
    if (!up) break;
    out.push_back(*up);
    parent = up->parent_id;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// `rows` is the function's own copy, so ids can be moved out of it. Ancestors are looked up in
// `documents`, which must still hold the removed document, or nothing below it would be found.
std::vector<std::string> records::DocumentEntry::collect_subtree_ids(
    std::vector<views::order::document_tree::DocumentTreeRow> rows, std::string_view removed_id,
    std::span<const DocumentEntry> documents) {
  std::vector<std::string> out;
  for (auto& row : rows) {
    if (row.document.id == removed_id) {
      out.push_back(std::move(row.document.id));
      continue;
    }
    const auto ancestors = collect_ancestors(documents, row.document.id);
    if (std::ranges::any_of(ancestors, [&](const DocumentEntry& a) { return a.id == removed_id; }))
      out.push_back(std::move(row.document.id));
  }
  return out;
}

// One entry for each document, at the same index. A parent missing from `ids` counts as none, so
// the document becomes a root and is not lost from the tree. The views point into `documents`.
std::vector<std::optional<std::string_view>> records::DocumentEntry::resolve_parents(
    std::span<const DocumentEntry> documents, const std::unordered_set<std::string_view>& ids) {
  std::vector<std::optional<std::string_view>> out;
  out.reserve(documents.size());
  for (const auto& d : documents) {
    if (d.parent_id && ids.contains(*d.parent_id)) out.emplace_back(*d.parent_id);
    else out.emplace_back(std::nullopt);
  }
  return out;
}

std::vector<views::order::document_tree::DocumentTreeRow> records::DocumentEntry::order_as_tree(
    std::span<const DocumentEntry> documents) {
  using namespace views::order::document_tree;
  std::unordered_set<std::string_view> ids;
  for (const auto& d : documents) ids.insert(d.id);
  const auto parents = resolve_parents(documents, ids);

  // Where each parent's children stand in the list, first to last, found in one pass: a document's
  // children are then picked from that stretch alone rather than from the whole list.
  std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> children_at;
  std::vector<const DocumentEntry*> roots;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const auto& d = documents[i];
    if (!parents[i]) {
      roots.push_back(&d);
      continue;
    }
    // Children of one parent at 2, 5 and 9 give the stretch from 2 up to 10: the first sets both
    // ends, the later ones move the end.
    const auto [it, added] = children_at.try_emplace(*parents[i], i, i + 1);
    it->second.second = i + 1;
  }
  DocumentEntry::sort_siblings(roots);

  std::vector<DocumentTreeRow> rows;
  auto stack = DocumentEntry::seed_tree_stack<const DocumentEntry*>(roots);
  // The row count bounds the walk: with repeated ids a document could be its own child, and the
  // stack would not run empty.
  while (!stack.empty() && rows.size() <= documents.size()) {
    auto [doc, depth] = stack.back();
    stack.pop_back();
    rows.push_back({*doc, depth});
    if (rows.size() > documents.size()) break;
    auto it = children_at.find(doc->id);
    if (it == children_at.end()) continue;
    auto kids = DocumentEntry::select_children(documents, it->second.first, it->second.second, doc->id);
    DocumentEntry::sort_siblings(kids);
    // Pushed last to first, so that the first child is popped next and its whole subtree comes
    // before its siblings.
    for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.emplace_back(*k, depth + 1);
  }
  return rows;
}

