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

// The context panel's split of an agent's written files: those under the agent's folder with their
// path below it, and the others by folder for its lists.
struct OutsideFile {
  std::string name;
  std::string path;
  bool operator==(const OutsideFile&) const = default;
};
struct OutsideGroup {
  std::string folder;
  std::string display;
  std::vector<OutsideFile> files;
  bool operator==(const OutsideGroup&) const = default;
};
struct WrittenSplit {
  // (relative path, full path) of the files under the root, in input order.
  std::vector<std::pair<std::string, std::string>> inside;
  std::vector<OutsideGroup> outside;
};
// A written path as the lists compare it: backslashes become "/" and trailing "/" go.
std::string normalise_written_path(std::string path);
// Backslashes become "/", trailing "/" go, repeats are dropped; files under `root` keep their
// relative path; the others are grouped by folder (ordered by folder, files by name), each
// group's display name relative to `second_root` when it lies under it, else with the host's
// `home` folder shown as "~".
WrittenSplit split_written_files(const std::vector<std::string>& paths, std::string_view root,
                                 const std::optional<std::string>& second_root,
                                 const std::optional<std::string>& home = std::nullopt);

}  // namespace state::written_files
