#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <variant>

#include "api/client.hpp"
#include "core/error.hpp"
#include "ui/ui.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"

// Host pages (dashboards, pages a conversation wrote) open in the system browser, never in the
// window: the HTML is fetched, checked for its own safety policy, wrapped in the client's strict
// one and written to a private file, and only that file is handed to the platform's opener.
namespace views::pages::dashboard {

struct DashboardSource {
  std::string id;
};
struct ConversationPageSource {
  std::string conversation_id;
  std::string path;
};
using PageSource = std::variant<DashboardSource, ConversationPageSource>;

// The background half: the page's HTML from the host, then the wrapped file; the file's path or
// the first error.
core::Result<std::filesystem::path> fetch_and_prepare_page(const api::client::Client& api, const PageSource& source,
                                                           const std::string& title);

// The window half: opens the file (an opener that cannot says so itself), or shows "Could not
// open the page" with the failure of the fetch.
void show_page_open_result(core::Result<std::filesystem::path> result, ui::Window& window);

// Both halves for any view; detached, so each click is a run of its own, and a view or window
// gone by the time the file is ready opens nothing and shows nothing. The asking view keeps no
// handle and none of its state changes.
template <typename V>
void open_page_in_browser(ui::Context<V>& cx, ui::Window& window, api::client::Client api, PageSource source,
                          std::string title) {
  run_host_call(
      std::move(api),
      [source = std::move(source), title = std::move(title)](const api::client::Client& api) {
        return fetch_and_prepare_page(api, source, title);
      },
      [](V&, core::Result<std::filesystem::path> result, ui::Window& w, ui::Context<V>&) {
        show_page_open_result(std::move(result), w);
      },
      window, cx);
}

}  // namespace views::pages::dashboard
