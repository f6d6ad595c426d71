#include "views/pages/dashboard/open_in_browser.hpp"

#include "api/client_chat.hpp"
#include "api/client_dashboards.hpp"
#include "api/failure.hpp"
#include "records/unreadable.hpp"
#include "views/model/dashboards/dashboards.hpp"
#include "ui/kit/root.hpp"
#include "views/host_call.hpp"

namespace views::pages::dashboard {

core::Result<std::filesystem::path> fetch_and_prepare_page(const api::client::Client& api, const PageSource& source,
                                                           const std::string& title) {
  auto html = std::holds_alternative<DashboardSource>(source)
                  ? api::client::get_dashboard_page(api, std::get<DashboardSource>(source).id)
                  : api::client::get_conversation_page(api, std::get<ConversationPageSource>(source).conversation_id,
                                                       std::get<ConversationPageSource>(source).path);
  if (!html) return std::unexpected(std::move(html.error()));
  return state::dashboards::prepare_page(title, *html);
}

void show_page_open_result(core::Result<std::filesystem::path> result, ui::Window& window) {
  constexpr std::string_view kTitle = "Could not open the page";
  if (result) {
    // An opener that cannot hand the file on tells the user itself, in a notice that names the
    // file (its whole sentence already begins "Could not open the page"): said again here, it
    // would stand twice, once inside the other.
    if (auto opener = window.app().services().opener) (void)opener->open_path(*result);
    return;
  }
  const core::AppError& error = result.error();
  if (error.host_error()) return notify_failure(window, kTitle, error);
  ui::kit::Notification n;
  // An answer that could not be read carries the parser's own words ("expected value at line 1"),
  // which tell the user nothing: it is said in the words every other page uses.
  const bool unreadable = records::is_unreadable_answer(error) && !records::is_oversized_answer(error);
  n.message = std::string(kTitle) + ": " + (unreadable ? api::failure_reason(error) + "." : error.message());
  n.kind = ui::kit::NotificationKind::Error;
  ui::kit::push_notification(window, std::move(n));
}

}  // namespace views::pages::dashboard
