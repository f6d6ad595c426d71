#pragma once

#include <string>
#include <string_view>

// Small facts about file paths as texts, shared by the layers that name files.
namespace paths {

// Whether the file name (or a path ending in one) names a picture: lower-cased (the whole of
// Unicode), it ends in ".png", ".jpg", ".gif", ".jpeg" or ".webp"; a text of three bytes or fewer
// never does.
bool is_image_path(std::string_view path);

// "%" and two hexadecimal digits become that byte; any other "%" stays; the bytes then read as
// UTF-8, each invalid sequence replaced by U+FFFD.
std::string percent_decode(std::string_view text);

}  // namespace paths
