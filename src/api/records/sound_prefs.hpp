#pragma once

// The sound preferences file ("sounds.json"): the alert for an agent that finished and for one
// that needs the user, when alerts play, the global mute and the quiet hours.

#include <optional>
#include <string>

#include "api/records/enums_common.hpp"

namespace api::records {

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
};

}  // namespace api::records
