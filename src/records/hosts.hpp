#pragma once

// The hosts the client knows: the host list file's records (`HostFile`, `Host`), the hub's list
// entries (`HubHost`), the answer to a pairing claim (`Claimed`), the host's identity answer
// (`ServerInfo`) and the connection report of the host check. The functions here work on the
// records in memory; the registry (src/remote) reads and writes the file around them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/host_token.hpp"
#include "records/icons.hpp"
#include "core/clock.hpp"
#include "core/error.hpp"
#include "json/json.hpp"

namespace records {

// The local host's address when `VASDEL_URL` names no other.
inline constexpr std::string_view kDefaultLocalUrl = "http://127.0.0.1:4780";

struct Host {
  std::string id;
  std::string name;
  std::vector<std::string> urls;
  // The device token in the clear (or, when this user cannot open it, still sealed); only the
  // sealed form is ever written to the file.
  std::optional<std::string> token;
  std::optional<std::string> public_key;
  std::optional<std::string> relay_url;
  std::optional<std::string> last_url;
  std::optional<std::string> custom_name;
  std::optional<std::string> icon;
  std::optional<std::string> via;
  std::optional<std::string> icon_url;
  std::optional<IconAppearance> appearance;
  std::optional<std::string> in_hub;

  bool operator==(const Host&) const = default;

  // The id when not empty, else the first address, else "".
  std::string key() const;
  // The name shown for the host: for this computer's host ("local") the name its own server
  // gives this computer when that is known (`local_profile_name`), else its stored name; for
  // any other host a non-empty custom name, else its name.
  std::string get_display_name(const std::optional<std::string>& local_profile_name) const;
  // "lastUrl" first, then each address not already listed.
  std::vector<std::string> collect_urls() const;
  // The address through the hub ("<via>/h/<percent-encoded id>") for a hub-listed host.
  std::optional<std::string> via_url() const;
  static Host new_local(std::string_view address);
  // A deep copy: every member, each present optional text and the appearance.
  Host clone_record() const { return *this; }
};

// One entry of the hub's GET "/api/hosts" list, and the answer to POST "/api/hosts/pair".
struct HubHost {
  std::string id;
  std::string name;
  bool local = false;
  std::optional<std::string> default_name;
  std::optional<std::string> icon;
  std::optional<IconAppearance> appearance;
  std::vector<std::string> urls;
  std::optional<std::string> public_key;
  std::optional<std::string> relay_url;
  std::optional<std::string> last_url;

  bool operator==(const HubHost&) const = default;
};

// A change to one optional text of a host entry.
struct TextChange {
  enum class Kind { Keep, Clear, Set } kind = Kind::Keep;
  std::string text;

  static TextChange keep() { return {}; }
  static TextChange clear() { return {Kind::Clear, {}}; }
  static TextChange set(std::string text) { return {Kind::Set, std::move(text)}; }
};

struct HostFile {
  std::vector<Host> hosts;
  std::vector<Host> hub;
  std::optional<std::string> hub_server;
  std::optional<std::string> selected;
  std::optional<std::string> migrated_url;

  bool operator==(const HostFile&) const = default;

  // A "hosts" entry is hidden behind the hub's entry for the same server.
  bool is_hidden(const Host& host) const;
  // The hub entry, else the visible "hosts" entry, with that key.
  const Host* find_host(std::string_view key) const;
  // The host on screen: the selected one when found, else the local host.
  Host selected_host(std::string_view local_address) const;

  // The file's text with every token sealed: two-space indent, no line feed at the end. Fails
  // only when a token cannot be sealed; a token is never written in the clear.
  core::Result<std::string> to_file_text(const TokenSeal& seal) const;
  // Reads the file's text. A sealed token is opened, a plain one (an older file) taken as it is,
  // and one that this user cannot open is dropped: that host has no usable token. `plain_seen`,
  // when given, tells whether any token was in the clear.
  static json::Result<HostFile> from_file_text(std::string_view text, const TokenSeal& seal,
                                               bool* plain_seen = nullptr);
  // A missing, unreadable or broken file reads as the empty record; this never fails. A file
  // holding a token in the clear is written again at once with every token sealed.
  static HostFile load(const std::filesystem::path& path, const TokenSeal& seal);
  // Writes the whole file, owner-only, through a private temporary file beside it, making its
  // folder first; every failure is handed back and leaves the old file as it was.
  core::Result<void> save(const std::filesystem::path& path, const TokenSeal& seal) const;
  // How many saves this process has made of any hosts file: a view that keeps what it read can
  // tell a change of its own making even when the file's time and size came out the same.
  static std::uint64_t save_count();
  // A file that exists but does not read as a host list is copied beside it as "<file>.broken",
  // so that an edit that replaces it loses nothing the user had; a file that reads, or none at
  // all, is left alone. Fails only when the copy cannot be written.
  static core::Result<void> keep_unreadable(const std::filesystem::path& path, const TokenSeal& seal);

