#include "views/common/host_profile.hpp"

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "api/client.hpp"
#include "api/failure.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "remote/connection.hpp"
#include "ui/app.hpp"
#include "ui/image.hpp"
#include "views/tasks/app_task.hpp"
#include "views/host_session.hpp"

namespace views::host_profile {

namespace {

// Each picture gets an id of its own for the decode cache, clear of the framework's own ids.
std::uint64_t fresh_image_id() {
  static std::atomic<std::uint64_t> next{0};
  return (std::uint64_t{3} << 61) | next.fetch_add(1, std::memory_order_relaxed);
}

// The app's copy of the profile and the decoded pictures of the hosts' stored icons.
struct ProfileCell {
  std::optional<HostProfile> profile;
  std::optional<std::string> failure;  // why the last sync did not answer; cleared by one that did
};
struct IconTextPictures {
  std::map<std::string, std::shared_ptr<const ui::RenderImage>, std::less<>> decoded;  // null: its bytes make no image
};

}  // namespace

std::optional<HostProfile> read_local_profile(ui::App& app) {
  if (!app.has_global<ProfileCell>()) return std::nullopt;
  return app.global<ProfileCell>().profile;
}

void set_local_profile(ui::App& app, HostProfile profile) {
  if (!app.has_global<ProfileCell>()) app.set_global(ProfileCell{});
  app.global<ProfileCell>().profile = std::move(profile);
  app.global<ProfileCell>().failure.reset();
}

std::optional<std::string> read_sync_failure(ui::App& app) {
  if (!app.has_global<ProfileCell>()) return std::nullopt;
  return app.global<ProfileCell>().failure;
}

void write_sync_failure(ui::App& app, std::string reason) {
  if (!app.has_global<ProfileCell>()) app.set_global(ProfileCell{});
  app.global<ProfileCell>().failure = std::move(reason);
}

std::string get_display_name(ui::App& app, const records::Host& host) {
  // The registry's record of this computer carries a fixed name; its server knows the real one.
  std::optional<std::string> local_name;
  if (host.id == "local" && app.has_global<ProfileCell>())
    if (const auto& p = app.global<ProfileCell>().profile) local_name = p->name;
  return host.get_display_name(local_name);
}

std::optional<ui::ImageSource> icon_image_for(ui::App& app, const std::string& text) {
  if (!app.has_global<IconTextPictures>()) app.set_global(IconTextPictures{});
  auto& decoded = app.global<IconTextPictures>().decoded;
  auto it = decoded.find(text);
  if (it == decoded.end()) {
    // A text that is no picture at all is not kept: it is looked at again on the next call.
    auto picture = decode_icon_image(text);
    if (!picture) return std::nullopt;
    std::shared_ptr<const ui::RenderImage> image;
    if (auto done = ui::decode_image(picture->bytes, picture->format)) image = std::move(*done);
    it = decoded.emplace(text, std::move(image)).first;
  }
  return entity_icon::picture_of(it->second);
}

entity_icon::IconIdentity describe_host_identity(ui::App& app, const records::Host& host) {
  entity_icon::IconIdentity identity;
  identity.kind = entity_icon::IconKind::Host;
  identity.name = get_display_name(app, host);
  if (host.id == "local") {
    if (auto profile = read_local_profile(app)) {
      identity.appearance = std::move(profile->appearance);
      if (profile->image) identity.picture = ui::ImageSource::from_data(std::move(*profile->image));
    }
    return identity;
  }
  if (host.appearance) identity.appearance = host.appearance->clone_record();
  if (host.icon && !host.icon->empty()) identity.picture = icon_image_for(app, *host.icon);
  return identity;
}

void refresh_profile(ui::App& app) {
  // Views built without the program around them have no registry, so no local server to ask.
  if (!remote::registry::has_host_registry()) return;
  tasks::start_app_task(
      app, [] { return load_local_profile(remote::registry::host_registry()); },
      [](core::Result<HostProfile> profile, ui::App& a) {
        if (!profile) {
          // Names and icons stay as they were; the host menu says its list of hosts is not the hub's.
          write_sync_failure(a, api::load_failure_reason(profile.error()));
          return;
        }
        set_local_profile(a, std::move(*profile));
        a.refresh_windows();
      });
}

std::string profile_image_format(std::string_view content_type) {
  const std::string type = core::to_lower_ascii(core::trim(content_type.substr(0, content_type.find(';'))));
  if (type == "image/gif") return "gif";
  if (type == "image/jpeg") return "jpeg";
  if (type == "image/webp") return "webp";
  if (type == "image/svg+xml") return "svg";
  return "png";
}

core::Result<HostProfile> load_local_profile(const remote::registry::HostRegistry& registry) {
  // The sync keeps the hosts file in step with the hub and gives the hub's entry for this server.
  auto entry = remote::registry::sync_hub(registry);
  if (!entry) {
    std::fputs(fmt::format("vasdel: the local server's hub did not answer: {}\n", entry.error().message()).c_str(), stderr);
    return std::unexpected(std::move(entry.error()));
  }
  HostProfile profile;
  profile.id = entry->id;
  profile.name = entry->name;
  profile.default_name = entry->default_name;
  if (entry->appearance) profile.appearance = entry->appearance->clone_record();
  if (entry->icon && !entry->icon->empty()) {
    auto api = open_local_host_api(registry);
    if (auto picture = api::client::fetch_image(api, *entry->icon)) {
      profile.image = ui::ImageData{std::make_shared<const std::string>(std::move(picture->bytes)),
                                    profile_image_format(picture->content_type), fresh_image_id()};
    }
  }
  return profile;
}

core::Result<std::optional<std::string>> clean_host_name(std::string_view text) {
  std::string out;
  for (std::string_view word : core::split_unicode_space(text)) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  if (core::utf8_char_count(out) > remote::registry::kMaxHostName)
    return core::fail(fmt::format("A host name has at most {} characters.", remote::registry::kMaxHostName));
  if (out.empty()) return std::optional<std::string>();
  return std::optional<std::string>(std::move(out));
}

}  // namespace views::host_profile
