#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/ui.hpp"
#include "views/blocks/ui/framework_names.hpp"

// Pictures that live at an address of their own (avatars, logos in listings): fetched in the
// background once per process, however many rows show them, and drawn once they are there.
namespace views::ui {

// The picture's format by the answer's content type: "png", "jpeg" (for image/jpeg and
// image/jpg), "webp", "gif"; none for any other type.
std::optional<std::string> remote_image_format(std::string_view content_type);

// GET `url` with a 10-second limit; none when the request fails, the content type is not one of
// the four pictures, the body is over 1 MiB, or it does not decode. Blocks: background only.
std::optional<std::shared_ptr<const ui::RenderImage>> fetch_remote_image(const std::string& url);

// An image source for `url`: not yet drawn until its one fetch ends, then the picture, or failed
// (an empty box) when it could not be had. The fetch starts the first time any window asks.
ui::ImageSource remote_image_source(std::string url);

// How many fetches of remote pictures the app has started.
std::size_t remote_image_fetches(ui::App& app);

// The pictures the app has asked for, by address: loading, ready or failed.
using RemoteImages = std::unordered_map<std::string, ui::ImageLoadResult>;
const RemoteImages& remote_images(ui::App& app);
// Starts the fetch of each address not asked for yet, ahead of any row that shows it.
void fetch_remote_images(const std::vector<std::string>& urls, ui::App& app);

}  // namespace views::ui
