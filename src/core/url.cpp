/*
 * Converts between raw bytes and their percent-encoded form, keeping no state between calls.
 */
#include "core/url.hpp"

#include <boost/url/encode.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

#include "core/strings.hpp"

namespace api::client {

std::string percent_encode(std::string_view bytes) {
  return boost::urls::encode(bytes, boost::urls::unreserved_chars);
}

}  // namespace api::client

namespace core {

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound keeps both digits inside the text, so a trailing "%4" is copied as it stands.
    // "%41" gives 4 * 16 + 1 = 65, "A"; output is not decoded again, so "%2541" gives "%41".
    const int high = text[i] == '%' && i + 2 < text.size() ? strings::hex_digit(text[i + 1]) : -1;
    const int low = high >= 0 ? strings::hex_digit(text[i + 2]) : -1;
    if (low < 0) {
      out += text[i];
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace core
