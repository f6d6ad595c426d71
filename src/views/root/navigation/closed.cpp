// Closed host tabs and terminals, remembered as they close and reopened through the host; new
// agent tabs in a space that the sidebar may not list yet.
#include <chrono>
#include <memory>
#include <optional>

#include "api/client_files.hpp"
#include "api/client_tabs.hpp"
#include "state/changes/changes.hpp"
#include "views/change_counters.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/pages/home/home_page.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"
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
  close_order_.push_back(1);
  closed_entries_.push_back(std::move(entry));
  if (closed_entries_.size() > kMaxClosedInMemory) closed_entries_.erase(closed_entries_.begin());
  save_closed_entries();
}

bool VasdelApp::reopen_last_closed_entry(ui::Window& window, ui::Context<VasdelApp>& cx) {
  if (closed_entries_.empty()) return false;
  records::ClosedEntry entry = std::move(closed_entries_.back());
  closed_entries_.pop_back();
  save_closed_entries();

  // The reopened tab, or nothing for a terminal.
  using Reopened = core::Result<std::optional<records::TabSummary>>;
  run_host_call(
      api_,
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
        app.apply_reopened_entry(entry, std::move(result), w, acx);
      },
      window, cx);
  return true;
}

void VasdelApp::apply_reopened_entry(const records::ClosedEntry& entry,
                                     core::Result<std::optional<records::TabSummary>> result, ui::Window& window,
                                     ui::Context<VasdelApp>& cx) {
  using state::changes::ChangeTopic;
  if (result) {
    // Everything a tab brings back, or the terminals; then the workspaces again, which the
    // sidebar's woken pass reads to know it must list the spaces anew.
    if (*result) change_counters::bump_all_topics();
    else change_counters::bump_topic(ChangeTopic::terminals);
    change_counters::bump_topic(ChangeTopic::workspaces);
    wake_sidebar_refresh(cx.app());
    const auto& tab = *result;
    if (!tab) return;
    // The workbench of the tab's space takes the tab at once and opens it: asked to focus a tab
    // its list does not hold yet, it would settle on its first tab.
    auto shown = page_.kind == ActivePage::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt;
    if (shown && shown->read(cx.app()).space().id == tab->space_id) {
      shown->update(cx.app(), [&](workbench::Workbench& wb, workbench::WorkbenchContext& wcx) {
        wb.add_tab_and_open(*tab, wcx);
      });
      return;
    }
    if (auto space = find_listed_space(tab->space_id, cx.app())) {
      sidebar_.update(cx.app(), [&](sidebar::Sidebar& sb, ui::Context<sidebar::Sidebar>& scx) {
        sb.click_space_row(*space, tab->id, std::nullopt, std::nullopt, scx);
      });
    } else {
      open_page_location(page_location::Space{tab->space_id}, window, cx);
    }
    return;
  }
  const core::HostApiError* host = result.error().host_error();
  if (host && host->http_status() == 404) {
    // The host no longer knows it: the user is told which one went, and the next one is tried at
    // once, so a run of stale entries costs one press.
    const std::string& label = std::visit([](const auto& e) -> const std::string& { return e.label; }, entry);
    tasks::notify_text(window, "\u201c" + label + "\u201d is gone; reopening the one before it");
    (void)reopen_last_closed_entry(window, cx);
    return;
  }
  closed_entries_.push_back(entry);
  if (closed_entries_.size() > kMaxClosedInMemory) closed_entries_.erase(closed_entries_.begin());
  save_closed_entries();
  notify_failure(window, "Not reopened", result.error());
}

std::optional<records::SpaceSummary> VasdelApp::find_listed_space(std::string_view id, ui::App& app) const {
  // The start loop and the space waits look the space up the one way.
  return find_space_in_sidebar(id, app);
}

std::optional<records::SpaceSummary> VasdelApp::find_space_in_sidebar(std::string_view id, ui::App& app) const {
  std::optional<records::SpaceSummary> found;
  sidebar_.read(app).visit_spaces(sidebar::Sidebar::find_space_visitor(std::string(id), found));
  return found;
}

