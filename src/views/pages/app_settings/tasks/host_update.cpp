#include "views/pages/app_settings/tasks/host_update.hpp"

#include "api/failure.hpp"
#include "views/model/relative_time/relative_time.hpp"

namespace views::pages::app_settings::tasks {

CheckNote describe_check(const core::Result<records::UpdateStatus>& answer, std::int64_t now_ms) {
  if (!answer) return {"Could not check for updates: " + api::load_failure_reason(answer.error()) + ".", true};
  return {"Checked at " + state::relative_time::format_clock_time(now_ms), false};
}

bool install_watch_ends(const records::UpdateStatus& status, const std::string& target) {
  if (status.current == target) return true;
  return status.self_update && status.self_update->progress && status.self_update->progress->phase == "failed";
}

}  // namespace views::pages::app_settings::tasks
