/*
 * Records for a document tree that travels flat: an entry points to its parent by id and does not
 * hold its children. `DocumentEntry` is the shared core; `DocumentDetail` adds the body to it, and
 * `DocumentBacklinks` lists whole entries next to issues from the issue records. Attachments stand
 * apart and refer back through `document_id`. The descriptions below the namespace map the members
 * to their JSON keys.
 */
#pragma once

// A workspace's tree of documents and folders, what links to a document and its attachments.

#include <cstdint>
#include <string>
#include <optional>
#include <vector>

#include "api/records/issues.hpp"

#include "api/records/enums_common.hpp"
#include "json/describe.hpp"

namespace api::records {

struct DocumentLink {
  // `Group` is only the value before a read. The word set has no fallback, so a third kind of link
  // is a read error and does not turn into `Group`.
  DocumentLinkKind kind = DocumentLinkKind::Group;
  std::string id;
  bool operator==(const DocumentLink&) const = default;
};

struct DocumentEntry {
  std::string id;
  std::string workspace_id;
  // The only tie between an entry and the folder above it; a caller that wants the tree has to
  // group entries by this id. None means that no parent is named.
  std::optional<std::string> parent_id;
  DocumentKind kind = DocumentKind::Document;
  std::string title;
  std::vector<DocumentLink> links;
  // A double leaves room between neighbours: 1.5 sorts between 1 and 2 without changing either.
  double position = 0;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const DocumentEntry&) const = default;
};

// One document with its body; the document's own keys stand at the detail's level.
struct DocumentDetail {
  DocumentEntry document;
  std::string content;
  bool operator==(const DocumentDetail&) const = default;
};

struct DocumentBacklinks {
  std::vector<DocumentEntry> documents;
  // Comparing and describing this list relies on `IssueEntry` being a complete type, which is why
  // the issue records are included.
  std::vector<IssueEntry> issues;
  bool operator==(const DocumentBacklinks&) const = default;
};

struct DocumentAttachment {
  std::string id;
  std::string document_id;
  std::string name;
  // Unsigned 64 bits, so sizes beyond 4 GiB, the limit of a 32-bit count, still fit.
  std::uint64_t size = 0;
  std::string mime;
  // "audio" and "video" can be played; any other word is kept as it is.
  std::string kind;
  std::string url;
  std::string embed;
  bool operator==(const DocumentAttachment&) const = default;
};

}  // namespace api::records

template <>
inline constexpr auto json::description<api::records::DocumentLink> = json::record(
    "DocumentLink",
    json::required("kind", &api::records::DocumentLink::kind),
    json::required("id", &api::records::DocumentLink::id));

// `parentId` is the one optional key; the others are required even where the member has an
// initializer, such as `position`.
template <>
inline constexpr auto json::description<api::records::DocumentEntry> = json::record(
    "DocumentEntry",
    json::required("id", &api::records::DocumentEntry::id),
    json::required("workspaceId", &api::records::DocumentEntry::workspace_id),
    json::optional("parentId", &api::records::DocumentEntry::parent_id),
    json::required("kind", &api::records::DocumentEntry::kind),
    json::required("title", &api::records::DocumentEntry::title),
    json::required("links", &api::records::DocumentEntry::links),
    json::required("position", &api::records::DocumentEntry::position),
    json::required("createdAt", &api::records::DocumentEntry::created_at),
    json::required("updatedAt", &api::records::DocumentEntry::updated_at));

template <>
inline constexpr auto json::description<api::records::DocumentBacklinks> = json::record(
    "DocumentBacklinks",
    json::required("documents", &api::records::DocumentBacklinks::documents),
    json::required("issues", &api::records::DocumentBacklinks::issues));

template <>
inline constexpr auto json::description<api::records::DocumentAttachment> = json::record(
    "DocumentAttachment",
    json::required("id", &api::records::DocumentAttachment::id),
    json::required("documentId", &api::records::DocumentAttachment::document_id),
    json::required("name", &api::records::DocumentAttachment::name),
    json::required("size", &api::records::DocumentAttachment::size),
    json::required("mime", &api::records::DocumentAttachment::mime),
    json::required("kind", &api::records::DocumentAttachment::kind),
    json::required("url", &api::records::DocumentAttachment::url),
    json::required("embed", &api::records::DocumentAttachment::embed));

// Flattening puts the entry's keys beside `content`, as in {"id": ..., "title": ..., "content":
// ...}, with no "document" key around them. A key added to `DocumentEntry` therefore shows up here
// too and must not be called "content".
template <>
inline constexpr auto json::description<api::records::DocumentDetail> = json::record(
    "DocumentDetail",
    json::flatten(&api::records::DocumentDetail::document),
    json::required("content", &api::records::DocumentDetail::content));
