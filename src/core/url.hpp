#pragma once

#include <string>
#include <string_view>

// Pieces of URLs every layer builds: path segments and query values from any text.
namespace api::client {

// ASCII letters, digits and "-", ".", "_", "~" stay; every other byte becomes "%XX" (upper-case
// hexadecimal), so the result is one path segment or query value whatever the text held. The
// API client fills its paths with it; it is declared down here so that the host records and the
// connection, which the client builds on, make their addresses with the same one.
std::string percent_encode(std::string_view bytes);

}  // namespace api::client

namespace core {

// And back, forgivingly: each "%" followed by two hexadecimal digits becomes that byte; any other
// byte, a lone "%" among them, stays as it is. The result may not be UTF-8.
std::string percent_decode(std::string_view text);

}  // namespace core
