/*
 * Finishes the choosing of an alert's sound file, with `SoundChoiceState` remembering which alert
 * the result is for.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/common/sound_file.hpp"

#include <filesystem>

#include "state/alerts/alert_prefs.hpp"
#include "views/common/sounds/sounds.hpp"

namespace views::ui {

void clear_choosing(SoundChoiceState& state) { state.choosing.reset(); }

bool apply_chosen_file(SoundChoiceState& state, records::SoundPrefs& prefs, core::Result<std::filesystem::path> chosen,
                       const std::filesystem::path& sounds_folder) {
  // Taken and cleared in one step, so no return below leaves a choice pending, and a result
  // arriving after a cancel changes nothing.
  const std::optional<records::SoundEvent> kind = std::exchange(state.choosing, std::nullopt);
  if (!kind) return false;
  if (!chosen) {
    state.errors[*kind] = chosen.error().message();
    return false;
  }
  auto kept = sounds::Sounds::import_custom_file(sounds_folder, *kind, *chosen);
  if (!kept) {
    state.errors[*kind] = "The file could not be kept: " + kept.error().message();
    return false;
  }
  // Reached only once the copy exists, so a failure leaves the alert's previous sound in place.
  records::AlertSetting& setting = records::alert_setting(prefs, *kind);
  setting.custom = std::move(*kept);
  setting.sound = records::AlertSound::Custom;
  state.errors.erase(*kind);
  return true;
}

}  // namespace views::ui
