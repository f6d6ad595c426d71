#pragma once

#include <cstddef>

#include "ui/sound.hpp"

// The alert player's module ("vasdel-sound.so"): the audio stack it needs is loaded with it,
// the first time a sound plays.
namespace modules::sound {

struct Table {
  std::size_t size;
  void (*play)(ui::sound::Bytes bytes, float volume);
};

}  // namespace modules::sound
