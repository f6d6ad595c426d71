#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "records/imports.hpp"
#include "ui/ui.hpp"
#include "views/import_status.hpp"

// Brings the projects that herdr and paseo already know on the host in as spaces: a row with a
// tick box per importable project, the choice to reopen their sessions and resume their agents,
// and one request for the ticked ones; each row then shows how it went. Shown by the onboarding
// (`settings_mode` false) and by the app settings' import section (true).
namespace views::imports_panel {

enum class ImportsLoadState : std::uint8_t { Loading, Loaded, Failed };

// One importable project: its status line's facts (`ImportRow`), its name and its tick.
struct ProjectRow {
  ImportRow row;
  std::string name;
  std::string space_id;  // once imported (may be empty)
  bool ticked = true;
};

// After each run's answer: the first imported row's path and space id, if any.
struct RunFinished {
  std::optional<std::string> path;
  std::optional<std::string> space_id;
};

// The rows that a run sends: ticked, and waiting or failed.
std::vector<std::size_t> collect_selected_sources(const std::vector<ProjectRow>& rows);
// "Import from herdr / paseo" and the line under it.
std::string panel_title(const std::vector<std::string>& tool_names, const std::vector<records::ImportSource>& sources);
// What a source says when it offers nothing to import.
std::string describe_source(const records::ImportSource& source);
// "Last import …: 3 imported, 1 failed · 2 tabs opened".
std::string describe_last(const records::ImportResult& last, std::int64_t now_ms);

class ImportsPanel {
 public:
  static constexpr std::string_view kTypeName = "ImportsPanel";

  ImportsPanel(api::client::Client api, std::optional<std::string> workspace_id, bool settings_mode,
               ui::Context<ImportsPanel>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<ImportsPanel>& cx);

  void refresh_sources(ui::Context<ImportsPanel>& cx);
  void run(ui::Context<ImportsPanel>& cx);
  void toggle_row(std::size_t index, ui::Context<ImportsPanel>& cx);
  void toggle_open_sessions(ui::Context<ImportsPanel>& cx);
  void toggle_resume_agents(ui::Context<ImportsPanel>& cx);
  void set_workspace(std::optional<std::string> workspace_id) { workspace_id_ = std::move(workspace_id); }

  void apply_setup_imports(core::Result<records::SetupImports> answer, ui::Context<ImportsPanel>& cx);
  void apply_import_result(core::Result<records::ImportResult> answer, ui::Context<ImportsPanel>& cx);

  ImportsLoadState load_state() const { return state_; }
  const std::string& failure() const { return failure_; }
  const std::vector<ProjectRow>& rows() const { return rows_; }
  std::size_t source_count() const { return rows_.size(); }
  bool open_sessions() const { return open_sessions_; }
  bool resume_agents() const { return resume_agents_; }

 private:
  bool importing() const;
  ui::AnyElement render_rows(ui::Context<ImportsPanel>& cx);
  ui::AnyElement render_option_row(std::string id, std::string title, std::string description, bool ticked,
                                   bool enabled, bool last, void (ImportsPanel::*toggle)(ui::Context<ImportsPanel>&),
                                   ui::Context<ImportsPanel>& cx);

  api::client::Client api_;
  std::optional<std::string> workspace_id_;
  bool settings_mode_ = false;
  std::vector<std::string> tool_names_;
  std::vector<ProjectRow> rows_;
  std::vector<records::ImportSource> sources_;
  std::optional<records::ImportResult> last_;
  std::size_t spaces_already_ = 0;
  bool open_sessions_ = true;
  bool resume_agents_ = true;
  ImportsLoadState state_ = ImportsLoadState::Loading;
  std::string failure_;
};

}  // namespace views::imports_panel
