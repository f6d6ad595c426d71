/*
 * Runs both sides of the Noise NK handshake over libsodium, then seals and opens the channel's
 * messages. A HandshakeState carries a running hash h, fed with public keys and ciphertexts, and a
 * chaining key ck, fed with key agreement results. The client calls begin_handshake,
 * write_handshake_request and read_handshake_answer on one state; the host calls begin_responder,
 * read_handshake_request and write_handshake_answer. Both must mix the same bytes in the same
 * order, or the next tag fails. Finally ck is split into one cipher per direction for
 * seal_transport and open_transport.
 */
#include "remote/noise.hpp"

#include <fmt/format.h>
#include <sodium.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace remote::relay {

namespace {

void ensure_sodium() {
  static const int ready = sodium_init();
  if (ready < 0) core::fatal("libsodium could not be initialised");
}

const unsigned char* u8(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}
std::string_view view(const Key& k) {
  return {reinterpret_cast<const char*>(k.data()), k.size()};
}

Key hmac(const Key& key, std::string_view data) {
  Key out{};
  crypto_auth_hmacsha256_state st;
  crypto_auth_hmacsha256_init(&st, key.data(), key.size());
  crypto_auth_hmacsha256_update(&st, u8(data), data.size());
  crypto_auth_hmacsha256_final(&st, out.data());
  sodium_memzero(&st, sizeof st);
  return out;
}

// Noise HKDF with two outputs, on HMAC-SHA-256.
std::pair<Key, Key> hkdf(const Key& ck, std::string_view input) {
  // ck keys the first HMAC, and its result keys the other two: output one covers the byte 1,
  // output two covers output one plus the byte 2, 33 bytes in all.
  Key temp = hmac(ck, input);
  Key out1 = hmac(temp, std::string_view("\x01", 1));
  std::string second(view(out1));
  second.push_back('\x02');
  Key out2 = hmac(temp, second);
  sodium_memzero(temp.data(), temp.size());
  sodium_memzero(second.data(), second.size());
  return {out1, out2};
}

// The old ck keys the derivation, so the new keys depend on every earlier agreement. Restarting n
// at 0 is allowed only because k is new: a nonce must not repeat under one key.
void mix_key(HandshakeState& st, std::string_view input) {
  auto [ck, k] = hkdf(st.ck, input);
  st.ck = ck;
  st.cipher.k = k;
  st.cipher.has_key = true;
  st.cipher.n = 0;
}

core::Result<Key> dh(const Key& priv, const Key& pub) {
  Key out{};
  // libsodium returns non-zero when the shared secret comes out all zero, as a low-order public
  // key makes it.
  if (crypto_scalarmult_curve25519(out.data(), priv.data(), pub.data()) != 0)
    return core::fail("the key agreement failed: a public key is not usable");
  return out;
}

// The h from before this payload is the associated data, so the tag also covers the transcript so
// far. The ciphertext enters h only after sealing, the order decrypt_and_hash follows too.
core::Result<std::string> encrypt_and_hash(HandshakeState& st, std::string_view plaintext) {
  auto c = encrypt_frame(st.cipher, view(st.h), plaintext);
  if (!c) return c;
  mix_hash(st, *c);
  return c;
}

core::Result<std::string> decrypt_and_hash(HandshakeState& st, std::string_view ciphertext) {
  auto p = decrypt_frame(st.cipher, view(st.h), ciphertext);
  if (!p) return p;
  mix_hash(st, ciphertext);
  return p;
}

HandshakeState initial_state(std::string_view prologue) {
  ensure_sodium();
  HandshakeState st;
  // Noise takes a name of up to 32 bytes as h directly, without hashing; at exactly 32 the copy
  // needs no padding.
  static_assert(kProtocolName.size() == 32);
  std::memcpy(st.h.data(), kProtocolName.data(), 32);
  st.ck = st.h;
  mix_hash(st, prologue);
  return st;
}

// The initiator sends with the first key and the responder with the second, so each send cipher
// matches the other side's recv cipher.
TransportPair split(const HandshakeState& st, bool initiator) {
  auto [k1, k2] = hkdf(st.ck, {});
  TransportPair pair;
  pair.send.k = initiator ? k1 : k2;
  pair.recv.k = initiator ? k2 : k1;
  pair.send.has_key = pair.recv.has_key = true;
  sodium_memzero(k1.data(), k1.size());
  sodium_memzero(k2.data(), k2.size());
  return pair;
}

// Four zero bytes, then n in little-endian order: n = 258 (0x0102) gives nonce[4] = 2 and nonce[5]
// = 1, the rest 0.
std::array<unsigned char, 12> nonce_of(std::uint64_t n) {
  std::array<unsigned char, 12> nonce{};
  for (int i = 0; i < 8; ++i) nonce[4 + i] = static_cast<unsigned char>(n >> (8 * i));
  return nonce;
}

}  // namespace

