/*
 * Serves panes that show files, and the host's free terminals, with one request per call. File
 * text and metadata come back as records, pictures through fetch_image, and a save sends the full
 * text together with the modification time it was based on. The calls that start a terminal share
 * create_free_terminal and differ only in the body they give it.
 */
#include "api/client_files.hpp"

#include <cmath>

namespace api::client {

core::Result<FilePreview> get_pane_file(const Client& c, const std::string& pane, std::string_view scheme) {
  return read<FilePreview>(c, path("/api/panes/{}/file?scheme={}", pane, Word{scheme}));
}
core::Result<FileSource> get_pane_file_source(const Client& c, const std::string& pane) {
  return read<FileSource>(c, path("/api/panes/{}/file/source", pane));
}
// JSON has no NaN or infinity, so a base time that is not finite is sent as null; 1500.0 is sent
// as a number. The key baseMtimeMs is present either way.
core::Result<FileSaveResult> save_pane_file(const Client& c, const std::string& pane, const std::string& text,
                                            const std::string& file, double base, bool force) {
  return send_read<FileSaveResult>(
      c, "PUT", path("/api/panes/{}/file", pane),
      body({{"text", text},
            {"path", file},
            {"baseMtimeMs", std::isfinite(base) ? json::Value(base) : json::Value(nullptr)},
            {"force", force}}));
}
core::Result<Picture> fetch_pane_file_raw(const Client& c, const std::string& pane) {
  return fetch_image(c, path("/api/panes/{}/file/raw", pane));
}
// The asset is named relative to a pane's file request: pane "p1" and asset "a.png" ask for
// /api/panes/p1/file/asset?path=a.png.
core::Result<Picture> fetch_pane_file_asset(const Client& c, const std::string& pane, const std::string& asset) {
  return fetch_image(c, path("/api/panes/{}/file/asset?path={}", pane, asset));
}
core::Result<Picture> fetch_path_image(const Client& c, const std::string& pane, const std::string& file) {
  return fetch_image(c, path("/api/panes/{}/path-image?path={}", pane, file));
}
// All candidates are checked in one POST, so a screen full of possible paths costs a single round
// trip. Callers should read the hits returned and not assume one per candidate.
core::Result<std::vector<TerminalPathHit>> find_pane_paths(const Client& c, const std::string& pane,
                                                           const std::vector<std::string>& candidates) {
  json::Array paths;
  for (const auto& p : candidates) paths.push_back(p);
  return send_read<std::vector<TerminalPathHit>>(c, "POST", path("/api/panes/{}/paths", pane),
                                                 body({{"paths", std::move(paths)}}));
}

// A plain read: a 404 is an error here, not an empty list.
core::Result<std::vector<FreeTerminal>> list_free_terminals(const Client& c) {
  return read<std::vector<FreeTerminal>>(c, "/api/terminals");
}
// The path and body are passed through as given; std::nullopt means no body at all, which differs
// from an empty object.
core::Result<FreeTerminal> create_free_terminal(const Client& c, std::string_view p, std::optional<json::Value> b) {
  return send_read<FreeTerminal>(c, "POST", p, std::move(b));
}
core::Result<FreeTerminal> start_free_terminal(const Client& c, const std::string& folder) {
  return create_free_terminal(c, "/api/terminals", body({{"folder", folder}}));
}
core::Result<FreeTerminal> open_free_terminal(const Client& c) { return create_free_terminal(c, "/api/terminals", std::nullopt); }
core::Result<void> delete_free_terminal(const Client& c, const std::string& id) {
  return without_answer(send_json(c, "DELETE", path("/api/terminals/{}", id)));
}
// workspaceId is part of the body even when no workspace was given.
core::Result<records::FreeTerminalSpace> make_terminal_space(const Client& c, const std::string& id,
                                                             const std::optional<std::string>& ws) {
  return send_read<records::FreeTerminalSpace>(c, "POST", path("/api/terminals/{}/space", id),
                                               body({{"workspaceId", to_value(ws)}}));
}

}  // namespace api::client
