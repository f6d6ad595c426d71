/*
 * Decodes base64 by shifting six bits per character into an accumulator and emitting a byte
 * whenever eight are pending.
 */
#include "term/base64.hpp"

#include <cstdint>

namespace term {

std::optional<std::string> base64_decode(std::string_view in) {
  while (!in.empty() && in.back() == '=') in.remove_suffix(1);
  std::string out;
  out.reserve(in.size() * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char ch : in) {
    int v;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    else if (ch == '+') v = 62;
    else if (ch == '/') v = 63;
    else return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // For "TQ==", 19 and 16 give 1232; shifting out the 4 spare bits leaves 77, "M". Stale high
      // bits are masked off.
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  // A single leftover character cannot encode a byte.
  if (bits >= 6) return std::nullopt;
  return out;
}

}  // namespace term
