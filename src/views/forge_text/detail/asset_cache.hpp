#pragma once

#include <functional>
#include <optional>
#include <string>

#include "views/forge_text/forge_text.hpp"

// The request step the blocks share: look a key up, and on a miss (no entry, or a failure 15
// seconds old) put a loading entry in place and run the job in the background; its result is
// stored under the key and the window that asked draws again.
namespace views::forge_text {

std::optional<api::client::Client> installed_connection(ui::App& app);
// The entry, unless it is missing or a failure old enough to ask again.
std::optional<AssetSlot> look_up(ui::App& app, const std::string& key);
void request_asset(ui::App& app, const std::string& key, ui::Window& window, std::function<AssetSlot()> job);
// look_up, and request_asset when it finds nothing (then none).
std::optional<AssetSlot> look_up_or_request(ui::App& app, const std::string& key, ui::Window& window,
                                            std::function<AssetSlot()> job);
AssetSlot failed_slot(std::string message);

}  // namespace views::forge_text
