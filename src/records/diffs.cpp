/*
 * Turns colour texts, tokens, file times and image types into values ready for display. Colour
 * parsing is strict and yields nothing for bad input; the fallbacks sit on top of it, a token's to
 * the file colour passed in and a file's to grey. Image detection goes by the declared type first
 * and looks at the bytes only when that type is not one it knows. The functions share no state, so
 * they can be called in any order.
 */
#include "records/diffs.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "core/strings.hpp"
#include "core/text.hpp"

namespace records {

namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix, std::size_t at = 0) {
  if (bytes.size() < at + prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // The cast matters where plain `char` is signed: 0x89 would otherwise compare as a negative
    // number and never match the byte.
    if (bytes[at + i] != static_cast<std::uint8_t>(prefix[i])) return false;
  }
  return true;
}

std::optional<ImageFormat> format_from_signature(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
  if (starts_with(bytes, "\xff\xd8\xff")) return ImageFormat::Jpeg;
  if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a")) return ImageFormat::Gif;
  // RIFF is a container shared with other formats such as WAV; a size fills bytes 4 to 7, so the
  // second mark is tested at offset 8.
  if (starts_with(bytes, "RIFF") && starts_with(bytes, "WEBP", 8)) return ImageFormat::WebP;
  if (starts_with(bytes, "BM")) return ImageFormat::Bmp;
  // SVG is text: look for its root element near the start, after an XML prolog or comments.
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 1024));
  const std::string_view trimmed = core::trim_start(head);
  // A prolog or comment alone proves nothing, so `<svg` must also occur within the first 1024
  // bytes.
  if ((trimmed.starts_with("<?xml") || trimmed.starts_with("<svg") || trimmed.starts_with("<!--")) &&
      head.find("<svg") != std::string_view::npos) {
    return ImageFormat::Svg;
  }
  return std::nullopt;
}

}  // namespace

std::optional<RgbColor> parse_color_text(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = strings::hex_digit(text[static_cast<std::size_t>(i) + 1]);
    if (v[i] < 0) return std::nullopt;
  }
  // "#1a2b3c" gives 1*16+10 = 26, then 43 and 60.
  return RgbColor{static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3]),
                  static_cast<std::uint8_t>(v[4] * 16 + v[5])};
}

std::optional<std::uint32_t> read_hex_color_number(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::string_view digits = text.substr(1);
  // `std::from_chars` accepts no leading plus, so one is removed here; a second one still fails.
  if (digits.front() == '+') digits.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // The end check rejects a number read only in part: "#12345g" stops before the "g".
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return value;
}

RgbColor file_foreground(std::string_view foreground) {
  return parse_color_text(foreground).value_or(RgbColor{0x88, 0x88, 0x88});
}

RgbColor DiffToken::resolved_color(RgbColor file_color) const {
  return parse_color_text(color).value_or(file_color);
}

std::string PullRequestFileEntry::display_name() const {
  if (!old_path) return path;
  return *old_path + " \u2192 " + path;
}

char status_letter(FileChangeStatus status) {
  switch (status) {
    case FileChangeStatus::Added: return 'A';
    case FileChangeStatus::Deleted: return 'D';
    case FileChangeStatus::Modified: return 'M';
    case FileChangeStatus::Renamed: return 'R';
    case FileChangeStatus::Copied: return 'C';
  }
  // Reached only by a value outside the listed enumerators.
  return 'M';
}

std::string DiffLine::text() const {
  std::string out;
  for (const auto& token : tokens) out += token.text;
  return out;
}

std::string expand_tabs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\t') {
      // A fixed width, not a tab stop: "a\tb" becomes six characters.
      out += "    ";
    } else {
      out += c;
    }
  }
  return out;
}

std::uint64_t FilePreview::mtime_key() const {
  if (!(mtime_ms > 0)) return 0;  // negative and NaN alike
  // As a double the literal rounds to 2^64, so `>=` stops the first value the cast below could not
  // represent, which would be undefined behaviour.
  if (mtime_ms >= 18446744073709551615.0) return UINT64_MAX;
  return static_cast<std::uint64_t>(mtime_ms);
}

bool FilePreview::keeps_image_of(const FilePreview& previous) const {
  // Compares the exact `mtime_ms`, not `mtime_key`, so 5.2 and 5.7 differ though both have key 5.
  return kind == previous.kind && size == previous.size && mtime_ms == previous.mtime_ms && path == previous.path;
}

std::optional<ImageFormat> image_format_for(const std::optional<std::string>& media_type,
                                            std::string_view content_type,
                                            std::span<const std::uint8_t> bytes) {
  // A media type that is present wins even when it is unknown; `content_type` is then not
  // consulted.
  std::string_view type = media_type ? std::string_view(*media_type) : content_type;
  if (const auto semi = type.find(';'); semi != std::string_view::npos) type = type.substr(0, semi);
  type = core::trim(type);
  if (type == "image/png") return ImageFormat::Png;
  if (type == "image/jpeg" || type == "image/jpg") return ImageFormat::Jpeg;
  if (type == "image/webp") return ImageFormat::WebP;
  if (type == "image/gif") return ImageFormat::Gif;
  if (type == "image/bmp") return ImageFormat::Bmp;
  if (type == "image/svg+xml") return ImageFormat::Svg;
  return format_from_signature(bytes);
}

}  // namespace records
