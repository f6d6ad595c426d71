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

// The naming and size rules: more than 1,000,000 bytes gives "The file must be 1 MB or
// smaller."; no extension, or one other than wav, mp3 and ogg (ASCII case ignored), gives
// "Choose a .wav, .mp3 or .ogg file.", which wins over the size message. None when both pass.
std::optional<std::string> validate_sound_file(std::string_view path, std::uint64_t size);

// The length of a WAV (PCM or any coded format with a byte rate), MP3 or Ogg (Vorbis or Opus)
// sound; fails when the data is none of these or is cut short before its first frame.
core::Result<std::chrono::nanoseconds> measure_sound(std::string_view bytes);

// Copies a chosen sound file into the sounds folder as "finished.<ext>" or "needs-you.<ext>"
// (the extension in lower case, "wav" without one), removes that alert's older copies of another
// type once the copy is made, and gives the alert's custom sound: the chosen file's name (the
// stored name when the path has none) and the stored name. When the folder can't be made or the
// copy fails, the error says why and the older copies stay.
[[nodiscard]] core::Result<records::CustomSound> import_custom_file(const std::filesystem::path& sounds_folder,
                                                                    bool needs_you,
                                                                    const std::filesystem::path& chosen);

}  // namespace state::sounds
