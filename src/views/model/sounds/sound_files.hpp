#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

// Sound files the user picks for alerts: what is accepted before one is kept.
namespace state::sounds {

inline constexpr std::uint64_t kLargestSoundBytes = 1'000'000;
inline constexpr int kLongestSoundSeconds = 5;

// The naming and size rules: more than 1,000,000 bytes gives "The file must be 1 MB or
// smaller."; no extension, or one other than wav, mp3 and ogg (ASCII case ignored), gives
// "Choose a .wav, .mp3 or .ogg file.", which wins over the size message. None when both pass.
std::optional<std::string> check_custom_file(std::string_view path, std::uint64_t size);

// The length of a WAV (PCM or any coded format with a byte rate), MP3 or Ogg (Vorbis or Opus)
// sound; fails when the data is none of these or is cut short before its first frame.
core::Result<std::chrono::nanoseconds> measure_sound(std::string_view bytes);

}  // namespace state::sounds
