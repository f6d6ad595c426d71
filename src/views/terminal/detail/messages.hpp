#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/channel.hpp"

// The two messages a terminal view sends to the host's terminal, as compact JSON texts.
namespace views::terminal {

// {"type":"input","data":<text>}
std::string input_message(std::string_view text);
// {"type":"resize","cols":<cols>,"rows":<rows>}
std::string resize_message(std::uint16_t cols, std::uint16_t rows);

// Queue on the socket's outgoing channel; a closed channel drops the message.
void send_input_text(const core::Sender<std::string>& outgoing, std::string_view text);
void send_resize(const core::Sender<std::string>& outgoing, std::uint16_t cols, std::uint16_t rows);

}  // namespace views::terminal
