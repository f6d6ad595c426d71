#include "views/host_call.hpp"

#include <fmt/format.h>

#include "records/unreadable.hpp"
#include "ui/kit/root.hpp"

namespace views {

std::string format_failure_text(std::string_view title, const core::AppError& error) {
  if (const core::HostApiError* host = error.host_error()) {
    if (host->is_unauthorized()) return fmt::format("{}: {}", title, error.message());
    const auto& status = std::get<core::HostApiError::Status>(host->kind);
    if (status.status < 500 && !status.message.empty()) return fmt::format("{}: {}", title, status.message);
  }
  // The host answered, with something that is not what it should send: say so rather than
  // blame the connection.
  if (records::is_unreadable_answer(error)) return fmt::format("{}: the host's answer could not be read.", title);
  return fmt::format("{}: the server did not answer.", title);
}

void notify_failure(ui::Window& window, std::string_view title, const core::AppError& error) {
  ui::kit::Notification n;
  n.message = format_failure_text(title, error);
  n.kind = ui::kit::NotificationKind::Error;
  ui::kit::push_notification(window, std::move(n));
}

}  // namespace views
