#pragma once

#include <optional>
#include <string>
#include <string_view>

// Byte-level encodings the connection layer shares. Byte strings are carried in std::string.
namespace remote {

// Nothing when the text is not an even run of hexadecimal digits.
std::optional<std::string> from_hex(std::string_view text);

// Every trailing `c` removed.
std::string_view trim_trailing(std::string_view s, char c);

}  // namespace remote
