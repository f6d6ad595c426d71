#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "json/json.hpp"

// The messages client and host exchange inside the relay channel: HTTP requests with their
// answers (whole or streamed) and websockets to host paths. Each is one compact JSON object,
// tagged by "t", behind a 4-byte big-endian length.
namespace remote::tunnel {

inline constexpr std::size_t kMaxMessage = std::size_t(16) << 20;  // 16 MiB of JSON

using HeaderMap = std::map<std::string, std::string>;
// An answer's headers: any JSON value per name (only "content-type" is read). Absent, or anything
// but an object (null included), makes the message unreadable.
using AnswerHeaders = std::map<std::string, json::Value>;

struct Req {
  std::uint64_t id = 0;
  std::string method;
  std::string path;
  HeaderMap headers;
  std::optional<std::string> body;  // Base64
  bool operator==(const Req&) const = default;
};
struct Res {
  std::uint64_t id = 0;
  std::uint16_t status = 0;
  AnswerHeaders headers;
  std::optional<std::string> body;  // Base64
  std::optional<bool> stream;
  bool operator==(const Res&) const = default;
};
struct ResBody {
  std::uint64_t id = 0;
  std::string b64;
  bool operator==(const ResBody&) const = default;
};
struct ResEnd {
  std::uint64_t id = 0;
  std::optional<std::string> error;
  bool operator==(const ResEnd&) const = default;
};
struct ReqCancel {
  std::uint64_t id = 0;
  bool operator==(const ReqCancel&) const = default;
};
struct WsOpen {
  std::uint64_t id = 0;
  std::string path;
  HeaderMap headers;
  bool operator==(const WsOpen&) const = default;
};
struct WsOpened {
  std::uint64_t id = 0;
  bool operator==(const WsOpened&) const = default;
};
struct WsError {
  std::uint64_t id = 0;
  std::uint16_t status = 0;
  bool operator==(const WsError&) const = default;
};
struct WsMsg {
  std::uint64_t id = 0;
  std::optional<std::string> data;  // a text message
  std::optional<std::string> b64;   // a binary message, Base64
  bool operator==(const WsMsg&) const = default;
};
struct WsClose {
  std::uint64_t id = 0;
  std::optional<std::uint16_t> code;
  std::optional<std::string> reason;
  bool operator==(const WsClose&) const = default;
};

struct TunnelMessage
    : std::variant<Req, Res, ResBody, ResEnd, ReqCancel, WsOpen, WsOpened, WsError, WsMsg, WsClose> {
  using variant::variant;
};

std::uint64_t id_of(const TunnelMessage& message);

// The frame: length and JSON; "a tunnel message is at most 16 MiB" when the JSON is longer.
core::Result<std::string> encode_message(const TunnelMessage& message);

// The bytes of frames not complete yet.
struct TunnelBuffer {
  std::string pending;
};

// Appends the bytes and returns the messages they complete, in order. A length over 16 MiB or
// a frame that is not JSON fails the call (the stream cannot go on); an object that is no
// known message is skipped.
core::Result<std::vector<TunnelMessage>> feed(TunnelBuffer& buffer, std::string_view bytes);

// The "content-type" of an answer's headers, matched without regard to case; empty when none.
std::string content_type_of(const AnswerHeaders& headers);

}  // namespace remote::tunnel

template <>
inline constexpr auto json::description<remote::tunnel::Req> = json::record(
    "Req", json::required("id", &remote::tunnel::Req::id),
    json::required("method", &remote::tunnel::Req::method),
    json::required("path", &remote::tunnel::Req::path),
    json::required("headers", &remote::tunnel::Req::headers),
    json::defaulted("body", &remote::tunnel::Req::body).omit_none());
template <>
inline constexpr auto json::description<remote::tunnel::Res> = json::record(
    "Res", json::required("id", &remote::tunnel::Res::id),
    json::required("status", &remote::tunnel::Res::status),
    json::required("headers", &remote::tunnel::Res::headers),
    json::defaulted("body", &remote::tunnel::Res::body).omit_none(),
    json::defaulted("stream", &remote::tunnel::Res::stream).omit_none());
template <>
inline constexpr auto json::description<remote::tunnel::ResBody> =
    json::record("ResBody", json::required("id", &remote::tunnel::ResBody::id),
                 json::required("b64", &remote::tunnel::ResBody::b64));
template <>
inline constexpr auto json::description<remote::tunnel::ResEnd> =
    json::record("ResEnd", json::required("id", &remote::tunnel::ResEnd::id),
                 json::defaulted("error", &remote::tunnel::ResEnd::error).omit_none());
template <>
inline constexpr auto json::description<remote::tunnel::ReqCancel> =
    json::record("ReqCancel", json::required("id", &remote::tunnel::ReqCancel::id));
template <>
inline constexpr auto json::description<remote::tunnel::WsOpen> =
    json::record("WsOpen", json::required("id", &remote::tunnel::WsOpen::id),
                 json::required("path", &remote::tunnel::WsOpen::path),
                 json::required("headers", &remote::tunnel::WsOpen::headers));
template <>
inline constexpr auto json::description<remote::tunnel::WsOpened> =
    json::record("WsOpened", json::required("id", &remote::tunnel::WsOpened::id));
template <>
inline constexpr auto json::description<remote::tunnel::WsError> =
    json::record("WsError", json::required("id", &remote::tunnel::WsError::id),
                 json::required("status", &remote::tunnel::WsError::status));
template <>
inline constexpr auto json::description<remote::tunnel::WsMsg> =
    json::record("WsMsg", json::required("id", &remote::tunnel::WsMsg::id),
                 json::defaulted("data", &remote::tunnel::WsMsg::data).omit_none(),
                 json::defaulted("b64", &remote::tunnel::WsMsg::b64).omit_none());
template <>
inline constexpr auto json::description<remote::tunnel::WsClose> =
    json::record("WsClose", json::required("id", &remote::tunnel::WsClose::id),
                 json::defaulted("code", &remote::tunnel::WsClose::code).omit_none(),
                 json::defaulted("reason", &remote::tunnel::WsClose::reason).omit_none());
template <>
inline constexpr auto json::description<remote::tunnel::TunnelMessage> =
    json::tagged<remote::tunnel::TunnelMessage>("TunnelMessage", "t", "req", "res", "res-body",
                                                "res-end", "req-cancel", "ws-open", "ws-opened",
                                                "ws-error", "ws-msg", "ws-close");