  // The edits of the registry, applied in memory; each leaves the record as it was when it finds
  // nothing to change.
  void replace_host(std::string_view old_key, Host host);
  void update_host_appearance(std::string_view key, const TextChange& custom_name,
                              const TextChange& icon);
  void merge_paired_host(Host paired);
  void store_hub_host(Host paired);
  void forget_hub_host(std::string_view id);
  void forget_host(std::string_view key);
  // "local" and none both mean the local host and are stored as none.
  void select(std::optional<std::string_view> key);
  // What selecting `key` stores: none for none and for "local", else the key.
  static std::optional<std::string> stored_selection(std::optional<std::string_view> key);
};

// The hub's list entry as a "hub" entry of the file. The picture is the caller's: it fetches it
// from the hub's "icon" path (or reuses the previous entry's) and passes it as `picture`.
Host hub_entry_from_hub_host(const HubHost& hub_host, std::string_view local_address,
                             std::optional<std::string> picture);

// The server's identity in the answer to POST "/api/pair".
struct ClaimedServer {
  std::string id;
  std::string name;
  std::optional<std::string> public_key;

  bool operator==(const ClaimedServer&) const = default;
};

// The body of a successful pairing claim.
struct Claimed {
  std::string token;
  ClaimedServer server;

  bool operator==(const Claimed&) const = default;
};

struct RelayInfo {
  std::string url;

  bool operator==(const RelayInfo&) const = default;
};

// The answer to GET "/api/server".
struct ServerInfo {
  std::string id;
  std::string name;
  std::optional<std::string> public_key;
  std::optional<RelayInfo> relay;

  bool operator==(const ServerInfo&) const = default;
};

// The host check's answer (POST "/api/hosts/{id}/test").
struct HostConnectionFailure {
  std::string summary;
  std::string action;

  bool operator==(const HostConnectionFailure&) const = default;
};

struct HostPathReport {
  std::string kind;
  std::optional<std::string> target;
  std::string status;
  std::optional<std::uint64_t> ms;
  std::optional<HostConnectionFailure> failure;

  // A path that answered, and one that did not with what would fix it; `ms` is the whole
  // milliseconds from `start` to now.
  static HostPathReport ok(std::string kind, std::optional<std::string> target, core::Instant start);
  static HostPathReport failed(std::string kind, std::optional<std::string> target, core::Instant start,
                               std::string summary, std::string action);

  bool operator==(const HostPathReport&) const = default;
};

struct HostConnectionReport {
  std::vector<HostPathReport> paths;
  std::optional<HostConnectionFailure> warning;

  // One report per address, in address order: whether it answered, and whether the host that
  // answered is `host`. Blocks for each address's own probe in turn; built with the connection
  // probes (remote/connection.cpp), which asks the addresses.
  static std::vector<HostPathReport> check_addresses(const Host& host, const std::vector<std::string>& addresses);

  bool operator==(const HostConnectionReport&) const = default;
};

}  // namespace records

template <>
inline constexpr auto json::description<records::Host> = json::record(
    "Host",
    json::required("id", &records::Host::id),
    json::required("name", &records::Host::name),
    json::required("urls", &records::Host::urls),
    json::defaulted("token", &records::Host::token).omit_none(),
    json::defaulted("publicKey", &records::Host::public_key).omit_none(),
    json::defaulted("relayUrl", &records::Host::relay_url).omit_none(),
    json::defaulted("lastUrl", &records::Host::last_url).omit_none(),
    json::defaulted("customName", &records::Host::custom_name).omit_none(),
    json::defaulted("icon", &records::Host::icon).omit_none(),
    json::defaulted("via", &records::Host::via).omit_none(),
    json::defaulted("iconUrl", &records::Host::icon_url).omit_none(),
    json::defaulted("appearance", &records::Host::appearance).omit_none(),
    json::defaulted("inHub", &records::Host::in_hub).omit_none());
