#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.hpp"

// Noise NK (Noise_NK_25519_ChaChaPoly_SHA256) for the relay channel: the client is the
// initiator and knows the host's static key in advance; the host proves it holds the matching
// private key by producing a valid tag in its answer. The responder side serves the test host.
namespace remote::relay {

using Key = std::array<std::uint8_t, 32>;

inline constexpr std::string_view kProtocolName = "Noise_NK_25519_ChaChaPoly_SHA256";
inline constexpr std::string_view kPrologue = "vasdel-relay-v1";
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kMaxMessage = 65535;
inline constexpr std::size_t kMaxPlaintext = kMaxMessage - kTagSize;
inline constexpr std::size_t kHandshakeStartSize = 48;

// One direction's cipher: the key (none until the first MixKey) and the frame counter.
struct CipherState {
  Key k{};
  bool has_key = false;
  std::uint64_t n = 0;
};

struct HandshakeState {
  CipherState cipher;
  Key ck{};
  Key h{};
  Key e{};   // our ephemeral private key
  Key rs{};  // the responder's static public key
  Key s{};   // responder only: its static private key
  Key re{};  // the other side's ephemeral public key
  ~HandshakeState();
};

struct TransportPair {
  CipherState send;
  CipherState recv;
};

// What the answer gives the client: the host's payload (not used), the two directions' ciphers
// and the final handshake hash.
struct HandshakeResult {
  std::string payload;
  CipherState send;  // client to host
  CipherState recv;  // host to client
  Key h{};
};

// 32 fresh bytes from the system's secure random source; "no randomness: {}" when it fails.
core::Result<Key> random_key();

void mix_hash(HandshakeState& state, std::string_view data);

// Ciphertext with its tag. "Noise nonce exhausted" at n = 2^64 - 1; a cipher without a key
// passes the bytes through.
core::Result<std::string> encrypt_frame(CipherState& cipher, std::string_view ad,
                                        std::string_view plaintext);
// "the relay channel failed to authenticate a message" leaves n unchanged.
core::Result<std::string> decrypt_frame(CipherState& cipher, std::string_view ad,
                                        std::string_view message);

// Initiator. The state starts with the protocol name, the prologue and the host key mixed in.
HandshakeState begin_handshake(const Key& host_key, Key ephemeral,
                               std::string_view prologue = kPrologue);
// The first message: e, es, then the (normally empty) payload encrypted.
core::Result<std::string> write_handshake_request(HandshakeState& state,
                                                std::string_view payload = {});
// The answer: e, ee, then the payload decrypted. The ephemeral key is wiped either way.
core::Result<HandshakeResult> read_handshake_answer(HandshakeState& state, std::string_view answer);

// Responder (the host side).
HandshakeState begin_responder(const Key& static_private, std::string_view prologue = kPrologue);
core::Result<std::string> read_handshake_request(HandshakeState& state, std::string_view message);
struct ResponderAnswer {
  std::string message;
  TransportPair pair;  // send uses the second key, recv the first
};
core::Result<ResponderAnswer> write_handshake_answer(HandshakeState& state, Key ephemeral,
                                                     std::string_view payload = {});

Key public_key(const Key& private_key);

// The transport step of the channel: one plaintext piece into one message and back, with the
// size limits of the channel.
core::Result<std::string> seal_transport(CipherState& send, std::string_view plaintext);
core::Result<std::string> open_transport(CipherState& recv, std::string_view message);

}  // namespace remote::relay
