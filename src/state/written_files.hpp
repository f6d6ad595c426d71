#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The paths agents wrote, as the host reports them (from Windows or Unix-like machines alike),
// made into what the views show: a path below a root folder, a path shortened against the home
// folder, and an agent's written files split into those inside the space's folder and the others
// grouped by folder. Every function first turns backslashes into "/"; comparisons are bytewise.
namespace state::written_files {

// The path below `root`; none when the path is not strictly inside it. A root made only of
// slashes counts as empty, which contains nothing.
std::optional<std::string> relative_to(std::string_view root, std::string_view path);

// "~" for the home folder itself, "~/..." below it, else the normalised path.
std::string display_path(std::string_view path, const std::optional<std::string>& home);

struct FolderGroup {
  std::string display;  // the folder as shown; empty for bare file names
  std::string folder;   // normalised
  std::vector<std::pair<std::string, std::string>> files;  // (name, path as given)
  bool operator==(const FolderGroup&) const = default;
};
struct WrittenFiles {
  std::vector<std::pair<std::string, std::string>> inside;  // (relative, path as given), input order
  std::vector<FolderGroup> groups;                          // by display, files by name, both without case
  bool operator==(const WrittenFiles&) const = default;
};

// Empty paths and repeats (after normalising) are dropped.
WrittenFiles group_paths(const std::vector<std::string>& paths, const std::optional<std::string>& root,
                         const std::optional<std::string>& home);

}  // namespace state::written_files
