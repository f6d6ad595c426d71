#pragma once

// A workspace's documents and folders (list, read, create, change, move, backlinks) and the
// files attached to documents or to chat messages.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "api/record_requests.hpp"
#include "records/documents.hpp"

namespace api::client {

using records::DocumentAttachment;
using records::DocumentBacklinks;
using records::DocumentDetail;
using records::DocumentEntry;
using records::DocumentLink;

core::Result<std::vector<DocumentEntry>> list_documents(const Client& client, const std::string& workspace_id);
core::Result<DocumentDetail> get_document(const Client& client, const std::string& document_id);
core::Result<DocumentDetail> create_document(const Client& client, const std::string& workspace_id,
                                             const std::optional<std::string>& parent_id, bool folder,
                                             const std::string& title, const std::optional<std::string>& before_id);
// Only what is given is sent; nothing given sends the empty object.
core::Result<DocumentDetail> update_document(const Client& client, const std::string& document_id,
                                             const std::optional<std::string>& title,
                                             const std::optional<std::string>& content,
                                             const std::optional<std::vector<DocumentLink>>& links);
core::Result<void> move_document(const Client& client, const std::string& document_id,
                                 const std::optional<std::string>& parent_id,
                                 const std::optional<std::string>& before_id);
// DELETE "/api/documents/{id}": a folder goes with everything inside it, as the host decides.
core::Result<void> delete_document(const Client& client, const std::string& document_id);
core::Result<DocumentBacklinks> get_document_backlinks(const Client& client, const std::string& document_id);
core::Result<std::vector<DocumentAttachment>> list_document_attachments(const Client& client,
                                                                        const std::string& document_id);

// Reads the whole local file and sends it as one body under its name (`attachment_upload_name`);
// nothing is sent when it cannot be read.
core::Result<DocumentAttachment> upload_attachment(const Client& client, const std::string& document_id,
                                                   const std::filesystem::path& file);
// Stores bytes for a chat message; the host's path of the stored file.
core::Result<std::string> put_attachment(const Client& client, const std::string& file_name, std::string bytes);

}  // namespace api::client
