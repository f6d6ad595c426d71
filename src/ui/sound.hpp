#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Short sounds played on this computer (alerts). The first play starts the player thread,
// "alert-sounds", which keeps the audio output only while something plays: sounds that arrive
// close together overlap, and a missing device or undecodable bytes are one line on standard
// error each, never an error for the caller. Playing never blocks the calling thread.
namespace ui::sound {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// WAV, MP3 or Ogg bytes at `volume` (held to 0..1).
void play(Bytes bytes, float volume);

}  // namespace ui::sound
