#include "remote/noise.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "core/fs.hpp"
#include "core/strings.hpp"
#include "remote/encoding.hpp"

namespace {

using remote::relay::Key;

std::string unhex(const std::string& s) {
  auto b = remote::from_hex(s);
  EXPECT_TRUE(b.has_value()) << s;
  return b.value_or("");
}

Key key_of(const std::string& hex) {
  const std::string b = unhex(hex);
  Key k{};
  EXPECT_EQ(b.size(), 32u);
  std::memcpy(k.data(), b.data(), std::min<std::size_t>(32, b.size()));
  return k;
}

std::string bytes(const Key& k) { return std::string(reinterpret_cast<const char*>(k.data()), 32); }

// The published vectors name each field once per vector; the messages come in order.
struct Vector {
  std::string prologue, init_ephemeral, init_remote_static, resp_static, resp_ephemeral,
      handshake_hash;
  std::vector<std::pair<std::string, std::string>> messages;
};

Vector load_vector() {
  auto text = core::read_file(std::string(VASDEL_FIXTURES_DIR) + "/remote/noise-nk-vectors.json");
  EXPECT_TRUE(text.has_value());
  Vector v;
  auto field = [&](const std::string& name) {
    std::smatch m;
    const std::regex re("\"" + name + "\"\\s*:\\s*\"([0-9a-f]*)\"");
    EXPECT_TRUE(std::regex_search(*text, m, re)) << name;
    return m[1].str();
  };
  v.prologue = field("init_prologue");
  v.init_ephemeral = field("init_ephemeral");
  v.init_remote_static = field("init_remote_static");
  v.resp_static = field("resp_static");
  v.resp_ephemeral = field("resp_ephemeral");
  v.handshake_hash = field("handshake_hash");
  const std::regex msg("\"payload\"\\s*:\\s*\"([0-9a-f]*)\"\\s*,\\s*\"ciphertext\"\\s*:\\s*\"([0-9a-f]*)\"");
  for (auto it = std::sregex_iterator(text->begin(), text->end(), msg); it != std::sregex_iterator();
       ++it)
    v.messages.emplace_back((*it)[1].str(), (*it)[2].str());
  return v;
}

// MixHash: h becomes SHA-256 of the old h followed by the data, empty data included.
TEST(Noise, MixHashDigestsTheOldHashAndTheData) {
  remote::relay::HandshakeState st;
  st.h = Key{};
  remote::relay::mix_hash(st, "");
  EXPECT_EQ(st.h, key_of("66687aadf862bd776c8fc18b8e9f8e20089714856ee233b3902a591d0d5f2925"));
  remote::relay::mix_hash(st, "vasdel-relay-v1");
  EXPECT_EQ(st.h, key_of("09aeb8a2fe313c07c9bb885f8edafa3de828a033e1380a944e6175edc24f370d"));
}

TEST(Noise, MatchesPublishedNkVectorsByteForByte) {
  const Vector v = load_vector();
  ASSERT_EQ(v.messages.size(), 6u);
  const std::string prologue = unhex(v.prologue);

  auto init = remote::relay::begin_handshake(key_of(v.init_remote_static),
                                             key_of(v.init_ephemeral), prologue);
  auto resp = remote::relay::begin_responder(key_of(v.resp_static), prologue);

  auto m1 = remote::relay::write_handshake_request(init, unhex(v.messages[0].first));
  ASSERT_TRUE(m1) << m1.error().message();
  EXPECT_EQ(strings::hex_lower(*m1), v.messages[0].second);
  auto p1 = remote::relay::read_handshake_request(resp, *m1);
  ASSERT_TRUE(p1);
  EXPECT_EQ(strings::hex_lower(*p1), v.messages[0].first);

  auto m2 = remote::relay::write_handshake_answer(resp, key_of(v.resp_ephemeral),
                                                  unhex(v.messages[1].first));
  ASSERT_TRUE(m2);
  EXPECT_EQ(strings::hex_lower(m2->message), v.messages[1].second);
  auto done = remote::relay::read_handshake_answer(init, m2->message);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(strings::hex_lower(done->payload), v.messages[1].first);
  EXPECT_EQ(strings::hex_lower(bytes(init.h)), v.handshake_hash);
  EXPECT_EQ(bytes(init.e), std::string(32, '\0')) << "the ephemeral key is wiped";

  remote::relay::TransportPair client{done->send, done->recv};
  EXPECT_EQ(done->h, init.h) << "the result carries the final handshake hash";
  auto host = m2->pair;
  for (std::size_t i = 2; i < v.messages.size(); ++i) {
    const std::string payload = unhex(v.messages[i].first);
    const bool from_client = i % 2 == 0;
    auto& sender = from_client ? client.send : host.send;
    auto& receiver = from_client ? host.recv : client.recv;
    auto c = remote::relay::encrypt_frame(sender, {}, payload);
    ASSERT_TRUE(c);
    EXPECT_EQ(strings::hex_lower(*c), v.messages[i].second) << "message " << i;
    auto p = remote::relay::decrypt_frame(receiver, {}, *c);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, payload);
  }
}

