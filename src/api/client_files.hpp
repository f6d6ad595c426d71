#pragma once

// Files shown in panes (previews, sources, saves, pictures, path checks) and the host's free
// terminals.

#include <string>
#include <vector>

#include "api/client.hpp"
#include "records/answers.hpp"
#include "records/codebase.hpp"
#include "records/diffs.hpp"
#include "records/tabs.hpp"

namespace api::client {

using records::FilePreview;
using records::FileSaveResult;
using records::FileSource;
using records::FreeTerminal;
using records::TerminalPathHit;

// `scheme` is the client's own word, "light" or "dark".
core::Result<FilePreview> get_pane_file(const Client& client, const std::string& pane_id, std::string_view scheme);
core::Result<FileSource> get_pane_file_source(const Client& client, const std::string& pane_id);
// A 409 failure means the file changed on disk since `base_mtime_ms`.
core::Result<FileSaveResult> save_pane_file(const Client& client, const std::string& pane_id, const std::string& text,
                                            const std::string& file_path, double base_mtime_ms, bool force);
core::Result<Picture> fetch_pane_file_raw(const Client& client, const std::string& pane_id);
core::Result<Picture> fetch_pane_file_asset(const Client& client, const std::string& pane_id,
                                            const std::string& asset_path);
core::Result<Picture> fetch_path_image(const Client& client, const std::string& pane_id, const std::string& file_path);
core::Result<std::vector<TerminalPathHit>> find_pane_paths(const Client& client, const std::string& pane_id,
                                                           const std::vector<std::string>& candidates);

core::Result<std::vector<FreeTerminal>> list_free_terminals(const Client& client);
core::Result<FreeTerminal> create_free_terminal(const Client& client, std::string_view path,
                                                std::optional<json::Value> body);
core::Result<FreeTerminal> start_free_terminal(const Client& client, const std::string& folder);
// A free terminal where the host chooses the folder (the request has no body).
core::Result<FreeTerminal> open_free_terminal(const Client& client);
core::Result<void> delete_free_terminal(const Client& client, const std::string& terminal_id);
// The terminal becomes a space with one tab, in the workspace given (none: the host's choice).
core::Result<records::FreeTerminalSpace> make_terminal_space(const Client& client, const std::string& terminal_id,
                                                             const std::optional<std::string>& workspace_id);

}  // namespace api::client
