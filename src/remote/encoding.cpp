#include "remote/encoding.hpp"

#include <fmt/format.h>

#include <cstdint>

#include <optional>

namespace remote {


// Table-driven: bodies of many megabytes go through here on their way through the relay.
namespace {
constexpr char kStd[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

struct DecodeTable {
  signed char v[256];
  constexpr explicit DecodeTable(const char* alphabet) : v{} {
    for (int i = 0; i < 256; ++i) v[i] = -1;
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
  }
};
constexpr DecodeTable kStdDecode(kStd);
constexpr DecodeTable kUrlDecode(kUrl);
}  // namespace

std::string base64_encode(std::string_view bytes, Base64 variant) {
  const char* a = variant == Base64::Standard ? kStd : kUrl;
  const std::size_t full = bytes.size() / 3 * 3;
  std::string out;
  out.resize((bytes.size() + 2) / 3 * 4);
  char* o = out.data();
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < full; i += 3) {
    const std::uint32_t n = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
    *o++ = a[n >> 18];
    *o++ = a[(n >> 12) & 63];
    *o++ = a[(n >> 6) & 63];
    *o++ = a[n & 63];
  }
  const std::size_t rest = bytes.size() - full;
  if (rest) {
    std::uint32_t n = std::uint32_t(in[full]) << 16;
    if (rest == 2) n |= std::uint32_t(in[full + 1]) << 8;
    *o++ = a[n >> 18];
    *o++ = a[(n >> 12) & 63];
    *o++ = rest == 2 ? a[(n >> 6) & 63] : '=';
    *o++ = '=';
  }
  if (variant == Base64::UrlNoPadding) out.resize(static_cast<std::size_t>(o - out.data()) - (rest ? 3 - rest : 0));
  return out;
}

core::Result<std::string> base64_decode(std::string_view text, Base64 variant) {
  const DecodeTable& t = variant == Base64::Standard ? kStdDecode : kUrlDecode;
  std::size_t len = text.size();
  std::size_t pad = 0;
  if (variant == Base64::Standard) {
    if (len % 4 != 0) return core::fail("invalid Base64: the padding is missing");
    while (pad < 2 && len > 0 && text[len - 1] == '=') {
      --len;
      ++pad;
    }
  } else if (len % 4 == 1) {
    return core::fail("invalid Base64 length");
  }
  std::string out;
  out.resize(len / 4 * 3 + (len % 4 ? len % 4 - 1 : 0));
  char* o = out.data();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  for (; i + 4 <= len; i += 4) {
    const int a = t.v[in[i]], b = t.v[in[i + 1]], c = t.v[in[i + 2]], d = t.v[in[i + 3]];
    if ((a | b | c | d) < 0) return core::fail(fmt::format("invalid Base64 at offset {}", i));
    const std::uint32_t n = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | std::uint32_t(d);
    *o++ = static_cast<char>(n >> 16);
    *o++ = static_cast<char>(n >> 8);
    *o++ = static_cast<char>(n);
  }
  const std::size_t rest = len - i;
  if (rest) {
    const int a = t.v[in[i]], b = t.v[in[i + 1]], c = rest == 3 ? t.v[in[i + 2]] : 0;
    if ((a | b | c) < 0) return core::fail(fmt::format("invalid Base64 at offset {}", i));
    // The bits past the last whole byte must be zero (canonical form).
    if ((rest == 2 && (b & 15)) || (rest == 3 && (c & 3)))
      return core::fail(fmt::format("invalid Base64 at offset {}", i));
    const std::uint32_t n = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6);
    *o++ = static_cast<char>(n >> 16);
    if (rest == 3) *o++ = static_cast<char>(n >> 8);
  }
  if (variant == Base64::Standard && rest != 0 && 4 - rest != pad) return core::fail("invalid Base64: bad padding");
  if (variant == Base64::Standard && rest == 0 && pad != 0) return core::fail("invalid Base64: bad padding");
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::string percent_encode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (keep) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string host_key_file_name(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    out.push_back('_');
    std::size_t len = 1;
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    // Only whole, well-formed continuation bytes belong to the character.
    std::size_t j = 1;
    while (j < len && i + j < text.size() &&
           (static_cast<unsigned char>(text[i + j]) & 0xC0) == 0x80)
      ++j;
    i += j;
  }
  return out;
}

std::string to_hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

std::optional<std::string> from_hex(std::string_view text) {
  if (text.size() % 2) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

std::string_view trim_trailing(std::string_view s, char c) {
  while (!s.empty() && s.back() == c) s.remove_suffix(1);
  return s;
}

}  // namespace remote
