#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "records/imports.hpp"
#include "ui/ui.hpp"
#include "views/imports_panel/imports_tasks.hpp"

// Brings the projects that herdr and paseo already know on the host in as spaces: a row with a
// tick box per importable project, the choice to reopen their sessions and resume their agents,
// and one request for the ticked ones; each row then shows how it went. Shown by the onboarding
// (`settings_mode` false) and by the app settings' import section (true). What it knows is
// `views::tasks::imports`; the view makes the two host calls and applies their answers. After each import
// answer it emits a `tasks::imports::ImportsPanelEvent`.
namespace views::imports_panel {

using tasks::imports::ImportRow;
using tasks::imports::ImportRowState;

enum class ImportsLoadState : std::uint8_t { Loading, Loaded, Failed };

// The names of the tools that hold at least one project, in order.
std::vector<std::string> tools_with_projects(const std::vector<records::ImportTool>& tools);
// "Import from herdr / paseo": the tools that list something, else the sources' tools.
std::string panel_title(const std::vector<records::ImportTool>& tools, const std::vector<records::ImportSource>& sources);
// What a source offers as lines of the panel: its tool, what it says when it offers nothing to
// import, and "Looked at" with its paths (empty when it has none).
struct ImportSourceLines {
  std::string tool;
  std::string status;
  std::string detail;
  bool operator==(const ImportSourceLines&) const = default;
};
// "Last import 3h ago: 3 imported, 1 failed · 2 tabs opened".
std::string describe_last(const records::ImportResult& last, std::int64_t now_ms);
// The status line under a project row: where it was found and what importing it brings in,
// "Importing…", what the finished import brought in, or why it failed.
std::string describe_import_row(const ImportRow& row);

class ImportsPanel {
 public:
  static constexpr std::string_view kTypeName = "ImportsPanel";

  ImportsPanel(api::client::Client api, std::optional<std::string> workspace_id, bool settings_mode,
               ui::Context<ImportsPanel>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<ImportsPanel>& cx);

  // Asks the host what can be imported; nothing while an import runs. The rows shown stay until
  // the answer.
  void refresh_sources(ui::Context<ImportsPanel>& cx);
  // Imports the ticked rows; one import at a time. The panel emits an `ImportsPanelEvent` after
  // the answer.
  void import_selected(ui::Context<ImportsPanel>& cx);
  // The "imports-run" button: an import run of the ticked rows (`import_selected`).
  void run(ui::Context<ImportsPanel>& cx);
  // A project row's description: its place and sources, or how its import went
  // (`describe_import_row`).
  static std::string describe_row(const ImportRow& row) { return describe_import_row(row); }
  // The host's answer to "what can be imported": the projects not yet spaces become ticked rows,
  // both options turn on. A 404 says the host is too old; another failure says why; a failure
  // keeps the rows shown.
  void apply_sources(ui::Context<ImportsPanel>& cx, core::Result<records::SetupImports> answer);
  // Sends the load in the background; its answer comes back to `apply_sources` on the UI
  // thread, unless the panel is gone by then.
  void await_setup_imports(ui::Context<ImportsPanel>& cx);
  // Sends the import run in the background; its answer comes back to `apply_import_result`.
  void await_import_result(tasks::imports::ImportRequest request, ui::Context<ImportsPanel>& cx);
  // The host's answer to an import: each importing row is marked imported or failed by the
  // outcome with its path (the first such), or failed by the call's error; then the event names
  // the first imported row.
  void apply_import_result(ui::Context<ImportsPanel>& cx, core::Result<records::ImportResult> answer);
  // The rows at `positions` (each inside `rows`) turn importing, a text they carried dropped, even
  // one already importing; their paths, in the positions' order, are what the import sends.
  static std::vector<std::string> mark_sources_busy(std::span<const std::uint64_t> positions, std::vector<ImportRow>& rows);
  void toggle_row(std::size_t index, ui::Context<ImportsPanel>& cx);
  void toggle_open_sessions(ui::Context<ImportsPanel>& cx);
  void toggle_resume_agents(ui::Context<ImportsPanel>& cx);
  // The workspace imported projects join; the panel is not loaded again.
  void set_target_workspace(std::optional<std::string> workspace_id) { state_.workspace_id = std::move(workspace_id); }

  tasks::imports::ImportsPanelState& imports_panel() { return state_; }
  const tasks::imports::ImportsPanelState& state() const { return state_; }
  ImportsLoadState load_state() const;
  // The failure's text while the last load failed.
  std::string failure() const;
  const std::vector<tasks::imports::ImportRow>& rows() const { return state_.rows; }
  std::size_t source_count() const { return state_.rows.size(); }
  // What each import tool holds, one row a tool in the given order: its name, what it holds and,
  // when it named any, the folders it looked at; 3 px apart inside, 1 rem above and below, a
  // line between rows.
  // The lines of one source's row, drawn when no project is importable.
  static ImportSourceLines describe_source(const records::ImportSource& source);
  static std::vector<ui::AnyElement> render_import_rows(const std::vector<records::ImportSource>& sources, ui::App& app);

 private:
  ui::AnyElement render_rows(ui::Context<ImportsPanel>& cx);
  // One row per importable project, appended to `out` (whose new length it returns) and named
  // by its running index `start` + position: its name, the line for its state, and a tick box (or
  // the "Imported" / "Failed" tag); a click ticks or unticks it. The row whose running index is
  // the last of `total` draws no separator.
  static std::size_t render_project_rows(std::span<const tasks::imports::ImportRow> projects, std::size_t start,
                                         std::size_t total, ui::Context<ImportsPanel>& cx,
                                         std::vector<ui::AnyElement>& out);
  ui::AnyElement render_option_row(std::string id, std::string title, std::string description, bool ticked,
                                   bool enabled, bool last, void (ImportsPanel::*toggle)(ui::Context<ImportsPanel>&),
                                   ui::Context<ImportsPanel>& cx);

  api::client::Client api_;
  bool settings_mode_ = false;
  tasks::imports::ImportsPanelState state_;
};

}  // namespace views::imports_panel
