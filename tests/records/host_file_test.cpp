/*
 * Pins down how the host list is kept on disk and how host records are read from JSON. The file
 * tests build a HostFile in memory, save it under the fixture's folder and load it again with a
 * seal over the same key file, so a token goes from plain text to sealed text and back. The
 * remaining tests feed JSON text straight to the record readers, and ServerInfo also through a
 * byte stream. Their expected strings are the reader's error messages, where an empty string means
 * the input is accepted.
 */
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "records/hosts.hpp"
#include "core/fs.hpp"
#include "read_support.hpp"
#include "support/test_folder.hpp"

namespace records {
namespace {

namespace fs = std::filesystem;
using records_test::expect_errors;
using records_test::read_ok;
using records_test::value_error;

// Members are initialised in declaration order and dir_ refers into folder_, so folder_ has to
// stay first.
class HostFileTest : public ::testing::Test {
 protected:
  // Builds a new seal on each call. Tokens sealed by one call still open with the next, because
  // the key lives in the file and not in the seal.
  TokenSeal seal() const {
    std::vector<std::unique_ptr<TokenKeyStore>> stores;
    stores.push_back(file_key_store(dir_ / "host-token.key"));
    return TokenSeal(std::move(stores));
  }
  fs::path path() const { return dir_ / "data" / "vasdel-desktop-hosts.json"; }

