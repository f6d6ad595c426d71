#include "views/host_call.hpp"

#include <fmt/format.h>

#include "api/failure.hpp"
#include "ui/kit/root.hpp"

namespace views {

std::string failure_ending(const core::AppError& error) {
  // The host's own words stand as they came.
  if (api::in_hosts_words(error)) return api::failure_reason(error);
  // A sentence the program worded itself (a refused entry) is whole already.
  if (api::in_programs_words(error)) return error.message();
  // A refusal below 500 without the host's words shows the line the client made of it
  // ("DELETE /api/groups/g1 failed with 404"): which request was refused, and how.
  if (const core::HostApiError* host = error.host_error(); host && !host->is_unauthorized()) {
    const auto& status = std::get<core::HostApiError::Status>(host->kind);
    if (status.status < 500 && !status.message.empty()) return status.message;
  }
  // A host that answered with a failure of its own (a status of 500 or more, or a refusal with no
  // message at all) is not said to have "not answered": that sends the user to look at a
  // connection that works. It says that it failed, in its own words where it gave some ("the
  // host ran into an error (disk full)."; `FailureText.OneWordingForEveryFailure`). A parser's
  // words never reach the user.
  return api::load_failure_reason(error) + ".";
}

std::string format_failure_text(std::string_view title, const core::AppError& error) {
  return fmt::format("{}: {}", title, failure_ending(error));
}

void notify_failure(ui::Window& window, std::string_view title, const core::AppError& error) {
  ui::kit::Notification n;
  n.message = format_failure_text(title, error);
  n.kind = ui::kit::NotificationKind::Error;
  ui::kit::push_notification(window, std::move(n));
}

}  // namespace views
