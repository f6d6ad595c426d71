#pragma once

// A workspace's tree of documents and folders, what links to a document and its attachments.

#include <cstdint>
#include <string>
#include <optional>
#include <vector>

#include "api/records/issues.hpp"

#include "api/records/enums_common.hpp"

namespace api::records {

struct DocumentLink {
  DocumentLinkKind kind = DocumentLinkKind::Group;
  std::string id;
  bool operator==(const DocumentLink&) const = default;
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

}  // namespace api::records
