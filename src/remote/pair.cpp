#include "remote/pair.hpp"

#include <fmt/format.h>

#include "core/text.hpp"
#include "json/json.hpp"
#include "remote/connection.hpp"
#include "remote/encoding.hpp"
#include "remote/relay.hpp"

namespace remote::pair {

namespace {

constexpr std::chrono::seconds kPairTimeout{10};
constexpr std::chrono::seconds kRelayPairTimeout{30};

}  // namespace

core::Result<records::Claimed> read_pair_answer(int status, std::string_view body) {
  if (status >= 200 && status <= 299) {
    auto claimed = json::read_bytes<records::Claimed>(body);
    if (!claimed) return core::fail(claimed.error().text());
    return std::move(*claimed);
  }
  if (auto value = json::parse(body)) {
    if (const json::Value* error = value->find("error"); error && error->is_string()) {
      return core::fail(error->as_string());
    }
  }
  return core::fail(fmt::format("Pairing failed ({})", status));
}

core::Result<records::Host> host_from_claim(const PairLink& link, records::Claimed claim,
                                            std::optional<std::string> relay, std::optional<std::string> answered) {
  if (link.server && *link.server != claim.server.id) {
    return core::fail("The host that answered is not the one in the link");
  }
  const auto unpadded = [](std::string_view key) { return trim_trailing(key, '='); };
  if (link.key && claim.server.public_key && unpadded(*link.key) != unpadded(*claim.server.public_key)) {
    return core::fail("The host's key does not match the link");
  }
  records::Host host;
  host.id = std::move(claim.server.id);
  host.name = std::move(claim.server.name);
  host.urls = link.urls;
  host.token = std::move(claim.token);
  host.public_key = link.key ? link.key : std::move(claim.server.public_key);
  if (relay) host.relay_url = std::string(trim_trailing(*relay, '/'));
  host.last_url = std::move(answered);
  return host;
}

core::Result<std::string> post_pair_request(const registry::HostRegistry& reg, std::string_view pasted) {
  auto link = parse_pairing_link(pasted);
  if (!link) return std::unexpected(link.error());

  // The local server's hub pairs for us when it is there.
  auto local = connection::build_api_client(std::nullopt, records::Host::new_local(reg.local_address));
  auto info = connection::perform_request(*local, "GET", "/api/server", std::nullopt, std::nullopt);
  if (info && info->status >= 200 && info->status <= 299) {
    const std::string trimmed(trim_white_space(pasted));
    json::Object body;
    if (core::to_lower_ascii(trimmed).starts_with("vasdel:")) {
      body.insert("link", trimmed);
    } else {
      body.insert("url", link->urls.empty() ? json::Value() : json::Value(link->urls.front()));
      body.insert("code", link->code);
    }
    auto r = connection::perform_request(*local, "POST", "/api/hosts/pair",
                                         json::write_compact(json::Value(std::move(body))),
                                         std::string("application/json"));
    if (!r) return std::unexpected(r.error());
    if (r->status >= 200 && r->status <= 299) {
      if (r->body.empty()) return core::fail("POST /api/hosts/pair answered nothing");
      auto hub_host = json::read_bytes<records::HubHost>(r->body);
      if (!hub_host) return core::fail(hub_host.error().text());
      auto host = registry::host_from_hub_host(*hub_host, reg.local_address, nullptr, nullptr);
      const std::string key = host.key();
      if (auto stored = registry::store_hub_host(reg.hosts_file, std::move(host)); !stored)
        return std::unexpected(stored.error());
      return key;
    }
    if (r->status != 404) {
      if (auto v = json::parse(r->body))
        if (const json::Value* e = v->find("error"); e && e->is_string())
          return core::fail(core::AppError(core::HostApiError::status(r->status, e->as_string())));
      return core::fail(core::AppError(core::HostApiError::status(
          r->status, fmt::format("POST /api/hosts/pair failed with {}", r->status))));
    }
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
      attempts.push_back(fmt::format("{}: {}", address, answer.error().message()));
      continue;
    }
    auto claimed = read_pair_answer(answer->status, answer->body);
    if (!claimed) return std::unexpected(claimed.error());
    std::optional<std::string> relay = link->relay;
    if (!relay)
      if (auto server = connection::fetch_server_info(agent, address); server && server->relay)
        relay = server->relay->url;
    auto made = host_from_claim(*link, std::move(*claimed), relay, address);
    if (!made) return std::unexpected(made.error());
    host = std::move(*made);
    break;
  }
  if (!host) {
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
