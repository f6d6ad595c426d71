/*
 * Seals a device token with libsodium's secretbox under a per-user key, and opens it again. The
 * key lives in the keyring or in an owner-only file, both behind TokenKeyStore, whose load tells
 * an empty store from an unusable one. State reads each store once, on the first call that needs a
 * key, and keeps the results for its lifetime. Sealing uses the first key found and makes one only
 * when there is none, while unsealing tries every key that was loaded.
 */
#include "records/host_token.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <sodium.h>

#include "core/base64.hpp"
#include "core/fs.hpp"
#include "core/module.hpp"
#include "records/keyring_module.hpp"

namespace records {
namespace {

std::string to_base64(const std::vector<std::uint8_t>& bytes) {
  return core::base64_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Standard Base64 with canonical padding; the decoded text is wiped once copied, as it may hold a key.
std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text) {
  auto decoded = core::base64_decode(text);
  if (!decoded) return std::nullopt;
  std::vector<std::uint8_t> out(decoded->begin(), decoded->end());
  sodium_memzero(decoded->data(), decoded->size());
  return out;
}

// Keeps the key as Base64 text in one file. A missing file is an empty store; a file that cannot
// be read, is open to others or holds no key is an error.
class FileKeyStore final : public TokenKeyStore {
 public:
  explicit FileKeyStore(std::filesystem::path path) : path_(std::move(path)) {}

  core::Result<std::optional<TokenKey>> load() override {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
      // Only ENOENT means "no key yet". Any other failure is an error, which keeps State from
      // making a new key here.
      if (errno == ENOENT) return std::optional<TokenKey>{};
      return core::fail(fmt::format("could not read {}: {}", path_.string(), std::strerror(errno)));
    }
    // A key that others can read protects nothing; refuse it rather than trust it.
    if ((st.st_mode & 077) != 0 || st.st_uid != ::geteuid()) {
      // Mode 0640 leaves 040 under the mask and is refused; 0600 leaves 0. A file owned by another
      // user also ends here, whatever its mode.
      return core::fail(fmt::format("{} is readable by other users", path_.string()));
    }
    auto text = core::read_file(path_, 4096);
    if (!text) return std::unexpected(text.error());
    auto bytes = from_base64(core_trim(*text));
    // The size must match exactly, since the memcpy below reads key.size() bytes from the buffer.
    if (!bytes || bytes->size() != TokenKey{}.size()) {
      return core::fail(fmt::format("{} does not hold a key", path_.string()));
    }
    TokenKey key{};
    std::memcpy(key.data(), bytes->data(), key.size());
    sodium_memzero(bytes->data(), bytes->size());
    return std::optional<TokenKey>{key};
  }

  core::Result<void> store(const TokenKey& key) override {
    const auto dir = path_.parent_path();
    if (!dir.empty()) {
      (void)core::create_private_directories(dir);
    }
    // Created exclusively with owner-only rights, so the key is never readable by others, not even
    // for a moment; a key another process made first wins.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      return core::fail(fmt::format("could not create {}: {}", path_.string(), std::strerror(errno)));
    }
    const std::string text = to_base64({key.begin(), key.end()});
    // A short write counts as failure, and fsync has to succeed before the key is reported as
    // stored.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                    ::fsync(fd) == 0;
    ::close(fd);
    // A partial file left behind would fail the next load, and O_EXCL would then refuse to create
    // a new one.
    if (!ok) {
      ::unlink(path_.c_str());
      return core::fail(fmt::format("could not write {}", path_.string()));
    }
    return {};
  }

 private:
  // Trims only the end, so a final newline does not spoil the decoding.
  static std::string_view core_trim(std::string_view s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
    return s;
  }

  std::filesystem::path path_;
};

// Reaches the keyring through a module table fetched on each call, after the bus check.
class KeyringKeyStore final : public TokenKeyStore {
 public:
  core::Result<std::optional<TokenKey>> load() override {
    if (auto usable = check_bus(); !usable) return std::unexpected(usable.error());
    auto keyring = core::module::get<modules::keyring::Table>("keyring");
    if (!keyring) return core::fail("keyring: " + keyring.error().message());
    std::optional<std::string> secret;
    std::string error;
    // False means the lookup failed and `error` says why; true with no secret means that no key is
    // stored yet.
    if (!(*keyring)->lookup("host-token-key", secret, error)) return core::fail("keyring: " + error);
    if (!secret) return std::optional<TokenKey>{};
    auto bytes = from_base64(*secret);
    sodium_memzero(secret->data(), secret->size());
    if (!bytes || bytes->size() != TokenKey{}.size()) {
      return core::fail("keyring: the stored key is not a key");
    }
    TokenKey key{};
    std::memcpy(key.data(), bytes->data(), key.size());
    sodium_memzero(bytes->data(), bytes->size());
    return std::optional<TokenKey>{key};
  }

  core::Result<void> store(const TokenKey& key) override {
    if (auto usable = check_bus(); !usable) return usable;
    auto keyring = core::module::get<modules::keyring::Table>("keyring");
    if (!keyring) return core::fail("keyring: " + keyring.error().message());
    std::string text = to_base64({key.begin(), key.end()});
    std::string error;
    const bool ok = (*keyring)->store("host-token-key", "vasdel host token key", text.c_str(), error);
    // Wiped before `ok` is tested, so the failure path leaves no copy in this string either.
    sodium_memzero(text.data(), text.size());
    if (!ok) return core::fail("keyring: " + error);
    return {};
  }

