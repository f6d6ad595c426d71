/*
 * Pairs with the host a pasted link names, and forgets a stored host, going through the local
 * server's hub where it has a part. Pairing tries the local hub, then the link's addresses in
 * order, then the relay. The next way is taken only when the one before gave no answer, or when
 * the hub answered 404; other failures end the attempt. The hosts file is written last, after a
 * host has accepted the claim.
 */
#include "api/host_pairing.hpp"

#include <chrono>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "api/client_host.hpp"
#include "core/text.hpp"
#include "json/json.hpp"
#include "remote/connection.hpp"
#include "remote/http.hpp"
#include "remote/pair.hpp"
#include "remote/relay.hpp"

namespace remote::pair {

namespace {

constexpr std::chrono::seconds kPairTimeout{10};
constexpr std::chrono::seconds kRelayPairTimeout{30};

// What the local hub is asked to pair: the link itself, or the address and the code.
json::Value hub_pair_body(const PairLink& link, std::string_view pasted) {
  const std::string trimmed(trim_white_space(pasted));
  json::Object body;
  // A link is passed on whole, its scheme matched in any letter case. Other text is sent as the
  // first parsed address, null when there is none, with the code.
  if (core::to_lower_ascii(trimmed).starts_with("vasdel:")) {
    body.insert("link", trimmed);
  } else {
    body.insert("url", link.urls.empty() ? json::Value() : json::Value(link.urls.front()));
    body.insert("code", link.code);
  }
  return json::Value(std::move(body));
}

}  // namespace

core::Result<std::string> post_pair_request(const registry::HostRegistry& reg, std::string_view pasted) {
  auto link = parse_pairing_link(pasted);
  if (!link) return std::unexpected(link.error());

  // The local server's hub pairs for us when it is there; one without a hub answers 404.
  auto local = connection::build_api_client(reg, records::Host::new_local(reg.local_address));
  // Only a probe: when the local server does not answer, its error is dropped and pairing goes on
  // without it.
  if (api::client::get_server(local)) {
    auto hub_host = api::client::pair_host(local, hub_pair_body(*link, pasted));
    if (hub_host) {
      auto host = registry::host_from_hub_host(*hub_host, reg.local_address, nullptr, nullptr);
      // Taken before the host is moved into the store call.
      const std::string key = host.key();
      if (auto stored = registry::store_hub_host(reg.hosts_file, std::move(host)); !stored)
        return std::unexpected(stored.error());
      return key;
    }
    const core::HostApiError* refused = hub_host.error().host_error();
    // A failure that carries no host error at all, such as a lost connection, ends the pairing
    // here too.
    if (!refused || refused->http_status() != 404) return std::unexpected(hub_host.error());
  }

  json::Object request;
  request.insert("code", link->code);
  request.insert("deviceName", device_name());
  request.insert("platform", "desktop");
  const std::string body = json::write_compact(json::Value(std::move(request)));

  http::Agent agent(http::Options{std::chrono::seconds(5), kPairTimeout});
  std::vector<std::string> attempts;
  std::optional<records::Host> host;
  for (const auto& address : link->urls) {
    auto answer = agent.send("POST", address + "/api/pair", {{"content-type", "application/json"}}, body);
    if (!answer) {
      // Only a failed send moves on to the next address. With two addresses, if the first cannot
      // be reached and the second answers something read_pair_answer rejects, that rejection is
      // returned and the relay is not tried.
      attempts.push_back(fmt::format("{}: {}", address, answer.error().message()));
      continue;
    }
    auto claimed = read_pair_answer(answer->status, answer->body);
    if (!claimed) return std::unexpected(claimed.error());
    std::optional<std::string> relay = link->relay;
    // The link's own relay wins; otherwise the server that just answered is asked for one. If that
    // fails, the host is still paired, without a relay.
    if (!relay)
      if (auto server = connection::fetch_server_info(agent, address); server && server->relay)
        relay = server->relay->url;
    auto made = host_from_claim(*link, std::move(*claimed), relay, address);
    if (!made) return std::unexpected(made.error());
    host = std::move(*made);
    break;
  }
  if (!host) {
    // The relay needs server, key and relay address together; lacking one, the error tells of the
    // addresses tried.
    if (!link->server || !link->key || !link->relay) return core::fail(describe_unreachable(attempts));
    auto key = remote::decode_host_key(*link->key);
    if (!key) return std::unexpected(key.error());
    auto session = relay::connect(*link->relay, *link->server, *key);
    if (!session)
      return core::fail(fmt::format("{} (and the relay: {})", describe_unreachable(attempts), session.error().message()));
    auto answer = relay::request(*session, "POST", "/api/pair", {{"content-type", "application/json"}}, body,
                                 kRelayPairTimeout);
    if (!answer) return std::unexpected(answer.error());
    auto claimed = read_pair_answer(answer->status, answer->body);
    if (!claimed) return std::unexpected(claimed.error());
    // No address answered on this way, so none is passed as the working one.
    auto made = host_from_claim(*link, std::move(*claimed), link->relay, std::nullopt);
    if (!made) return std::unexpected(made.error());
    host = std::move(*made);
  }
  const std::string key = host->key();
  if (auto stored = registry::merge_paired_host(reg.hosts_file, std::move(*host)); !stored)
    return std::unexpected(stored.error());
  return key;
}

}  // namespace remote::pair

namespace remote::registry {

core::Result<void> forget_host(const HostRegistry& reg, std::string_view key) {
  const HostFile file = load_host_list(reg.hosts_file);
  const Host* found = file.find_host(key);
  if (found && found->via) {
    const std::string id = found->id;
    auto local = connection::build_api_client(reg, Host::new_local(reg.local_address));
    // The hub goes first: if it fails, the stored list stays untouched and the host can be
    // forgotten again later.
    if (auto deleted = api::client::delete_host(local, std::string(key)); !deleted)
      return std::unexpected(deleted.error());
    auto removed = forget_hub_host(reg.hosts_file, id);
    if (!removed) return std::unexpected(removed.error());
    return {};
  }
  // The overload taking the file path, not a recursive call; an unknown key also ends up here.
  auto removed = forget_host(reg.hosts_file, key);
  if (!removed) return std::unexpected(removed.error());
  return {};
}

}  // namespace remote::registry
