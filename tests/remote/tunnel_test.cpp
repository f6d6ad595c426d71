/*
 * Checks the framed JSON messages of remote::tunnel in both directions. encode_message turns one
 * message into a length and its JSON, while feed takes pieces of a stream, returns the messages
 * they complete and keeps the unfinished tail in a TunnelBuffer, so one buffer must follow one
 * stream from piece to piece. Broken JSON or an excessive length fails the call, but a well-formed
 * message that can't be read is skipped. For messages that carry bytes, the general JSON reader
 * and writer serve as the reference that feed and encode_message must agree with.
 */
#include "remote/tunnel.hpp"

#include <gtest/gtest.h>

#include "json/writer.hpp"

namespace tunnel_test {

namespace {

using namespace remote::tunnel;

// Builds a frame without encode_message, so the reading tests don't depend on the writer. The
// length goes first in four bytes, highest byte first: 25 bytes of JSON give 00 00 00 19.
std::string frame(std::string_view json) {
  const auto n = static_cast<std::uint32_t>(json.size());
  std::string f{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                static_cast<char>(n)};
  return f + std::string(json);
}

// Drops the four length bytes to leave the JSON. The message must be one that encodes, as the
// result is dereferenced unchecked.
std::string json_of(const TunnelMessage& m) { return encode_message(m)->substr(4); }

TEST(Tunnel, WritesCompactObjectsTagFirstAndOmitsAbsentKeys) {
  // The explicit size 4 is needed because the prefix starts with zero bytes, where a plain C
  // string would end. 0x19 is 25, the length of the JSON after it.
  EXPECT_EQ(*encode_message(ReqCancel{7}), std::string("\0\0\0\x19", 4) + R"({"t":"req-cancel","id":7})");
  // The headers are given with content-type first and must come out sorted by name.
  EXPECT_EQ(json_of(Req{3, "POST", "/api/x?y=1", {{"content-type", "application/json"}, {"authorization", "Bearer t"}}, "e30="}),
            R"({"t":"req","id":3,"method":"POST","path":"/api/x?y=1","headers":{"authorization":"Bearer t","content-type":"application/json"},"body":"e30="})");
  // An absent body leaves out its key, but empty headers are still written as an empty object.
  EXPECT_EQ(json_of(Req{1, "GET", "/", {}, std::nullopt}),
            R"({"t":"req","id":1,"method":"GET","path":"/","headers":{}})");
  EXPECT_EQ(json_of(WsClose{2, 1000, std::nullopt}), R"({"t":"ws-close","id":2,"code":1000})");
  EXPECT_EQ(json_of(WsMsg{2, std::string("a\"b"), std::nullopt}), R"({"t":"ws-msg","id":2,"data":"a\"b"})");
}

TEST(Tunnel, ReadsFramesCutAnywhere) {
  TunnelBuffer buf;
  // The tag stands last and an unknown key comes before it, so the reader can't rely on the order
  // that the writer uses.
  const std::string one = frame(R"({"id":3,"x":1,"t":"ws-opened"})");
  // The length split over two pieces, the body in a third.
  EXPECT_TRUE(feed(buf, one.substr(0, 2))->empty());
  // These five bytes are the other half of the length and the first three of the body: the size is
  // now known, but the message is not complete.
  EXPECT_TRUE(feed(buf, one.substr(2, 5))->empty());
  auto got = feed(buf, one.substr(7));
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 1u);
  EXPECT_EQ((*got)[0], TunnelMessage(WsOpened{3}));
  EXPECT_TRUE(buf.pending.empty());

  // Two frames in one piece, an unknown kind and an incomplete record skipped between them.
  got = feed(buf, frame(R"({"t":"res","id":4,"status":204,"headers":{}})") + frame(R"({"t":"ping","id":1})") +
                      frame(R"({"t":"res","id":1})") + frame(R"({"t":"res","id":5,"status":70000,"headers":{}})") +
                      frame(R"({"t":"res-end","id":4})") + frame("{\"t\":").substr(0, 6));
  ASSERT_TRUE(got);
  // Only the first and the last whole frame count. "ping" is no known kind, the second "res" lacks
  // its status and headers, and 70000 doesn't fit in 16 bits.
  ASSERT_EQ(got->size(), 2u);
  const auto& res = std::get<Res>((*got)[0]);
  EXPECT_EQ(res.status, 204);
  EXPECT_FALSE(res.body);
  EXPECT_FALSE(res.stream);
  EXPECT_EQ((*got)[1], TunnelMessage(ResEnd{4, std::nullopt}));
  // The cut frame left its four length bytes and two bytes of body, which wait for the next piece.
  EXPECT_EQ(buf.pending.size(), 6u);
}

