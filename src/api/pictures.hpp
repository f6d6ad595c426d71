#pragma once

// Pictures that live at an address of their own rather than on the host (avatars, logos in
// listings): fetched over plain HTTP(S), without the host's token or route.

#include <cstddef>
#include <optional>
#include <string>

#include "core/error.hpp"

namespace api::pictures {

struct Picture {
  std::string content_type;  // the answer's, up to its first ";" ("text/plain" when it names none)
  std::string bytes;
};

// GET `url` with a 10-second limit; none when the request fails, the answer is not 2xx, or its
// body is longer than `limit` bytes (not read past the limit). Blocks: background only.
std::optional<Picture> fetch_picture(const std::string& url, std::size_t limit);

// The largest picture of a forge text taken from the web.
inline constexpr std::size_t kWebImageLimit = std::size_t(15) << 20;
// GET a forge text's picture from the web as "vasdel-desktop", within 20 seconds and at most
// kWebImageLimit bytes; the transport's text or "{url} answered {status}" on a failure. Blocks:
// background only.
core::Result<std::string> fetch_web_image(const std::string& url);

}  // namespace api::pictures
