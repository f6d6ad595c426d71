#pragma once

// The sound preferences file ("sounds.json"): the alert for an agent that finished and for one
// that needs the user, when alerts play, the global mute and the quiet hours.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>
#include <optional>
#include <string>

#include "core/error.hpp"

#include "records/enums_common.hpp"
#include "json/describe.hpp"

namespace records {

struct CustomSound {
  std::string name;  // the chosen file's own name, shown to the user
  std::string file;  // the copy kept in the sounds folder
  bool operator==(const CustomSound&) const = default;
};

struct AlertSetting {
  bool on = true;
  AlertSound sound = AlertSound::Chime;
  float volume = 0.6f;
  // Kept while a built-in sound is chosen, so that choosing "custom" again brings it back.
  std::optional<CustomSound> custom;
  bool operator==(const AlertSetting&) const = default;
};

struct QuietHours {
  bool on = false;
  std::string start = "22:00";
  std::string end = "08:00";
  bool operator==(const QuietHours&) const = default;
};

struct SoundPrefs {
  AlertSetting finished{};
  AlertSetting needs_you{true, AlertSound::Knock, 0.8f, std::nullopt};
  NotifyWhen when = NotifyWhen::NotOnScreen;
  bool muted = false;
  QuietHours quiet{};
  bool operator==(const SoundPrefs&) const = default;

  // The file's operations, built with the client's other files (state/alerts/alert_prefs.cpp).
  // "sounds.json" of the app id.
  static std::filesystem::path resolve_file_path();
  // Never fails; the volumes and quiet-hour times are repaired after reading.
  static SoundPrefs load(const std::filesystem::path& path);
  // The whole record, two-space indented, through a temporary file that then replaces `path`.
  [[nodiscard]] core::Result<void> save_to(const std::filesystem::path& path) const;
  // The audio of the "needs_you" alert (`needs_you` true) or the "finished" one: the custom file
  // in `sounds_folder` when chosen and readable, else the built-in sound.
  std::shared_ptr<const std::vector<std::uint8_t>> alert_sound_bytes(bool needs_you,
                                                                     const std::filesystem::path& sounds_folder) const;
};

// The two changes of an agent that an alert sound tells: it finished, or it needs the user. Each
// has its own setting in the preferences.
enum class SoundEvent : std::uint8_t { Finished, NeedsYou };

inline AlertSetting& alert_setting(SoundPrefs& prefs, SoundEvent event) {
  return event == SoundEvent::NeedsYou ? prefs.needs_you : prefs.finished;
}
inline const AlertSetting& alert_setting(const SoundPrefs& prefs, SoundEvent event) {
  return event == SoundEvent::NeedsYou ? prefs.needs_you : prefs.finished;
}

}  // namespace records

namespace json {

template <>
inline constexpr auto description<records::CustomSound> =
    record("CustomSound", required("name", &records::CustomSound::name),
           required("file", &records::CustomSound::file));
JSON_COMPILED_ONCE(records::CustomSound);

template <>
inline constexpr auto description<records::AlertSetting> =
    record("AlertSetting", defaulted("on", &records::AlertSetting::on),
           defaulted("sound", &records::AlertSetting::sound),
           defaulted("volume", &records::AlertSetting::volume),
           defaulted("custom", &records::AlertSetting::custom));
JSON_COMPILED_ONCE(records::AlertSetting);

template <>
inline constexpr auto description<records::QuietHours> = record(
    "QuietHours", defaulted("on", &records::QuietHours::on),
    defaulted("start", &records::QuietHours::start), defaulted("end", &records::QuietHours::end));
JSON_COMPILED_ONCE(records::QuietHours);

template <>
inline constexpr auto description<records::SoundPrefs> = record(
    "SoundPrefs", defaulted("finished", &records::SoundPrefs::finished),
    defaulted("needs_you", &records::SoundPrefs::needs_you),
    defaulted("when", &records::SoundPrefs::when), defaulted("muted", &records::SoundPrefs::muted),
    defaulted("quiet", &records::SoundPrefs::quiet));
JSON_COMPILED_ONCE(records::SoundPrefs);

}  // namespace json
