/*
 * Recognises a picture by its first bytes and reads width and height at the places its format
 * fixes. The byte readers do not check bounds, so each branch tests the length before it calls
 * them. JPEG has no fixed place for the size and is walked segment by segment.
 */
#include "views/model/image_size/image_size.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace state::image_size {
namespace {

// The caller must have checked that `at + 1` lies inside the buffer.
std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] << 8 | b[at + 1]);
}
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}
std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t le24(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16);
}
bool starts(std::span<const std::uint8_t> b, std::size_t at, const char* text) {
  const std::size_t n = std::strlen(text);
  return b.size() >= at + n && std::memcmp(b.data() + at, text, n) == 0;
}

std::optional<ImageSize> jpeg(std::span<const std::uint8_t> b) {
  if (b.size() < 12) return std::nullopt;
  std::size_t i = 2;
  // The furthest byte read below is `i + 8`, the end of the width.
  while (i + 9 < b.size()) {
    if (b[i] != 0xFF) return std::nullopt;
    const std::uint8_t m = b[i + 1];
    // Extra 0xFF bytes may pad the space before a marker; step over them one at a time.
    if (m == 0xFF) {
      ++i;
      continue;
    }
    // Frame headers hold the size; C4, C8 and CC fall in the same range but are not frame headers.
    // The file stores the height before the width.
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)
      return ImageSize{be16(b, i + 7), ImageKind::Jpeg, be16(b, i + 5)};
    // The stored length counts its own two bytes but not the marker's, hence the 2. Even a length
    // of 0 moves forward, so the walk ends.
    i += be16(b, i + 2) + 2;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImageSize> sniff(std::span<const std::uint8_t> b) {
  static constexpr std::array<std::uint8_t, 8> kPng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 8 && std::equal(kPng.begin(), kPng.end(), b.begin())) {
    if (b.size() < 24) return std::nullopt;
    return ImageSize{be32(b, 16), ImageKind::Png, be32(b, 20)};
  }
  if (starts(b, 0, "GIF87a") || starts(b, 0, "GIF89a")) {
    if (b.size() < 10) return std::nullopt;
    return ImageSize{le16(b, 6), ImageKind::Gif, le16(b, 8)};
  }
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8) return jpeg(b);
  // More than 30 bytes covers the furthest read in the cases below, byte 29.
  if (b.size() > 30 && starts(b, 0, "RIFF") && starts(b, 8, "WEBP") && starts(b, 12, "VP8")) {
    switch (b[15]) {
      case 'X': return ImageSize{1 + le24(b, 24), ImageKind::WebP, 1 + le24(b, 27)};
      case 'L': {
        // Two 14-bit fields, each stored less one: low bits of 99 mean a width of 100.
        const std::uint32_t v = le16(b, 21) | le16(b, 23) << 16;
        return ImageSize{1 + (v & 0x3FFF), ImageKind::WebP, 1 + ((v >> 14) & 0x3FFF)};
      }
      case ' ':
        // The size is stored as it is here, in 14 bits; the mask drops the two scaling bits above.
        // Bytes 0x80 and 0x02 give 128 + 512 = 640.
        return ImageSize{b[26] + (b[27] & 0x3Fu) * 256, ImageKind::WebP, b[28] + (b[29] & 0x3Fu) * 256};
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace state::image_size
