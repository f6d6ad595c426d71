#pragma once

// Files attached to a message: uploaded one by one before the message is sent.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"

namespace api::client {

// The name a message's file is uploaded under: its last path component, the folder's before a
// trailing separator, "attachment" for a root or ".." (invalid UTF-8 replaced).
std::string attachment_upload_name(const std::filesystem::path& path);

// PUT "/api/attachments/{name}" of each file's bytes, in order (`put_attachment`); the paths the
// host keeps them under, in the same order. The first file that cannot be read
// ("<name>: <reason>"), uploaded, or whose answer names no path ends the pass; those uploaded
// before it stay on the host.
// The first of `paths` that cannot be opened for reading, as "<name>: <reason>"; none when all
// can. A caller checks this first to tell a file of this computer from a host that failed.
std::optional<std::string> unreadable_local_file(const std::vector<std::filesystem::path>& paths);

core::Result<std::vector<std::string>> upload_attachments(const Client& client,
                                                          const std::vector<std::filesystem::path>& paths);

}  // namespace api::client
