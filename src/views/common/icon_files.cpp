/*
 * Picks the conversion by a picture's leading bytes and re-encodes only what is neither an icon
 * file nor a PNG; a decoding or encoding error goes back to the caller.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/common/icon_files.hpp"

#include "remote/icon.hpp"
#include "ui/image.hpp"

namespace views::ui {

namespace {

bool starts_with_bytes(std::string_view bytes, std::string_view head) { return bytes.substr(0, head.size()) == head; }

}  // namespace

core::Result<std::string> picture_to_png(std::string_view bytes, std::string_view format_hint) {
  auto image = ui::decode_image(bytes, format_hint);
  if (!image) return std::unexpected(std::move(image.error()));
  return ui::encode_png(**image);
}

core::Result<std::string> picture_to_icon_file(std::string_view bytes) {
  // The length is given because the text starts with a zero byte: taken as a plain literal it
  // would be empty and match every input.
  if (starts_with_bytes(bytes, std::string_view("\0\0\1\0", 4))) return std::string(bytes);
  if (starts_with_bytes(bytes, "\x89PNG\r\n\x1a\n")) return remote::icon::png_to_icon(bytes);
  auto png = picture_to_png(bytes);
  if (!png) return std::unexpected(std::move(png.error()));
  return remote::icon::png_to_icon(*png);
}

}  // namespace views::ui
