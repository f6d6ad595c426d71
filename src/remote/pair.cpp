/*
 * Turns a host's reply to a pairing request into a record to store: read_pair_answer yields the
 * claim or an error text, and host_from_claim checks that claim against the link before building
 * the record.
 */
#include "remote/pair.hpp"

#include <fmt/format.h>

#include "core/text.hpp"
#include "json/json.hpp"
#include "remote/encoding.hpp"

namespace remote::pair {

core::Result<records::Claimed> read_pair_answer(int status, std::string_view body) {
  if (status >= 200 && status <= 299) {
    auto claimed = json::read_bytes<records::Claimed>(body);
    if (!claimed) return core::fail(claimed.error().text());
    return std::move(*claimed);
  }
  if (auto value = json::parse(body)) {
    // A body that is not JSON, or whose "error" is not a string, falls through to the message with
    // the status.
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
  // Padding is ignored, so "AAA=" matches "AAA"; if either side gives no key, there is nothing to
  // compare.
  if (link.key && claim.server.public_key && unpadded(*link.key) != unpadded(*claim.server.public_key)) {
    return core::fail("The host's key does not match the link");
  }
  records::Host host;
  host.id = std::move(claim.server.id);
  host.name = std::move(claim.server.name);
  host.urls = link.urls;
  host.token = std::move(claim.token);
  // The link's key is preferred, in its own spelling; the host's is taken only when the link has
  // none.
  host.public_key = link.key ? link.key : std::move(claim.server.public_key);
  if (relay) host.relay_url = std::string(trim_trailing(*relay, '/'));
  host.last_url = std::move(answered);
  return host;
}

}  // namespace remote::pair
