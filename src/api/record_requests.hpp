#pragma once

// Send-and-read wrappers, one per answer record, for the operations whose callers build the
// method, path and body themselves. Each sends through `send_json`, fails with "{method} {path}
// answered nothing" on an empty answer, and reads the answer value into its record. (The tab,
// tab-list, created, preference, free-terminal and discovery wrappers live beside their
// operations.)

#include <optional>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "records/conversations.hpp"
#include "records/dashboards.hpp"
#include "records/documents.hpp"
#include "records/issues.hpp"
#include "records/updates.hpp"
#include "records/writing.hpp"

namespace api::client {

using records::ConversationSummary;
using records::Dashboard;
using records::DocumentDetail;
using records::IssueEntry;
using records::UpdateStatus;
using records::WritingStatus;

// The host's two conversation lists: the path lives here so that a view asking for one names the
// list, not a route.
inline constexpr std::string_view kConversationsPath = "/api/conversations";
inline constexpr std::string_view kArchivedConversationsPath = "/api/conversations?archived=1";

// GET with the trace line, the list read from the answer text.
core::Result<std::vector<ConversationSummary>> list_conversations_at(const Client& client, std::string_view path);
// The host's conversations; the archived ones are asked for on their own.
core::Result<std::vector<ConversationSummary>> list_conversations(const Client& client);
core::Result<std::vector<ConversationSummary>> list_archived_conversations(const Client& client);

core::Result<IssueEntry> request_issue_entry(const Client& client, std::string_view method, std::string_view path,
                                             std::optional<json::Value> body = std::nullopt);
core::Result<UpdateStatus> post_for_update_status(const Client& client, std::string_view path,
                                                  std::optional<json::Value> body = std::nullopt);
core::Result<WritingStatus> request_writing_status(const Client& client, std::string_view method,
                                                   std::string_view path,
                                                   std::optional<json::Value> body = std::nullopt);
// Object form only: the document's own members stand beside "content".
core::Result<DocumentDetail> request_document_detail(const Client& client, std::string_view method,
                                                     std::string_view path,
                                                     std::optional<json::Value> body = std::nullopt);
core::Result<Dashboard> request_dashboard(const Client& client, std::string_view method, std::string_view path,
                                          std::optional<json::Value> body = std::nullopt);

}  // namespace api::client
