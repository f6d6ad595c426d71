#pragma once

#include <cstddef>

#include "ui/sound.hpp"

// The alert player's module ("vasdel-sound.so"): the audio stack it needs is loaded with it,
// the first time a sound plays.
namespace modules::sound {

struct Table {
  std::size_t size;
  // Runs the player on the calling thread (the alert thread, views/common/sounds/player.cpp) until the process
  // ends: `ready` is called once sounds can be played. Returns at once, without calling `ready`,
  // when there is no Qt application to play under.
  void (*serve)(void (*ready)());
  // Plays on the serving thread; callable from any thread once `ready` was called.
  void (*play)(ui::sound::Bytes bytes, float volume);
};

}  // namespace modules::sound
