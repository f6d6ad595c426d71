#include "remote/registry.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <algorithm>
#include <map>
#include <mutex>

#include "core/base64.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "core/url.hpp"
#include "remote/pair.hpp"
#include "json/json.hpp"
#include "records/host_token.hpp"
#include "remote/connection.hpp"
#include "remote/encoding.hpp"
#include "remote/icon.hpp"

namespace remote::registry {

namespace {

std::optional<HostRegistry>& registry_slot() {
  static std::optional<HostRegistry> slot;
  return slot;
}

// One token seal per folder of hosts files, made on first use: its key is looked up once.
const records::TokenSeal& seal_for(const std::filesystem::path& hosts_file) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::unique_ptr<records::TokenSeal>> seals;
  const auto folder = hosts_file.parent_path();
  std::lock_guard lock(mutex);
  auto& seal = seals[folder];
  if (!seal) seal = std::make_unique<records::TokenSeal>(records::TokenSeal::for_user(folder));
  return *seal;
}

// Edits run one at a time, so two never undo each other, and a file that does not read is kept
// aside before an edit replaces it.
template <class Change>
core::Result<HostFile> change_file(const std::filesystem::path& path, Change change) {
  static std::mutex edits;
  std::lock_guard lock(edits);
  if (auto kept = HostFile::keep_unreadable(path, seal_for(path)); !kept) return std::unexpected(kept.error());
  HostFile file = load_host_list(path);
  change(file);
  if (auto saved = save_host_list(path, file); !saved) return std::unexpected(saved.error());
  return file;
}

void warn(const std::string& line) { std::fprintf(stderr, "vasdel: %s\n", line.c_str()); }

}  // namespace

std::optional<std::string> encode_host_picture(std::string_view bytes) {
  const std::string head = core::to_lower_ascii(bytes.substr(0, 256));
  if (head.find("<svg") != std::string::npos) {
    if (!core::is_valid_utf8(bytes)) return std::nullopt;
    return std::string(bytes);
  }
  auto starts = [&](std::string_view magic) { return bytes.starts_with(magic); };
  std::string kind;
  if (bytes.size() >= 4 && starts("\x89PNG")) kind = "png";
  else if (starts("\xFF\xD8")) kind = "jpeg";
  else if (bytes.size() >= 4 && starts("GIF8")) kind = "gif";
  else if (bytes.size() >= 13 && starts("RIFF") && bytes.substr(8, 4) == "WEBP") kind = "webp";
  else return std::nullopt;
  return kind + ":" + core::base64_encode(bytes);
}


std::string HostPicture::content_type() const { return format == "svg" ? "image/svg+xml" : "image/" + format; }

void set_host_registry(HostRegistry registry) { registry_slot() = std::move(registry); }
bool has_host_registry() { return registry_slot().has_value(); }

const HostRegistry& host_registry() {
  if (!registry_slot()) core::fatal("the host registry is initialised in main");
  return *registry_slot();
}

void adopt_hub_hosts(HostFile& file, std::string_view hub_server_id, std::vector<Host> entries,
                     const std::vector<std::string>& taken_over) {
  for (auto& host : file.hosts) {
    if (!host.in_hub && std::ranges::find(taken_over, host.id) != taken_over.end())
      host.in_hub = std::string(hub_server_id);
  }
  file.hub = std::move(entries);
  file.hub_server = std::string(hub_server_id);
}

HostFile load_host_list(const std::filesystem::path& path) { return HostFile::load(path, seal_for(path)); }

core::Result<void> save_host_list(const std::filesystem::path& path, const HostFile& file) {
  return file.save(path, seal_for(path));
}

std::string apply_url_override(HostFile& file, std::optional<std::string_view> override_url) {
  const std::string fallback(records::kDefaultLocalUrl);
  if (!override_url) return fallback;
  std::string_view trimmed = pair::trim_white_space(*override_url);
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  const std::string address(trimmed);
  // A variable set to nothing (or to "/") names no host: taken in, it would select a host with no
  // address, and the program would start on a host it can never reach.
  if (address.empty()) return fallback;
  if (pair::is_loopback_url(address)) return address;
  if (file.migrated_url == address) return fallback;
  file.migrated_url = address;
  if (std::any_of(file.hosts.begin(), file.hosts.end(),
                  [&](const Host& h) { return std::ranges::find(h.urls, address) != h.urls.end(); })) {
    return fallback;
  }
  std::string_view name = address;
  if (const auto scheme_end = name.find("://"); scheme_end != std::string_view::npos) {
    name = name.substr(scheme_end + 3);
    name = name.substr(0, name.find("://"));
  }
  Host host;
  host.name = std::string(name);
  host.urls = {address};
  file.hosts.push_back(std::move(host));
  file.selected = address;
  return fallback;
}

std::string apply_env_url(HostFile& file, std::optional<std::string_view> value) {
  return apply_url_override(file, value);
}

HostRegistry setup(std::string app_id, const std::filesystem::path& data_folder, std::optional<std::string> env_url) {
  HostRegistry reg;
  reg.hosts_file = data_folder / (app_id + "-hosts.json");
  reg.app_id = std::move(app_id);
  HostFile file = load_host_list(reg.hosts_file);
  const HostFile before = file;
  if (env_url && !core::is_valid_utf8(*env_url)) env_url.reset();
  reg.local_address = apply_env_url(file, env_url ? std::optional<std::string_view>(*env_url) : std::nullopt);
  if (file != before) {
    if (auto saved = save_host_list(reg.hosts_file, file); !saved)
      warn(fmt::format("could not save the host list: {}", saved.error().message()));
  }
  return reg;
}

