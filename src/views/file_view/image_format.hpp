#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "records/diffs.hpp"
#include "ui/ui.hpp"

namespace views::file_view {

// How to decode an attachment's or a preview's bytes: the content type when it names an image
// (parameters after ";" ignored, white space trimmed, compared exactly), else the bytes' own
// signature: "GIF8", PNG's, JPEG's, "RIFF" with "WEBP" at 8, "BM", or "<svg" anywhere in the
// first 512 bytes in any case. Nothing when neither tells.
std::optional<records::ImageFormat> image_format_from_mime(std::string_view content_type,
                                                           std::span<const std::uint8_t> data);

// The word the UI's decoder takes for a format: "png", "jpeg", "webp", "gif", "bmp", "svg".
std::string_view image_format_word(records::ImageFormat format);
// A picture's bytes for the UI's decoder, with an id of its own for the decode cache.
ui::ImageData image_data_of(std::string bytes, records::ImageFormat format);

}  // namespace views::file_view
