#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/error.hpp"
#include "records/sound_prefs.hpp"

#include "ui/ui.hpp"
#include "views/tasks/task_frame.hpp"

// The check a picked alert sound passes before the sound settings keep it: the file exists, is
// named .wav, .mp3 or .ogg, holds at most 1,000,000 bytes, decodes as a sound and lasts at most
// five seconds. It reads the file and changes nothing.
namespace views::common {

// None when the file is accepted, else the one sentence to show (the system's own text when the
// file cannot be looked at or read). Slow: runs on the background executor.
std::optional<std::string> check_sound_file(const std::string& path);

// Checks `pick.path` in the background, then `apply(V&, Pick, std::optional<std::string> refusal,
// Context<V>&)` on the view: the pick comes back unchanged either way.
template <typename V, typename Pick, typename Apply>
ui::Task<> start_sound_file_check(ui::Context<V>& cx, Pick pick, Apply apply) {
  return tasks::start_view_task(
      cx,
      [pick = std::move(pick)]() mutable {
        auto refusal = check_sound_file(pick.path);
        return std::make_pair(std::move(pick), std::move(refusal));
      },
      [apply = std::move(apply)](V& v, auto outcome, ui::Context<V>& vcx) mutable {
        apply(v, std::move(outcome.first), std::move(outcome.second), vcx);
      });
}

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

}  // namespace views::common
