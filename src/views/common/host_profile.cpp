#include "views/common/host_profile.hpp"

#include <atomic>
#include <cstdio>
#include <memory>

#include <fmt/format.h>

#include "api/client.hpp"
#include "core/text.hpp"
#include "remote/connection.hpp"
#include "views/host_session.hpp"

namespace views::host_profile {

namespace {

// Each picture gets an id of its own for the decode cache, clear of the framework's own ids.
std::uint64_t fresh_image_id() {
  static std::atomic<std::uint64_t> next{0};
  return (std::uint64_t{3} << 61) | next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::string profile_image_format(std::string_view content_type) {
  const std::string type = core::to_lower_ascii(core::trim(content_type.substr(0, content_type.find(';'))));
  if (type == "image/gif") return "gif";
  if (type == "image/jpeg") return "jpeg";
  if (type == "image/webp") return "webp";
  if (type == "image/svg+xml") return "svg";
  return "png";
}

std::optional<LocalHostProfile> fetch_local_profile(const remote::registry::HostRegistry& registry) {
  // The sync keeps the hosts file in step with the hub and gives the hub's entry for this server.
  auto entry = remote::registry::sync_hub(registry);
  if (!entry) {
    std::fputs(fmt::format("vasdel: the local server's hub did not answer: {}\n", entry.error().message()).c_str(), stderr);
    return std::nullopt;
  }
  LocalHostProfile profile;
  profile.id = entry->id;
  profile.name = entry->name;
  profile.default_name = entry->default_name;
  profile.appearance = entry->appearance;
  if (entry->icon && !entry->icon->empty()) {
    auto api = open_local_host_api(registry);
    if (auto picture = api::client::fetch_image(api, *entry->icon)) {
      profile.image = ui::ImageData{std::make_shared<const std::string>(std::move(picture->bytes)),
                                    profile_image_format(picture->content_type), fresh_image_id()};
    }
  }
  return profile;
}

}  // namespace views::host_profile
