#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/hosts.hpp"
#include "core/error.hpp"

// The hosts this client knows: the process-wide registry (where the host list lives and how the
// local host is reached) and the operations on the hosts file. The list itself is not kept in
// memory: each user reads the file afresh and each change rewrites it whole.
namespace remote::connection {
class HostConnection;
using Connection = std::shared_ptr<HostConnection>;
}

namespace remote::registry {

using records::Host;
using records::HostFile;
using records::HubHost;

// A host's picture as the hosts file and the hub keep it: SVG markup as it is, or a raster
// image as "<png|jpeg|gif|webp>:<Base64>". Encoding gives none for anything else.
struct HostPicture {
  std::string format;  // "svg", "png", "jpeg", "gif" or "webp"
  std::string bytes;   // the markup for "svg", else the image's bytes
  std::string content_type() const;
  bool operator==(const HostPicture&) const = default;
};
std::optional<std::string> encode_host_picture(std::string_view bytes);

struct HostRegistry {
  std::string app_id;
  std::filesystem::path hosts_file;
  std::string local_address;
};

// Set once at start (by program entry); reading it before is a fatal error.
void set_host_registry(HostRegistry registry);
const HostRegistry& host_registry();
// Whether `set_host_registry` has run (views built without a program around them have none).
bool has_host_registry();

// Builds the registry for `app_id` with its files in `data_folder`, taking `VASDEL_URL`
// (`env_url`) into the host list; a failed save is reported on standard error.
HostRegistry setup(std::string app_id, const std::filesystem::path& data_folder,
                   std::optional<std::string> env_url);

// Takes `VASDEL_URL` into the list at start and gives the local address: the default one without
// a value or for a value that names another computer (which joins the list once, selected);
// the value itself, trailing "/" removed, when it names this computer.
std::string apply_env_url(HostFile& file, std::optional<std::string_view> value);
// The step behind it, on the host list file: gives the local host's address for the value of
// `VASDEL_URL`; a remote address is moved into "hosts" once (remembered in "migratedUrl") and
// selected.
std::string apply_url_override(HostFile& file, std::optional<std::string_view> override_url);

// A missing, unreadable or invalid file reads as the empty record.
// Takes in the hub's list: `taken_over` names the user's hosts the hub now serves.
void adopt_hub_hosts(HostFile& file, std::string_view hub_server_id, std::vector<Host> entries,
                     const std::vector<std::string>& taken_over);

HostFile load_host_list(const std::filesystem::path& path);
core::Result<void> save_host_list(const std::filesystem::path& path, const HostFile& file);

// Changes of the hosts file: each reads it, changes the record and writes it whole.
core::Result<HostFile> replace_host(const std::filesystem::path& path, std::string_view old_key, Host host);
// The longest name a host is given, in characters.
inline constexpr std::size_t kMaxHostName = 64;
// Sets, clears or keeps the custom name and the icon of the "hosts" entry with `key`.
core::Result<HostFile> update_host_appearance(const std::filesystem::path& path, std::string_view key,
                                                 const records::TextChange& custom_name, const records::TextChange& icon);
core::Result<HostFile> merge_paired_host(const std::filesystem::path& path, Host host);
core::Result<HostFile> store_hub_host(const std::filesystem::path& path, Host host);
core::Result<HostFile> forget_host(const std::filesystem::path& path, std::string_view key);
core::Result<HostFile> forget_hub_host(const std::filesystem::path& path, std::string_view id);
core::Result<HostFile> save_selected_host(const std::filesystem::path& path, std::optional<std::string_view> key);
core::Result<HostFile> save_hub_sync(const std::filesystem::path& path, std::string_view server_id,
                                     std::vector<Host> hub_hosts, const std::vector<std::string>& handed_ids);

// The saved hosts the hub does not already carry, copies in their order: a host is left out when
// its "inHub" is the file's hub server, or when its id is not empty and a hub entry has that id.
std::vector<Host> select_hosts_outside_hub(std::span<const Host> saved, const HostFile& hub);
// The list the views show: the local host (when given), every hub entry, then the saved hosts
// outside the hub; two saved hosts of one id both stay.
std::vector<Host> combine_host_lists(std::optional<Host> local, const HostFile& file);
std::vector<Host> load_all_hosts(const HostRegistry& registry);
// The first host whose key (its id, else its first address) is `key`; none when no host has it.
std::optional<Host> find_host_by_key(const std::vector<Host>& hosts, std::string_view key);
Host selected_host(const HostRegistry& registry);
core::Result<void> set_selected_host(const HostRegistry& registry, std::optional<std::string_view> key);
// The session file of a host, beside the host list: "<app id>.json" for the host "local", else
// "<app id>-host-<host key>.json".
std::filesystem::path host_state_path(const HostRegistry& registry, const Host& host);

// ---- The hub -----------------------------------------------------------------------------------

// A hub entry as a host reached through the local server: its picture from `cached` when its icon
// path is unchanged, else fetched through `local` (none without one); addresses that are not web
// (and a relay that is not a websocket) addresses are dropped. Built with the host API client
// (api/hub_sync.cpp), whose picture fetch it uses.
Host host_from_hub_host(const HubHost& entry, std::string_view local_address, const Host* cached,
                        const connection::Connection* local);
// One entry per hub host not marked local, in the hub's order, each keeping the picture of the
// current entry with its id.
std::vector<Host> make_hub_entries(const std::vector<HubHost>& hub_hosts, const std::vector<Host>& current,
                                   std::string_view local_address, const connection::Connection* local);

// The saved hosts to hand to the hub: with a token and an id, not yet in a hub, and not among
// the ids the hub lists (byte for byte), in their order.
std::vector<Host> select_saved_direct_hosts(std::span<const Host> hosts, std::span<const std::string> hub_ids);
// The hub's hosts that are not this machine.
std::vector<std::string> collect_remote_hub_host_ids(const std::vector<HubHost>& hosts);
// The hub's hosts named in `ids` (a host named twice is listed once).
std::vector<std::string> collect_listed_hub_host_ids(const std::vector<HubHost>& hosts, const std::vector<std::string>& ids);

struct HubSyncResult {
  HubHost own_entry;
  std::string server_id;
  std::vector<Host> hub_hosts;
  std::vector<std::string> handed_ids;
};

// What the hub holds now, after the saved hosts it lacks were handed to it (each failure to hand
// one over, or to keep its name or picture there, is reported on standard error and skipped).
// Built with the host API client (api/hub_sync.cpp), as the sync is.
core::Result<HubSyncResult> fetch_hub_state(const std::shared_ptr<connection::HostConnection>& local,
                                            const HostFile& file, std::string_view local_address);

// Keeps the hosts file and the local server's hub list in step; gives the server's own entry.
// A host handed to the hub takes its picture along: the picture's own bytes, as the hub's icon.
// Built with the host API client (api/hub_sync.cpp), whose calls it makes.
core::Result<HubHost> sync_hub(const HostRegistry& registry);

// The pieces of a host text split at ".", walked in order for the numbers they read as.
struct Ipv4Pieces {
  std::vector<std::string_view> pieces;
  std::size_t position = 0;
};
// The next piece that reads as a number from 0 to 255 (not empty, not "+" alone, at most one
// leading "+", then digits only; leading zeros read), or none past the last piece. A piece that
// does not read is skipped.
std::optional<std::uint8_t> next_ipv4_octet(Ipv4Pieces& walk);

}  // namespace remote::registry

namespace views::host_profile {

// A host's stored picture text as the picture it holds: SVG markup (leading white space kept), or
// "png", "jpeg", "gif" or "webp", a colon and the Base64 of the bytes; none for anything else.
// The views draw host pictures with it; it is declared down here because the hub sync, which
// hands a host's picture on to the hub, is built below the views.
std::optional<remote::registry::HostPicture> decode_icon_image(std::string_view stored);

}  // namespace views::host_profile
