#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The QR encoder's module ("vasdel-qr.so"), loaded the first time a code is drawn.
namespace modules::qr {

struct Table {
  std::size_t size;
  // `text` at level M in the smallest version that holds it, segment modes chosen by the
  // encoder: `width` × `width` modules row by row, 1 dark and 0 light. False with `error` set
  // ("data too long", "invalid character") when no code holds it.
  bool (*encode)(const std::string& text, std::uint32_t& width, std::vector<std::uint8_t>& modules,
                 std::string& error);
};

}  // namespace modules::qr
