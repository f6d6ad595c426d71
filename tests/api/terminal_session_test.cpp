/*
 * Checks the JSON texts that terminal input and resizing turn into, and how a session passes such
 * texts to a channel. The session holds the sending end, so the tests read the other end directly
 * and need no socket.
 */
#include "api/terminal_session.hpp"

#include <gtest/gtest.h>

namespace {

using api::terminal::TerminalSession;

// The texts are written out by hand: they are what the host's terminal reads, byte for byte.
TEST(TerminalSession, MessagesAreCompactJsonWithTheirKeysInOrder) {
  struct Case {
    std::string sent;
    std::string text;
  };
  const Case inputs[] = {
      {"", R"({"type":"input","data":""})"},
      {"ls\r", R"({"type":"input","data":"ls\r"})"},
      {"\x1b[A", R"({"type":"input","data":"\u001b[A"})"},
      {"say \"hi\" \\ bye", R"({"type":"input","data":"say \"hi\" \\ bye"})"},
      {"\b\f\n\t\x01\x1f", R"({"type":"input","data":"\b\f\n\t\u0001\u001f"})"},
      // DEL and everything above it go as their UTF-8 bytes.
      {"\x7f", "{\"type\":\"input\",\"data\":\"\x7f\"}"},
      {"\xC3\xA9 \xF0\x9F\x98\x80", "{\"type\":\"input\",\"data\":\"\xC3\xA9 \xF0\x9F\x98\x80\"}"},
  };
  for (const auto& c : inputs) EXPECT_EQ(api::terminal::input_message(c.sent), c.text) << c.text;

  EXPECT_EQ(api::terminal::resize_message(80, 24), R"({"type":"resize","cols":80,"rows":24})");
  EXPECT_EQ(api::terminal::resize_message(0, 65535), R"({"type":"resize","cols":0,"rows":65535})");
}

TEST(TerminalSession, SendsQueueInOrderAndAreDroppedOnceTheSocketEnded) {
  auto [tx, rx] = core::channel<std::string>();
  const TerminalSession session(tx);
  // A copy feeds the same queue, so the two sends below come out in the order they were made.
  const TerminalSession copy = session;
  session.send(api::terminal::resize_message(120, 1));
  copy.send(api::terminal::input_message("ls\r"));
  EXPECT_EQ(rx.try_recv(), std::optional<std::string>(R"({"type":"resize","cols":120,"rows":1})"));
  EXPECT_EQ(rx.try_recv(), std::optional<std::string>(R"({"type":"input","data":"ls\r"})"));

  // Replacing the receiver closes its end. The sends after it must simply return, as must one on a
  // session that never had a channel.
  rx = {};
  session.send(api::terminal::input_message("lost"));
  session.send(api::terminal::resize_message(1, 1));
  TerminalSession().send(api::terminal::input_message("nowhere"));
}

}  // namespace
