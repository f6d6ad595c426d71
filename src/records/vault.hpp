#pragma once

// The host's vault: a tree of folders and files, answered as a list of top-level entries.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "json/describe.hpp"

namespace records {

struct VaultEntry;
struct FilePathWalk;

namespace vault_entry {
struct Folder {
  std::string path;
  std::string name;
  std::vector<VaultEntry> children;
  bool operator==(const Folder&) const;
};
struct File {
  std::string path;
  std::string name;
  bool operator==(const File&) const = default;
};
}  // namespace vault_entry

struct VaultEntry : std::variant<vault_entry::Folder, vault_entry::File> {
  using variant::variant;
  using Folder = vault_entry::Folder;
  using File = vault_entry::File;
  // A copy of the next file's path, entry order; a folder gives its files' paths in place, not its own.
  static std::optional<std::string> next_file_path(FilePathWalk& walk);
  // The path of every file of a vault tree, depth first; folders give their files in place.
  static std::vector<std::string> collect_file_paths(const std::vector<VaultEntry>& entries);
  // The entry as it sits in the tree of every workspace: its path, and those below it at any
  // depth, become "@", the workspace id, "/" and the host's path; names stay. Defined with the
  // sidebar's document tree (views/sidebar/detail/host_lists).
  static VaultEntry root_in_workspace(const std::string& workspace_id, VaultEntry entry);
};

// Where a walk over a vault tree stands: the next entry and the paths of the folder being drained.
struct FilePathWalk {
  std::span<const VaultEntry> entries;
  std::size_t next = 0;
  std::vector<std::string> sub{};
  std::size_t sub_at = 0;
};

inline bool vault_entry::Folder::operator==(const Folder& other) const {
  return path == other.path && name == other.name && children == other.children;
}

}  // namespace records

namespace json {

template <>
inline constexpr auto description<records::vault_entry::Folder> =
    record("Folder", required("path", &records::vault_entry::Folder::path),
           required("name", &records::vault_entry::Folder::name),
           required("children", &records::vault_entry::Folder::children));
JSON_COMPILED_ONCE(records::vault_entry::Folder);

template <>
inline constexpr auto description<records::vault_entry::File> =
    record("File", required("path", &records::vault_entry::File::path),
           required("name", &records::vault_entry::File::name));
JSON_COMPILED_ONCE(records::vault_entry::File);

template <>
inline constexpr auto description<records::VaultEntry> =
    tagged<records::VaultEntry>("VaultEntry", "kind", "folder", "file");
JSON_COMPILED_ONCE(records::VaultEntry);

}  // namespace json
