// Closed host tabs and terminals, remembered as they close and reopened through the host; new
// agent tabs in a space that the sidebar may not list yet.
#include <chrono>

#include "api/client_files.hpp"
#include "api/client_tabs.hpp"
#include "state/changes.hpp"
#include "views/root/app.hpp"
#include "views/host_call.hpp"
#include "views/task_frame.hpp"
#include "views/root/navigation/space_wait.hpp"
#include "views/workbench/workbench.hpp"

namespace views {

using namespace std::chrono_literals;

void VasdelApp::save_closed_entries() {
  const std::size_t keep = std::min(closed_entries_.size(), kMaxClosedStored);
  session_.closed_tabs.assign(closed_entries_.end() - static_cast<std::ptrdiff_t>(keep), closed_entries_.end());
  save_session();
}

void VasdelApp::record_closed_entry(records::ClosedEntry entry, ui::Context<VasdelApp>&) {
  closed_order_.push_back(1);
  closed_entries_.push_back(std::move(entry));
  if (closed_entries_.size() > kMaxClosedInMemory) closed_entries_.erase(closed_entries_.begin());
  save_closed_entries();
}

bool VasdelApp::reopen_closed_entry(ui::Window& window, ui::Context<VasdelApp>& cx) {
  if (closed_entries_.empty()) return false;
  records::ClosedEntry entry = std::move(closed_entries_.back());
  closed_entries_.pop_back();
  save_closed_entries();

  // The reopened tab, or nothing for a terminal.
  using Reopened = core::Result<std::optional<records::TabSummary>>;
  run_host_call(
      api_, window, cx,
      [entry](const api::client::Client& api) -> Reopened {
        if (const auto* tab = std::get_if<records::ClosedEntry::Tab>(&entry)) {
          auto reopened = api::client::reopen_tab(api, tab->closed);
          if (!reopened) return std::unexpected(reopened.error());
          return std::optional<records::TabSummary>(std::move(*reopened));
        }
        const auto& terminal = std::get<records::ClosedEntry::Terminal>(entry);
        auto started = api::client::start_free_terminal(api, terminal.folder);
        if (!started) return std::unexpected(started.error());
        return std::optional<records::TabSummary>();
      },
      [entry](VasdelApp& app, Reopened result, ui::Window& w, ui::Context<VasdelApp>& acx) {
        using state::changes::Topic;
        if (result) {
          if (*result) {
            state::changes::bump_all_topics();
          } else {
            state::changes::bump_topic(Topic::terminals);
          }
          state::changes::bump_topic(Topic::workspaces);
          app.sidebar_.update(acx.app(), [](Sidebar& s, ui::Context<Sidebar>& scx) { s.refresh(scx); });
          if (const auto& tab = *result) {
            // The workbench of the tab's space takes the tab at once and opens it: asked to focus
            // a tab its list does not hold yet, it would settle on its first tab.
            auto shown = app.page_.kind == PageKind::Workbench ? app.page_.view.downcast<workbench::Workbench>() : std::nullopt;
            if (shown && shown->read(acx.app()).space().id == tab->space_id) {
              shown->update(acx.app(), [&](workbench::Workbench& wb, workbench::WorkbenchContext& wcx) {
                wb.show_reopened_tab(*tab, wcx);
              });
              return;
            }
            const Sidebar& s = app.sidebar_.read(acx.app());
            if (auto space = s.find_space(tab->space_id)) {
              app.sidebar_.update(acx.app(), [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
                sb.click_space_row(*space, tab->id, std::nullopt, std::nullopt, scx);
              });
            } else {
              app.open_page_location(page_location::Space{tab->space_id}, w, acx);
            }
          }
          return;
        }
        const core::HostApiError* host = result.error().host_error();
        if (host && host->http_status() == 404) {
          // The host no longer knows it: say so, then try the next one at once.
          const std::string& label = std::visit([](const auto& e) -> const std::string& { return e.label; }, entry);
          tasks::notify_text(w, tasks::gone_notice_text(label));
          (void)app.reopen_closed_entry(w, acx);
          return;
        }
        app.closed_entries_.push_back(entry);
        if (app.closed_entries_.size() > kMaxClosedInMemory) app.closed_entries_.erase(app.closed_entries_.begin());
        app.save_closed_entries();
        notify_failure(w, "Not reopened", result.error());
      });
  return true;
}

void VasdelApp::new_tab_in_space(std::optional<std::string> space, ui::Window& window, ui::Context<VasdelApp>& cx) {
  auto start_in = [](VasdelApp& a, std::optional<std::string> id, ui::Window& w, ui::Context<VasdelApp>& acx) {
    a.sidebar_.update(acx.app(), [&](Sidebar& s, ui::Context<Sidebar>& scx) {
      s.start_tab_in_space_by_id(std::move(id), std::nullopt, std::nullopt, true, w, scx);
    });
  };
  if (!space) return start_in(*this, std::nullopt, window, cx);
  // A project made a moment ago appears in the sidebar with its next listing.
  tasks::spawn_view_task(
      cx, window.handle(),
      [space = *space, start_in](tasks::ViewTask<VasdelApp> task) -> ui::Task<> {
        for (int attempt = 0; attempt < 20; ++attempt) {
          bool done = false;
          const bool alive =
              task.update_in_window([&](VasdelApp& root, ui::Window& w, ui::Context<VasdelApp>& rcx) {
                if (!root.sidebar_.read(rcx.app()).find_space(space)) return;
                start_in(root, space, w, rcx);
                done = true;
              });
          if (!alive || done) co_return;
          co_await task.timer(150ms);
        }
        (void)task.update_in_window([&](VasdelApp& root, ui::Window& w, ui::Context<VasdelApp>& rcx) {
          start_in(root, std::nullopt, w, rcx);
        });
      })
      .detach();
}

}  // namespace views
