#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "records/discovery.hpp"
#include "views/sidebar/detail/host_lists.hpp"

// Which repositories that the host discovered under the workspace's folders the spaces section
// lists, and the notes it shows about folders it could not scan whole.
namespace views::sidebar {

// A discovered folder's row id: "discovered." and its path as the host wrote it.
std::string discovered_row_id(std::string_view path);

// "Show 3 hidden", or "Hide the hidden" while they are shown.
std::string hidden_toggle_text(std::size_t hidden, bool showing);

}  // namespace views::sidebar

// The background halves of a discovered repository's actions: the host is asked, then the
// workspace is scanned afresh (no listing when that read failed; a refused action reads nothing).
namespace views::sidebar::discovered {

// What a background half hands to its step on the UI thread.
struct DiscoveryOutcome {
  // The host's refusal or the unreachable host; on success the new space's id for an open, empty
  // for a hide.
  core::Result<std::string> result;
  std::string workspace_id;  // the workspace read again (on success)
  std::optional<records::DiscoveryListing> listing;
};

DiscoveryOutcome hide_task(const api::client::Client& api, const std::string& workspace, const std::string& path,
                           bool hidden);
DiscoveryOutcome open_task(const api::client::Client& api, const std::string& workspace, const std::string& path);

}  // namespace views::sidebar::discovered
