/*
 * Builds the JSON texts for terminal input and resizing, and queues them on the outgoing channel.
 */
#include "views/terminal/detail/messages.hpp"

#include <fmt/format.h>

namespace views::terminal {

std::string input_message(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // The fixed text around the data takes 26 bytes, leaving 6 spare for escapes; more escapes only
  // make the string grow.
  out.reserve(text.size() + 32);
  out += R"({"type":"input","data":")";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += "\"}";
  return out;
}

std::string resize_message(std::uint16_t cols, std::uint16_t rows) {
  // Doubled braces are fmt's way of writing a literal one.
  return fmt::format(R"({{"type":"resize","cols":{},"rows":{}}})", cols, rows);
}

void send_input_text(const core::Sender<std::string>& outgoing, std::string_view text) {
  (void)outgoing.send(input_message(text));
}

void send_resize(const core::Sender<std::string>& outgoing, std::uint16_t cols, std::uint16_t rows) {
  (void)outgoing.send(resize_message(cols, rows));
}

}  // namespace views::terminal
