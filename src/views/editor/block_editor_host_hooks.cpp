/*
 * Forwards the block editor's requests for diagrams, mentionables and raw bytes to the host
 * through the client each caller passes in. Nothing is kept between calls, and failures come back
 * as the result's error.
 */
#include "views/editor/block_editor_host_hooks.hpp"

#include <utility>

#include "api/client_host.hpp"
#include "api/client_issues.hpp"
#include "remote/connection.hpp"
#include "views/common/forge_text/forge_text.hpp"

namespace views::block_editor {

core::Result<records::RenderedDiagram> host_render_diagram(const api::client::Client& client, std::string source,
                                                           const json::Value& palette) {
  return forge_text::render_diagram_task(client, source, palette);
}

core::Result<std::vector<records::Mentionable>> host_list_mentionables(const api::client::Client& client) {
  return api::client::list_mentionables(client);
}

core::Result<std::string> host_fetch_bytes(const api::client::Client& client, std::string path) {
  std::string bytes;
  // The callback appends each piece to the local `bytes`, so an early return on failure drops
  // whatever had arrived.
  auto sent = remote::connection::send_get(
      *client, path, [] { return false; }, [&](std::string_view piece) { bytes.append(piece); });
  if (!sent) return std::unexpected(std::move(sent.error()));
  return bytes;
}

}  // namespace views::block_editor
