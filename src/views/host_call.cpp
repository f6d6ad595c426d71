#include "views/host_call.hpp"

#include <fmt/format.h>

#include "api/failure.hpp"
#include "ui/kit/root.hpp"

namespace views {

std::string failure_ending(const core::AppError& error) {
  // The host's own words stand as they came; the program's are a sentence's end. The line the
  // client makes up for a refusal without words ("POST /api/attachments failed with 413", from a
  // proxy's page) is not the host's: the log has it.
  if (api::in_hosts_words(error)) return api::failure_reason(error);
  // A sentence the program worded itself (a refused entry) is whole already.
  if (api::in_programs_words(error)) return error.message();
  // A host that failed on its own side says which failure in its own words ("the host ran into an
  // error (disk full)"); a parser's words never reach the user.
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
