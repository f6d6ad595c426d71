#pragma once

#include <string>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "json/json.hpp"
#include "records/answers.hpp"
#include "records/dashboards.hpp"

// What the block editor asks of the host, bound to a connection by the page that owns the editor.
// Each call waits for the host's answer, so the editor makes them off the UI thread; the client is
// shared and may be used from any thread. None retries: the editor decides what a failure shows.
namespace views::block_editor {

// The picture of a diagram source, drawn in `palette` (the diagram colours of the theme current
// when the editor asked; the theme is read on the UI thread, never here).
core::Result<records::RenderedDiagram> host_render_diagram(const api::client::Client& client, std::string source,
                                                           const json::Value& palette);
// What the mention menus can offer.
core::Result<std::vector<records::Mentionable>> host_list_mentionables(const api::client::Client& client);
// The raw body at a host path, gathered piece by piece as the host sends it. A refusal is the
// path and the status ("… answered 404"), never the part of a body that came before it.
core::Result<std::string> host_fetch_bytes(const api::client::Client& client, std::string path);

}  // namespace views::block_editor