TEST(Tunnel, LengthLimitsAndBrokenFrames) {
  TunnelBuffer at_limit;
  // 0x01000000 is 16777216, exactly 16 MiB, so the length is accepted and an empty list means that
  // more bytes are needed.
  EXPECT_TRUE(feed(at_limit, std::string("\x01\x00\x00\x00", 4))->empty()) << "16 MiB waits for its bytes";
  TunnelBuffer over;
  // One byte more is refused on the length alone, before any of the body has come.
  auto r = feed(over, std::string("\x01\x00\x00\x01", 4));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "the host sent a tunnel message over 16 MiB");
  TunnelBuffer empty;
  EXPECT_FALSE(feed(empty, std::string("\0\0\0\0", 4))) << "an empty frame is not JSON";
  TunnelBuffer garbage;
  EXPECT_FALSE(feed(garbage, frame(R"({"t":"res-end","id":1})") + frame("nope")))
      << "messages before a broken frame are dropped with the call";

  // The body by itself is kMaxMessage long, so the keys around it push the message over the limit.
  Req huge{1, "PUT", "/x", {}, std::string(kMaxMessage, 'A')};
  auto e = encode_message(huge);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().message(), "a tunnel message is at most 16 MiB");
}

// What the general reader makes of one frame's JSON: the message, none (skipped), or a failure.
core::Result<std::optional<TunnelMessage>> general_read(std::string_view json_text) {
  auto value = json::parse(json_text);
  if (!value) return core::fail(value.error().text());
  // Keeps two outcomes apart, as feed does: text that is not JSON has already failed above, while
  // JSON that makes no message becomes an empty optional.
  auto m = json::read<TunnelMessage>(std::move(*value));
  if (!m) return std::optional<TunnelMessage>{};
  return std::optional<TunnelMessage>(std::move(*m));
}

TEST(Tunnel, ByteMessagesReadAsTheGeneralReaderReadsThem) {
  // The messages that carry bytes are read without a value tree; every form, usual or odd,
  // must come out as the general reader has it.
  const char* cases[] = {
      R"({"t":"ws-msg","id":7,"b64":"aGVsbG8="})",
      R"({"t":"ws-msg","id":7,"data":"plain text"})",
      R"({"t":"ws-msg","id":7,"data":"caf\u00e9 \"quoted\""})",
      R"({"t":"ws-msg","id":7,"data":"tab\there"})",
      R"({"t":"ws-msg","id":7})",
      R"({"t":"ws-msg","id":7,"data":"a","b64":"Yg=="})",
      R"({"id":18446744073709551615,"b64":"","t":"ws-msg"})",
      R"( { "t" : "res-body" , "id" : 3 , "b64" : "eA==" } )",
      R"({"t":"res-body","id":3})",
      R"({"t":"res-body","id":3,"b64":null})",
      R"({"t":"res-end","id":4})",
      R"({"t":"res-end","id":4,"error":"the host stopped"})",
      R"({"t":"res-end","id":4,"error":null})",
      R"({"t":"ws-opened","id":5})",
      R"({"t":"ws-opened","id":5,"extra":true})",
      R"({"t":"req-cancel","id":6})",
      R"({"t":"ws-error","id":8,"status":403})",
      R"({"t":"ws-error","id":8,"status":70000})",
      R"({"t":"ws-error","id":8,"code":500})",
      R"({"t":"ws-error","id":8,"status":403,"code":500})",
      R"({"t":"ws-error","id":8,"code":500,"status":403})",
      R"({"t":"ws-close","id":9,"code":1000,"reason":"bye"})",
      R"({"t":"ws-close","id":9})",
      R"({"t":"ws-close","id":9,"status":1000})",
      R"({"t":"ws-close","id":9,"code":1000,"status":1000})",
      R"({"t":"res-end","id":4,"status":200})",
      R"({"t":"ws-msg","id":-1,"b64":"eA=="})",
      R"({"t":"ws-msg","id":1.5,"b64":"eA=="})",
      R"({"t":"ws-msg","id":1e3,"b64":"eA=="})",
      R"({"t":"ws-msg","id":"7","b64":"eA=="})",
      R"({"t":"ws-msg","id":07,"b64":"eA=="})",
      R"({"t":"ws-msg","id":7,"b64":"eA==","b64":"eQ=="})",
      R"({"t":"ping","id":1})",
      R"({"t":5,"id":1})",
      R"({"id":1})",
      R"({"t":"ws-msg","id":7,"data":"unterminated})",
      R"({"t":"ws-msg","id":7,"data":"x"} trailing)",
      "{\"t\":\"ws-msg\",\"id\":7,\"data\":\"caf\xc3\xa9\"}",
      R"({"t":"res","id":1,"status":200,"headers":{}})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // The expected result is computed and not written beside each case, so the test asks for
    // agreement between the two readers and not for a given outcome.
    const auto expected = general_read(text);
    TunnelBuffer buffer;
    auto got = feed(buffer, frame(text));
    ASSERT_EQ(got.has_value(), expected.has_value());
    // Both readers failed here, so there is no message to compare.
    if (!got) continue;
    // A text that the general reader skips must give an empty list from feed, not an error.
    ASSERT_EQ(got->size(), *expected ? 1u : 0u);
    if (*expected) {
      EXPECT_EQ(got->front(), **expected);
    }
  }
}