HandshakeState::~HandshakeState() {
  sodium_memzero(e.data(), e.size());
  sodium_memzero(s.data(), s.size());
  sodium_memzero(cipher.k.data(), cipher.k.size());
  sodium_memzero(ck.data(), ck.size());
}

core::Result<Key> random_key() {
  Key k{};
  std::size_t got = 0;
  while (got < k.size()) {
    // getrandom may be interrupted by a signal or return fewer bytes than asked, so the loop goes
    // on from got until the key is full.
    const ssize_t r = getrandom(k.data() + got, k.size() - got, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      return core::fail(fmt::format("no randomness: {}", std::strerror(errno)));
    }
    got += static_cast<std::size_t>(r);
  }
  return k;
}

void mix_hash(HandshakeState& state, std::string_view data) {
  crypto_hash_sha256_state st;
  crypto_hash_sha256_init(&st);
  crypto_hash_sha256_update(&st, state.h.data(), state.h.size());
  crypto_hash_sha256_update(&st, u8(data), data.size());
  crypto_hash_sha256_final(&st, state.h.data());
}

core::Result<std::string> encrypt_frame(CipherState& cipher, std::string_view ad,
                                        std::string_view plaintext) {
  if (!cipher.has_key) return std::string(plaintext);
  // Noise reserves the largest counter value. Stopping here also keeps n from wrapping to 0 and
  // repeating nonces under the same key.
  if (cipher.n == std::numeric_limits<std::uint64_t>::max())
    return core::fail("Noise nonce exhausted");
  ensure_sodium();
  std::string out;
  bool sealed = false;
  const auto nonce = nonce_of(cipher.n);
  // Sealed straight into the answer, which is not zero-filled first.
  out.resize_and_overwrite(plaintext.size() + kTagSize, [&](char* p, std::size_t) -> std::size_t {
    unsigned long long len = 0;
    sealed = crypto_aead_chacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(p), &len, u8(plaintext),
                                                       plaintext.size(), u8(ad), ad.size(), nullptr, nonce.data(),
                                                       cipher.k.data()) == 0;
    return sealed ? static_cast<std::size_t>(len) : 0;
  });
  if (!sealed) return core::fail("encryption failed");
  ++cipher.n;
  return out;
}

core::Result<std::string> decrypt_frame(CipherState& cipher, std::string_view ad,
                                        std::string_view message) {
  if (!cipher.has_key) return std::string(message);
  if (cipher.n == std::numeric_limits<std::uint64_t>::max())
    return core::fail("Noise nonce exhausted");
  // Guards the subtraction below: with 15 bytes, size() - kTagSize would wrap to a huge length.
  // Exactly 16 bytes is valid and opens to an empty plaintext.
  if (message.size() < kTagSize)
    return core::fail("the relay channel failed to authenticate a message");
  ensure_sodium();
  std::string out;
  bool opened = false;
  const auto nonce = nonce_of(cipher.n);
  // Opened straight into the answer, which is not zero-filled first.
  out.resize_and_overwrite(message.size() - kTagSize, [&](char* p, std::size_t) -> std::size_t {
    unsigned long long len = 0;
    opened = crypto_aead_chacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(p), &len, nullptr,
                                                       u8(message), message.size(), u8(ad), ad.size(),
                                                       nonce.data(), cipher.k.data()) == 0;
    return opened ? static_cast<std::size_t>(len) : 0;
  });
  if (!opened) return core::fail("the relay channel failed to authenticate a message");
  // A frame does not carry its number, so messages must be opened in the order they were sealed;
  // after a lost or swapped one the nonces no longer match.
  ++cipher.n;
  return out;
}

Key public_key(const Key& private_key) {
  ensure_sodium();
  Key pub{};
  crypto_scalarmult_curve25519_base(pub.data(), private_key.data());
  return pub;
}

HandshakeState begin_handshake(const Key& host_key, Key ephemeral, std::string_view prologue) {
  HandshakeState st = initial_state(prologue);
  st.rs = host_key;
  // NK has both sides hash the host's static key before the first message; begin_responder does it
  // with the key derived from its private one.
  mix_hash(st, view(host_key));
  st.e = ephemeral;
  sodium_memzero(ephemeral.data(), ephemeral.size());
  return st;
}

