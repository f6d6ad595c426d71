#include "records/hosts.hpp"

#include <atomic>

#include <algorithm>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "core/url.hpp"

namespace records {
namespace {

bool contains(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool shares_address(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::any_of(a.begin(), a.end(), [&](const std::string& url) { return contains(b, url); });
}

std::string_view trim_trailing_slashes(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return s;
}

// Whether a "hosts" entry stands for the same server as a paired record.
bool matches_paired(const Host& entry, const Host& paired, const std::string& paired_key) {
  return entry.key() == paired_key || (!entry.token && shares_address(entry.urls, paired.urls));
}

}  // namespace
}  // namespace records

namespace remote::registry {

// The cleanup after a pairing, one entry at a time in list order: an entry refers to the stored
// host by its key, or, without a token of its own, by an address they share. The first such
// entry stays (and sets `seen`); every later one goes. Others stay.
bool keep_first_same_host(const StoredHostIdentity& stored, bool& seen, const records::Host& entry) {
  const bool same = entry.key() == stored.key || (!entry.token && records::shares_address(entry.urls, stored.urls));
  if (!same) return true;
  return !std::exchange(seen, true);
}

// The keys of the saved hosts that a host just paired through the hub stands in for: those without
// a token that share one of its addresses, in list order.
std::vector<std::string> collect_superseded_hosts(const std::vector<records::Host>& hosts,
                                                  const std::vector<std::string>& urls) {
  std::vector<std::string> keys;
  for (const auto& host : hosts)
    if (!host.token && records::shares_address(host.urls, urls)) keys.push_back(host.key());
  return keys;
}

}  // namespace remote::registry

namespace records {

std::string Host::key() const {
  if (!id.empty()) return id;
  if (!urls.empty()) return urls.front();
  return {};
}

std::string Host::get_display_name(const std::optional<std::string>& local_profile_name) const {
  if (id == "local") return local_profile_name ? *local_profile_name : name;
  if (custom_name && !custom_name->empty()) return *custom_name;
  return name;
}

std::vector<std::string> Host::collect_urls() const {
  std::vector<std::string> out;
  if (last_url) out.push_back(*last_url);
  for (const auto& url : urls) {
    if (!contains(out, url)) out.push_back(url);
  }
  return out;
}

std::optional<std::string> Host::via_url() const {
  if (!via) return std::nullopt;
  return fmt::format("{}/h/{}", trim_trailing_slashes(*via), api::client::percent_encode(id));
}

Host Host::new_local(std::string_view address) {
  Host host;
  host.id = "local";
  host.name = "This computer";
  host.urls = {std::string(address)};
  return host;
}

bool HostFile::is_hidden(const Host& host) const {
  if (host.in_hub && hub_server && *host.in_hub == *hub_server) return true;
  if (host.id.empty()) return false;
  return std::any_of(hub.begin(), hub.end(), [&](const Host& h) { return h.id == host.id; });
}

const Host* HostFile::find_host(std::string_view key) const {
  for (const auto& host : hub) {
    if (host.key() == key) return &host;
  }
  for (const auto& host : hosts) {
    if (!is_hidden(host) && host.key() == key) return &host;
  }
  return nullptr;
}

Host HostFile::selected_host(std::string_view local_address) const {
  if (selected) {
    if (const Host* host = find_host(*selected)) return *host;
  }
  return Host::new_local(local_address);
}

void HostFile::replace_host(std::string_view old_key, Host host) {
  if (selected == old_key) selected = host.key();
  const auto it = std::find_if(hosts.begin(), hosts.end(),
                               [&](const Host& h) { return h.key() == old_key; });
  if (it != hosts.end()) *it = std::move(host);
}

void HostFile::update_host_appearance(std::string_view key, const TextChange& custom_name,
                                      const TextChange& icon) {
  const auto it = std::find_if(hosts.begin(), hosts.end(),
                               [&](const Host& h) { return h.key() == key; });
  if (it == hosts.end()) return;
  const auto apply = [](std::optional<std::string>& member, const TextChange& change) {
    switch (change.kind) {
      case TextChange::Kind::Keep: break;
      case TextChange::Kind::Clear: member.reset(); break;
      case TextChange::Kind::Set: member = change.text; break;
    }
  };
  apply(it->custom_name, custom_name);
  apply(it->icon, icon);
}

void HostFile::merge_paired_host(Host paired) {
  const std::string paired_key = paired.key();
  const auto first = std::find_if(hosts.begin(), hosts.end(), [&](const Host& h) {
    return matches_paired(h, paired, paired_key);
  });
  if (first == hosts.end()) {
    hosts.push_back(std::move(paired));
    return;
  }
  if (selected == first->key()) selected = paired_key;
  if (!paired.custom_name) paired.custom_name = first->custom_name;
  if (!paired.icon) paired.icon = first->icon;
  const remote::registry::StoredHostIdentity stored{paired_key, paired.urls};
  *first = std::move(paired);
  // Further entries for the same host are dropped; the first (now the paired record) stays.
  std::vector<Host> kept;
  bool seen = false;
  for (auto& host : hosts)
    if (remote::registry::keep_first_same_host(stored, seen, host)) kept.push_back(std::move(host));
  hosts = std::move(kept);
}

void HostFile::store_hub_host(Host paired) {
  const std::vector<std::string> superseded = remote::registry::collect_superseded_hosts(hosts, paired.urls);
  if (selected && contains(superseded, *selected)) selected = paired.key();
  std::erase_if(hosts, [&](const Host& h) { return contains(superseded, h.key()); });
  const auto it =
      std::find_if(hub.begin(), hub.end(), [&](const Host& h) { return h.id == paired.id; });
  if (it != hub.end()) {
    *it = std::move(paired);
  } else {
    hub.push_back(std::move(paired));
  }
}

void HostFile::forget_hub_host(std::string_view id) {
  std::erase_if(hub, [&](const Host& h) { return h.id == id; });
  if (selected == id) selected.reset();
}

void HostFile::forget_host(std::string_view key) {
  std::erase_if(hosts, [&](const Host& h) { return h.key() == key; });
  if (selected == key) selected.reset();
}

void HostFile::select(std::optional<std::string_view> key) { selected = stored_selection(key); }

std::optional<std::string> HostFile::stored_selection(std::optional<std::string_view> key) {
  if (!key || *key == "local") return std::nullopt;
  return std::string(*key);
}

core::Result<std::string> HostFile::to_file_text(const TokenSeal& seal) const {
  HostFile sealed = *this;
  for (auto* list : {&sealed.hosts, &sealed.hub}) {
    for (auto& host : *list) {
      if (!host.token || TokenSeal::is_sealed(*host.token)) continue;
      auto token = seal.seal(*host.token);
      if (!token) return std::unexpected(token.error());
      host.token = std::move(*token);
    }
  }
  return json::write_indented(sealed);
}

json::Result<HostFile> HostFile::from_file_text(std::string_view text, const TokenSeal& seal,
                                                bool* plain_seen) {
  auto file = json::read<HostFile>(text);
  if (!file) return file;
  if (plain_seen) *plain_seen = false;
  for (auto* list : {&file->hosts, &file->hub}) {
    for (auto& host : *list) {
      if (!host.token) continue;
      if (plain_seen && !TokenSeal::is_sealed(*host.token)) *plain_seen = true;
      // A token this user cannot open now (another machine's file, a keyring that does not
      // answer) stays sealed: it is of no use, but the next save must not lose it.
      if (auto open = seal.unseal(*host.token)) host.token = std::move(*open);
    }
  }
  return file;
}

HostFile HostFile::load(const std::filesystem::path& path, const TokenSeal& seal) {
  auto text = core::read_file(path);
  if (!text) return {};
  bool plain = false;
  auto file = from_file_text(*text, seal, &plain);
  if (!file) return {};
  // A token in the clear (an older version's file) is sealed now rather than at some later
  // save; if the save fails the file stays as it was and the next one tries again.
  if (plain) (void)file->save(path, seal);
  return std::move(*file);
}

namespace {
std::atomic<std::uint64_t> host_file_saves{0};
}

std::uint64_t HostFile::save_count() { return host_file_saves.load(); }

core::Result<void> HostFile::save(const std::filesystem::path& path, const TokenSeal& seal) const {
  // Counted before the write: a reader that looks between the two reads again next time.
  host_file_saves.fetch_add(1);
  if (path.has_parent_path()) {
    if (auto made = core::create_private_directories(path.parent_path()); !made) return made;
  }
  auto text = to_file_text(seal);
  if (!text) return std::unexpected(text.error());
  return core::write_private(path, *text);
}

core::Result<void> HostFile::keep_unreadable(const std::filesystem::path& path, const TokenSeal& seal) {
  auto text = core::read_file(path);
  if (!text || from_file_text(*text, seal)) return {};
  return core::write_private(path.string() + ".broken", *text);
}

Host hub_entry_from_hub_host(const HubHost& hub_host, std::string_view local_address,
                             std::optional<std::string> picture) {
  Host host;
  host.id = hub_host.id;
  host.name = hub_host.default_name && !hub_host.default_name->empty() ? *hub_host.default_name
                                                                        : hub_host.name;
  if (hub_host.name != host.name) host.custom_name = hub_host.name;
  host.urls = hub_host.urls;
  host.public_key = hub_host.public_key;
  host.relay_url = hub_host.relay_url;
  host.last_url = hub_host.last_url;
  if (hub_host.appearance) host.appearance = hub_host.appearance->clone_record();
  host.via = std::string(local_address);
  // Without a picture the path is not kept either, so the next synchronisation fetches again.
  if (hub_host.icon && picture) {
    host.icon_url = hub_host.icon;
    host.icon = std::move(picture);
  }
  return host;
}

namespace {
std::uint64_t ms_since(core::Instant start) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(core::now() - start).count());
}
}  // namespace

HostPathReport HostPathReport::ok(std::string kind, std::optional<std::string> target, core::Instant start) {
  return HostPathReport{std::move(kind), std::move(target), "ok", ms_since(start), std::nullopt};
}

HostPathReport HostPathReport::failed(std::string kind, std::optional<std::string> target, core::Instant start,
                                      std::string summary, std::string action) {
  return HostPathReport{std::move(kind), std::move(target), "failed", ms_since(start),
                        HostConnectionFailure{std::move(summary), std::move(action)}};
}

}  // namespace records

namespace remote::registry {

std::string folder_safe_name(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (std::size_t i = 0; i < key.size();) {
    const auto c = static_cast<unsigned char>(key[i]);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // One "_" per character, whatever its length in UTF-8; a malformed byte is a character.
    out.push_back('_');
    std::size_t len = 1;
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    std::size_t j = 1;
    while (j < len && i + j < key.size() && (static_cast<unsigned char>(key[i + j]) & 0xC0) == 0x80) ++j;
    i += j;
  }
  return out;
}

}  // namespace remote::registry
