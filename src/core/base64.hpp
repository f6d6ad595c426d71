#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"

// Base64 in the forms this program meets: the standard alphabet with canonical padding (relay
// bodies, host pictures, sealed tokens), the URL-safe alphabet without padding (host keys), and
// the forgiving form terminal programs send with clipboard requests. Byte strings are carried in
// std::string.
namespace core {

enum class Base64 {
  Standard,      // RFC 4648 alphabet with canonical "=" padding
  UrlNoPadding,  // RFC 4648 section 5 alphabet ("-", "_"), no "=" at all
  // Standard alphabet; decoding takes any number of trailing "=" (or none) and ignores the bits
  // after the last whole byte. Encodes as `Standard`.
  Lenient,
};

std::string base64_encode(std::string_view bytes, Base64 variant = Base64::Standard);
// `Standard` and `UrlNoPadding` are strict: the padding (or its absence) and the trailing bits
// must be canonical. Every form refuses a character outside its alphabet and a length that leaves
// one character over.
Result<std::string> base64_decode(std::string_view text, Base64 variant = Base64::Standard);

}  // namespace core
