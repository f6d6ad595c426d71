#include "views/imports_panel/imports_tasks.hpp"

#include <algorithm>

#include "api/failure.hpp"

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

}  // namespace views::imports_panel

namespace views::tasks::imports {

bool ImportsPanelState::busy() const {
  return std::any_of(rows.begin(), rows.end(), [](const ImportRow& r) { return r.state == ImportRowState::Importing; });
}

void apply_setup_imports(ImportsPanelState& panel, core::Result<records::SetupImports> answer) {
  if (!answer) {
    const core::HostApiError* host = answer.error().host_error();
    if (host && host->http_status() == 404)
      panel.load_state = std::string(kOlderHost);
    else
      // A parser's words ("EOF while parsing a string at line 1") tell the user nothing.
      panel.load_state = std::string(kAskFailed) + api::load_failure_reason(answer.error()) + ".";
    return;
  }
  records::SetupImports& setup = *answer;
  panel.added_count = static_cast<std::uint32_t>(
      std::count_if(setup.projects.begin(), setup.projects.end(), [](const records::ImportableProject& p) { return p.added; }));
  panel.rows = imports_panel::collect_projects_to_add(std::move(setup.projects));
  panel.tools.clear();
  if (!panel.rows.empty())
    for (auto& tool : setup.tools)
      if (tool.projects != 0) panel.tools.push_back(std::move(tool));
  panel.sources = std::move(setup.sources);
  panel.last_result = std::move(setup.last);
  panel.open_sessions = true;
  panel.resume_agents = true;
  panel.load_state = Loaded{};
}

ImportsPanelEvent apply_import_result(ImportsPanelState& panel, core::Result<records::ImportResult> answer) {
  for (ImportRow& row : panel.rows) {
    if (row.state != ImportRowState::Importing) continue;
    if (!answer) {
      row.state = ImportRowState::Failed;
      row.status_text = std::string(kNotImported) + ": " + api::shown_error_text(answer.error());
      continue;
    }
    const auto& outcomes = answer->projects;
    auto it = std::find_if(outcomes.begin(), outcomes.end(),
                           [&](const records::ImportOutcome& o) { return o.path == row.project.path; });
    if (it == outcomes.end()) {
      row.state = ImportRowState::Failed;
      row.status_text = std::string(kNoOutcome);
    } else if (it->status == "imported") {
      row.state = ImportRowState::Imported;
      row.status_text = it->space_id.value_or("");
      row.notes = it->notes;
      row.tabs_opened = it->tabs;
      row.agents_resumed = it->agents;
    } else {
      row.state = ImportRowState::Failed;
      row.status_text = it->error.value_or(std::string(kNotImported));
    }
  }
  if (answer) panel.last_result = std::move(*answer);
  ImportsPanelEvent event;
  for (const ImportRow& row : panel.rows) {
    if (row.state == ImportRowState::Imported) {
      event.imported = std::make_pair(row.project.path, row.status_text);
      break;
    }
  }
  return event;
}

void toggle_open_sessions(ImportsPanelState& panel) { panel.open_sessions = !panel.open_sessions; }

void toggle_resume_agents(ImportsPanelState& panel) {
  if (panel.open_sessions) panel.resume_agents = !panel.resume_agents;
}

std::vector<std::string> start_selected_sources(std::span<const std::size_t> positions, std::vector<ImportRow>& rows) {
  std::vector<std::string> paths;
  paths.reserve(positions.size());
  for (const std::size_t i : positions) {
    ImportRow& row = rows[i];
    row.state = ImportRowState::Importing;
    row.status_text.clear();
    paths.push_back(row.project.path);
  }
  return paths;
}

std::vector<std::size_t> collect_selected_sources(const std::vector<ImportRow>& rows) {
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ImportRow& row = rows[i];
    if (row.checked && row.state != ImportRowState::Imported && row.state != ImportRowState::Importing) chosen.push_back(i);
  }
  return chosen;
}

std::optional<ImportRequest> begin_import(ImportsPanelState& panel) {
  const std::vector<std::size_t> chosen = collect_selected_sources(panel.rows);
  if (chosen.empty()) return std::nullopt;
  ImportRequest request;
  request.paths = start_selected_sources(chosen, panel.rows);
  request.workspace_id = panel.workspace_id;
  request.open_sessions = panel.open_sessions;
  request.resume_agents = panel.resume_agents && panel.open_sessions;
  return request;
}

}  // namespace views::tasks::imports
