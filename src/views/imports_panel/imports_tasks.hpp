#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "api/client_spaces.hpp"
#include "records/imports.hpp"
#include "ui/ui.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"

// What the imports panel knows of the projects other agent tools on the host can hand over, and
// the two background calls that change it: asking the host what there is, and importing the
// ticked rows. Every text the user needs is shown in the panel; neither call posts a notice.
namespace views::tasks::imports {

enum class ImportRowState : std::uint8_t { Idle = 0, Importing = 1, Imported = 2, Failed = 3 };

struct ImportRow {
  ImportRowState state = ImportRowState::Idle;
  std::string status_text;  // the new space's id once imported, the reason once failed
  records::ImportableProject project;
  std::vector<std::string> notes;  // what the host said of the import
  std::uint32_t tabs_opened = 0;
  std::uint32_t agents_resumed = 0;
  bool checked = true;
  bool operator==(const ImportRow&) const = default;
};

struct Loaded {
  bool operator==(const Loaded&) const = default;
};
struct Loading {
  bool operator==(const Loading&) const = default;
};
using LoadState = std::variant<Loaded, Loading, std::string>;  // the failure text

inline constexpr std::string_view kOlderHost = "This host's server is older than this app and cannot import. Update vasdel there.";
inline constexpr std::string_view kAskFailed = "Could not ask the host what herdr and paseo have: ";
inline constexpr std::string_view kNoOutcome = "The host did not say how it went";
inline constexpr std::string_view kNotImported = "Not imported";

struct ImportsPanelState {
  std::vector<records::ImportTool> tools;
  std::vector<ImportRow> rows;
  std::vector<records::ImportSource> sources;
  std::optional<records::ImportResult> last_result;
  std::uint32_t added_count = 0;
  bool open_sessions = true;
  bool resume_agents = true;
  LoadState load_state = Loading{};
  std::optional<std::string> workspace_id;  // where imported projects go; the host chooses without

  bool busy() const;
};

// What the panel tells its owners after every import answer: the first imported row's project
// path and space id, or nothing when no row is imported.
struct ImportsPanelEvent {
  std::optional<std::pair<std::string, std::string>> imported;
  bool operator==(const ImportsPanelEvent&) const = default;
};

}  // namespace views::tasks::imports

namespace views::imports_panel {
// The projects not yet spaces, each taken over as a new ticked row, in host order.
std::vector<tasks::imports::ImportRow> collect_projects_to_add(std::vector<records::ImportableProject> projects);
}  // namespace views::imports_panel

namespace views::tasks::imports {

// The host's answer to "what can be imported": the projects not yet spaces become ticked rows,
// both options turn on. A 404 says the host is too old; another failure says why; a failure keeps
// the rows shown.
void apply_setup_imports(ImportsPanelState& panel, core::Result<records::SetupImports> answer);
// The host's answer to an import: each importing row is marked imported or failed by the outcome
// with its path (the first such), or failed by the call's error.
ImportsPanelEvent apply_import_result(ImportsPanelState& panel, core::Result<records::ImportResult> answer);

// "Open their sessions"; "Resume their agents" only changes while sessions open.
void toggle_open_sessions(ImportsPanelState& panel);
void toggle_resume_agents(ImportsPanelState& panel);

// The request an import sends: the ticked rows that are not imported or importing (now marked
// importing, their old texts dropped), in row order. None when no row qualifies.
struct ImportRequest {
  std::vector<std::string> paths;
  std::optional<std::string> workspace_id;
  bool open_sessions = false;
  bool resume_agents = false;
};
// The positions of the rows checked for import that are neither imported nor importing yet.
std::vector<std::size_t> collect_selected_sources(const std::vector<ImportRow>& rows);
std::optional<ImportRequest> begin_import(ImportsPanelState& panel);
// The rows at `positions` (each inside `rows`) turn importing, a text they carried dropped, even
// one already importing; their paths, in the positions' order, are what the import sends.
std::vector<std::string> start_selected_sources(std::span<const std::size_t> positions, std::vector<ImportRow>& rows);

// ---- the panel's tasks ----

template <typename V>
concept ShowsImports = requires(V& v) {
  { v.imports_panel() } -> std::same_as<ImportsPanelState&>;
};

// Asks the host what can be imported; nothing while an import runs. The rows shown stay until
// the answer.
template <ShowsImports V>
void refresh_sources(V& v, ui::Context<V>& cx, api::client::Client api) {
  ImportsPanelState& panel = v.imports_panel();
  if (panel.busy()) return;
  if (!std::holds_alternative<Loaded>(panel.load_state)) panel.load_state = Loading{};
  cx.notify();
  run_host_call(
      std::move(api),
      [](const api::client::Client& api) { return api::client::get_setup_imports(api); },
      [](V& view, core::Result<records::SetupImports> answer, ui::Context<V>& vcx) {
        apply_setup_imports(view.imports_panel(), std::move(answer));
        vcx.notify();
      },
      cx);
}

// Imports the ticked rows; one import at a time. The panel emits an `ImportsPanelEvent` after the
// answer.
template <ShowsImports V>
void import_selected(V& v, ui::Context<V>& cx, api::client::Client api) {
  ImportsPanelState& panel = v.imports_panel();
  if (panel.busy()) return;
  auto request = begin_import(panel);
  if (!request) return;
  cx.notify();
  run_host_call(
      std::move(api),
      [request = std::move(*request)](const api::client::Client& api) {
        return api::client::import_projects(api, request.paths, request.workspace_id, request.open_sessions,
                                            request.resume_agents);
      },
      [](V& view, core::Result<records::ImportResult> answer, ui::Context<V>& vcx) {
        auto event = apply_import_result(view.imports_panel(), std::move(answer));
        vcx.notify();
        vcx.emit(std::move(event));
      },
      cx);
}

}  // namespace views::tasks::imports
