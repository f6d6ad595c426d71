#pragma once

// A workspace's tree of documents and folders, what links to a document and its attachments.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/issues.hpp"

#include "records/enums_common.hpp"
#include "json/describe.hpp"

namespace views::order::document_tree {
struct DocumentTreeRow;
struct DocumentPlacement;
enum class DropZone : std::uint8_t;
}

namespace records {

struct DocumentLink {
  DocumentLinkKind kind = DocumentLinkKind::Group;
  std::string id;
  bool operator==(const DocumentLink&) const = default;
  // {"kind": the link kind's word, "id": the id}, as a document's change sends it.
  json::Value to_json_value() const;
};

struct DocumentEntry {
  std::string id;
  std::string workspace_id;
  std::optional<std::string> parent_id;
  DocumentKind kind = DocumentKind::Document;
  std::string title;
  std::vector<DocumentLink> links;
  double position = 0;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const DocumentEntry&) const = default;
  // The document's own members among the entries of a detail's object that the detail did not
  // take (`DocumentDetail`), read by the entry's table: other keys dropped, a key given twice or
  // a required one missing fails the read.
  static bool read_flattened(json::detail::ValueIn& in, json::Value& kept, DocumentEntry& out);
  // A copy of every document of lists grouped under a key (one group per workspace), group by
  // group, each in its own order; the keys are not kept.
  // The titles of the documents (folders left out), in order.
  static std::vector<std::string> collect_document_titles(const std::vector<DocumentEntry>& documents);
  // The link menu's documents: the first 40 of the workspace that are no folders, each titled
  // "Untitled" for a blank title; a choice hands the new link and `links` on to `add_link`.
  static std::vector<views::menu::MenuEntry> collect_link_entries(
      const std::vector<DocumentEntry>& documents, const std::string& workspace_id, const std::vector<IssueLink>& links,
      const std::function<void(IssueLink, std::vector<IssueLink>, ui::Window&, ui::App&)>& add_link);
  // The titles of one workspace's documents (folders left out), in order; none without a workspace.
  static std::vector<std::string> collect_workspace_document_titles(const std::vector<DocumentEntry>& documents,
                                                                    const std::optional<std::string>& workspace);
  static std::vector<DocumentEntry> collect_from_groups(
      const std::vector<std::pair<std::string, std::vector<DocumentEntry>>>& groups);
  // The entry changed last comes first.
  static bool is_before_by_updated_at(const DocumentEntry& a, const DocumentEntry& b) { return a.updated_at > b.updated_at; }
  // The latest update first, stably: equal times keep their order.
  static void insertion_sort_by_updated_at(std::vector<const DocumentEntry*>& documents);
  // Siblings by position in the total order of doubles, then the older first.
  static bool is_sibling_before(const DocumentEntry& a, const DocumentEntry& b);
  // Siblings in the order above, stably.
  static void sort_siblings(std::vector<const DocumentEntry*>& siblings);
  // The tree walk's first stack: the roots in reverse, each at depth 0, so that taking from the top
  // yields them in their given order.
  template <typename Root>
  static std::vector<std::pair<Root, std::size_t>> seed_tree_stack(std::span<const Root> roots) {
    std::vector<std::pair<Root, std::size_t>> stack;
    stack.reserve(roots.size());
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, 0);
    return stack;
  }
  // The documents in [first, last) whose parent is `parent` (an absent one matches an absent parent).
  static std::vector<const DocumentEntry*> select_children(std::span<const DocumentEntry> documents, std::size_t first,
                                                           std::size_t last, const std::optional<std::string>& parent);
  // The documents under `parent` other than `id`.
  static std::vector<const DocumentEntry*> select_siblings(std::span<const DocumentEntry> documents,
                                                           const std::optional<std::string>& parent, std::string_view id);
  // Where a dragged document lands on a row; none when it cannot go there (a document is no
  // folder, a folder cannot go into its own subtree).
  static std::optional<views::order::document_tree::DocumentPlacement> place_drop(
      std::span<const DocumentEntry> documents, std::string_view moved, std::string_view target,
      views::order::document_tree::DropZone zone);
  // Gives the moved document its new parent and a position between its new neighbours.
  static void apply_move(std::vector<DocumentEntry>& documents, std::string_view moved,
                         const std::optional<std::string>& parent, const std::optional<std::string>& before);
  // Each root (no parent, or one the list does not hold) followed by its subtree, siblings in the
  // order above, as (document, depth) rows. Documents on a parent cycle have no row.
  static std::vector<views::order::document_tree::DocumentTreeRow> order_as_tree(std::span<const DocumentEntry> documents);
  // Per document, in order: its parent id when it has one that `ids` holds, else none (a root).
  static std::vector<std::optional<std::string_view>> resolve_parents(std::span<const DocumentEntry> documents,
                                                                      const std::unordered_set<std::string_view>& ids);
  // The ancestors of a document, root first, its own parent last: its parent ids followed through
  // `documents` (the first entry of an id) until one is missing; at most 65, so a cycle ends.
  // The titles of the documents, in order: of a document's ancestors, root first, they make its
  // location once joined with " / ".
  static std::vector<std::string> collect_titles(std::span<const DocumentEntry> ancestors);
  static std::vector<DocumentEntry> collect_ancestors(std::span<const DocumentEntry> documents, std::string_view id);
  // What goes when `removed_id` is deleted: over the workspace's tree rows (`order_as_tree` of
  // `documents`), in tree order, the removed document and every document whose chain of parents
  // leads to it; a document whose chain breaks (a parent that is not listed) is not below it.
  static std::vector<std::string> collect_subtree_ids(std::vector<views::order::document_tree::DocumentTreeRow> rows,
                                                      std::string_view removed_id,
                                                      std::span<const DocumentEntry> documents);
};

