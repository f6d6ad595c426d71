#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "api/client.hpp"
#include "core/error.hpp"
#include "records/dashboards.hpp"
#include "ui/ui.hpp"
#include "views/page_request.hpp"
#include "views/page_location.hpp"

// One dashboard the host serves: what the client knows of it (title, icon, when it was updated,
// whether a refresh runs) and three actions: refresh it on the host, open the conversation it
// came from, open the page itself in the system browser. The page's HTML is never shown here.
namespace views::pages::dashboard {

// Asks the root view to open a page (the dashboard's conversation), or tells it that the record
// shown changed, so that it says again whether the record's conversation is live.
struct DashboardPageEvent {
  std::optional<PageLocation> open;
};

class DashboardPage {
 public:
  static constexpr std::string_view kTypeName = "DashboardPage";
  // A refresh the host recorded is under way in its conversation for this long.
  static constexpr std::int64_t kRefreshWindowMs = 900'000;

  DashboardPage(std::string id, api::client::Client api, ui::Context<DashboardPage>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<DashboardPage>& cx);

  void refresh(ui::Window& window, ui::Context<DashboardPage>& cx);
  void open_conversation(std::string conversation_id, ui::Context<DashboardPage>& cx);
  void open_in_browser(ui::Window& window, ui::Context<DashboardPage>& cx);
  // The background fetch of the page's loop: the dashboard record as the host answers it.
  static core::Result<records::Dashboard> load_dashboard(const api::client::Client& host, const std::string& id);
  // Written by the root view: the dashboard's conversation is in the sidebar's list, not archived.
  void set_conversation_listed(bool listed, ui::Context<DashboardPage>& cx);

  void apply_fetched_dashboard(core::Result<records::Dashboard> result, ui::Context<DashboardPage>& cx);
  void apply_refresh_result(core::Result<records::Dashboard> result, ui::Window& window,
                            ui::Context<DashboardPage>& cx);

  const std::optional<records::Dashboard>& dashboard() const { return dashboard_; }
  const std::string& id() const { return id_; }
  bool not_found() const { return not_found_; }
  // Why the dashboard could not be read while none was ever shown (`api::load_failure_reason`).
  const std::optional<std::string>& load_failure() const { return load_failure_; }
  // "Retry" under that failure: the page shows it is coming and asks the host again.
  void retry_load(ui::Context<DashboardPage>& cx);
  bool refreshing() const { return refreshing_; }
  bool conversation_live() const { return conversation_live_; }

 private:
  // Keeps the record current for the page's life: a fetch at once, then another after each change
  // of the host's dashboards or after a minute.
  void poll_dashboard(ui::Context<DashboardPage>& cx);
  // The end of a refresh request, in the page's window (skipped when the page or window is gone).
  static void finish_refresh(DashboardPage& page, core::Result<records::Dashboard> result, ui::Window& window,
                             ui::Context<DashboardPage>& cx);
  // The background half of "Open in browser": the dashboard's page, wrapped in the client's own
  // safety policy and written to a private file; the file's path or the first error.
  static core::Result<std::filesystem::path> fetch_page_for_browser(const api::client::Client& api, std::string id,
                                                                   std::string title);
  // The end of an "Open in browser" run, in the page's window: opens the file or says why not.
  static void finish_open_in_browser(DashboardPage& page, core::Result<std::filesystem::path> result,
                                     ui::Window& window, ui::Context<DashboardPage>& cx);

  std::optional<records::Dashboard> dashboard_;
  std::string id_;
  ui::Task<> poll_task_;
  api::client::Client api_;
  bool not_found_ = false;
  std::optional<std::string> load_failure_;
  bool conversation_live_ = false;
  bool refreshing_ = false;
};

// The page for a dashboard location (none for any other).
std::optional<ui::AnyView> build_dashboard_page(const PageRequest& request, ui::App& app);

// Whether the conversation `id` is among `conversations` and not archived.
template <typename Conversations>
bool conversation_is_live(const std::optional<std::string>& id, const Conversations& conversations) {
  if (!id) return false;
  for (const auto& c : conversations)
    if (c.id == *id) return !c.archived;
  return false;
}

}  // namespace views::pages::dashboard