 private:
  // Without a session bus the library would try to launch one; there is no keyring to ask then.
  static core::Result<void> check_bus() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == '\0') return core::fail("keyring: no session bus");
    return {};
  }
};

}  // namespace

std::unique_ptr<TokenKeyStore> file_key_store(std::filesystem::path path) {
  return std::make_unique<FileKeyStore>(std::move(path));
}

std::unique_ptr<TokenKeyStore> keyring_key_store() { return std::make_unique<KeyringKeyStore>(); }

// `stores`, `keys` and `usable` run in parallel, one entry per store. The two methods take no lock
// themselves; the caller must hold `mutex`.
struct TokenSeal::State {
  std::vector<std::unique_ptr<TokenKeyStore>> stores;
  std::mutex mutex;
  bool loaded = false;
  // One entry per store: its key, none when it has none or cannot be used.
  std::vector<std::optional<TokenKey>> keys;
  std::optional<std::size_t> sealing;  // index of the key that seals

  ~State() {
    for (auto& key : keys) {
      if (key) sodium_memzero(key->data(), key->size());
    }
  }

  // True when load succeeded, even without a key. `keys` alone cannot show this, as it has no
  // value both for an empty store and for a failed one.
  std::vector<bool> usable;

  void load_keys() {
    if (loaded) return;
    // Set before the loop, so a store that fails is not asked again during this State's lifetime.
    loaded = true;
    for (auto& store : stores) {
      auto key = store->load();
      usable.push_back(key.has_value());
      keys.push_back(key ? *key : std::nullopt);
      // The first store with a key wins. With an empty keyring and a key in the file, `keys` is
      // none, key and `sealing` is 1.
      if (key && *key && !sealing) sealing = keys.size() - 1;
    }
  }

  // Reading never makes a key; the first token sealed does.
  void ensure_sealing_key() {
    load_keys();
    if (sealing) return;
    TokenKey fresh{};
    randombytes_buf(fresh.data(), fresh.size());
    for (std::size_t i = 0; i < stores.size(); ++i) {
      // A store that failed to load may still hold a key, so no new one is written to it.
      if (!usable[i]) continue;
      if (stores[i]->store(fresh)) {
        // The key is adopted only once a store has accepted it; otherwise a sealed token could not
        // be opened in a later run.
        keys[i] = fresh;
        sealing = i;
        break;
      }
    }
    sodium_memzero(fresh.data(), fresh.size());
  }
};

TokenSeal::TokenSeal(std::vector<std::unique_ptr<TokenKeyStore>> stores)
    : state_(std::make_unique<State>()) {
  // Has to run before other libsodium calls. It returns 1 when already initialised, so only a
  // negative result is a failure.
  if (sodium_init() < 0) core::fatal("libsodium could not be initialised");
  state_->stores = std::move(stores);
}

// Defaulted here, where State is complete, because unique_ptr needs the full type to delete it.
TokenSeal::~TokenSeal() = default;
// A moved-from seal has no state; it may only be destroyed or assigned to.
TokenSeal::TokenSeal(TokenSeal&&) noexcept = default;
TokenSeal& TokenSeal::operator=(TokenSeal&&) noexcept = default;

TokenSeal TokenSeal::for_user(const std::filesystem::path& folder) {
  std::vector<std::unique_ptr<TokenKeyStore>> stores;
  // The order is the preference: the keyring comes first, the file second.
  stores.push_back(keyring_key_store());
  stores.push_back(file_key_store(folder / "host-token.key"));
  return TokenSeal(std::move(stores));
}

bool TokenSeal::is_sealed(std::string_view stored) { return stored.starts_with(kSealedTokenPrefix); }

core::Result<std::string> TokenSeal::seal(std::string_view token) const {
  // Covers loading and making keys, so two threads cannot each create one.
  std::lock_guard lock(state_->mutex);
  state_->ensure_sealing_key();
  if (!state_->sealing) {
    return core::fail("could not protect the device token: no per-user key store is available");
  }
  const TokenKey& key = *state_->keys[*state_->sealing];
  // Laid out as nonce, then MAC and ciphertext. With 24 and 16 bytes for the first two, a 10-byte
  // token takes 50 bytes before Base64.
  std::vector<std::uint8_t> out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                token.size());
  // A fresh nonce for each call, so sealing the same token twice gives different texts.
  randombytes_buf(out.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                        out.data(), key.data());
  return std::string(kSealedTokenPrefix) + to_base64(out);
}

std::optional<std::string> TokenSeal::unseal(std::string_view stored) const {
  // Text without the prefix is taken as an unsealed token and returned unchanged.
  if (!is_sealed(stored)) return std::string(stored);
  auto bytes = from_base64(stored.substr(kSealedTokenPrefix.size()));
  // Keeps the subtraction below from wrapping; exactly 40 bytes is valid and opens to an empty
  // token.
  if (!bytes || bytes->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return std::nullopt;
  }
  std::lock_guard lock(state_->mutex);
  state_->load_keys();
  std::string plain(bytes->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  // The token may have been sealed under a key other than the current sealing one. A wrong key
  // fails the MAC check, and the loop goes on to the next.
  for (const auto& key : state_->keys) {
    if (!key) continue;
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   bytes->data() + crypto_secretbox_NONCEBYTES,
                                   bytes->size() - crypto_secretbox_NONCEBYTES, bytes->data(),
                                   key->data()) == 0) {
      return plain;
    }
  }
  return std::nullopt;
}

}  // namespace records
