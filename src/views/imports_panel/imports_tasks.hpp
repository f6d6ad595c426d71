#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "api/client_spaces.hpp"
#include "records/imports.hpp"
#include "ui/ui.hpp"

// What the imports panel knows of the projects other agent tools on the host can hand over, and
// the steps that pick the rows an import sends. Every text the user needs is shown in the panel;
// neither of its host calls posts a notice.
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
// The positions, counted from base, of the rows checked for import that are neither imported nor
// importing yet.
std::vector<std::uint64_t> collect_selected_sources(const std::vector<tasks::imports::ImportRow>& rows, std::uint64_t base);
}  // namespace views::imports_panel

namespace views::tasks::imports {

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
std::optional<ImportRequest> begin_import(ImportsPanelState& panel);

}  // namespace views::tasks::imports
