#include "remote/pair.hpp"

#include <gtest/gtest.h>

namespace pair_test {

namespace {

using namespace remote::pair;

std::string error_of(std::string_view text) {
  auto r = parse_pairing_link(text);
  return r ? "" : r.error().message();
}

TEST(PairLink, ReadsLinksInBothForms) {
  auto link = parse_pairing_link("vasdel://pair/?v=1&code=abcde-fghjk&url=192.168.1.20:4780");
  ASSERT_TRUE(link) << link.error().message();
  EXPECT_EQ(link->code, "ABCDEFGHJK");
  EXPECT_EQ(link->urls, std::vector<std::string>{"http://192.168.1.20:4780"});
  EXPECT_TRUE(parse_pairing_link("VASDEL://pair?v=1&code=ABCDEFGHJK&url=x"));

  auto relay = parse_pairing_link("vasdel://pair?v=1&code=ABCDEFGHJK&key=k%3D&relay=wss://r/&name=a+b&x");
  ASSERT_TRUE(relay);
  EXPECT_TRUE(relay->urls.empty());
  EXPECT_EQ(relay->key, std::optional<std::string>("k="));
  EXPECT_EQ(relay->relay, std::optional<std::string>("wss://r"));
  EXPECT_EQ(relay->name, std::optional<std::string>("a b"));

  auto plain = parse_pairing_link("  http://10.0.0.1:4780/  abcde fghjk ");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->code, "ABCDEFGHJK");
  EXPECT_EQ(plain->urls, std::vector<std::string>{"http://10.0.0.1:4780"});
  EXPECT_EQ(canonicalize_pairing_code(" ilo-ab "), "110AB");
}

TEST(PairLink, RefusesWithTheRightText) {
  const std::pair<const char*, const char*> cases[] = {
      {"Vasdel://pair?v=1&code=ABCDEFGHJK&url=x", "Not a vasdel:// link"},
      {"vasdel:pair?v=1", "Not a vasdel:// link"},
      {"vasdel://pair", "This link has no pairing details"},
      {"vasdel://other?v=1", "Not a pairing link"},
      {"vasdel://?v=1", "Not a pairing link"},
      {"vasdel://pair?v=2&code=ABCDEFGHJK&url=x", "This pairing link needs a newer vasdel desktop"},
      {"vasdel://pair?url=x", "This pairing link needs a newer vasdel desktop"},
      {"vasdel://pair?v=1&code=ABCDEFGHJ", "A pairing code is ten letters and digits, like ABCDE-FGHJK"},
      {"vasdel://pair?v=1&code=ABCDEFGHJU&url=x", "A pairing code is ten letters and digits, like ABCDE-FGHJK"},
      {"vasdel://pair?v=1&url=x", "This link has no pairing code"},
      {"vasdel://pair?v=1&code=ABCDEFGHJK&key=k", "This link names no way to reach the host"},
      {"vasdel://pair?v=1&code=ABCDEFGHJK&url=ftp://files", "ftp://files is not an http:// or https:// address"},
      {"vasdel://pair?v=1&code=ABCDEFGHJK&url=https://", "https:// is not an http:// or https:// address"},
      {"vasdel://pair?v=1&name=%zz", "A broken %-escape in the link"},
      {"vasdel://pair?v=1&name=%FF", "The link is not UTF-8"},
      {"   ", "Paste a vasdel:// link, or a host URL followed by its code"},
      {"http://192.168.1.20:4780", "Add the pairing code after the URL, like http://192.168.1.20:4780 ABCDE-FGHJK"},
      {"ftp://x BADCODE", "A pairing code is ten letters and digits, like ABCDE-FGHJK"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(error_of(text), error) << text;
}

TEST(PairLink, UnreachableTexts) {
  EXPECT_EQ(describe_unreachable({}), "The host is unreachable");
  EXPECT_EQ(describe_unreachable({"a: x", "b: y"}), "The host is unreachable (a: x; b: y)");
}

TEST(PairAnswer, ClaimsAndRefusals) {
  struct Case {
    int status;
    std::string_view body;
    std::string_view error;  // "" when a claim is read
  };
  const Case cases[] = {
      {200, R"({"token":"t","server":{"id":"i","name":"n","publicKey":"k"}})", ""},
      {201, R"({"token":"t","server":["i","n"]})", ""},
      {200, R"({"server":{"id":"i","name":"n"}})", "missing field `token` at line 1 column 32"},
      {403, R"({"error":"The code has expired"})", "The code has expired"},
      {500, "", "Pairing failed (500)"},
      {500, "<html><body>Internal error</body></html>", "Pairing failed (500)"},
      {400, R"({"error":5})", "Pairing failed (400)"},
      {404, "not json", "Pairing failed (404)"},
  };
  for (const auto& c : cases) {
    auto claim = read_pair_answer(c.status, c.body);
    if (c.error.empty()) {
      EXPECT_TRUE(claim) << c.body;
    } else {
      ASSERT_FALSE(claim) << c.body;
      EXPECT_EQ(claim.error().message(), c.error);
    }
  }
}

TEST(PairAnswer, HostFromClaimChecks) {
  const records::Claimed claim{"tok", {"srv", "Server", "abc="}};
  const auto link = [](std::optional<std::string> server, std::optional<std::string> key, std::vector<std::string> urls) {
    PairLink l;
    l.code = "ABCDEFGHJK";
    l.server = std::move(server);
    l.key = std::move(key);
    l.urls = std::move(urls);
    return l;
  };
  struct Case {
    PairLink link;
    std::optional<std::string> error;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {link(std::nullopt, std::nullopt, {"http://a"}), std::nullopt, "abc="},
      {link("srv", "abc", {"http://a"}), std::nullopt, "abc"},
      {link("other", "zzz", {}), "The host that answered is not the one in the link", {}},
      {link("srv", "zzz", {}), "The host's key does not match the link", {}},
  };
  for (const auto& c : cases) {
    auto host = host_from_claim(c.link, claim, "wss://relay/", "http://a");
    if (c.error) {
      ASSERT_FALSE(host);
      EXPECT_EQ(host.error().message(), *c.error);
      continue;
    }
    ASSERT_TRUE(host) << host.error().message();
    EXPECT_EQ(host->id, "srv");
    EXPECT_EQ(host->name, "Server");
    EXPECT_EQ(host->token, "tok");
    EXPECT_EQ(host->public_key, c.key);
    EXPECT_EQ(host->relay_url, "wss://relay");
    EXPECT_EQ(host->last_url, "http://a");
    EXPECT_EQ(host->urls, c.link.urls);
    EXPECT_EQ(host->custom_name, std::nullopt);
    EXPECT_EQ(host->via, std::nullopt);
  }
  // A claim without a key from a link with one keeps the link's key; no relay, no relay address.
  const records::Claimed keyless{"tok", {"srv", "Server", std::nullopt}};
  auto host = host_from_claim(link(std::nullopt, "K==", {}), keyless, std::nullopt, std::nullopt);
  ASSERT_TRUE(host);
  EXPECT_EQ(host->public_key, "K==");
  EXPECT_EQ(host->relay_url, std::nullopt);
  EXPECT_EQ(host->last_url, std::nullopt);
}

}  // namespace

}  // namespace pair_test
