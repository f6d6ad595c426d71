/*
 * Checks that a device token can be sealed and opened again with a key taken from a list of key
 * stores, and what happens when the key or the sealed text is unusable. Most tests use a single
 * key file in a temporary folder. Sealing creates the key when there is none, while opening only
 * reads it, so a seal has to come first wherever a test needs the file to exist.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "records/host_token.hpp"
#include "core/fs.hpp"
#include "support/test_folder.hpp"

namespace records {
namespace {

namespace fs = std::filesystem;

// The seal owns its stores, so they are moved in. Two seals made over one path share nothing but
// the file.
TokenSeal file_seal(const fs::path& key_path) {
  std::vector<std::unique_ptr<TokenKeyStore>> stores;
  stores.push_back(file_key_store(key_path));
  return TokenSeal(std::move(stores));
}

TEST(TokenSeal, SealsWithAnOwnerOnlyKeyFile) {
  test_support::TestFolder dir{"vasdel-token"};
  const fs::path key = dir.path / "sub" / "host-token.key";
  const TokenSeal seal = file_seal(key);

  auto sealed = seal.seal("device-token-123");
  ASSERT_TRUE(sealed) << sealed.error().message();
  EXPECT_TRUE(TokenSeal::is_sealed(*sealed));
  EXPECT_EQ(sealed->find("device-token-123"), std::string::npos);
  EXPECT_EQ(seal.unseal(*sealed), "device-token-123");

  struct stat st {};
  ASSERT_EQ(::stat(key.c_str(), &st), 0);
  // The mask leaves only the permission bits, as st_mode also holds the file type.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Another seal over the same key file (the next run) opens it; one over another key does not.
  EXPECT_EQ(file_seal(key).unseal(*sealed), "device-token-123");
  test_support::TestFolder elsewhere{"vasdel-token"};
  EXPECT_EQ(file_seal(elsewhere.path / "k").unseal(*sealed), std::nullopt);
  // Reading never creates a key.
  EXPECT_FALSE(fs::exists(elsewhere.path / "k"));
}

TEST(TokenSeal, PlainAndDamagedTokens) {
  test_support::TestFolder dir{"vasdel-token"};
  const TokenSeal seal = file_seal(dir.path / "k");
  // Text without the prefix counts as an unsealed token and is handed back as it is. With the
  // prefix, damage gives none instead of the raw text.
  EXPECT_EQ(seal.unseal("plain-token"), "plain-token");
  EXPECT_EQ(seal.unseal(""), "");
  EXPECT_EQ(seal.unseal(std::string(kSealedTokenPrefix) + "!!!"), std::nullopt);
  EXPECT_EQ(seal.unseal(std::string(kSealedTokenPrefix) + "AAAA"), std::nullopt);

  auto sealed = seal.seal("t");
  ASSERT_TRUE(sealed);
  std::string tampered = *sealed;
  // Picks whichever of 'A' and 'B' is not there already, so the text is certain to change.
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_EQ(seal.unseal(tampered), std::nullopt);
  // Each sealing takes a fresh nonce.
  EXPECT_NE(*seal.seal("t"), *sealed);
}

TEST(TokenSeal, RefusesAKeyOthersCanRead) {
  test_support::TestFolder dir{"vasdel-token"};
  fs::create_directories(dir.path);
  const fs::path key = dir.path / "k";
  // This first sealing creates the key file whose mode is then widened.
  ASSERT_TRUE(file_seal(key).seal("x"));
  ::chmod(key.c_str(), 0644);
  auto store = file_key_store(key);
  EXPECT_FALSE(store->load());
  // With no usable store nothing is sealed: the token is never written in the clear instead.
  const TokenSeal seal = file_seal(key);
  EXPECT_FALSE(seal.seal("x"));
}

TEST(TokenSeal, FallsBackWhenTheKeyringDoesNotAnswer) {
  test_support::TestFolder dir{"vasdel-token"};
  class DeadStore final : public TokenKeyStore {
   public:
    core::Result<std::optional<TokenKey>> load() override { return core::fail("no keyring"); }
    core::Result<void> store(const TokenKey&) override { return core::fail("no keyring"); }
  };
  // Order matters: the failing store comes first, so the key can only have come from the file
  // store behind it.
  std::vector<std::unique_ptr<TokenKeyStore>> stores;
  stores.push_back(std::make_unique<DeadStore>());
  stores.push_back(file_key_store(dir.path / "k"));
  const TokenSeal seal(std::move(stores));
  auto sealed = seal.seal("abc");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(seal.unseal(*sealed), "abc");
  EXPECT_TRUE(fs::exists(dir.path / "k"));
}

}  // namespace
}  // namespace records
