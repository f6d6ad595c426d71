/*
 * Carries a workspace's document operations to the host and moves file bytes up to it. Creating
 * and updating return the full document detail from the answer, while moving and deleting return
 * only success or an error. The two uploads differ in their source and result: one reads a local
 * file and yields an attachment record, the other takes bytes already in memory and yields the
 * path the host stored them under.
 */
#include "api/client_documents.hpp"

#include "api/client_attachments.hpp"
#include "api/long_read.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "records/unreadable.hpp"

namespace api::client {

core::Result<std::vector<DocumentEntry>> list_documents(const Client& c, const std::string& ws) {
  // A workspace may hold tens of thousands of documents: read one by one as they come.
  auto documents = read_list<DocumentEntry>(c, path("/api/documents?workspace={}", ws));
  // Skipped when the read failed, so the error is returned untouched.
  if (documents)
    for (auto& document : *documents) cut_to_length(document.links);
  return documents;
}
core::Result<DocumentDetail> get_document(const Client& c, const std::string& doc) {
  return read<DocumentDetail>(c, path("/api/documents/{}", doc));
}
core::Result<DocumentDetail> create_document(const Client& c, const std::string& ws,
                                             const std::optional<std::string>& parent, bool folder,
                                             const std::string& title, const std::optional<std::string>& before) {
  // parentId and beforeId are in the body even when the caller gave none, unlike update_document,
  // where a missing value leaves its key out.
  return request_document_detail(c, "POST", "/api/documents",
                                 body({{"workspaceId", ws},
                                       {"parentId", to_value(parent)},
                                       {"kind", folder ? "folder" : "document"},
                                       {"title", title},
                                       {"beforeId", to_value(before)}}));
}
core::Result<DocumentDetail> update_document(const Client& c, const std::string& doc,
                                             const std::optional<std::string>& title,
                                             const std::optional<std::string>& content,
                                             const std::optional<std::vector<DocumentLink>>& links) {
  // Absent and empty mean different things: no content leaves the key out, while an empty string
  // is sent as "content": "". Title only, for example, gives {"title": "..."} and nothing else.
  json::Object b;
  if (title) b.insert("title", *title);
  if (content) b.insert("content", *content);
  // An empty vector still counts as given and sends "links": [], which is not the same as passing
  // no links at all. The array holds every link passed, in the caller's order.
  if (links) {
    json::Array written;
    written.reserve(links->size());
    for (const auto& link : *links) written.push_back(link.to_json_value());
    b.insert("links", json::Value(std::move(written)));
  }
  return request_document_detail(c, "PATCH", path("/api/documents/{}", doc), json::Value(std::move(b)));
}
// Both keys go out in each move, so the request states the full target position: a caller changing
// only the order within a folder must still pass that folder as the parent.
core::Result<void> move_document(const Client& c, const std::string& doc, const std::optional<std::string>& parent,
                                 const std::optional<std::string>& before) {
  return without_answer(send_json(c, "POST", path("/api/documents/{}/move", doc),
                     body({{"parentId", to_value(parent)}, {"beforeId", to_value(before)}})));
}
core::Result<void> delete_document(const Client& c, const std::string& doc) {
  return without_answer(send_json(c, "DELETE", path("/api/documents/{}", doc)));
}
core::Result<DocumentBacklinks> get_document_backlinks(const Client& c, const std::string& doc) {
  return read<DocumentBacklinks>(c, path("/api/documents/{}/backlinks", doc));
}
core::Result<std::vector<DocumentAttachment>> list_document_attachments(const Client& c, const std::string& doc) {
  return read<std::vector<DocumentAttachment>>(c, path("/api/documents/{}/attachments", doc));
}

core::Result<DocumentAttachment> upload_attachment(const Client& c, const std::string& doc,
                                                   const std::filesystem::path& file) {
  const std::string p = path("/api/documents/{}/attachments?name={}", doc, attachment_upload_name(file));
  // The file is held in memory in full before the request starts, so its size bounds what this
  // call needs. A read error returns here, ahead of any network traffic.
  auto bytes = core::read_file(file);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // The bytes are moved into the request, so the buffer must not be used after this line.
  auto answer = upload_bytes(c, "POST", p, "application/octet-stream", std::move(*bytes));
  if (!answer) return std::unexpected(std::move(answer.error()));
  return records::read_answer<DocumentAttachment>(std::string_view(answer->body));
}

// bytes is taken by value and moved on, so a caller that passes it with std::move avoids a copy of
// the file. The path is kept in p because the error messages below quote it.
core::Result<std::string> put_attachment(const Client& c, const std::string& name, std::string bytes) {
  const std::string p = path("/api/attachments/{}", name);
  auto answer = upload_bytes(c, "PUT", p, "application/octet-stream", std::move(bytes));
  if (!answer) return std::unexpected(std::move(answer.error()));
  // An answer that names no path (an empty one included) is one that could not be read.
  if (answer->body.empty()) return std::unexpected(records::unreadable_answer(fmt::format("PUT {} answered no path", p)));
  // Empty bodies were turned away above, so a parse error here means that the host sent text that
  // is not valid JSON.
  auto value = json::parse(answer->body);
  if (!value) return std::unexpected(records::unreadable_answer(value.error()));
  const json::Value* stored = value->find("path");
  if (!stored || !stored->is_string())
    return std::unexpected(records::unreadable_answer(fmt::format("PUT {} answered no path", p)));
  return stored->as_string();
}

}  // namespace api::client