  test_support::TestFolder folder_{"vasdel-hosts"};
  const fs::path& dir_ = folder_.path;
};

// Members not set here stay unset, and the exact text expected below depends on that: setting one
// more would add a line to the written host.
Host paired_host() {
  Host h;
  h.id = "srv";
  h.name = "Server";
  h.urls = {"http://10.0.0.5:4780"};
  h.token = "secret-device-token";
  return h;
}

TEST_F(HostFileTest, WrittenFormOfOnePairedHost) {
  HostFile file;
  file.hosts.push_back(paired_host());
  auto text = file.to_file_text(seal());
  ASSERT_TRUE(text) << text.error().message();
  EXPECT_EQ(text->find("secret-device-token"), std::string::npos);
  // The sealed value differs from run to run, so it is cut out of the text, from the prefix to the
  // closing quote, and put back into the expected text. The rest can then be compared exactly.
  const auto token_at = text->find(kSealedTokenPrefix);
  ASSERT_NE(token_at, std::string::npos);
  const auto token_end = text->find('"', token_at);
  const std::string sealed = text->substr(token_at, token_end - token_at);
  // Unset members of a host are left out, but an unset "selected" or "migratedUrl" at the top
  // level is written as null. The text ends at the brace, without a newline.
  EXPECT_EQ(*text, "{\n"
                   "  \"hosts\": [\n"
                   "    {\n"
                   "      \"id\": \"srv\",\n"
                   "      \"name\": \"Server\",\n"
                   "      \"urls\": [\n"
                   "        \"http://10.0.0.5:4780\"\n"
                   "      ],\n"
                   "      \"token\": \"" + sealed + "\"\n"
                   "    }\n"
                   "  ],\n"
                   "  \"selected\": null,\n"
                   "  \"migratedUrl\": null\n"
                   "}");

  // Only none is left out: an empty custom name is kept; an empty address list is "[]".
  Host bare;
  bare.custom_name = "";
  HostFile other;
  other.hosts.push_back(bare);
  other.hub_server = "hub";
  auto bare_text = other.to_file_text(seal());
  ASSERT_TRUE(bare_text);
  EXPECT_NE(bare_text->find("\"urls\": [],\n      \"customName\": \"\""), std::string::npos);
  EXPECT_NE(bare_text->find("\"hubServer\": \"hub\""), std::string::npos);
  // The pattern includes the closing quote and colon, so "hubServer" cannot match it. It shows
  // that an empty hub list is not written at all.
  EXPECT_EQ(bare_text->find("\"hub\":"), std::string::npos);
}

TEST_F(HostFileTest, RoundTripsWithTokensProtected) {
  HostFile file;
  Host host = paired_host();
  host.appearance = IconAppearance{std::nullopt, IconSource::Detected, IconShape::Letter{},
                                   "#ff0000", std::nullopt};
  // An empty string is a value, not none, and the comparison after loading would fail if the two
  // were mixed up.
  host.last_url = "";
  file.hosts.push_back(host);
  Host hub = paired_host();
  hub.id = "hubbed";
  hub.token.reset();
  hub.via = "http://127.0.0.1:4780";
  file.hub.push_back(hub);
  file.hub_server = "h";
  file.selected = "srv";
  file.migrated_url = "http://x";

  ASSERT_TRUE(file.save(path(), seal()));
  auto on_disk = core::read_file(path());
  ASSERT_TRUE(on_disk);
  EXPECT_EQ(on_disk->find("secret-device-token"), std::string::npos);
  EXPECT_FALSE(fs::exists(path().string() + ".tmp"));
  // The loaded token is compared with the plain one in memory, so this holds only if load has
  // unsealed it.
  EXPECT_EQ(HostFile::load(path(), seal()), file);

  // Another user's (or machine's) key cannot open the token: it stays sealed, and a save with
  // that key writes it back unchanged, so the owner still opens it later.
  std::vector<std::unique_ptr<TokenKeyStore>> stores;
  stores.push_back(file_key_store(dir_ / "other.key"));
  const TokenSeal foreign_seal(std::move(stores));
  const HostFile foreign = HostFile::load(path(), foreign_seal);
  // A token that cannot be opened does not cost the user the host: the entry is still loaded.
  ASSERT_EQ(foreign.hosts.size(), 1u);
  ASSERT_TRUE(foreign.hosts[0].token);
  EXPECT_TRUE(TokenSeal::is_sealed(*foreign.hosts[0].token));
  ASSERT_TRUE(foreign.save(path(), foreign_seal));
  EXPECT_EQ(HostFile::load(path(), seal()).hosts[0].token, "secret-device-token");
}

TEST_F(HostFileTest, OlderPlainTokensAndBrokenFiles) {
  // ASSERT_TRUE returns from the lambda only, so after a failed write the test is marked failed
  // but carries on.
  const auto write = [&](std::string_view text) {
    fs::create_directories(path().parent_path());
    ASSERT_TRUE(core::write_atomic(path(), text));
  };
  EXPECT_EQ(HostFile::load(path(), seal()), HostFile{});  // no file

  write(R"({"hosts":[{"id":"a","name":"A","urls":[],"token":"plain"}]})");
  HostFile loaded = HostFile::load(path(), seal());
  ASSERT_EQ(loaded.hosts.size(), 1u);
  EXPECT_EQ(loaded.hosts[0].token, "plain");
  ASSERT_TRUE(loaded.save(path(), seal()));  // sealed when next written
  // The quotes belong to the pattern: only the whole plain value counts, not the same letters
  // inside sealed text.
  EXPECT_EQ(core::read_file(path())->find("\"plain\""), std::string::npos);
  EXPECT_EQ(HostFile::load(path(), seal()).hosts[0].token, "plain");

  // One fault anywhere gives an empty HostFile, never a partly filled one. The first text, for
  // instance, is sound JSON whose single host lacks "name".
  for (std::string_view broken : {R"({"hosts":[{"id":"a","urls":[]}]})", "{", "", "{} x",
                                  R"({"hosts":null})", "\xff\xfe"}) {
    write(broken);
    EXPECT_EQ(HostFile::load(path(), seal()), HostFile{}) << broken;
  }
  write("{}\n");
  EXPECT_EQ(HostFile::load(path(), seal()), HostFile{});
  // A host may also be an array, with members taken by position: "key" is the fifth element and so
  // becomes the public key, while the members after it stay unset. Unknown keys such as "extra"
  // are skipped with everything inside them.
  write(R"({"hosts":[["id","n",["u"],null,"key"]],"selected":"id","extra":{"a":1}})");
  loaded = HostFile::load(path(), seal());
  ASSERT_EQ(loaded.hosts.size(), 1u);
  EXPECT_EQ(loaded.hosts[0].public_key, "key");
  EXPECT_EQ(loaded.selected, "id");
}

TEST_F(HostFileTest, SaveFailuresAreHandedBack) {
  fs::create_directories(dir_);
  // A regular file stands where a folder is needed, so the save cannot succeed whatever rights the
  // user running the test has.
  const fs::path blocker = dir_ / "file";
  ASSERT_TRUE(core::write_atomic(blocker, "x"));
  HostFile file;
  EXPECT_FALSE(file.save(blocker / "hosts.json", seal()));
  EXPECT_EQ(*core::read_file(blocker), "x");
}

TEST_F(HostFileTest, AnUnreadableFileIsKeptAside) {
  // No file, and a file that reads: nothing to keep.
  ASSERT_TRUE(HostFile::keep_unreadable(path(), seal()));
  // An empty list that was saved properly counts as readable, so the second call has nothing to
  // set aside either.
  ASSERT_TRUE(HostFile{}.save(path(), seal()));
  ASSERT_TRUE(HostFile::keep_unreadable(path(), seal()));
  EXPECT_FALSE(fs::exists(path().string() + ".broken"));

  ASSERT_TRUE(core::write_atomic(path(), "{broken"));
  ASSERT_TRUE(HostFile::keep_unreadable(path(), seal()));
  EXPECT_EQ(*core::read_file(path().string() + ".broken"), "{broken");
}

TEST(HostRecords, HubHostsClaimsAndServerInfo) {
  const auto hub = read_ok<HubHost>(R"({"id":"a","name":"A"})");
  EXPECT_FALSE(hub.local);
  EXPECT_TRUE(hub.urls.empty());
  EXPECT_EQ(hub.appearance, std::nullopt);
  // Leaving a key out and giving it null are different things: "urls" and "local" have defaults
  // when missing but refuse null, while "appearance" takes null as none.
  EXPECT_EQ(value_error<HubHost>(R"({"id":"a","name":"A","urls":null})"),
            "invalid type: null, expected a sequence");
  EXPECT_EQ(value_error<HubHost>(R"({"id":"a","name":"A","local":null})"),
            "invalid type: null, expected a boolean");
  EXPECT_EQ(value_error<HubHost>(R"({"id":"a","name":"A","appearance":null})"), "");

  // In the array form the optional members at the end may be missing, so two elements are enough.
  // One is too few, and the error then names the full count of 4.
  expect_errors<ServerInfo>({
      {R"({"id":"i","name":"n"})", ""},
      {R"({"id":"i","name":"n","publicKey":null,"relay":null,"version":"1","caps":[1]})", ""},
      {R"({"id":"i","name":"n","relay":{}})", "missing field `url`"},
      {R"({"id":"i","name":"n","relay":{"url":"x","url":"y"}})", "duplicate field `url`"},
      {R"(["i","n"])", ""},
      {R"(["i"])", "invalid length 1, expected struct ServerInfo with 4 elements"},
      {R"({"id":"i","name":"n"} {})", "trailing characters"},
      {R"({"id":"i","name":"n)", "EOF while parsing a string"},
  });
  expect_errors<Claimed>({
      {R"({"token":"t","server":["i","n"]})", ""},
      {R"({"server":{"id":"i","name":"n"}})", "missing field `token`"},
      {R"({"token":"t","server":{"id":"i"}})", "missing field `name`"},
  });
}

// The identity answer is read while it arrives, a byte at a time.
class TextStream final : public json::ByteStream {
 public:
  explicit TextStream(std::string text) : text_(std::move(text)) {}
  // An empty optional marks the end of the input, and the error string is for a failed read, which
  // this stream never reports. At the end at_ no longer moves, so further calls give the end
  // again.
  std::expected<std::optional<std::uint8_t>, std::string> next_byte() override {
    if (at_ == text_.size()) return std::optional<std::uint8_t>{};
    return std::optional<std::uint8_t>{static_cast<std::uint8_t>(text_[at_++])};
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

TEST(HostRecords, ServerInfoFromAStream) {
  TextStream ok(R"({"id":"i","name":"n","relay":{"url":"wss://r"}}  )");
  auto info = json::read_stream<ServerInfo>(ok);
  ASSERT_TRUE(info) << info.error().text();
  EXPECT_EQ(info->relay, RelayInfo{"wss://r"});
  EXPECT_EQ(info->public_key, std::nullopt);

  // The reader does not stop after the first complete value: it reads on to the end, letting
  // blanks pass, as in the text above, and refusing anything else.
  TextStream twice(R"({"id":"i","name":"n"} {"id":"j"})");
  auto second = json::read_stream<ServerInfo>(twice);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message, "trailing characters");

  TextStream cut(R"({"id":"i","na)");
  auto cut_off = json::read_stream<ServerInfo>(cut);
  ASSERT_FALSE(cut_off);
  EXPECT_EQ(cut_off.error().message, "EOF while parsing a string");
}

TEST(HostRecords, ConnectionReportsFromParsedValues) {
  struct Case {
    std::string_view input;
    std::string_view error;
  };
  // Where several required members are missing, the first in declaration order is named: the third
  // input lacks both "kind" and "status", and "kind" is reported.
  const Case cases[] = {
      {R"({"kind":"lan","status":"ok","ms":null,"failure":null})", ""},
      {R"({"kind":"lan"})", "missing field `status`"},
      {R"({"target":"x"})", "missing field `kind`"},
      {R"({"kind":"relay","status":"failed","failure":{"summary":"s"}})", "missing field `action`"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_error<HostPathReport>(c.input), c.error) << c.input;
  EXPECT_EQ(value_error<HostConnectionReport>(R"({"warning":null})"), "missing field `paths`");
  EXPECT_EQ(value_error<HostConnectionReport>(R"({"paths":[{"kind":"lan","status":"ok"}]})"), "");
}

}  // namespace
}  // namespace records