TEST(Tunnel, ByteMessagesAreWrittenAsTheGeneralWriterWritesThem) {
  const TunnelMessage cases[] = {
      WsMsg{7, std::nullopt, std::string("aGVsbG8=")},
      WsMsg{18446744073709551615ULL, std::nullopt, std::string("")},
      WsMsg{7, std::nullopt, std::string("not \"Base64\"\n")},
      ResBody{3, "eA=="},
      ResBody{3, "caf\xc3\xa9"},
  };
  for (const auto& m : cases) {
    json::Writer w(json::Writer::Style::Compact);
    json::write(w, m);
    // The third and fifth cases hold quotes, a line break or non-ASCII bytes where Base64 would
    // stand, so equality also covers texts that can't be copied out unchanged.
    EXPECT_EQ(json_of(m), w.text());
  }
  // The size limit has to hold for byte messages too, not just for the request tested above.
  auto big = encode_message(WsMsg{1, std::nullopt, std::string(kMaxMessage, 'A')});
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message(), "a tunnel message is at most 16 MiB");
}

TEST(Tunnel, EveryByteThatNeedsEscapingIsSeenWhereverItStands) {
  // Long texts go through the wide scan, their ends through the narrow ones: one odd byte at any
  // place must send the message the general way, and the edges of the plain range must not.
  const std::string odd[] = {std::string(1, '\0'), "\x1f", "\"", "\\", "\x7f", "\xc3\xa9", "\xe2\x82\xac"};
  // 0x20 is the lowest plain character and '~' (0x7e) the highest, just below the odd 0x7f. '!'
  // (0x21) is the neighbour of the quote, 0x22.
  const unsigned char edges[] = {0x20, '~', '!', 'A'};
  // The lengths lie around 8 and 16 and run on to longer ones with a remainder, so that the odd
  // byte falls in whole blocks as well as in the tail.
  for (std::size_t length : {1u, 7u, 8u, 15u, 16u, 17u, 31u, 40u, 67u}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const auto& c : odd) {
        std::string text(length, 'Q');
        // One 'Q' gives way to the whole sequence, so the text grows with a multi-byte character:
        // length 1 with the last entry becomes three bytes.
        text.replace(at, 1, c);
        const TunnelMessage m = WsMsg{7, std::nullopt, text};
        json::Writer w(json::Writer::Style::Compact);
        json::write(w, m);
        ASSERT_EQ(json_of(m), w.text()) << "length " << length << " byte " << int(c[0]) << " at " << at;
        TunnelBuffer buffer;
        const auto read = feed(buffer, frame(w.text()));
        const auto expected = general_read(w.text());
        ASSERT_TRUE(read && expected && *expected);
        ASSERT_EQ(read->size(), 1u);
        EXPECT_EQ(read->front(), **expected) << "length " << length << " byte " << int(c[0]) << " at " << at;
      }
      for (unsigned char c : edges) {
        std::string text(length, 'Q');
        text[at] = static_cast<char>(c);
        const TunnelMessage m = WsMsg{7, std::nullopt, text};
        // The expected text is put together by hand, which shows that the edge characters are
        // copied as they are and not escaped.
        EXPECT_EQ(json_of(m), "{\"t\":\"ws-msg\",\"id\":7,\"b64\":\"" + text + "\"}");
      }
    }
  }
}

