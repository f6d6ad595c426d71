#include "views/onboarding/first_run.hpp"

#include <atomic>
#include <system_error>

#include "core/fs.hpp"
#include "state/paths.hpp"

namespace views::onboarding {

namespace fs = std::filesystem;

namespace {
std::atomic<bool> g_first_run{false};
std::atomic<bool> g_env_used{false};
}  // namespace

fs::path marker_path(std::string_view app_id) {
  return state::replace_extension(state::state_file_path(app_id), "onboarded");
}

bool first_run_for(const fs::path& marker, const fs::path& state_file) {
  std::error_code ec;
  const bool has_marker = fs::exists(marker, ec);
  // Someone who used the program before the marker was written has its state file already. The
  // data folder alone says nothing: every app id shares it, and an installer may make it.
  const bool has_state = fs::exists(state_file, ec);
  return !has_marker && !has_state;
}

bool needs_onboarding(std::string_view app_id) { return first_run_for(marker_path(app_id), state::state_file_path(app_id)); }

void set_first_run_flag(std::string_view app_id) { g_first_run.exchange(needs_onboarding(app_id)); }

void set_first_run_flag_for_tests(bool value) { g_first_run.exchange(value); }

bool take_onboarding_due(const std::optional<std::string>& kt_onboarding) {
  if (g_first_run.exchange(false)) return true;
  if (kt_onboarding && *kt_onboarding == "1") return !g_env_used.exchange(true);
  return false;
}

void reset_env_onboarding_for_tests() { g_env_used.store(false); }

void write_marker(const fs::path& marker) {
  if (marker.has_parent_path()) (void)core::create_private_directories(marker.parent_path());
  // Through a temporary file renamed over it, as every state file: a link planted at the
  // marker's name is replaced, never written through. A failure leaves the onboarding due again.
  (void)core::write_atomic(marker, "1\n");
}

}  // namespace views::onboarding
