#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The status line under a project row of the imports panel: where it was found and what importing
// it brings in, "Importing…", what the finished import brought in, or why it failed.
namespace state::imports {

enum class ImportRowState : std::uint8_t { waiting, importing, imported, failed };

struct ImportRow {
  ImportRowState state = ImportRowState::waiting;
  std::string failure;
  std::vector<std::string> sources;
  std::string path;
  std::string kind;  // "worktree" for a git worktree
  std::uint32_t tabs = 0;
  std::uint32_t agents = 0;
  std::vector<std::string> notes;
  std::uint32_t tabs_opened = 0;
  std::uint32_t agents_resumed = 0;
};

std::string describe_import_row(const ImportRow& row);

}  // namespace state::imports