core::Result<std::string> write_handshake_request(HandshakeState& st, std::string_view payload) {
  // Clamping is what X25519 does to the scalar anyway; done on a copy, as the key is kept.
  Key clamped = st.e;
  clamped[0] &= 0xF8;
  clamped[31] &= 0x3F;
  clamped[31] |= 0x40;
  const Key e_pub = public_key(clamped);
  sodium_memzero(clamped.data(), clamped.size());
  std::string msg(view(e_pub));
  mix_hash(st, msg);
  // Only the holder of the host's private key can derive the same cipher key from this agreement.
  // st.e stays in the state, as read_handshake_answer needs it for the second one.
  auto es = dh(st.e, st.rs);
  if (!es) return std::unexpected(es.error());
  mix_key(st, view(*es));
  sodium_memzero(es->data(), es->size());
  auto c = encrypt_and_hash(st, payload);
  if (!c) return c;
  msg += *c;
  return msg;
}

core::Result<HandshakeResult> read_handshake_answer(HandshakeState& st, std::string_view answer) {
  // Being a scope guard, this clears the key on early returns too. A state can therefore read one
  // answer only; another try needs a new handshake.
  struct Wipe {
    Key& e;
    ~Wipe() { sodium_memzero(e.data(), e.size()); }
  } wipe{st.e};
  if (answer.size() < kHandshakeStartSize)
    return core::fail("the host's handshake answer is too short");
  // No Noise message is longer; an answer that is cannot be the host's and is not opened.
  if (answer.size() > kMaxMessage) return core::fail("the host did not prove its key: this is not the paired host");
  std::memcpy(st.re.data(), answer.data(), 32);
  mix_hash(st, answer.substr(0, 32));
  auto ee = dh(st.e, st.re);
  if (!ee) return core::fail("the host did not prove its key: this is not the paired host");
  mix_key(st, view(*ee));
  sodium_memzero(ee->data(), ee->size());
  auto payload = decrypt_and_hash(st, answer.substr(32));
  // ck already includes the request's agreement with the host's static key, so a valid tag here
  // proves the host holds the private half, even when the payload is empty.
  if (!payload) return core::fail("the host did not prove its key: this is not the paired host");
  TransportPair pair = split(st, true);
  return HandshakeResult{std::move(*payload), pair.send, pair.recv, st.h};
}

HandshakeState begin_responder(const Key& static_private, std::string_view prologue) {
  HandshakeState st = initial_state(prologue);
  st.s = static_private;
  st.rs = public_key(static_private);
  mix_hash(st, view(st.rs));
  return st;
}

core::Result<std::string> read_handshake_request(HandshakeState& st, std::string_view message) {
  if (message.size() < kHandshakeStartSize) return core::fail("the handshake message is too short");
  std::memcpy(st.re.data(), message.data(), 32);
  mix_hash(st, message.substr(0, 32));
  // Gives the client's first shared secret from the opposite halves. st.re stays set for
  // write_handshake_answer, which must come after this call has succeeded.
  auto es = dh(st.s, st.re);
  if (!es) return std::unexpected(es.error());
  mix_key(st, view(*es));
  sodium_memzero(es->data(), es->size());
  return decrypt_and_hash(st, message.substr(32));
}

core::Result<ResponderAnswer> write_handshake_answer(HandshakeState& st, Key ephemeral,
                                                     std::string_view payload) {
  st.e = ephemeral;
  sodium_memzero(ephemeral.data(), ephemeral.size());
  const Key e_pub = public_key(st.e);
  std::string msg(view(e_pub));
  mix_hash(st, msg);
  auto ee = dh(st.e, st.re);
  // The agreement above is the last use of the ephemeral key; wiping before the error check covers
  // the failing path too.
  sodium_memzero(st.e.data(), st.e.size());
  if (!ee) return std::unexpected(ee.error());
  mix_key(st, view(*ee));
  sodium_memzero(ee->data(), ee->size());
  auto c = encrypt_and_hash(st, payload);
  if (!c) return std::unexpected(c.error());
  msg += *c;
  return ResponderAnswer{std::move(msg), split(st, false)};
}

core::Result<std::string> seal_transport(CipherState& send, std::string_view plaintext) {
  // The tag adds 16 bytes, so 65519 is the most that fits a 65535-byte message, the limit
  // open_transport applies.
  if (plaintext.size() > kMaxPlaintext)
    return core::fail(fmt::format("a Noise message carries at most {} bytes", kMaxPlaintext));
  return encrypt_frame(send, {}, plaintext);
}

core::Result<std::string> open_transport(CipherState& recv, std::string_view message) {
  if (message.size() > kMaxMessage)
    return core::fail(fmt::format("a Noise message is at most {} bytes", kMaxMessage));
  return decrypt_frame(recv, {}, message);
}

}  // namespace remote::relay
