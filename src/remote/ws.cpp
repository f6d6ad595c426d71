/*
 * Checks a websocket address and its headers, then hands the opening over to the TLS module or to
 * the plain implementation. connect splits the address into a Target and validates the headers
 * before either is called, so malformed input fails without a connection attempt. refused_status
 * works on the result of a failed attempt, getting the handshake's status back out of the error
 * text.
 */
#include "remote/ws.hpp"

#include <fmt/format.h>

#include <boost/url/parse.hpp>

#include "core/module.hpp"
#include "remote/tls_module.hpp"
#include "remote/ws_target.hpp"

namespace remote::ws {

namespace {

using detail::kRefusedPrefix;
using detail::Target;

// An IPv6 host comes bracketed from a URL: "[::1]" gives "::1" here, while `host_header` keeps the
// brackets.
std::string strip_brackets(std::string_view host) {
  while (!host.empty() && host.front() == '[') host.remove_prefix(1);
  while (!host.empty() && host.back() == ']') host.remove_suffix(1);
  return std::string(host);
}

core::Result<Target> parse_target(std::string_view url) {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed) return core::fail(fmt::format("invalid websocket address {}: {}", url, parsed.error().message()));
  const auto& u = *parsed;
  Target t;
  t.scheme = std::string(u.scheme());
  t.host = strip_brackets(u.encoded_host());
  if (t.host.empty()) return core::fail(fmt::format("the websocket address {} has no host", url));
  t.port = u.has_port() ? std::string(u.port()) : (t.scheme == "wss" ? "443" : "80");
  t.host_header = std::string(u.encoded_host_and_port());
  t.resource = std::string(u.encoded_path());
  if (t.resource.empty()) t.resource = "/";
  if (u.has_query()) t.resource += "?" + std::string(u.encoded_query());
  return t;
}

}  // namespace

std::optional<std::uint16_t> refused_status(std::string_view error_text) {
  if (!error_text.starts_with(kRefusedPrefix)) return std::nullopt;
  const std::string_view rest = error_text.substr(kRefusedPrefix.size());
  std::size_t n = 0;
  std::uint32_t status = 0;
  while (n < rest.size() && n < 3 && rest[n] >= '0' && rest[n] <= '9') status = status * 10 + (rest[n++] - '0');
  // After the prefix, "404 Not Found" and a bare "404" give 404; "4041" and "40" give nothing.
  if (n != 3 || (rest.size() > 3 && rest[3] != ' ')) return std::nullopt;
  return static_cast<std::uint16_t>(status);
}

bool valid_header_name(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    const bool tchar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) !=
                           std::string_view::npos;
    if (!tchar) return false;
  }
  return true;
}

// Line breaks are refused, so a value cannot start another header line. `unsigned char` lets bytes
// from 0x80 up pass; as signed values they would count as below 0x20.
bool valid_header_value(std::string_view value) {
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  return true;
}

core::Result<std::unique_ptr<WsStream>> connect(std::string_view url, const Headers& headers,
                                                Sink sink, std::chrono::milliseconds limit) {
  auto target = parse_target(url);
  if (!target) return std::unexpected(target.error());
  for (const auto& [name, value] : headers) {
    if (!valid_header_name(name)) return core::fail(fmt::format("invalid HTTP header name \"{}\"", name));
    if (!valid_header_value(value))
      return core::fail(fmt::format("invalid HTTP header value for {}", name));
  }
  if (target->scheme == "wss") {
    // The module is asked for only here, so plain websockets open without it.
    auto tls = core::module::get<modules::tls::Table>("tls");
    if (!tls) return std::unexpected(tls.error());
    return (*tls)->open(url, *target, headers, std::move(sink), limit);
  }
  return detail::open_plain(url, *target, headers, std::move(sink), limit);
}

}  // namespace remote::ws
