#pragma once

#include <memory>
#include <string_view>

#include "core/error.hpp"
#include "ui/element.hpp"
#include "ui/scene.hpp"

namespace ui {

// Decodes PNG, JPEG, GIF (first frame), BMP, ICO, WebP (with the image-format plugins) and SVG.
core::Result<std::shared_ptr<const RenderImage>> decode_image(std::string_view bytes,
                                                              std::string_view format_hint = {});
// Rasterises an SVG document at a size in pixels (premultiplied RGBA, row-major).
core::Result<std::vector<unsigned char>> render_svg_rgba(std::string_view svg, int width, int height);
// Encodes an image as PNG.
core::Result<std::string> encode_png(const RenderImage& image);

// Resolves an image source for the current frame (decoded images are cached by source).
ImageLoadResult load_image(const ImageSource& source, Window& window);

}  // namespace ui
