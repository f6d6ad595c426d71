#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"

// Hosts may answer a picture request with a Windows icon file; the client keeps and shows PNG.
namespace remote::icon {

// "image/x-icon" or "image/vnd.microsoft.icon", compared exactly.
bool is_icon_type(std::string_view content_type);

// Decodes an ICO file (its largest picture; PNG or bitmap form) and encodes it as PNG.
core::Result<std::string> icon_to_png(std::string_view ico);

// An ICO file whose one picture is the PNG stream as it is (icon files may carry PNG data), for
// hosts that take pictures only as icons. Bytes that are not a PNG with its header are refused.
core::Result<std::string> png_to_icon(std::string_view png);

}  // namespace remote::icon