TEST(Noise, HandshakeAnswerChecks) {
  const Key host_private = *remote::relay::random_key();
  const Key host_public = remote::relay::public_key(host_private);

  {  // An answer from the right host with an empty payload is exactly 48 bytes.
    auto init = remote::relay::begin_handshake(host_public, *remote::relay::random_key());
    auto resp = remote::relay::begin_responder(host_private);
    auto m1 = remote::relay::write_handshake_request(init);
    ASSERT_EQ(m1->size(), 48u);
    ASSERT_TRUE(remote::relay::read_handshake_request(resp, *m1));
    auto answer = remote::relay::write_handshake_answer(resp, *remote::relay::random_key());
    ASSERT_EQ(answer->message.size(), 48u);

    auto short_init = init;
    auto too_short = remote::relay::read_handshake_answer(short_init, answer->message.substr(0, 47));
    ASSERT_FALSE(too_short);
    EXPECT_EQ(too_short.error().message(), "the host's handshake answer is too short");

    auto ok = remote::relay::read_handshake_answer(init, answer->message);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->payload.empty());
  }
  {  // A host with another key cannot produce a valid answer.
    const Key other_private = *remote::relay::random_key();
    auto init = remote::relay::begin_handshake(host_public, *remote::relay::random_key());
    auto impostor = remote::relay::begin_responder(other_private);
    auto m1 = remote::relay::write_handshake_request(init);
    EXPECT_FALSE(remote::relay::read_handshake_request(impostor, *m1)) << "the tag of message 1 binds rs";
    // Even so it can answer with something of the right shape.
    auto impostor2 = remote::relay::begin_responder(other_private);
    std::memcpy(impostor2.re.data(), m1->data(), 32);
    auto answer = remote::relay::write_handshake_answer(impostor2, *remote::relay::random_key());
    ASSERT_TRUE(answer);
    auto r = remote::relay::read_handshake_answer(init, answer->message);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "the host did not prove its key: this is not the paired host");
  }
  {  // Extra payload that verifies is accepted.
    auto init = remote::relay::begin_handshake(host_public, *remote::relay::random_key());
    auto resp = remote::relay::begin_responder(host_private);
    auto m1 = remote::relay::write_handshake_request(init);
    ASSERT_TRUE(remote::relay::read_handshake_request(resp, *m1));
    auto answer = remote::relay::write_handshake_answer(resp, *remote::relay::random_key(), "hello");
    auto ok = remote::relay::read_handshake_answer(init, answer->message);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->payload, "hello");
  }
}

TEST(Noise, TransportNoncesAndLimits) {
  remote::relay::CipherState a, b;
  a.k = b.k = *remote::relay::random_key();
  a.has_key = b.has_key = true;

  auto c0 = remote::relay::seal_transport(a, "first");
  auto c1 = remote::relay::seal_transport(a, "second");
  EXPECT_EQ(a.n, 2u);

  // A forged message does not consume a nonce; the genuine one still opens afterwards.
  std::string forged = *c0;
  forged[0] ^= 1;
  auto bad = remote::relay::open_transport(b, forged);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "the relay channel failed to authenticate a message");
  EXPECT_EQ(b.n, 0u);
  // Out of order (a replayed or reordered message) fails too.
  EXPECT_FALSE(remote::relay::open_transport(b, *c1));
  EXPECT_EQ(*remote::relay::open_transport(b, *c0), "first");
  EXPECT_EQ(*remote::relay::open_transport(b, *c1), "second");
  EXPECT_FALSE(remote::relay::open_transport(b, *c1)) << "a replay fails";

  auto big = remote::relay::seal_transport(a, std::string(remote::relay::kMaxPlaintext + 1, 'x'));
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message(), "a Noise message carries at most 65519 bytes");
  auto max = remote::relay::seal_transport(a, std::string(remote::relay::kMaxPlaintext, 'x'));
  ASSERT_EQ(max->size(), 65535u);
  b.n = a.n - 1;
  EXPECT_TRUE(remote::relay::open_transport(b, *max));
  auto over = remote::relay::open_transport(b, std::string(65536, 'x'));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "a Noise message is at most 65535 bytes");

  a.n = std::numeric_limits<std::uint64_t>::max();
  auto spent = remote::relay::seal_transport(a, "x");
  ASSERT_FALSE(spent);
  EXPECT_EQ(spent.error().message(), "Noise nonce exhausted");

  remote::relay::CipherState plain;
  EXPECT_EQ(*remote::relay::encrypt_frame(plain, {}, "abc"), "abc");
}

}  // namespace