JSON_COMPILED_ONCE(records::Host);

template <>
inline constexpr auto json::description<records::HostFile> = json::record(
    "HostFile",
    json::defaulted("hosts", &records::HostFile::hosts),
    json::defaulted("hub", &records::HostFile::hub).omit_empty(),
    json::defaulted("hubServer", &records::HostFile::hub_server).omit_none(),
    json::defaulted("selected", &records::HostFile::selected),
    json::defaulted("migratedUrl", &records::HostFile::migrated_url));
JSON_COMPILED_ONCE(records::HostFile);

template <>
inline constexpr auto json::description<records::HubHost> = json::record(
    "HubHost",
    json::required("id", &records::HubHost::id),
    json::required("name", &records::HubHost::name),
    json::defaulted("local", &records::HubHost::local),
    json::defaulted("defaultName", &records::HubHost::default_name),
    json::defaulted("icon", &records::HubHost::icon),
    json::defaulted("appearance", &records::HubHost::appearance),
    json::defaulted("urls", &records::HubHost::urls),
    json::defaulted("publicKey", &records::HubHost::public_key),
    json::defaulted("relayUrl", &records::HubHost::relay_url),
    json::defaulted("lastUrl", &records::HubHost::last_url));
JSON_COMPILED_ONCE(records::HubHost);

template <>
inline constexpr auto json::description<records::ClaimedServer> = json::record(
    "ClaimedServer",
    json::required("id", &records::ClaimedServer::id),
    json::required("name", &records::ClaimedServer::name),
    json::defaulted("publicKey", &records::ClaimedServer::public_key));
JSON_COMPILED_ONCE(records::ClaimedServer);

template <>
inline constexpr auto json::description<records::Claimed> = json::record(
    "Claimed",
    json::required("token", &records::Claimed::token),
    json::required("server", &records::Claimed::server));
JSON_COMPILED_ONCE(records::Claimed);

template <>
inline constexpr auto json::description<records::RelayInfo> =
    json::record("RelayInfo", json::required("url", &records::RelayInfo::url));
JSON_COMPILED_ONCE(records::RelayInfo);

template <>
inline constexpr auto json::description<records::ServerInfo> = json::record(
    "ServerInfo",
    json::required("id", &records::ServerInfo::id),
    json::required("name", &records::ServerInfo::name),
    json::defaulted("publicKey", &records::ServerInfo::public_key),
    json::defaulted("relay", &records::ServerInfo::relay));
JSON_COMPILED_ONCE(records::ServerInfo);

template <>
inline constexpr auto json::description<records::HostConnectionFailure> = json::record(
    "HostConnectionFailure",
    json::required("summary", &records::HostConnectionFailure::summary),
    json::required("action", &records::HostConnectionFailure::action));
JSON_COMPILED_ONCE(records::HostConnectionFailure);

template <>
inline constexpr auto json::description<records::HostPathReport> = json::record(
    "HostPathReport",
    json::required("kind", &records::HostPathReport::kind),
    json::optional("target", &records::HostPathReport::target),
    json::required("status", &records::HostPathReport::status),
    json::optional("ms", &records::HostPathReport::ms),
    json::optional("failure", &records::HostPathReport::failure));
JSON_COMPILED_ONCE(records::HostPathReport);

template <>
inline constexpr auto json::description<records::HostConnectionReport> = json::record(
    "HostConnectionReport",
    json::required("paths", &records::HostConnectionReport::paths),
    json::optional("warning", &records::HostConnectionReport::warning));
JSON_COMPILED_ONCE(records::HostConnectionReport);

namespace remote::registry {

// What the same-host cleanup after a pairing knows of the host just stored.
struct StoredHostIdentity {
  std::string key;
  std::vector<std::string> urls;
};

// Whether one registry entry stays in the cleanup after a pairing; `seen` starts false.
bool keep_first_same_host(const StoredHostIdentity& stored, bool& seen, const records::Host& entry);

}  // namespace remote::registry

// Kept beside the host records, which the state files name their files by, so that every layer
// that names a host's files reaches it.
namespace remote::registry {

// A text as it goes into file and folder names (a host's key, `Host::key`): ASCII letters, digits
// and "-" stay, every other character (a whole UTF-8 sequence counts as one) becomes one "_".
std::string folder_safe_name(std::string_view text);

}  // namespace remote::registry
