/*
 * Picks the rows an import sends and keeps the panel's two options in step. Projects not yet added
 * become rows; begin_import selects the ticked ones that can still go, marks them importing and
 * returns the request. Selection and marking happen in one call, so a second call made right away
 * finds none of those rows left to send.
 */
#include "views/imports_panel/imports_tasks.hpp"

#include "views/imports_panel/imports_panel.hpp"

#include <algorithm>


namespace views::imports_panel {

std::vector<tasks::imports::ImportRow> collect_projects_to_add(std::vector<records::ImportableProject> projects) {
  std::vector<tasks::imports::ImportRow> rows;
  for (auto& project : projects) {
    if (project.added) continue;
    tasks::imports::ImportRow row;
    row.project = std::move(project);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::uint64_t> collect_selected_sources(const std::vector<tasks::imports::ImportRow>& rows, std::uint64_t base) {
  using tasks::imports::ImportRowState;
  std::vector<std::uint64_t> chosen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const tasks::imports::ImportRow& row = rows[i];
    // A failed row that is still ticked is chosen again, so it can be retried. With base 10 a
    // match at index 2 gives 12; begin_import passes 0 to index its own rows.
    if (row.checked && row.state != ImportRowState::Imported && row.state != ImportRowState::Importing) chosen.push_back(base + i);
  }
  return chosen;
}

}  // namespace views::imports_panel

namespace views::tasks::imports {

bool ImportsPanelState::busy() const {
  return std::any_of(rows.begin(), rows.end(), [](const ImportRow& r) { return r.state == ImportRowState::Importing; });
}

void toggle_open_sessions(ImportsPanelState& panel) { panel.open_sessions = !panel.open_sessions; }

void toggle_resume_agents(ImportsPanelState& panel) {
  if (panel.open_sessions) panel.resume_agents = !panel.resume_agents;
}

std::optional<ImportRequest> begin_import(ImportsPanelState& panel) {
  const std::vector<std::uint64_t> chosen = imports_panel::collect_selected_sources(panel.rows, 0);
  if (chosen.empty()) return std::nullopt;
  ImportRequest request;
  request.paths = imports_panel::ImportsPanel::mark_sources_busy(chosen, panel.rows);
  request.workspace_id = panel.workspace_id;
  request.open_sessions = panel.open_sessions;
  // Turning sessions off leaves resume_agents as it was, so the two are combined here.
  request.resume_agents = panel.resume_agents && panel.open_sessions;
  return request;
}

}  // namespace views::tasks::imports
