/*
 * Opens a websocket over plain TCP by blocking on the shared Stream template.
 */
#include "remote/ws_stream.hpp"

namespace remote::ws::detail {

core::Result<std::unique_ptr<WsStream>> open_plain(std::string_view url, const Target& target,
                                                   const Headers& headers, Sink sink,
                                                   std::chrono::milliseconds limit) {
  auto s = std::make_unique<Stream<beast::tcp_stream>>(std::move(sink));
  auto opened = s->open(std::string(url), target, headers, limit);
  // Returning here destroys the Stream, whose destructor closes the socket and joins its io
  // thread.
  if (!opened) return std::unexpected(opened.error());
  return s;
}

}  // namespace remote::ws::detail
