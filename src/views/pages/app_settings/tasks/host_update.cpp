/*
 * Puts failed update calls into words for the user and decides when install polling may stop,
 * leaving view state to the callers.
 */
#include "views/pages/app_settings/tasks/host_update.hpp"

#include "api/failure.hpp"
#include "views/dialogs.hpp"

namespace views::pages::app_settings::tasks {

std::optional<CheckNote> describe_check(const core::Result<records::UpdateStatus>& answer) {
  if (!answer) return CheckNote{"Could not check for updates: " + api::load_failure_reason(answer.error()) + ".", true};
  return std::nullopt;
}

void show_failure_alert(const core::AppError& error, ui::Window& window) {
  views::dialogs::alert(api::shown_error_text(error), window);
}

bool install_watch_ends(const records::UpdateStatus& status, const std::string& target) {
  if (status.current == target) return true;
  // A status with no self-update or no progress gives false, so polling goes on until the target
  // runs or the limit is reached.
  return status.self_update && status.self_update->progress && status.self_update->progress->phase == "failed";
}

}  // namespace views::pages::app_settings::tasks
