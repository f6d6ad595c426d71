#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/client.hpp"
#include "api/client_chat.hpp"
#include "api/client_dashboards.hpp"
#include "records/conversations.hpp"
#include "records/dashboards.hpp"
#include "records/library.hpp"
#include "state/changes/changes.hpp"
#include "views/model/dialogs/confirm_request.hpp"
#include "ui/ui.hpp"
#include "views/change_counters.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"

// What the studio conversation page knows of its conversation's pages and the dashboards made
// from them, and the work that keeps it so: the pages fetched again whenever the library changes
// (at least once a minute), a page saved as a dashboard, the dashboard just made kept in view
// until the host lists it, and the agent's restart asked about while it is busy.
namespace views::tasks::studio {

struct StudioPageState {
  std::optional<records::ConversationSummary> summary;
  std::vector<records::ConversationPage> pages;
  std::vector<records::Dashboard> dashboards;
  std::optional<records::Dashboard> saved_dashboard;
  bool saving_dashboard = false;
  bool summary_seen = false;
};

// The pages answer: true when the shown list changed (a failure and an equal list change nothing;
// a time that is not a number never equals, so such a list always counts as new).
bool apply_pages(StudioPageState& page, core::Result<std::vector<records::ConversationPage>> answer);
// The save answer: the new dashboard is listed, kept as the one made last, and the dashboards
// counted as changed. The failure's notice is the caller's (it needs the window).
void apply_saved_dashboard(StudioPageState& page, const core::Result<records::Dashboard>& answer);
// The app's dashboards list, with the one made last added at the end until the host lists it;
// true when the shown list changed.
bool set_dashboards(StudioPageState& page, std::vector<records::Dashboard> dashboards);
// The app's conversation record; true when a view kept for the conversation is to be released
// (the record appeared, went, or changed mode).
bool set_conversation(StudioPageState& page, std::optional<records::ConversationSummary> conversation);
// What restarting a busy agent asks; none for an idle one (it restarts at once).
std::optional<ConfirmRequest> restart_question(const records::ConversationSummary& conversation);

template <typename V>
concept ShowsStudioPage = requires(V& v) {
  { v.studio_page() } -> std::same_as<StudioPageState&>;
};

// The pages loop the page holds for its lifetime.
template <ShowsStudioPage V>
ui::Task<> refresh_pages(ui::Context<V>& cx, api::client::Client api, std::string conversation_id,
                        std::chrono::milliseconds period = std::chrono::seconds(60)) {
  return spawn_view_task(
      cx, [api = std::move(api), id = std::move(conversation_id), period](ViewTask<V> task) -> ui::Task<> {
        InFlight ticket;
        for (;;) {
          auto job = task.background([api, id] {
            // A page with a body of its own runs it.
            if constexpr (requires { V::fetch_pages(api, id); }) return V::fetch_pages(api, id);
            else return api::client::list_conversation_pages(api, id);
          });
          core::Result<std::vector<records::ConversationPage>> answer = co_await job;
          auto applied = task.update([&](V& v, ui::Context<V>& vcx) {
            // A page with its own step takes the answer through it.
            if constexpr (requires { v.apply_pages(std::move(answer), vcx); }) v.apply_pages(std::move(answer), vcx);
            else if (apply_pages(v.studio_page(), std::move(answer))) vcx.notify();
          });
          if (!applied) co_return;
          // Built outside the co_await: GCC 12 miscompiles a braced list inside one.
          std::vector<state::changes::ChangeTopic> topics;
          topics.push_back(state::changes::ChangeTopic::library);
          auto wait = state::changes::wait_for_change(period, std::move(topics));
          co_await wait;
        }
      });
}

// Saves one of the conversation's pages as a dashboard; one save at a time. Its end (and a
// failure's notice) comes in `window`.
template <ShowsStudioPage V>
void save_as_dashboard(V& v, ui::Context<V>& cx, ui::WindowHandle window, api::client::Client api,
                       std::string conversation_id, std::string path) {
  StudioPageState& page = v.studio_page();
  if (page.saving_dashboard) return;
  page.saving_dashboard = true;
  cx.notify();
  run_host_call(
      std::move(api),
      [id = std::move(conversation_id), path = std::move(path)](const api::client::Client& api) {
        return api::client::create_dashboard(api, id, path);
      },
      [](V& view, core::Result<records::Dashboard> answer, ui::Window& window, ui::Context<V>& vcx) {
        if constexpr (requires { view.finish_dashboard_save(std::move(answer), window, vcx); }) {
          view.finish_dashboard_save(std::move(answer), window, vcx);
        } else {
          apply_saved_dashboard(view.studio_page(), answer);
          if (!answer) notify_failure(window, "Could not save the dashboard", answer.error());
          vcx.notify();
        }
      },
      std::optional<ui::WindowHandle>(window), cx);
}

}  // namespace views::tasks::studio
