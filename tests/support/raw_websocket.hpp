#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The server's side of a websocket written byte by byte over a plain socket, for scripts of a
// ScriptedServer that must send what no websocket library would: a frame header announcing more
// than a frame may carry, with no payload behind it.
namespace test_support::raw_websocket {

// Reads the opening request and answers it with 101; false when no upgrade request came.
bool accept(int fd);

// An unmasked frame header (FIN set) for a payload of `length` bytes.
std::string frame_head(std::uint8_t opcode, std::uint64_t length);
// A whole unmasked frame.
std::string frame(std::uint8_t opcode, std::string_view payload);

struct Frame {
  std::uint8_t opcode = 0;
  std::string payload;  // unmasked
};
// The next frame from the client, within a few seconds; nothing when the socket ended first.
std::optional<Frame> read_frame(int fd);

// The status code of a close frame's payload; none when it carries none.
std::optional<std::uint16_t> close_code(const Frame& close);

}  // namespace test_support::raw_websocket