void VasdelApp::wake_sidebar_refresh(ui::App& app) {
  nudge_workspaces();
  sidebar_.update(app, [](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) { s.refresh(scx); });
}

void VasdelApp::start_tab_in_found_space(records::SpaceSummary space, ui::Window& window, ui::Context<VasdelApp>& cx) {
  sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
    s.start_tab_in_space(std::move(space), std::nullopt, std::nullopt, true, window, scx);
  });
}

void VasdelApp::start_tab_in_default_space(ui::Window& window, ui::Context<VasdelApp>& cx) {
  // Told at once when there is no space to start in (a workspace made a moment ago, with none).
  // The answer comes later once a start went out (its failure is told where it lands); only the
  // one given before the call returns is looked at here.
  auto no_space = std::make_shared<std::optional<bool>>();
  sidebar_.update(cx.app(), [&](sidebar::Sidebar& s, ui::Context<sidebar::Sidebar>& scx) {
    s.start_tab_in_space(std::nullopt, std::nullopt, std::nullopt, true, window, scx,
                         [no_space](bool started, ui::App&) {
                           if (!no_space->has_value()) *no_space = !started;
                         });
  });
  const bool told_none = no_space->value_or(false);
  *no_space = false;
  if (!told_none) return;
  // Nothing started: say so, and keep what the user types next in Home's composer, where Enter
  // starts an agent, rather than let it go nowhere.
  tasks::notify_text(window, "No agent was started: this workspace has no space to start one in yet.");
  if (page_.kind == ActivePage::Home)
    if (auto home = page_.view.downcast<pages::home::HomePage>())
      home->update(cx.app(), [&](pages::home::HomePage& p, ui::Context<pages::home::HomePage>& hcx) {
        p.focus_composer_at_end(window, hcx);
      });
}

void VasdelApp::start_agent_in_space(std::optional<std::string> space, ui::Window& window, ui::Context<VasdelApp>& cx) {
  if (!space) {
    // A workspace made a moment ago (the guide's first one) brings its own space with its next
    // listing: the agent starts there once it is in, not in the workspace the sidebar knew before.
    tasks::spawn_view_task(cx, window.handle(), [](tasks::ViewTask<VasdelApp> task) -> ui::Task<> {
      auto wait = wait_for_space(
          task.view(), task.app(), kNewTabWait, [](VasdelApp&, ui::Context<VasdelApp>&) {},
          [&](VasdelApp& root) { return root.sidebar_.read(task.app().app()).has_default_space(); },
          [](VasdelApp&, ui::Context<VasdelApp>&) {}, [](VasdelApp&, ui::Context<VasdelApp>&) {});
      co_await wait;
      (void)task.update_in_window([](VasdelApp& root, ui::Window& w, ui::Context<VasdelApp>& rcx) {
        root.start_tab_in_default_space(w, rcx);
      });
    })
        .detach();
    return;
  }
  // A project made a moment ago appears in the sidebar with its next listing.
  tasks::spawn_view_task(cx, window.handle(), [space = *space](tasks::ViewTask<VasdelApp> task) -> ui::Task<> {
    std::optional<records::SpaceSummary> found;
    auto wait = wait_for_space(
        task.view(), task.app(), kNewTabWait, [](VasdelApp&, ui::Context<VasdelApp>&) {},
        [&](VasdelApp& root) { return root.find_listed_space(space, task.app().app()).has_value(); },
        [&](VasdelApp& root, ui::Context<VasdelApp>& rcx) { found = root.find_listed_space(space, rcx.app()); },
        [](VasdelApp&, ui::Context<VasdelApp>&) {});
    co_await wait;
    // Either way the tab starts: in the space once listed, else where the sidebar would start one.
    (void)task.update_in_window([&](VasdelApp& root, ui::Window& w, ui::Context<VasdelApp>& rcx) {
      if (found) root.start_tab_in_found_space(std::move(*found), w, rcx);
      else root.start_tab_in_default_space(w, rcx);
    });
  })
      .detach();
}

}  // namespace views
