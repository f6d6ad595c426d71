#pragma once

#include <filesystem>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "core/error.hpp"
#include "records/sound_prefs.hpp"
#include "views/common/sounds/agent_alerts.hpp"
#include "ui/ui.hpp"

// The alert sounds: the app-wide sound settings ("sounds.json", each change saved at once and
// told to the observers of the global, such as the notifications settings) and the player of the
// one sound a check of the agents may call for.
namespace views::sounds {

struct Sounds {
  records::SoundPrefs prefs;
  std::filesystem::path prefs_path;
  std::filesystem::path custom_sound_dir;
  std::optional<core::Instant> last_played;

  static Sounds& ensure_global(ui::App& app);
  // A copy of the preferences in use (read from "sounds.json" on first use).
  static records::SoundPrefs copy_settings(ui::App& app);
  static void set_alert_on(ui::App& app, SoundEvent event, bool on);
  static void set_alert_sound(ui::App& app, SoundEvent event, records::AlertSound sound);
  static void set_custom_sound(ui::App& app, records::CustomSound sound, SoundEvent event);
  static void set_play_when(ui::App& app, records::NotifyWhen when);
  static void set_muted(ui::App& app, bool muted);
  static void toggle_muted(ui::App& app, bool muted_now);
  static void set_quiet_hours_on(ui::App& app, bool on);
  static void set_quiet_time(ui::App& app, std::string text, bool start);
  static void set_volume(ui::App& app, SoundEvent event, float volume);

  // Whether a chosen file may be an alert's sound by its name and size: none when its extension
  // (after the name's last dot, not a leading one, ASCII case ignored) is wav, mp3 or ogg and it
  // holds at most 1,000,000 bytes; else "Choose a .wav, .mp3 or .ogg file." for any other name and
  // "The file must be 1 MB or smaller." for a larger file.
  static std::optional<std::string> check_custom_file(std::string_view path, std::uint64_t size);
  // Copies a chosen sound file into the sounds folder as "finished.<ext>" or "needs-you.<ext>"
  // (the extension in lower case, "wav" without one), removes that alert's older copies of another
  // type once the copy is made, and gives the alert's custom sound: the chosen file's name (the
  // stored name when the path has none) and the stored name. When the folder can't be made or the
  // copy fails, the error says why and the older copies stay.
  [[nodiscard]] static core::Result<records::CustomSound> import_custom_file(const std::filesystem::path& sounds_folder,
                                                                             records::SoundEvent event,
                                                                             const std::filesystem::path& chosen);
};

// The audio the event plays: its custom file when chosen and readable, else its built-in sound
// (the event's default one for a custom choice without a usable file).
std::shared_ptr<const std::vector<std::uint8_t>> sound_bytes_for(const Sounds& sounds, SoundEvent event);
// Hands a sound and its volume to the alert player thread ("alert-sounds", started on first use)
// and returns at once: what goes wrong while playing stays with the player.
void queue_alert_sound(std::shared_ptr<const std::vector<std::uint8_t>> bytes, float volume);
// Plays the event's sound at its stored volume, whatever the mute, quiet hours and "when" say.
void preview_sound(ui::App& app, SoundEvent event);

// Plays (through the player thread) the one sound that the alerts of a check call for, if the
// settings and the 2 s since the last sound let it.
void request_alert(ui::App& app, const AlertWindowState& window, std::span<const AgentAlert> alerts);

// The local time of day in minutes, 0 to 1439: what quiet hours are compared with.
int local_minute_now();

}  // namespace views::sounds
