// The root view's command palette: what it is opened with, and running what it chose.
#include <algorithm>

#include "api/client_issues.hpp"
#include "api/failure.hpp"
#include "views/root/vasdel_app.hpp"
#include "views/root/app/app_walks.hpp"
#include "views/blocks/tips.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/workbench/workbench.hpp"

namespace views {

namespace {

// The issues of the workspaces shown, and why some could not be listed.
struct PaletteIssues {
  std::vector<records::IssueEntry> issues;
  std::optional<std::string> failure;
};

}  // namespace

void VasdelApp::collect_space_ids(std::span<const records::SpaceSummary> spaces, std::set<std::string>& ids) {
  for (const auto& space : spaces) ids.insert(space.id);
}

void VasdelApp::toggle_palette(PaletteMode mode, ui::Window& window, ui::Context<VasdelApp>& cx) {
  if (palette_) return close_palette(window, cx);
  open_palette(mode, window, cx);
}

void VasdelApp::open_palette(PaletteMode mode, ui::Window& window, ui::Context<VasdelApp>& cx) {
  ui::App& app = cx.app();
  const sidebar::Sidebar& sidebar = sidebar_.read(app);
  palette::PaletteInputs inputs;
  // Every listed space: all workspaces' while the sidebar shows them all.
  auto spaces = app::listed_spaces(sidebar, std::nullopt);
  collect_space_ids(spaces, inputs.shown_space_ids);
  for (auto& space : spaces) inputs.spaces.push_back(std::move(space));
  // A copy of the sidebar's conversations, in its order.
  inputs.conversations = sidebar.conversations();
  // The documents are the sidebar's copy, each with where it sits in its folders.
  for (auto& d : sidebar.document_palette_entries())
    inputs.documents.push_back({std::move(d.id), std::move(d.title), std::move(d.location), d.updated_at});
  inputs.now = core::unix_millis(core::wall_now());
  inputs.all_workspaces_shown = sidebar.all_workspaces();
  inputs.command_for_id = &VasdelApp::command_for_id;
  if (const auto& error = sidebar.conversations_error())
    inputs.unavailable.emplace_back(palette::EntryKind::Conversation, "Could not load conversations: " + *error + ".");
  // With no space listed because the sidebar could not load them (or the workspaces they live
  // in), a space searched for is not one that does not exist.
  if (const auto& error = sidebar.spaces_error(); error && inputs.spaces.empty())
    inputs.unavailable.emplace_back(palette::EntryKind::Space, *error);

  palette_subscription_.reset();
  auto view = cx.new_view<palette::Palette>(
      [&](ui::Context<palette::Palette>& pcx) { return palette::Palette(std::move(inputs), mode == PaletteMode::NewTab, window, pcx); });
  palette_subscription_ = cx.subscribe<palette::PaletteEvent>(
      view, [handle = window.handle()](VasdelApp& a, ui::View<palette::Palette>&, const palette::PaletteEvent& ev,
                                       ui::Context<VasdelApp>& acx) {
        if (ui::Window* w = acx.app().window(handle)) a.on_palette_event(ev, *w, acx);
      });
  palette_ = view;

  // The issues of the workspaces shown come from the host while the palette is open.
  std::vector<std::string> workspaces;
  if (sidebar.all_workspaces()) workspaces = sidebar.workspace_ids();
  else if (sidebar.current_workspace()) workspaces.push_back(*sidebar.current_workspace());
  view.update(app, [&](palette::Palette&, ui::Context<palette::Palette>& pcx) {
    palette_fetch_ = tasks::start_view_task(
        pcx,
        [api = api_, workspaces = std::move(workspaces)] {
          PaletteIssues answer;
          for (const auto& ws : workspaces) {
            auto found = api::client::list_issues(api, ws);
            if (found) answer.issues.insert(answer.issues.end(), found->begin(), found->end());
            else if (!answer.failure) answer.failure = api::load_failure_reason(found.error());
          }
          return answer;
        },
        [new_tab = mode == PaletteMode::NewTab](palette::Palette& p, PaletteIssues answer,
                                                ui::Context<palette::Palette>& ppcx) {
          p.add_entries(palette::build_issue_entries(answer.issues, new_tab), ppcx);
          // Some workspace's issues are missing: the issues found are listed, and the gap said.
          if (answer.failure)
            p.mark_unavailable(palette::EntryKind::Issue, "Could not load issues: " + *answer.failure + ".", ppcx);
        });
  });
  cx.notify();
}

void VasdelApp::on_palette_event(const palette::PaletteEvent& event, ui::Window& window, ui::Context<VasdelApp>& cx) {
  // The command is copied first: closing the palette releases the view that sent the event.
  std::optional<AppCommand> command;
  if (event.kind == palette::PaletteEvent::Kind::Run) command = event.command;
  close_palette(window, cx);
  if (command) run_command(std::move(*command), window, cx);
}

void VasdelApp::close_palette(ui::Window& window, ui::Context<VasdelApp>& cx) {
  if (!palette_) return;
  palette_subscription_.reset();
  palette_fetch_ = {};
  palette_.reset();
  focus_handle_.focus(window);
  // The workbench's pane had the keyboard before the palette took it: it takes it back.
  if (auto wb = page_.kind == ActivePage::Workbench ? page_.view.downcast<workbench::Workbench>() : std::nullopt)
    wb->update(cx.app(), [](workbench::Workbench& w, workbench::WorkbenchContext& wcx) { w.request_pane_focus(wcx); });
  cx.notify();
}

}  // namespace views
