#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/hosts.hpp"
#include "records/icons.hpp"
#include "remote/registry.hpp"
#include "ui/ui.hpp"

// What the local host's server says about the host it runs on (its name, icon and the key it is
// known by), read in the background for the hosts settings and the host menus.
namespace views::host_profile {

struct LocalHostProfile {
  std::string id;  // the key the local server knows this host by
  std::string name;
  std::optional<std::string> default_name;
  std::optional<records::IconAppearance> appearance;
  std::optional<ui::ImageData> image;
};

// The picture's format by its content type: "gif", "jpeg", "webp", "svg" ("image/svg+xml"), else
// "png".
std::string profile_image_format(std::string_view content_type);

// Blocks (background only): syncs the hosts file with the local server's hub and gives the
// server's own entry in the hub's list, with its icon when it names one (an icon that cannot be fetched leaves the profile without a picture). None when the
// hub does not answer; standard error says why.
std::optional<LocalHostProfile> fetch_local_profile(const remote::registry::HostRegistry& registry);

}  // namespace views::host_profile
