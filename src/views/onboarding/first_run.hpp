#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Whether the window opens on the onboarding instead of the pages, and the marker that says it
// was finished for an app id.
namespace views::onboarding {

// "<app state file>.onboarded": the app's state file with its extension replaced.
std::filesystem::path marker_path(std::string_view app_id);

// Whether the first window opens on the onboarding: only when neither the onboarded marker nor
// the app's data (its base state file, where every file of the app id is named from) exists. The
// program's main asks before anything writes the state file and keeps the answer in the
// process-wide flag (`set_first_run_flag`).
bool needs_onboarding(std::string_view app_id);
// As `needs_onboarding` for the two paths given.
bool first_run_for(const std::filesystem::path& marker, const std::filesystem::path& state_file);
// Sets the process-wide first-run flag to `needs_onboarding(app_id)`, with one exchange.
void set_first_run_flag(std::string_view app_id);
// Tests only: sets the flag to `value`.
void set_first_run_flag_for_tests(bool value);

// Whether the root view being built shows the onboarding: the first-run flag, taken (read and
// cleared at once) so only the first root view of a process sees it; else `kt_onboarding` (the
// value of KT_ONBOARDING) being exactly "1", which counts once per process.
bool take_onboarding_due(const std::optional<std::string>& kt_onboarding);
// Tests only: forgets that KT_ONBOARDING was used.
void reset_env_onboarding_for_tests();

// Writes "1\n" to the marker, creating its folders; failures are dropped, as the next start then
// merely shows the onboarding again.
void write_marker(const std::filesystem::path& marker);

}  // namespace views::onboarding
