#include "api/record_requests.hpp"

namespace api::client {

core::Result<std::vector<ConversationSummary>> list_conversations_at(const Client& c, std::string_view path) {
  // The list is kept until the next one replaces it: cut to its length (reading leaves room to
  // grow in it and in each conversation's steps), a long host's holds tens of thousands.
  auto list = read<std::vector<ConversationSummary>>(c, path);
  if (list) {
    for (auto& conversation : *list)
      if (conversation.steps.capacity() > conversation.steps.size()) conversation.steps.shrink_to_fit();
    if (list->capacity() > list->size()) list->shrink_to_fit();
  }
  return list;
}
core::Result<std::vector<ConversationSummary>> list_conversations(const Client& c) {
  return list_conversations_at(c, "/api/conversations");
}
core::Result<std::vector<ConversationSummary>> list_archived_conversations(const Client& c) {
  return list_conversations_at(c, "/api/conversations?archived=1");
}

core::Result<IssueEntry> request_issue_entry(const Client& c, std::string_view method, std::string_view path,
                                             std::optional<json::Value> body) {
  return send_read<IssueEntry>(c, method, path, std::move(body));
}

core::Result<UpdateStatus> post_for_update_status(const Client& c, std::string_view path,
                                                  std::optional<json::Value> body) {
  return send_read<UpdateStatus>(c, "POST", path, std::move(body));
}

core::Result<WritingStatus> request_writing_status(const Client& c, std::string_view method, std::string_view path,
                                                   std::optional<json::Value> body) {
  return send_read<WritingStatus>(c, method, path, std::move(body));
}

core::Result<DocumentDetail> request_document_detail(const Client& c, std::string_view method,
                                                     std::string_view path, std::optional<json::Value> body) {
  return send_read<DocumentDetail>(c, method, path, std::move(body));
}

core::Result<Dashboard> request_dashboard(const Client& c, std::string_view method, std::string_view path,
                                          std::optional<json::Value> body) {
  return send_read<Dashboard>(c, method, path, std::move(body));
}

}  // namespace api::client
