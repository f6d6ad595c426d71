#include "remote/pair.hpp"

#include <gtest/gtest.h>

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

}  // namespace
