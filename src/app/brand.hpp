#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.hpp"
#include "ui/app.hpp"

namespace assets {

// Every "#" and the run of hex digits after it becomes "#000000".
std::string blacken_hex_colours(std::string_view text);

// Splits the brand mark (an svg header, one path, then rects) into a shape layer (the path) and a
// face layer (the rects), both blackened; nothing when the mark lacks a part.
std::optional<std::pair<std::string, std::string>> split_brand_mark(std::string_view svg);

// The program's assets: `inner`'s, except that "brand/mark-shape.svg" and "brand/mark-face.svg"
// are the layers split from inner's "brand/mark.svg" (split once, on the first request of either),
// so they always match the mark. When the mark does not split, both come from `inner` as well.
std::shared_ptr<ui::AssetSource> with_brand_layers(std::shared_ptr<ui::AssetSource> inner);
// The program's own asset source: the embedded files with the brand layers.
std::shared_ptr<ui::AssetSource> asset_source();

}  // namespace assets
