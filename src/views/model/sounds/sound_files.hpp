#pragma once

#include <chrono>
#include <filesystem>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "records/sound_prefs.hpp"

// Sound files the user picks for alerts: what is accepted before one is kept.
namespace state::sounds {

inline constexpr std::uint64_t kLargestSoundBytes = 1'000'000;
inline constexpr int kLongestSoundSeconds = 5;

}  // namespace state::sounds

namespace views::pages::sound_settings {

// The length of a WAV (PCM or any coded format with a byte rate), MP3 or Ogg (Vorbis or Opus)
// sound: the length its header or last page gives; one counted frame by frame (MP3) is counted
// no further than `limit_seconds` + 1 seconds, which tells a longer one apart all the same.
// "Unrecognized format" when the data is none of these or is cut short before its first frame.
core::Result<std::chrono::nanoseconds> measure_sound(std::string_view bytes, int limit_seconds);

}  // namespace views::pages::sound_settings
