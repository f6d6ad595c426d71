#pragma once

#include <functional>
#include <string>

#include "core/error.hpp"
#include "ui/sound.hpp"

// Short sounds played on this computer (alerts). The first play starts the player thread,
// "alert-sounds", which keeps the audio output only while something plays: sounds that arrive
// close together overlap, and a missing device or undecodable bytes are one line on standard
// error each, never an error for the caller. Playing never blocks the calling thread. When the
// system will not start the thread, sounds are dropped without a word: the caller goes on.
namespace views::sounds {

using Bytes = ::ui::sound::Bytes;

// WAV, MP3 or Ogg bytes at `volume` (held to 0..1); the first call starts the player.
void play_alert(Bytes bytes, float volume);

// How the player thread is started (`ui::start_named_job` unless replaced): a test puts in one
// the system refuses. Takes effect for a first play after it.
using ThreadStart = core::Result<void> (*)(std::string name, std::function<void()> job);
void set_thread_start(ThreadStart start);

}  // namespace views::sounds
