#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "records/hosts.hpp"
#include "records/icons.hpp"
#include "remote/registry.hpp"
#include "ui/ui.hpp"
#include "views/blocks/entity_icon.hpp"

// What the local host's server says about the host it runs on (its name, icon and the key it is
// known by), read in the background for the hosts settings and the host menus.
namespace views::host_profile {

struct HostProfile {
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
// server's own entry in the hub's list, with its icon when it names one (an icon that cannot be fetched leaves the profile without a picture). The failure when the
// hub does not answer or its answer cannot be taken; standard error says why too.
core::Result<HostProfile> load_local_profile(const remote::registry::HostRegistry& registry);

// The UI thread's copy of the local host's profile: empty until a refresh reaches the hub, then
// replaced whole by each refresh that does (never cleared).
std::optional<HostProfile> read_local_profile(ui::App& app);
// Writing a profile clears the sync failure below.
void set_local_profile(ui::App& app, HostProfile profile);
// Why the last refresh could not reach the hub (`api::load_failure_reason`), so that the hosts it
// keeps may be missing; none after one that did.
std::optional<std::string> read_sync_failure(ui::App& app);
void write_sync_failure(ui::App& app, std::string reason);

// The name every view shows for a host: for this computer the name its server was given (its
// own registry name until the profile is known); for any other its custom name when set.
std::string get_display_name(ui::App& app, const records::Host& host);
// What a host's icon is drawn from: this computer's profile, or the host's own appearance and its
// stored picture; kind host either way.
entity_icon::IconIdentity describe_host_identity(ui::App& app, const records::Host& host);
// `decode_icon_image` (remote/registry.hpp): a host's stored picture text as the picture it holds.
// A host's stored picture (SVG markup or "<type>:<Base64>"), decoded once per text and kept on
// the UI thread; none when it does not decode (a text that is no picture is not kept, so it is
// read again on the next call).
std::optional<ui::ImageSource> icon_image_for(ui::App& app, const std::string& text);

// A typed host name as it is saved: runs of white space (no-break and wide spaces too) one blank,
// the ends trimmed; empty is no name; longer than `remote::registry::kMaxHostName` characters is
// refused.
core::Result<std::optional<std::string>> clean_host_name(std::string_view text);

// Reads the local server's profile again in the background; a profile that arrives replaces the
// copy and redraws every window, a hub that does not answer leaves everything as it was.
void refresh_profile(ui::App& app);

}  // namespace views::host_profile
