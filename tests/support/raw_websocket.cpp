/*
 * Plays the server's part of a websocket exchange on an already connected socket, keeping no state
 * between calls. A script calls accept first, which consumes the request head and answers it.
 * After that, frame and frame_head only build bytes, which the script sends itself, while
 * read_frame takes one client frame per call and close_code looks into its payload. A client that
 * goes silent or closes in the middle of a frame yields an empty result.
 */
#include "support/raw_websocket.hpp"

#include <openssl/sha.h>
#include <poll.h>
#include <sys/socket.h>

#include "core/base64.hpp"
#include "core/text.hpp"
#include "support/scripted_server.hpp"

namespace test_support::raw_websocket {

namespace {

// The five seconds apply to each wait, not to the whole read, as recv may hand over fewer bytes
// than asked for.
bool read_exactly(int fd, char* out, std::size_t n) {
  while (n > 0) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return false;
    const ssize_t got = ::recv(fd, out, n, 0);
    if (got <= 0) return false;
    out += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool accept(int fd) {
  const std::string head = ScriptedServer::read_head(fd);
  std::string key;
  for (auto line : core::split(std::string_view(head), std::string_view("\r\n"))) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (core::to_lower_ascii(core::trim(line.substr(0, colon))) == "sec-websocket-key")
      key = std::string(core::trim(line.substr(colon + 1)));
  }
  if (key.empty()) return false;
  // The client works out the same hash from its key and this fixed suffix, and compares it with
  // the answer.
  const std::string seed = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(seed.data()), seed.size(), digest);
  const std::string accept_key =
      core::base64_encode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
  ScriptedServer::write(fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Accept: " + accept_key + "\r\n\r\n");
  return true;
}

// A length of 300 gives 126, 0x01, 0x2C after the first byte; 70000 no longer fits two bytes and
// takes the eight-byte form after 127.
std::string frame_head(std::uint8_t opcode, std::uint64_t length) {
  std::string out;
  out.push_back(static_cast<char>(0x80 | opcode));
  if (length < 126) {
    out.push_back(static_cast<char>(length));
  } else if (length <= 0xFFFF) {
    out.push_back(static_cast<char>(126));
    out.push_back(static_cast<char>(length >> 8));
    out.push_back(static_cast<char>(length & 0xFF));
  } else {
    out.push_back(static_cast<char>(127));
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((length >> shift) & 0xFF));
  }
  return out;
}

std::string frame(std::uint8_t opcode, std::string_view payload) {
  return frame_head(opcode, payload.size()) + std::string(payload);
}

std::optional<Frame> read_frame(int fd) {
  unsigned char head[2];
  if (!read_exactly(fd, reinterpret_cast<char*>(head), 2)) return std::nullopt;
  Frame f;
  f.opcode = head[0] & 0x0F;
  const bool masked = (head[1] & 0x80) != 0;
  std::uint64_t length = head[1] & 0x7F;
  if (length >= 126) {
    unsigned char ext[8];
    const std::size_t n = length == 126 ? 2 : 8;
    if (!read_exactly(fd, reinterpret_cast<char*>(ext), n)) return std::nullopt;
    length = 0;
    // The extended length is big-endian: 0x01 0x2C becomes 1 * 256 + 44 = 300.
    for (std::size_t i = 0; i < n; ++i) length = (length << 8) | ext[i];
  }
  // An unmasked frame keeps this zero mask, and XOR with zero leaves its payload as it came.
  unsigned char mask[4] = {0, 0, 0, 0};
  if (masked && !read_exactly(fd, reinterpret_cast<char*>(mask), 4)) return std::nullopt;
  f.payload.resize(static_cast<std::size_t>(length));
  if (length && !read_exactly(fd, f.payload.data(), f.payload.size())) return std::nullopt;
  for (std::size_t i = 0; i < f.payload.size(); ++i) f.payload[i] = static_cast<char>(f.payload[i] ^ mask[i % 4]);
  return f;
}

std::optional<std::uint16_t> close_code(const Frame& close) {
  if (close.opcode != 0x8 || close.payload.size() < 2) return std::nullopt;
  // Where char is signed, a byte such as 0xE8 would be sign-extended and spoil the high half
  // without the casts; 0x03 0xE8 gives 1000.
  return static_cast<std::uint16_t>((static_cast<unsigned char>(close.payload[0]) << 8) |
                                    static_cast<unsigned char>(close.payload[1]));
}

}  // namespace test_support::raw_websocket