// One document with its body; the document's own keys stand at the detail's level.
struct DocumentDetail {
  DocumentEntry document;
  std::string content;
  bool operator==(const DocumentDetail&) const = default;
};

struct DocumentBacklinks {
  std::vector<DocumentEntry> documents;
  std::vector<IssueEntry> issues;
  bool operator==(const DocumentBacklinks&) const = default;
};

struct DocumentAttachment {
  std::string id;
  std::string document_id;
  std::string name;
  std::uint64_t size = 0;
  std::string mime;
  // "audio" and "video" can be played; any other word is kept as it is.
  std::string kind;
  std::string url;
  std::string embed;
  bool operator==(const DocumentAttachment&) const = default;
};

}  // namespace records

template <>
inline constexpr auto json::description<records::DocumentLink> = json::record(
    "DocumentLink",
    json::required("kind", &records::DocumentLink::kind),
    json::required("id", &records::DocumentLink::id));
JSON_COMPILED_ONCE(records::DocumentLink);

template <>
inline constexpr auto json::description<records::DocumentEntry> = json::record(
    "DocumentEntry",
    json::required("id", &records::DocumentEntry::id),
    json::required("workspaceId", &records::DocumentEntry::workspace_id),
    json::optional("parentId", &records::DocumentEntry::parent_id),
    json::required("kind", &records::DocumentEntry::kind),
    json::required("title", &records::DocumentEntry::title),
    json::required("links", &records::DocumentEntry::links),
    json::required("position", &records::DocumentEntry::position),
    json::required("createdAt", &records::DocumentEntry::created_at),
    json::required("updatedAt", &records::DocumentEntry::updated_at));
JSON_COMPILED_ONCE(records::DocumentEntry);

template <>
inline constexpr auto json::description<records::DocumentBacklinks> = json::record(
    "DocumentBacklinks",
    json::required("documents", &records::DocumentBacklinks::documents),
    json::required("issues", &records::DocumentBacklinks::issues));
JSON_COMPILED_ONCE(records::DocumentBacklinks);

template <>
inline constexpr auto json::description<records::DocumentAttachment> = json::record(
    "DocumentAttachment",
    json::required("id", &records::DocumentAttachment::id),
    json::required("documentId", &records::DocumentAttachment::document_id),
    json::required("name", &records::DocumentAttachment::name),
    json::required("size", &records::DocumentAttachment::size),
    json::required("mime", &records::DocumentAttachment::mime),
    json::required("kind", &records::DocumentAttachment::kind),
    json::required("url", &records::DocumentAttachment::url),
    json::required("embed", &records::DocumentAttachment::embed));
JSON_COMPILED_ONCE(records::DocumentAttachment);

template <>
inline constexpr auto json::description<records::DocumentDetail> = json::record(
    "DocumentDetail",
    json::flatten(&records::DocumentDetail::document),
    json::required("content", &records::DocumentDetail::content));
JSON_COMPILED_ONCE(records::DocumentDetail);

inline json::Value records::DocumentLink::to_json_value() const { return json::parse(json::write_compact(*this)).value(); }
