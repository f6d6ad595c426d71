#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "records/sound_prefs.hpp"
#include "json/value.hpp"

// The clock times of quiet hours.
namespace state::quiet_hours {

// "H:MM" or "HH:MM" (digits only, hour 0 to 23, minute 00 to 59) as minutes after midnight.
std::optional<int> parse_clock_time(std::string_view text);

}  // namespace state::quiet_hours

// The sound preferences ("sounds.json", snake_case keys) and the notification preferences
// ("notifications.json", camelCase keys).
namespace state::alerts {

using records::SoundPrefs;

// `SoundPrefs::resolve_file_path`, `SoundPrefs::load`, `SoundPrefs::save_to` and
// `SoundPrefs::alert_sound_bytes` are the file's own operations.
std::string sound_prefs_text(const SoundPrefs& prefs);
// The folder of the custom sound copies: the sounds file's path without its last extension.
std::filesystem::path sounds_folder(const std::filesystem::path& sounds_file);

// Whether alerts are held back at `minute` (minutes after midnight, local time).
bool in_quiet_hours(const records::QuietHours& quiet, int minute);

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
// The four built-in sounds, WAV data in the order chime, pluck, drop, knock.
const std::vector<std::uint8_t>& builtin_sound(records::AlertSound sound);

// A volume from the settings slider's percentage, held to 0..1.
float volume_from_slider(double percent);

struct NotifyPrefs {
  bool on = true;
  bool cards = true;
  std::uint64_t cards_on_screen = 3;
  bool needs_you = true;
  bool finished = true;
  bool pull_ready = true;
  bool checks_failed = true;
  bool owner_gate = true;
  bool operator==(const NotifyPrefs&) const = default;

  static std::filesystem::path resolve_file_path();
  static NotifyPrefs load(const std::filesystem::path& path);
  // notifications.json "cardsOnScreen": any number is rounded (halves away from zero) and held to
  // 1..10; anything else, and a number that is not finite, gives 3.
  static std::uint32_t read_cards_on_screen(const json::Value& value);
  std::string to_text() const;
  [[nodiscard]] core::Result<void> save_to(const std::filesystem::path& path) const;
};

// The notifications file as the notifications global uses it: its path for the current app id,
// its record (the defaults when it can't be used), and a whole write through a temporary file.
namespace notifications_file {
inline std::filesystem::path resolve_path() { return NotifyPrefs::resolve_file_path(); }
inline NotifyPrefs read(const std::filesystem::path& path) { return NotifyPrefs::load(path); }
[[nodiscard]] inline core::Result<void> write(const NotifyPrefs& prefs, const std::filesystem::path& path) {
  return prefs.save_to(path);
}
}  // namespace notifications_file

// A card count from the settings slider: rounded (halves away from zero), held to 1..10; a value
// that is not finite gives 3.
std::uint32_t cards_from_slider(double value);

}  // namespace state::alerts
