#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The bytes of one short sound (WAV, MP3 or Ogg), shared read-only between the sender and the
// player module (ui/sound_module.hpp) that decodes and plays them.
namespace ui::sound {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

}  // namespace ui::sound
