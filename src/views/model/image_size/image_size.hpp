#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The pixel size of a PNG, GIF, JPEG or WebP picture read from its header, before any decoder
// runs; none when the bytes are no picture of these kinds. Reads only within the buffer.
namespace state::image_size {

enum class ImageKind : std::uint8_t { Png, Gif, Jpeg, WebP };

struct ImageSize {
  std::uint32_t width = 0;
  ImageKind format = ImageKind::Png;
  std::uint32_t height = 0;
  bool operator==(const ImageSize&) const = default;
};

std::optional<ImageSize> sniff(std::span<const std::uint8_t> bytes);

}  // namespace state::image_size
