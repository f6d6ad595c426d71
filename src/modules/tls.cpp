#include "remote/tls_module.hpp"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "core/module.hpp"
#include "remote/ws_stream.hpp"

namespace remote::ws {

namespace ssl = boost::asio::ssl;

namespace {

ssl::context build_tls_client_config() {
  ssl::context c(ssl::context::tls_client);
  c.set_default_verify_paths();
  c.set_verify_mode(ssl::verify_peer);
  // Only AEAD suites with forward secrecy, and the groups every public server offers: what a
  // client of the web PKI needs, and nothing a downgrade could pick instead.
  SSL_CTX* handle = c.native_handle();
  const bool set =
      SSL_CTX_set_min_proto_version(handle, TLS1_2_VERSION) == 1 &&
      SSL_CTX_set_max_proto_version(handle, TLS1_3_VERSION) == 1 &&
      SSL_CTX_set_ciphersuites(handle, "TLS_AES_256_GCM_SHA384:TLS_AES_128_GCM_SHA256:TLS_CHACHA20_POLY1305_SHA256") == 1 &&
      SSL_CTX_set_cipher_list(handle,
                              "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256:"
                              "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-AES256-GCM-SHA384:"
                              "ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-CHACHA20-POLY1305") == 1 &&
      SSL_CTX_set1_groups_list(handle, "X25519:P-256:P-384") == 1;
  // The module has no copy of the program's fatal-error path: it ends the process the same way.
  if (!set) {
    std::fputs("the TLS library refuses TLS 1.2 and 1.3 with the client's suites\n", stderr);
    std::fflush(stderr);
    std::abort();
  }
  return c;
}

}  // namespace

// One TLS client set-up per process, shared read-only by every connection: built on the first
// call (concurrent first calls build it once) and handed out by counted reference.
std::shared_ptr<ssl::context> tls_client_config() {
  static std::once_flag once;
  static std::shared_ptr<ssl::context> slot;
  std::call_once(once, [] { slot = std::make_shared<ssl::context>(build_tls_client_config()); });
  return slot;
}

}  // namespace remote::ws

namespace remote::ws::detail {

namespace ssl = asio::ssl;

namespace {

bool is_ip_literal(const std::string& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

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

}  // namespace

using TlsSocket = beast::ssl_stream<beast::tcp_stream>;

// The peer is checked against the address's name (or its IP address), then the TLS handshake.
template <>
struct Layer<TlsSocket> {
  static websocket::stream<TlsSocket> make(asio::io_context& ioc) {
    // The slot keeps the set-up alive for the whole process; the stream holds it by reference.
    return websocket::stream<TlsSocket>(ioc, *remote::ws::tls_client_config());
  }
  static asio::awaitable<core::Result<void>> secure(websocket::stream<TlsSocket>& ws, const Target& target) {
    const bool ip = is_ip_literal(target.host);
    if (!ip && !is_dns_name(target.host))
      co_return core::fail(fmt::format("{} is not a valid TLS name", target.host));
    SSL* handle = ws.next_layer().native_handle();
    if (ip) {
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(handle), target.host.c_str());
    } else {
      SSL_set_tlsext_host_name(handle, target.host.c_str());
      SSL_set1_host(handle, target.host.c_str());
    }
    boost::system::error_code ec;
    co_await ws.next_layer().async_handshake(ssl::stream_base::client,
                                             asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      if (ec == asio::error::eof || ec == ssl::error::stream_truncated) co_return core::fail("tls handshake eof");
      co_return core::fail(ec.message());
    }
    co_return core::Result<void>{};
  }
  static bool cut_off(const boost::system::error_code& ec) { return ec == ssl::error::stream_truncated; }
};

core::Result<std::unique_ptr<WsStream>> open_tls(std::string_view url, const Target& target,
                                                 const Headers& headers, Sink sink,
                                                 std::chrono::milliseconds limit) {
  auto s = std::make_unique<Stream<TlsSocket>>(std::move(sink));
  auto opened = s->open(std::string(url), target, headers, limit);
  if (!opened) return std::unexpected(opened.error());
  return s;
}

}  // namespace remote::ws::detail

namespace modules::tls {

namespace {

const Table table{sizeof(Table), &remote::ws::detail::open_tls};

}  // namespace

}  // namespace modules::tls

VASDEL_MODULE_ENTRY(tls, modules::tls::table)