core::Result<HostFile> replace_host(const std::filesystem::path& path, std::string_view old_key, Host host) {
  return change_file(path, [&](HostFile& f) { f.replace_host(old_key, std::move(host)); });
}

core::Result<HostFile> update_host_appearance(const std::filesystem::path& path, std::string_view key,
                                                 const records::TextChange& custom_name, const records::TextChange& icon) {
  return change_file(path, [&](HostFile& f) { f.update_host_appearance(key, custom_name, icon); });
}
core::Result<HostFile> merge_paired_host(const std::filesystem::path& path, Host host) {
  return change_file(path, [&](HostFile& f) { f.merge_paired_host(std::move(host)); });
}
core::Result<HostFile> store_hub_host(const std::filesystem::path& path, Host host) {
  return change_file(path, [&](HostFile& f) { f.store_hub_host(std::move(host)); });
}
core::Result<HostFile> forget_host(const std::filesystem::path& path, std::string_view key) {
  return change_file(path, [&](HostFile& f) { f.forget_host(key); });
}
core::Result<HostFile> forget_hub_host(const std::filesystem::path& path, std::string_view id) {
  return change_file(path, [&](HostFile& f) { f.forget_hub_host(id); });
}
core::Result<HostFile> save_selected_host(const std::filesystem::path& path, std::optional<std::string_view> key) {
  return change_file(path, [&](HostFile& f) { f.selected = key ? std::optional<std::string>(*key) : std::nullopt; });
}
core::Result<HostFile> save_hub_sync(const std::filesystem::path& path, std::string_view server_id,
                                     std::vector<Host> hub_hosts, const std::vector<std::string>& handed_ids) {
  return change_file(path, [&](HostFile& f) { adopt_hub_hosts(f, server_id, std::move(hub_hosts), handed_ids); });
}

std::vector<Host> select_hosts_outside_hub(std::span<const Host> saved, const HostFile& hub) {
  std::vector<Host> out;
  for (const auto& host : saved)
    if (!hub.is_hidden(host)) out.push_back(host);
  return out;
}

std::vector<Host> combine_host_lists(std::optional<Host> local, const HostFile& file) {
  std::vector<Host> out;
  if (local) out.push_back(std::move(*local));
  out.insert(out.end(), file.hub.begin(), file.hub.end());
  auto outside = select_hosts_outside_hub(file.hosts, file);
  out.insert(out.end(), std::make_move_iterator(outside.begin()), std::make_move_iterator(outside.end()));
  return out;
}

std::vector<Host> load_all_hosts(const HostRegistry& reg) {
  return combine_host_lists(Host::new_local(reg.local_address), load_host_list(reg.hosts_file));
}

std::optional<Host> find_host_by_key(const std::vector<Host>& hosts, std::string_view key) {
  for (const auto& host : hosts)
    if (host.key() == key) return host;
  return std::nullopt;
}

Host selected_host(const HostRegistry& reg) {
  return load_host_list(reg.hosts_file).selected_host(reg.local_address);
}

core::Result<void> set_selected_host(const HostRegistry& reg, std::optional<std::string_view> key) {
  // No host and this computer's own are both kept as none: the local host is the default.
  const auto stored = HostFile::stored_selection(key);
  auto r = save_selected_host(reg.hosts_file, stored ? std::optional<std::string_view>(*stored) : std::nullopt);
  if (!r) return std::unexpected(r.error());
  return {};
}

std::filesystem::path host_state_path(const HostRegistry& reg, const Host& host) {
  const auto folder = reg.hosts_file.parent_path();
  if (host.id == "local") return folder / (reg.app_id + ".json");
  return folder / fmt::format("{}-host-{}.json", reg.app_id, folder_safe_name(host.key()));
}

// ---- The hub -----------------------------------------------------------------------------------

namespace {

// The picture as the icon file the hub takes: a PNG goes inside one unchanged, any other format
// is made a PNG first.

}  // namespace

std::vector<std::string> collect_remote_hub_host_ids(const std::vector<HubHost>& hosts) {
  std::vector<std::string> out;
  for (const auto& h : hosts)
    if (!h.local) out.push_back(h.id);
  return out;
}

std::vector<std::string> collect_listed_hub_host_ids(const std::vector<HubHost>& hosts, const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  for (const auto& h : hosts)
    if (std::find(ids.begin(), ids.end(), h.id) != ids.end()) out.push_back(h.id);
  return out;
}

std::vector<Host> select_saved_direct_hosts(std::span<const Host> hosts, std::span<const std::string> hub_ids) {
  std::vector<Host> out;
  for (const auto& h : hosts)
    if (h.token && !h.id.empty() && !h.in_hub && std::ranges::find(hub_ids, h.id) == hub_ids.end()) out.push_back(h);
  return out;
}

}  // namespace remote::registry

namespace views::host_profile {

using remote::registry::HostPicture;

std::optional<remote::registry::HostPicture> decode_icon_image(std::string_view stored) {
  const auto first = stored.find_first_not_of(" \t\r\n\f\v");
  if (first != std::string_view::npos && stored[first] == '<') return HostPicture{"svg", std::string(stored)};
  const auto colon = stored.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view kind = stored.substr(0, colon);
  if (kind != "png" && kind != "jpeg" && kind != "gif" && kind != "webp") return std::nullopt;
  auto bytes = core::base64_decode(stored.substr(colon + 1));
  if (!bytes) return std::nullopt;
  return HostPicture{std::string(kind), std::move(*bytes)};
}

}  // namespace views::host_profile
