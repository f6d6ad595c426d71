/*
 * Tells whether waiting on an install is over: the target version runs, or the self-update failed.
 */
#include "views/pages/app_settings/host_update.hpp"

namespace views::tasks {

// The version is checked first, so reaching the target ends the watch whatever the progress says;
// missing progress keeps it going.
bool install_watch_ends(const records::UpdateStatus& status, const std::string& target) {
  if (status.current == target) return true;
  return status.self_update && status.self_update->progress && status.self_update->progress->phase == "failed";
}

}  // namespace views::tasks
