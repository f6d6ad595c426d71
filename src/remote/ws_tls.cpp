/*
 * Opens a websocket over TLS through the same blocking Stream steps as the plain kind, and holds
 * the client context and host name checks.
 */
#include "remote/ws_stream.hpp"

namespace remote::ws::detail {

// Built once, on the first call, and shared by reference afterwards; peers must present a
// verifiable certificate and speak at least TLS 1.2.
ssl::context& tls_context() {
  static ssl::context ctx = [] {
    ssl::context c(ssl::context::tls_client);
    c.set_default_verify_paths();
    c.set_verify_mode(ssl::verify_peer);
    SSL_CTX_set_min_proto_version(c.native_handle(), TLS1_2_VERSION);
    return c;
  }();
  return ctx;
}

bool is_ip_literal(const std::string& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

// An empty label is refused only where a dot follows it, so "a..b" fails while "a.b." passes.
bool is_dns_name(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t label = 0;
  for (char c : host) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
      continue;
    }
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok || ++label > 63) return false;
  }
  return true;
}

core::Result<std::unique_ptr<WsStream>> open_tls(std::string_view url, const Target& target,
                                                 const Headers& headers, Sink sink,
                                                 std::chrono::milliseconds limit) {
  auto s = std::make_unique<Stream<beast::ssl_stream<beast::tcp_stream>>>(std::move(sink));
  auto opened = s->open(std::string(url), target, headers, limit);
  if (!opened) return std::unexpected(opened.error());
  return s;
}

}  // namespace remote::ws::detail
