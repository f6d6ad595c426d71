/*
 * Binds the generic request helpers to concrete record types, so that callers name an operation
 * rather than a template argument. Conversation lists go through the streaming read_list, while
 * the single-record requests go through send_read. Errors from either are handed back unchanged.
 */
#include "api/record_requests.hpp"

#include "api/long_read.hpp"

namespace api::client {

core::Result<std::vector<ConversationSummary>> list_conversations_at(const Client& c, std::string_view path) {
  // A long host lists tens of thousands, past what one whole answer may be: read one by one as
  // they come, and kept until the next list replaces it.
  auto list = read_list<ConversationSummary>(c, path);
  // A failed read skips the trimming and is returned as it is; an empty list passes through the
  // loop untouched.
  if (list)
    for (auto& conversation : *list) {
      // Trimming happens here, after the whole list is read, because read_long cuts only the outer
      // list to its length, not the lists inside each record. A list with no spare capacity is
      // left alone, which avoids a needless reallocation.
      cut_to_length(conversation.steps);
      cut_to_length(conversation.paragraphs);
      cut_to_length(conversation.written_paths);
      cut_to_length(conversation.writing);
      cut_to_length(conversation.pull_requests);
    }
  return list;
}
core::Result<std::vector<ConversationSummary>> list_conversations(const Client& c) {
  return list_conversations_at(c, kConversationsPath);
}
core::Result<std::vector<ConversationSummary>> list_archived_conversations(const Client& c) {
  return list_conversations_at(c, kArchivedConversationsPath);
}

// The answer type is fixed by the template argument, not by the path: a path whose answer has
// another shape still compiles and shows up only when the answer is read.
core::Result<IssueEntry> request_issue_entry(const Client& c, std::string_view method, std::string_view path,
                                             std::optional<json::Value> body) {
  return send_read<IssueEntry>(c, method, path, std::move(body));
}

// The method is fixed to POST, so the caller chooses only the path and the body.
core::Result<UpdateStatus> post_for_update_status(const Client& c, std::string_view path,
                                                  std::optional<json::Value> body) {
  return send_read<UpdateStatus>(c, "POST", path, std::move(body));
}

core::Result<WritingStatus> request_writing_status(const Client& c, std::string_view method, std::string_view path,
                                                   std::optional<json::Value> body) {
  return send_read<WritingStatus>(c, method, path, std::move(body));
}

// The body is taken by value and moved on, so a caller that moves its JSON in avoids a copy.
core::Result<DocumentDetail> request_document_detail(const Client& c, std::string_view method,
                                                     std::string_view path, std::optional<json::Value> body) {
  return send_read<DocumentDetail>(c, method, path, std::move(body));
}

core::Result<Dashboard> request_dashboard(const Client& c, std::string_view method, std::string_view path,
                                          std::optional<json::Value> body) {
  return send_read<Dashboard>(c, method, path, std::move(body));
}

}  // namespace api::client