TEST(Tunnel, FramesReadInPlaceOrAcrossPiecesGiveTheSameMessages) {
  // The host's pieces end anywhere: inside a length, inside a body, right at a frame's end.
  std::string stream;
  std::vector<TunnelMessage> sent;
  for (std::uint64_t id = 1; id <= 40; ++id) {
    // The lengths jump about, 997 for id 1, 4985 for id 5 and 982 for id 6, so the frame ends fall
    // at uneven places in the pieces.
    TunnelMessage m = WsMsg{id, std::nullopt, std::string(id * 997 % 5000, 'Q')};
    stream += *encode_message(m);
    sent.push_back(std::move(m));
  }
  // 3, 4 and 5 lie around the four-byte length, 1 cuts everywhere, and 1 MiB holds the whole
  // stream in one piece.
  for (std::size_t piece : {1u, 3u, 4u, 5u, 4096u, 65519u, 1u << 20}) {
    SCOPED_TRACE(piece);
    TunnelBuffer buffer;
    std::vector<TunnelMessage> got;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      auto some = feed(buffer, std::string_view(stream).substr(at, piece));
      ASSERT_TRUE(some);
      for (auto& m : *some) got.push_back(std::move(m));
    }
    // Comparing the lists whole checks order and count along with the contents.
    EXPECT_EQ(got, sent);
    EXPECT_TRUE(buffer.pending.empty());
  }
}

TEST(Tunnel, ContentTypeIgnoresCase) {
  auto v = json::read<AnswerHeaders>(R"({"Content-Type":"text/event-stream","x":1})");
  ASSERT_TRUE(v);
  EXPECT_EQ(content_type_of(*v), "text/event-stream");
  // A value that is not a string reads as no content type, the same as a missing header, and the
  // headers themselves are still accepted.
  EXPECT_EQ(content_type_of(*json::read<AnswerHeaders>(R"({"content-type":5})")), "");
  EXPECT_EQ(content_type_of(AnswerHeaders{}), "");
}

TEST(Tunnel, AnswerHeadersMustBeAnObjectWhenPresent) {
  // Each case is one frame followed by a good one: an unreadable message is skipped, the next
  // is still read.
  const struct {
    const char* json;
    // True if the first frame must come out as a message, false if it must be skipped. Values of
    // any JSON kind pass in the headers of a "res", but a number in those of a "req" does not.
    bool read;
  } cases[] = {
      {R"({"t":"res","id":1,"status":200,"headers":null})", false},
      {R"({"t":"res","id":1,"status":200,"headers":[]})", false},
      {R"({"t":"res","id":1,"status":200,"headers":"text/plain"})", false},
      {R"({"t":"res","id":1,"status":200})", false},
      {R"({"t":"res","id":1,"status":200,"headers":{"x":[1],"n":null,"content-type":"a/b"}})", true},
      {R"({"t":"req","id":1,"method":"GET","path":"/","headers":{"x":1}})", false},
      {R"({"t":"ws-open","id":1,"path":"/","headers":null})", false},
  };
  for (const auto& c : cases) {
    TunnelBuffer buffer;
    auto got = feed(buffer, frame(c.json) + frame(R"({"t":"ws-opened","id":2})"));
    ASSERT_TRUE(got) << c.json;
    ASSERT_EQ(got->size(), c.read ? 2u : 1u) << c.json;
    // Checked from the back, because the good frame is last whether or not the one before it was
    // read.
    EXPECT_EQ(id_of(got->back()), 2u);
  }
  TunnelBuffer buffer;
  auto got = feed(buffer, frame(R"({"t":"res","id":1,"status":200,"headers":{"Content-TYPE":"a/b","x":[1]}})"));
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 1u);
  EXPECT_EQ(content_type_of(std::get<Res>(got->front()).headers), "a/b");
}

TEST(Tunnel, ArrayFormsMayEndBeforeOptionalMembers) {
  using remote::tunnel::TunnelMessage;
  // In the array form the tag comes first and the members follow by position, so only optional
  // ones at the end can be left off.
  auto end = json::read<TunnelMessage>(R"(["res-end",1])");
  ASSERT_TRUE(end) << end.error().text();
  EXPECT_EQ(*end, TunnelMessage(remote::tunnel::ResEnd{1, std::nullopt}));
  auto req = json::read<TunnelMessage>(R"(["req",1,"GET","/p",{}])");
  ASSERT_TRUE(req) << req.error().text();
  EXPECT_EQ(std::get<remote::tunnel::Req>(*req).body, std::nullopt);
  auto res = json::read<TunnelMessage>(R"(["res",2,204,{}])");
  ASSERT_TRUE(res) << res.error().text();
  EXPECT_EQ(remote::tunnel::content_type_of(std::get<remote::tunnel::Res>(*res).headers), "");
  // Both the body and the stream flag are missing here, so more than one optional member may be
  // dropped.
  EXPECT_EQ(std::get<remote::tunnel::Res>(*res).stream, std::nullopt);
}

}  // namespace

}  // namespace tunnel_test
