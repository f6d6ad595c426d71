/*
 * Records for two answers: what can be imported, and how a run went. `SetupImports` holds the
 * tools' findings, the projects on offer and, if there is one, the last run as an `ImportResult`,
 * the same record a new run answers with. Status and kind words stay free text. Most keys are
 * defaulted, so an answer that leaves them out still reads, with the members' initial values in
 * their place.
 */
#pragma once

// What the host found to import from other agent tools on its machine, and how an import went.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "json/json.hpp"

namespace api::records {

struct ImportSource {
  std::string tool;
  std::string status;
  std::vector<std::string> paths;
  std::optional<std::string> detail;
  // A count here and in `ImportTool`, but a list of records in `ImportResult` and `SetupImports`,
  // under the same JSON key "projects".
  std::uint32_t projects = 0;
  std::vector<std::string> missing_folders;
  bool operator==(const ImportSource&) const = default;
};

struct ImportTool {
  std::string tool;
  std::uint32_t projects = 0;
  bool operator==(const ImportTool&) const = default;
};

struct ImportableProject {
  // Texts, and several are possible for one project; not the `ImportSource` records that
  // `SetupImports::sources` holds.
  std::vector<std::string> sources;
  std::string name;
  std::string path;
  // Free text, not the `SpaceKind` enumeration, so an unlisted word is kept as it is.
  std::string kind;
  std::optional<std::string> branch;
  std::optional<std::string> repo_path;
  bool added = false;
  std::uint32_t tabs = 0;
  std::uint32_t agents = 0;
  bool operator==(const ImportableProject&) const = default;
};

struct ImportOutcome {
  std::string path;
  std::string name;
  std::string status;
  std::optional<std::string> space_id;
  // Belongs to this one project: outcomes are separate records, so one project can carry an error
  // while others in the same run do not.
  std::optional<std::string> error;
  std::uint32_t tabs = 0;
  std::uint32_t agents = 0;
  std::vector<std::string> notes;
  bool operator==(const ImportOutcome&) const = default;
};

// One import run; also the answer of POST "/api/setup/imports".
struct ImportResult {
  // A double holds whole numbers exactly up to 2^53, about 9.0e15, while present-day times are
  // near 1.7e12, so no millisecond is lost.
  double at = 0;  // milliseconds since the Unix epoch
  std::vector<ImportOutcome> projects;
  // The totals are read as sent and not added up from `projects`; code that edits the list has to
  // adjust them itself.
  std::uint32_t imported = 0;
  std::uint32_t failed = 0;
  std::uint32_t tabs = 0;
  std::uint32_t agents = 0;
  bool operator==(const ImportResult&) const = default;
};

// The answer of GET "/api/setup/imports".
struct SetupImports {
  std::vector<ImportSource> sources;
  std::vector<ImportTool> tools;
  std::vector<ImportableProject> projects;
  // None is different from a run with no projects, which is a present `ImportResult` with an empty
  // list and zero counts.
  std::optional<ImportResult> last;
  bool operator==(const SetupImports&) const = default;
};

}  // namespace api::records

// Only `tool` and `status` have to be there; a source without "projects" reads as 0 and one
// without "missingFolders" as an empty list.
template <>
inline constexpr auto json::description<api::records::ImportSource> = json::record(
    "ImportSource",
    json::required("tool", &api::records::ImportSource::tool),
    json::required("status", &api::records::ImportSource::status),
    json::defaulted("paths", &api::records::ImportSource::paths),
    json::defaulted("detail", &api::records::ImportSource::detail),
    json::defaulted("projects", &api::records::ImportSource::projects),
    json::defaulted("missingFolders", &api::records::ImportSource::missing_folders));

template <>
inline constexpr auto json::description<api::records::ImportTool> = json::record(
    "ImportTool",
    json::required("tool", &api::records::ImportTool::tool),
    json::required("projects", &api::records::ImportTool::projects));

// The first four keys identify the project and are required. Leaving out "added" reads as false,
// so such a project counts as not yet added.
template <>
inline constexpr auto json::description<api::records::ImportableProject> = json::record(
    "ImportableProject",
    json::required("sources", &api::records::ImportableProject::sources),
    json::required("name", &api::records::ImportableProject::name),
    json::required("path", &api::records::ImportableProject::path),
    json::required("kind", &api::records::ImportableProject::kind),
    json::defaulted("branch", &api::records::ImportableProject::branch),
    json::defaulted("repoPath", &api::records::ImportableProject::repo_path),
    json::defaulted("added", &api::records::ImportableProject::added),
    json::defaulted("tabs", &api::records::ImportableProject::tabs),
    json::defaulted("agents", &api::records::ImportableProject::agents));

template <>
inline constexpr auto json::description<api::records::ImportOutcome> = json::record(
    "ImportOutcome",
    json::required("path", &api::records::ImportOutcome::path),
    json::required("name", &api::records::ImportOutcome::name),
    json::required("status", &api::records::ImportOutcome::status),
    json::defaulted("spaceId", &api::records::ImportOutcome::space_id),
    json::defaulted("error", &api::records::ImportOutcome::error),
    json::defaulted("tabs", &api::records::ImportOutcome::tabs),
    json::defaulted("agents", &api::records::ImportOutcome::agents),
    json::defaulted("notes", &api::records::ImportOutcome::notes));

// Every key is defaulted, so even an empty object reads as a run, with `at` 0. That value is the
// start of 1970 and better taken as "no time given" than shown as a date.
template <>
inline constexpr auto json::description<api::records::ImportResult> = json::record(
    "ImportResult",
    json::defaulted("at", &api::records::ImportResult::at),
    json::defaulted("projects", &api::records::ImportResult::projects),
    json::defaulted("imported", &api::records::ImportResult::imported),
    json::defaulted("failed", &api::records::ImportResult::failed),
    json::defaulted("tabs", &api::records::ImportResult::tabs),
    json::defaulted("agents", &api::records::ImportResult::agents));

// An empty object is a valid answer too: three empty lists and no last run.
template <>
inline constexpr auto json::description<api::records::SetupImports> = json::record(
    "SetupImports",
    json::defaulted("sources", &api::records::SetupImports::sources),
    json::defaulted("tools", &api::records::SetupImports::tools),
    json::defaulted("projects", &api::records::SetupImports::projects),
    json::defaulted("last", &api::records::SetupImports::last));
