#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

// The phone step's QR code: a pairing link encoded once per offer (level M, the smallest version
// that holds it, segment modes chosen by the encoder).
namespace views::onboarding {

struct QrModules {
  std::vector<std::uint8_t> modules;  // width × width, row by row: 1 dark, 0 light
  std::uint32_t width = 0;
};

// Fails with "data too long" for a text no version holds, or the encoder's other reasons.
core::Result<QrModules> encode_qr(std::string_view text);

}  // namespace views::onboarding
