#pragma once

// What the host found to import from other agent tools on its machine, and how an import went.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace api::records {

struct ImportSource {
  std::string tool;
  std::string status;
  std::vector<std::string> paths;
  std::optional<std::string> detail;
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
  std::vector<std::string> sources;
  std::string name;
  std::string path;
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
  std::optional<std::string> error;
  std::uint32_t tabs = 0;
  std::uint32_t agents = 0;
  std::vector<std::string> notes;
  bool operator==(const ImportOutcome&) const = default;
};

// One import run; also the answer of POST "/api/setup/imports".
struct ImportResult {
  double at = 0;  // milliseconds since the Unix epoch
  std::vector<ImportOutcome> projects;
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
  std::optional<ImportResult> last;
  bool operator==(const SetupImports&) const = default;
};

}  // namespace api::records
