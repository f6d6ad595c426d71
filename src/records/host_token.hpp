#pragma once

// Device tokens are credentials: the host list file holds them only sealed with a per-user key.
// The key lives in the user's keyring (Secret Service) when one answers, else in a file beside the
// host list that only its owner can read. A sealed token is "vasdel-sealed-v1:" followed by the
// standard Base64 of nonce and ciphertext (XSalsa20-Poly1305), so it is told apart from the plain
// token an older file may hold.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace records {

inline constexpr std::string_view kSealedTokenPrefix = "vasdel-sealed-v1:";

using TokenKey = std::array<std::uint8_t, 32>;

// Where the per-user key is kept.
class TokenKeyStore {
 public:
  virtual ~TokenKeyStore() = default;
  // The stored key, none when there is none yet; a failure when the store cannot be used.
  virtual core::Result<std::optional<TokenKey>> load() = 0;
  virtual core::Result<void> store(const TokenKey& key) = 0;
};

// A key file readable and writable by its owner only (created 0600; refused when others can read it).
std::unique_ptr<TokenKeyStore> file_key_store(std::filesystem::path path);
// The Secret Service keyring; a failure from load() when no keyring answers on the session bus.
std::unique_ptr<TokenKeyStore> keyring_key_store();

// Seals and unseals tokens with the first store that works. Keys are fetched lazily, once.
class TokenSeal {
 public:
  // Stores are tried in order for the key to seal with; every store's key is tried to unseal.
  explicit TokenSeal(std::vector<std::unique_ptr<TokenKeyStore>> stores);
  ~TokenSeal();
  TokenSeal(TokenSeal&&) noexcept;
  TokenSeal& operator=(TokenSeal&&) noexcept;

  // The keyring first, then "host-token.key" in `folder` (the host list's folder).
  static TokenSeal for_user(const std::filesystem::path& folder);

  core::Result<std::string> seal(std::string_view token) const;
  // A sealed token opened; a plain token given back as it is; none for a sealed token that no key
  // of this user opens (a file carried to another user or machine).
  std::optional<std::string> unseal(std::string_view stored) const;

  static bool is_sealed(std::string_view stored);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace records
