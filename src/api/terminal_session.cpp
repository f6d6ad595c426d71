/*
 * Builds each message key by key with a fresh JSON writer and hands finished texts to the
 * session's channel; the builders share no state with the session.
 */
#include "api/terminal_session.hpp"

#include "json/writer.hpp"

namespace api::terminal {

std::string input_message(std::string_view text) {
  json::Writer out;
  out.begin_object();
  out.key("type");
  out.string("input");
  out.key("data");
  out.string(text);
  out.end_object();
  return out.take();
}

std::string resize_message(std::uint16_t cols, std::uint16_t rows) {
  json::Writer out;
  out.begin_object();
  out.key("type");
  out.string("resize");
  out.key("cols");
  // Brace initialisation widens 16 bits to 64 and would refuse a narrowing type.
  out.number(std::uint64_t{cols});
  out.key("rows");
  out.number(std::uint64_t{rows});
  out.end_object();
  return out.take();
}

void TerminalSession::send(std::string message) const { (void)outgoing_.send(std::move(message)); }

}  // namespace api::terminal
