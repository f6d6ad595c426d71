/*
 * Pairs plain value records with tables that map their members to JSON keys, so a member and its
 * key have to be changed together. SetupImports is the outermost record: it gathers the sources,
 * tools and projects and, when there is one, an ImportResult, which in turn holds a list of
 * ImportOutcome. Nothing here computes or checks anything, so agreement between a list and the
 * counts beside it is up to whoever fills them in.
 */
#pragma once

// What the host found to import from other agent tools on its machine, and how an import went.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "json/json.hpp"

namespace records {

// Here projects is a number, while in ImportResult and SetupImports the member of that name is a
// list.
struct ImportSource {
  std::string tool;
  // Plain text rather than an enum, so the type admits any word and code that branches on it needs
  // a case for words it does not know.
  std::string status;
  std::vector<std::string> paths;
  std::optional<std::string> detail;
  std::uint32_t projects = 0;
  std::vector<std::string> missing_folders;
  // Compares the vectors element by element, so the same paths in another order make two sources
  // unequal.
  bool operator==(const ImportSource&) const = default;
};

struct ImportTool {
  std::string tool;
  std::uint32_t projects = 0;
  bool operator==(const ImportTool&) const = default;
};

struct ImportableProject {
  std::vector<std::string> sources;
  std::string name;
  std::string path;
  std::string kind;
  // None and an empty string are different values here and compare unequal.
  std::optional<std::string> branch;
  std::optional<std::string> repo_path;
  bool added = false;
  std::uint32_t tabs = 0;
  std::uint32_t agents = 0;
  bool operator==(const ImportableProject&) const = default;
};

// The type does not tie status, space_id and error together: both optionals can be set or empty at
// once, so test each one before reading it.
struct ImportOutcome {
  std::string path;
  std::string name;
  std::string status;
  std::optional<std::string> space_id;
  std::optional<std::string> error;
  std::uint32_t tabs = 0;
  std::uint32_t agents = 0;
  std::vector<std::string> notes;
  bool operator==(const ImportOutcome&) const = default;
};

// One import run; also the answer of POST "/api/setup/imports".
struct ImportResult {
  // A double holds whole milliseconds exactly up to 2^53. A NaN here would make a result unequal
  // even to itself.
  double at = 0;  // milliseconds since the Unix epoch
  std::vector<ImportOutcome> projects;
  // This count and the three after it are stored, not derived from the list: appending an outcome
  // with tabs = 3 leaves the run's own tabs as it was.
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
  // None is distinct from a run that is present with an empty list and zero counts.
  std::optional<ImportResult> last;
  bool operator==(const SetupImports&) const = default;
};

}  // namespace records

// An explicit specialization has to be declared before its first use, so the tables of the element
// types stand ahead of those of ImportResult and SetupImports, which contain them.
template <>
inline constexpr auto json::description<records::ImportSource> = json::record(
    "ImportSource",
    json::required("tool", &records::ImportSource::tool),
    json::required("status", &records::ImportSource::status),
    json::defaulted("paths", &records::ImportSource::paths),
    json::defaulted("detail", &records::ImportSource::detail),
    json::defaulted("projects", &records::ImportSource::projects),
    json::defaulted("missingFolders", &records::ImportSource::missing_folders));
JSON_COMPILED_ONCE(records::ImportSource);

// The count is required here, whereas the ImportSource table marks its own projects as defaulted.
template <>
inline constexpr auto json::description<records::ImportTool> = json::record(
    "ImportTool",
    json::required("tool", &records::ImportTool::tool),
    json::required("projects", &records::ImportTool::projects));
JSON_COMPILED_ONCE(records::ImportTool);

template <>
inline constexpr auto json::description<records::ImportableProject> = json::record(
    "ImportableProject",
    json::required("sources", &records::ImportableProject::sources),
    json::required("name", &records::ImportableProject::name),
    json::required("path", &records::ImportableProject::path),
    json::required("kind", &records::ImportableProject::kind),
    json::defaulted("branch", &records::ImportableProject::branch),
    json::defaulted("repoPath", &records::ImportableProject::repo_path),
    json::defaulted("added", &records::ImportableProject::added),
    json::defaulted("tabs", &records::ImportableProject::tabs),
    json::defaulted("agents", &records::ImportableProject::agents));
JSON_COMPILED_ONCE(records::ImportableProject);

template <>
inline constexpr auto json::description<records::ImportOutcome> = json::record(
    "ImportOutcome",
    json::required("path", &records::ImportOutcome::path),
    json::required("name", &records::ImportOutcome::name),
    json::required("status", &records::ImportOutcome::status),
    json::defaulted("spaceId", &records::ImportOutcome::space_id),
    json::defaulted("error", &records::ImportOutcome::error),
    json::defaulted("tabs", &records::ImportOutcome::tabs),
    json::defaulted("agents", &records::ImportOutcome::agents),
    json::defaulted("notes", &records::ImportOutcome::notes));
JSON_COMPILED_ONCE(records::ImportOutcome);

// No key of this table is required, unlike path, name and status in each outcome it lists.
template <>
inline constexpr auto json::description<records::ImportResult> = json::record(
    "ImportResult",
    json::defaulted("at", &records::ImportResult::at),
    json::defaulted("projects", &records::ImportResult::projects),
    json::defaulted("imported", &records::ImportResult::imported),
    json::defaulted("failed", &records::ImportResult::failed),
    json::defaulted("tabs", &records::ImportResult::tabs),
    json::defaulted("agents", &records::ImportResult::agents));
JSON_COMPILED_ONCE(records::ImportResult);

template <>
inline constexpr auto json::description<records::SetupImports> = json::record(
    "SetupImports",
    json::defaulted("sources", &records::SetupImports::sources),
    json::defaulted("tools", &records::SetupImports::tools),
    json::defaulted("projects", &records::SetupImports::projects),
    json::defaulted("last", &records::SetupImports::last));
JSON_COMPILED_ONCE(records::SetupImports);
