/*
 * Works out an image's format from its declared content type and, failing that, from its leading
 * bytes, then wraps the bytes with a format word and a unique id for the UI's decoder. The
 * declared type wins even when the bytes say otherwise.
 */
#include "views/file_view/image_format.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace views::file_view {

namespace {

// Data shorter than at + bytes.size() never matches: "WEBP" at 8 needs at least 12 bytes. The cast
// lets signature bytes above 0x7f compare equal where char is signed.
bool has_at(std::span<const std::uint8_t> data, std::size_t at, std::string_view bytes) {
  if (data.size() < at + bytes.size()) return false;
  return std::equal(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

std::optional<records::ImageFormat> image_format_from_mime(std::string_view content_type,
                                                           std::span<const std::uint8_t> data) {
  using records::ImageFormat;
  // With no ";" find gives npos and substr takes the whole string.
  std::string_view type = content_type.substr(0, content_type.find(';'));
  type = core::trim_unicode(type);
  if (type == "image/png") return ImageFormat::Png;
  if (type == "image/jpeg" || type == "image/jpg") return ImageFormat::Jpeg;
  if (type == "image/webp") return ImageFormat::WebP;
  if (type == "image/gif") return ImageFormat::Gif;
  if (type == "image/svg+xml") return ImageFormat::Svg;
  if (type == "image/bmp") return ImageFormat::Bmp;

  if (has_at(data, 0, "GIF8")) return ImageFormat::Gif;
  if (has_at(data, 0, "\x89PNG")) return ImageFormat::Png;
  if (has_at(data, 0, "\xff\xd8\xff")) return ImageFormat::Jpeg;
  if (has_at(data, 0, "RIFF") && has_at(data, 8, "WEBP")) return ImageFormat::WebP;
  if (has_at(data, 0, "BM")) return ImageFormat::Bmp;
  // An SVG is text: its root element somewhere near the start, after a prolog or comments.
  const std::size_t head = std::min<std::size_t>(data.size(), 512);
  // Lowering the case first makes "<SVG" match as well.
  const std::string lowered =
      core::to_lower_ascii(std::string_view(reinterpret_cast<const char*>(data.data()), head));
  if (lowered.find("<svg") != std::string::npos) return ImageFormat::Svg;
  return std::nullopt;
}

std::string_view image_format_word(records::ImageFormat format) {
  switch (format) {
    case records::ImageFormat::Png: return "png";
    case records::ImageFormat::Jpeg: return "jpeg";
    case records::ImageFormat::WebP: return "webp";
    case records::ImageFormat::Gif: return "gif";
    case records::ImageFormat::Bmp: return "bmp";
    case records::ImageFormat::Svg: return "svg";
  }
  // Reached just for a value outside the enum.
  return "png";
}

ui::ImageData image_data_of(std::string bytes, records::ImageFormat format) {
  // High bits keep these ids clear of the ones the framework gives the pictures it loads itself.
  static std::atomic<std::uint64_t> next{0};
  // Bit 62 is set in the id, so the first is 2^62 and the next 2^62 + 1. Relaxed order is enough,
  // since only the counter's own uniqueness matters.
  const std::uint64_t id = (std::uint64_t{1} << 62) | next.fetch_add(1, std::memory_order_relaxed);
  return ui::ImageData{std::make_shared<const std::string>(std::move(bytes)), std::string(image_format_word(format)), id};
}

}  // namespace views::file_view
