// What pages ask of the sidebar through the root view: its copies of a document or an issue that
// a page changed, replaced at once so every view shows the change before the next fetch.
#include "views/sidebar/sidebar.hpp"

#include <algorithm>

#include "api/client_files.hpp"
#include "state/changes/changes.hpp"
#include "views/dialogs.hpp"
#include "views/model/free_terminal/free_terminal_rules.hpp"
#include "views/model/text/path_text.hpp"
#include "views/host_call.hpp"
#include "views/sidebar/detail/host_requests.hpp"

namespace views::sidebar {

namespace {
template <typename Entry>
bool replace_entry(std::vector<std::pair<std::string, std::vector<Entry>>>& groups, const Entry& entry) {
  bool changed = false;
  for (auto& [workspace, entries] : groups) {
    if (workspace != entry.workspace_id) continue;
    for (auto& e : entries) {
      if (e.id != entry.id || e == entry) continue;
      e = entry;
      changed = true;
    }
  }
  return changed;
}
}  // namespace

void Sidebar::replace_document(const records::DocumentEntry& entry, ui::Context<Sidebar>& cx) {
  const bool shown = replace_entry(document_groups, entry);
  const bool kept = replace_entry(documents_cache, entry);
  const bool other = replace_entry(other_workspace_documents, entry);
  if (shown || kept || other) cx.notify();
}

void Sidebar::upsert_issue(const records::IssueEntry& entry, ui::Context<Sidebar>& cx) {
  // Before the first answer there is no change of ours for it to undo: that answer is kept.
  if (!issues) return;
  issues_edited_at = core::now();
  // A long list a page holds is copied on the background pool, the change with it: the frame
  // the change is made in copies none of it.
  if (issues_copying ||
      (issues.use_count() > 1 && issues->issues.size() > sidebar::kIssuesCopiedAtOnce)) {
    issue_changes_waiting.push_back(entry);
    if (!issues_copying) copy_issues_with_changes(cx);
    return;
  }
  if (!sidebar::upsert_listed_issue(issues, entry)) return;
  issues_revision = sidebar::next_list_revision();
  cx.notify();
}

void Sidebar::copy_issues_with_changes(ui::Context<Sidebar>& cx) {
  issues_copying = true;
  tasks::start_view_task(
      cx,
      [base = issues, changes = std::exchange(issue_changes_waiting, {})] {
        return std::pair{base, sidebar::issues_with_changes(*base, changes)};
      },
      [](Sidebar& s, std::pair<std::shared_ptr<const sidebar::SidebarIssues>, std::shared_ptr<const sidebar::SidebarIssues>> made,
         ui::Context<Sidebar>& scx) {
        s.issues_copying = false;
        // An answer that replaced the list meanwhile began after the changes, so it has them.
        if (s.issues == made.first && made.second) {
          ui::release_in_background(std::exchange(s.issues, std::move(made.second)));
          s.issues_revision = sidebar::next_list_revision();
          scx.notify();
        }
        ui::release_in_background(std::move(made.first));
        // Changes made while the copy was made go into the next, or in place once no page holds
        // the list.
        if (!s.issues) s.issue_changes_waiting.clear();
        if (s.issue_changes_waiting.empty()) return;
        if (s.issues.use_count() > 1) return s.copy_issues_with_changes(scx);
        for (const auto& entry : std::exchange(s.issue_changes_waiting, {}))
          if (sidebar::upsert_listed_issue(s.issues, entry)) s.issues_revision = sidebar::next_list_revision();
        scx.notify();
      })
      .detach();
}

}  // namespace views::sidebar

namespace views::sidebar {

std::string free_terminal_label(const records::FreeTerminal& terminal) {
  return ::text::path_label_with_detail(terminal.folder, terminal.tool);
}

void Sidebar::close_terminal(const records::FreeTerminal& terminal, ui::Window& window, ui::Context<Sidebar>& cx) {
  spawn_host_call([id = terminal.id,
                 closed = records::ClosedEntry::Terminal{free_terminal_label(terminal), terminal.folder}](
                    const api::client::Client& api) { return sidebar::send_close_terminal(api, id, closed); },
                window, cx);
  state::changes::bump(state::changes::ChangeTopic::terminals);
}

void Sidebar::close_free_terminal_with_confirm(const records::FreeTerminal& terminal, ui::Window& window, ui::Context<Sidebar>& cx) {
  if (!terminal.tool) return close_terminal(terminal, window, cx);
  // Something runs in it: closing stops it, so ask first.
  dialogs::open_confirm({"Close terminal " + free_terminal_label(terminal) + "?",
                         *terminal.tool + " is running in it. Closing the terminal stops it.", "Close terminal"},
                        [weak = cx.weak_view(), terminal](ui::Window& w, ui::App& app) {
                          (void)weak.update_in(app, w, [&](Sidebar& s, ui::Context<Sidebar>& scx) {
                            s.close_terminal(terminal, w, scx);
                          });
                        },
                        window);
}

void Sidebar::make_space_from_free_terminal(std::string terminal_id, ui::Window& window, ui::Context<Sidebar>& cx) {
  views::run_host_call(
      api_,
      [id = std::move(terminal_id), workspace = current_workspace()](const api::client::Client& api) {
        return post_free_terminal_space(api, id, workspace);
      },
      [](Sidebar& s, core::Result<records::FreeTerminalSpace> answer, ui::Window& w,
         ui::Context<Sidebar>& scx) { s.finish_make_terminal_a_space(std::move(answer), w, scx); },
      window, cx);
}

void Sidebar::finish_make_terminal_a_space(core::Result<records::FreeTerminalSpace> made, ui::Window& window,
                                         ui::Context<Sidebar>& cx) {
  // Nothing was made: the terminal stays as it is and the lists have nothing new to fetch.
  if (!made) return notify_failure(window, "Not made a space", made.error());
  state::changes::bump(state::changes::ChangeTopic::terminals);
  complete_host_call(nullptr, window, cx);
  // The terminal is now a space: its page is the one shown, and the sidebar's selection.
  select_and_open_page(page_location::Space{made->space_id}, false, cx);
}

}  // namespace views::sidebar
