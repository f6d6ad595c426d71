#pragma once

#include <functional>
#include <optional>
#include <string>

#include "views/common/forge_text/forge_text.hpp"

// The request step the blocks share: look a key up, and on a miss (no entry, or a failure 15
// seconds old) put a loading entry in place and run the job on a thread of its own; the job's
// slot is stored under the key there and the window that asked draws again.
namespace views::forge_text {

std::optional<api::client::Client> installed_connection(ui::App& app);
// The entry, unless it is missing or a failure old enough to ask again.
std::optional<AssetSlot> look_up(ui::App& app, const std::string& key);
void request_asset(ui::App& app, const std::string& key, ui::Window& window, std::function<AssetSlot()> job);
// look_up, and request_asset when it finds nothing (then none).
std::optional<AssetSlot> look_up_or_request(ui::App& app, const std::string& key, ui::Window& window,
                                            std::function<AssetSlot()> job);
AssetSlot failed_slot(std::string message);

// The background jobs of the four kinds of entry, each answering the slot to store: a pane's
// file read from the host and sniffed, a picture from the web (sniffed too), a code block
// highlighted by the host, a diagram drawn by the host.
AssetSlot fetch_pane_image_job(const api::client::Client& connection, const std::string& pane_id, const std::string& path);
AssetSlot fetch_remote_image_job(const std::string& url);
AssetSlot highlight_job(const api::client::Client& connection, const std::string& code, const std::string& file_name,
                        const std::string& scheme);
AssetSlot diagram_job(const api::client::Client& connection, const std::string& source, const json::Value& theme);

}  // namespace views::forge_text
