#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

// Byte-level encodings the connection layer shares. Byte strings are carried in std::string.
namespace remote {

enum class Base64 {
  Standard,     // RFC 4648 alphabet with canonical "=" padding
  UrlNoPadding  // RFC 4648 section 5 alphabet ("-", "_"), no "=" at all
};

std::string base64_encode(std::string_view bytes, Base64 variant = Base64::Standard);
// Strict: the padding (or its absence) and the trailing bits must be canonical.
core::Result<std::string> base64_decode(std::string_view text, Base64 variant = Base64::Standard);

// ASCII letters, digits and "-", ".", "_", "~" stay; every other byte becomes "%XX" (upper case).
std::string percent_encode(std::string_view bytes);

// The host text made safe for a file name: ASCII letters, digits and "-" stay, every other
// character (a whole UTF-8 sequence counts as one) becomes one "_".
std::string host_key_file_name(std::string_view text);

std::string to_hex(std::string_view bytes);
// Nothing when the text is not an even run of hexadecimal digits.
std::optional<std::string> from_hex(std::string_view text);

// Every trailing `c` removed.
std::string_view trim_trailing(std::string_view s, char c);

}  // namespace remote
