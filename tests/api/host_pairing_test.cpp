/*
 * Redeems pairing codes against fake HTTP hosts and checks the returned key, the error text and
 * the host list read back from disk. The third registry argument is the hub address: with port 1
 * there, pairing talks to the host itself and the entry lands in `hosts`, while with a fake hub
 * there, the request goes to `/api/hosts/pair` and the entry lands in `hub`. Forgetting a hub host
 * takes the same route back, with a DELETE before the local list changes.
 */
#include "api/host_pairing.hpp"

#include <gtest/gtest.h>

#include "core/fs.hpp"
#include "remote/registry.hpp"
#include "support/fake_host.hpp"
#include "support/test_folder.hpp"

namespace host_pairing_test {

namespace {

using namespace remote::registry;
using test_support::FakeHost;
using test_support::Response;

TEST(Pairing, DirectlyThroughAnAddressAndThroughTheRelay) {
  FakeHost host;
  host.add_pairing_code("ABCDE12345", "device-token");
  test_support::TestFolder dir{"vasdel-registry"};
  HostRegistry reg{"app", dir.path / "app-hosts.json", "http://127.0.0.1:1"};
  // Lower case and the dash make no difference: `abcde-12345` redeems the code registered as
  // `ABCDE12345`.
  auto key = remote::pair::post_pair_request(reg, host.url() + " abcde-12345");
  ASSERT_TRUE(key) << key.error().message();
  EXPECT_EQ(*key, "fake-host");
  auto file = load_host_list(reg.hosts_file);
  ASSERT_EQ(file.hosts.size(), 1u);
  EXPECT_EQ(file.hosts[0].token, std::optional<std::string>("device-token"));
  EXPECT_EQ(file.hosts[0].last_url, std::optional<std::string>(host.url()));
  EXPECT_EQ(file.hosts[0].relay_url, std::optional<std::string>(host.relay_url())) << "taken from /api/server";
  auto text = core::read_file(reg.hosts_file);
  // `load_host_list` gave the token back in clear above, so the raw text is searched to prove that
  // sealing happens on disk.
  EXPECT_EQ(text->find("device-token"), std::string::npos) << "the token is stored sealed";

  // The first pairing used the code up, so a second try fails even in its exact registered
  // spelling.
  auto used = remote::pair::post_pair_request(reg, host.url() + " ABCDE12345");
  ASSERT_FALSE(used);
  EXPECT_EQ(used.error().message(), "this pairing code is not valid");

  host.add_pairing_code("ZZZZZ99999", "relay-token");
  // The link names no direct address, so the relay is the way in. Its server id equals the stored
  // key, so the entry is replaced and the list stays at one.
  const std::string link = "vasdel://pair?v=1&code=ZZZZZ-99999&server=fake-host&key=" + host.public_key() +
                           "&relay=" + host.relay_url() + "/";
  auto relayed = remote::pair::post_pair_request(reg, link);
  ASSERT_TRUE(relayed) << relayed.error().message();
  file = load_host_list(reg.hosts_file);
  ASSERT_EQ(file.hosts.size(), 1u);
  EXPECT_EQ(file.hosts[0].token, std::optional<std::string>("relay-token"));
  // The direct address from the first pairing must not survive the replacement.
  EXPECT_FALSE(file.hosts[0].last_url);

  auto nowhere = remote::pair::post_pair_request(reg, "http://127.0.0.1:1 ABCDE12345");
  ASSERT_FALSE(nowhere);
  EXPECT_TRUE(nowhere.error().message().starts_with("The host is unreachable (http://127.0.0.1:1: "));
}

TEST(Pairing, ThroughTheLocalHub) {
  FakeHost hub;
  std::string body;
  hub.route("POST", "/api/hosts/pair", [&](const test_support::Request& r) {
    body = r.body;
    // The hub's list may carry addresses a host cannot be reached at; pairing keeps the web ones,
    // as the hub sync does.
    return Response::json(R"json({"id":"far","name":"Far","local":false,"urls":["http://10.3.3.3:4780","file:///etc/passwd"],
        "lastUrl":"javascript:alert(1)","relayUrl":"wss://relay.example.com"})json");
  });
  test_support::TestFolder dir{"vasdel-registry"};
  HostRegistry reg{"app", dir.path / "app-hosts.json", hub.url()};
  // The outer spaces are trimmed, but the link goes to the hub as typed, upper-case scheme
  // included.
  auto key = remote::pair::post_pair_request(reg, "  VASDEL://pair?v=1&code=abcde12345&url=10.3.3.3:4780 ");
  ASSERT_TRUE(key) << key.error().message();
  EXPECT_EQ(*key, "far");
  EXPECT_EQ(body, R"({"link":"VASDEL://pair?v=1&code=abcde12345&url=10.3.3.3:4780"})");
  const auto file = load_host_list(reg.hosts_file);
  ASSERT_EQ(file.hub.size(), 1u);
  EXPECT_EQ(file.hub[0].via, std::optional<std::string>(hub.url()));
  EXPECT_EQ(file.hub[0].urls, std::vector<std::string>{"http://10.3.3.3:4780"});
  EXPECT_FALSE(file.hub[0].last_url);
  EXPECT_EQ(file.hub[0].relay_url, std::optional<std::string>("wss://relay.example.com"));

  ASSERT_TRUE(remote::pair::post_pair_request(reg, "10.3.3.3:4780 ABCDE12345"));
  EXPECT_EQ(body, R"({"url":"http://10.3.3.3:4780","code":"ABCDE12345"})");
}

// A host the hub lists is forgotten by the hub first; when the hub refuses, the host stays listed.
TEST(Pairing, AHubHostIsForgottenByTheHubFirst) {
  FakeHost hub;
  int deleted = 0;
  int refuse = 0;
  hub.route("POST", "/api/hosts/pair", [](const test_support::Request&) {
    return Response::json(R"json({"id":"far","name":"Far","local":false,"urls":["http://10.3.3.3:4780"]})json");
  });
  hub.route("DELETE", "/api/hosts/{id}", [&](const test_support::Request&) {
    // Counted before the refusal is decided, so the final count of 2 is one refused and one
    // accepted call.
    ++deleted;
    return refuse ? Response::error(500, "the hub is busy") : Response::json("{}");
  });
  test_support::TestFolder dir{"vasdel-registry"};
  HostRegistry reg{"app", dir.path / "app-hosts.json", hub.url()};
  ASSERT_TRUE(remote::pair::post_pair_request(reg, "10.3.3.3:4780 ABCDE12345"));
  ASSERT_EQ(load_host_list(reg.hosts_file).hub.size(), 1u);

  refuse = 1;
  auto refused = forget_host(reg, "far");
  ASSERT_FALSE(refused);
  // Asserted because the next line dereferences it.
  ASSERT_TRUE(refused.error().host_error());
  EXPECT_EQ(refused.error().host_error()->http_status(), 500);
  EXPECT_EQ(load_host_list(reg.hosts_file).hub.size(), 1u) << "nothing removed";

  refuse = 0;
  ASSERT_TRUE(forget_host(reg, "far"));
  EXPECT_EQ(deleted, 2);
  EXPECT_TRUE(load_host_list(reg.hosts_file).hub.empty());
}

}  // namespace

}  // namespace host_pairing_test
