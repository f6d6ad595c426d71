// The hub sync talks to the local server through the host API client, so it is built here,
// above the connection, though it belongs to the host registry.

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "api/client.hpp"
#include "api/client_host.hpp"
#include "core/text.hpp"
#include "remote/connection.hpp"
#include "remote/registry.hpp"
#include "records/unreadable.hpp"

namespace remote::registry {

namespace {

void warn(const std::string& line) { std::fprintf(stderr, "vasdel: %s\n", line.c_str()); }

// Whether `address` begins with one of `schemes` (each with its "://"), in any letter case.
bool has_scheme(std::string_view address, std::initializer_list<std::string_view> schemes) {
  const std::string lower = core::to_lower_ascii(address.substr(0, 8));
  return std::any_of(schemes.begin(), schemes.end(), [&](std::string_view s) {
    return lower.starts_with(s) && address.size() > s.size();
  });
}

}  // namespace

Host host_from_hub_host(const HubHost& entry, std::string_view local_address, const Host* cached,
                        const connection::Connection* local) {
  std::optional<std::string> picture;
  // The icon is fetched from the hub by its path; a path must not reach another address.
  if (entry.icon && entry.icon->starts_with('/')) {
    if (cached && cached->icon_url == entry.icon && cached->icon) {
      picture = cached->icon;
    } else if (local) {
      // An icon file comes back as the PNG of its largest picture; a failed fetch, an icon that
      // does not decode or an unrecognised picture is no picture.
      if (auto fetched = api::client::fetch_image(*local, *entry.icon)) picture = encode_host_picture(fetched->bytes);
    }
  }
  Host host = records::hub_entry_from_hub_host(entry, local_address, picture);
  if (!picture) host.icon_url.reset();
  // Addresses the hub lists are only ever web addresses (and the relay a websocket one); any
  // other is dropped rather than tried.
  std::erase_if(host.urls, [](const std::string& u) { return !has_scheme(u, {"http://", "https://"}); });
  if (host.last_url && !has_scheme(*host.last_url, {"http://", "https://"})) host.last_url.reset();
  if (host.relay_url && !has_scheme(*host.relay_url, {"ws://", "wss://"})) host.relay_url.reset();
  return host;
}

std::vector<Host> make_hub_entries(const std::vector<HubHost>& hub_hosts, const std::vector<Host>& current,
                                   std::string_view local_address, const connection::Connection* local) {
  std::vector<Host> out;
  for (const auto& entry : hub_hosts) {
    if (entry.local) continue;
    const auto cached = std::find_if(current.begin(), current.end(), [&](const Host& h) { return h.id == entry.id; });
    out.push_back(host_from_hub_host(entry, local_address, cached == current.end() ? nullptr : &*cached, local));
  }
  return out;
}

core::Result<HubSyncResult> fetch_hub_state(const connection::Connection& local, const HostFile& file,
                                            std::string_view local_address) {
  auto list = api::client::list_hub_hosts(local);
  if (!list) return std::unexpected(list.error());
  auto own = std::find_if(list->begin(), list->end(), [](const HubHost& h) { return h.local; });
  if (own == list->end()) return std::unexpected(records::unreadable_answer(std::string("the hub did not list this server")));
  HubSyncResult result;
  result.own_entry = *own;
  result.server_id = own->id;
  const std::vector<std::string> hub_ids = collect_remote_hub_host_ids(*list);

  const std::vector<Host> to_hand = select_saved_direct_hosts(file.hosts, hub_ids);
  for (const Host& h : to_hand) {
    if (auto handed = api::client::add_hub_host(local, h); !handed) {
      warn(fmt::format("could not hand {} to the local server's hub: {}", h.name, handed.error().message()));
      continue;
    }
    result.handed_ids.push_back(h.id);
    if (h.custom_name && !h.custom_name->empty()) {
      if (auto r = api::client::rename_host(local, h.id, *h.custom_name); !r)
        warn(fmt::format("could not keep the name of {}: {}", h.name, r.error().message()));
    }
    if (auto picture = h.icon ? views::host_profile::decode_icon_image(*h.icon) : std::nullopt) {
      if (auto r = api::client::upload_host_icon(local, h.id, std::move(picture->bytes)); !r)
        warn(fmt::format("could not keep the icon of {}: {}", h.name, r.error().message()));
    }
  }
  if (!to_hand.empty()) {
    list = api::client::list_hub_hosts(local);
    if (!list) return std::unexpected(list.error());
  }
  result.hub_hosts = make_hub_entries(*list, file.hub, local_address, &local);
  return result;
}

core::Result<HubHost> sync_hub(const HostRegistry& reg) {
  auto local = connection::build_api_client(reg, Host::new_local(reg.local_address));
  const HostFile file = load_host_list(reg.hosts_file);
  auto state = fetch_hub_state(local, file, reg.local_address);
  if (!state) return std::unexpected(state.error());
  HostFile again = load_host_list(reg.hosts_file);
  const HostFile before = again;
  adopt_hub_hosts(again, state->server_id, state->hub_hosts, state->handed_ids);
  if (again != before) {
    auto saved = save_hub_sync(reg.hosts_file, state->server_id, state->hub_hosts, state->handed_ids);
    if (!saved) return std::unexpected(saved.error());
  }
  return state->own_entry;
}

}  // namespace remote::registry
