#pragma once

// Files attached to a message: uploaded one by one before the message is sent.

#include <filesystem>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "json/value.hpp"

namespace api::client {

// The name a message's file is uploaded under: its last path component, the folder's before a
// trailing separator, "attachment" for a root or ".." (invalid UTF-8 replaced).
std::string attachment_upload_name(const std::filesystem::path& path);

// PUT "/api/attachments/{name}" of each file's bytes, in order; the host's answers in the same
// order. The first file that cannot be read ("<name>: <reason>") or uploaded ends the pass; those
// uploaded before it stay.
core::Result<std::vector<json::Value>> upload_attachments(const Client& client,
                                                          const std::vector<std::filesystem::path>& paths);

}  // namespace api::client
