// libFuzzer target for what the relay and the "Add host" prompt read from outside: the first
// byte picks the reader, the rest is the input. Tunnel frames are fed cut at every offset the
// input suggests; what reads must write back to a frame that reads the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "remote/pair.hpp"
#include "remote/tunnel.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    if (auto link = remote::pair::parse_pairing_link(input)) {
      if (link->code.size() != 10) __builtin_trap();
      if (link->urls.empty() && !(link->key && link->relay)) __builtin_trap();
    }
    return 0;
  }
  remote::tunnel::TunnelBuffer buffer;
  const std::size_t cut = input.empty() ? 0 : static_cast<std::uint8_t>(input[0]) % (input.size() + 1);
  auto first = remote::tunnel::feed(buffer, input.substr(0, cut));
  if (!first) return 0;
  auto second = remote::tunnel::feed(buffer, input.substr(cut));
  if (!second) return 0;
  for (auto* batch : {&*first, &*second}) {
    for (const auto& message : *batch) {
      auto frame = remote::tunnel::encode_message(message);
      if (!frame) continue;
      remote::tunnel::TunnelBuffer again;
      auto back = remote::tunnel::feed(again, *frame);
      if (!back || back->size() != 1 || (*back)[0] != message) __builtin_trap();
    }
  }
  return 0;
}
