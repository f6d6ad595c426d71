#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/error.hpp"
#include "records/sound_prefs.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include "ui/ui.hpp"

// Keeping an alert sound the user picked, once the sound settings' check accepted it
// (`SoundSettings::check_sound_file`).
namespace views::ui {

// ---- keeping a chosen file ----

// Which alert's file is being chosen, and what went wrong for each alert (its own slot).
struct SoundChoiceState {
  std::optional<records::SoundEvent> choosing;
  std::map<records::SoundEvent, std::string> errors;
};

// The choice was cancelled.
void clear_choosing(SoundChoiceState& state);
// The choosing job ended with the checked file, or with why it was refused. A refused file is that
// alert's error; an accepted one is copied beside the preferences (`sounds_folder`) and becomes
// the alert's own sound in `prefs`, or, when it cannot be copied, "The file could not be kept: "
// and why is its error. True when `prefs` changed (the caller saves them).
bool apply_chosen_file(SoundChoiceState& state, records::SoundPrefs& prefs, core::Result<std::filesystem::path> chosen,
                       const std::filesystem::path& sounds_folder);

}  // namespace views::ui
