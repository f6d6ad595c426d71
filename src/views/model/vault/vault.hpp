#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "records/vault.hpp"

// The vault as the client holds it (one tree per workspace, keyed "@" + workspace id + "/" +
// vault path) and the links of its markdown: wiki links rewritten as "wiki:" links before a text
// is drawn, and a clicked link turned back into a vault file, an outside address or nothing.
namespace state::vault {

struct VaultTreeNode {
  enum class Kind : std::uint8_t { Folder, File } kind = Kind::File;
  std::string key;
  std::string name;
  std::vector<VaultTreeNode> children;  // a folder's, in the host's order
  bool operator==(const VaultTreeNode&) const = default;

  // The root folder of a workspace: key "@" + id, named after the workspace.
  static VaultTreeNode make_workspace_root(std::string_view workspace_id, std::string_view workspace_name,
                                           const std::vector<records::VaultEntry>& entries);
  // "@" + id [+ "/" + path] as (id, path); none for a key without the "@".
  static std::optional<std::pair<std::string_view, std::string_view>> split_key(std::string_view key);
  // The children of the folder the "/" path leads to, folder names matched byte for byte; the
  // list itself for an empty path; none for a path that leads to no folder or to an empty one.
  static const std::vector<VaultTreeNode>* find_children(const std::vector<VaultTreeNode>& nodes,
                                                         std::string_view path);
};

// A deep copy of an entry tree: a file entry's path and name, a folder entry's path, name and its
// own entries, copied the same way.
std::vector<records::VaultEntry> clone_entry_tree(const std::vector<records::VaultEntry>& entries);

// The paths whose name ends in ".md" in any case, in order.
std::vector<std::string> keep_markdown_paths(std::vector<std::string> paths);
// The keys of every ".md" file (any case) of the trees, folders walked in order, depth first.
std::vector<std::string> markdown_file_keys(const std::vector<VaultTreeNode>& roots);

// Every [[name#section|label]] becomes [label](wiki:name) with the name's spaces as "%20".
std::string wiki_links_to_markdown(std::string_view text);

// What a clicked link of a vault document names: a vault file, an address outside the vault (as
// written), or nothing.
struct VaultLinkTarget {
  struct File {
    std::string path;
    bool operator==(const File&) const = default;
  };
  struct Outside {
    std::string link;
    bool operator==(const Outside&) const = default;
  };
  struct Unresolved {
    bool operator==(const Unresolved&) const = default;
  };
  std::variant<File, Outside, Unresolved> target = Unresolved{};
  bool operator==(const VaultLinkTarget&) const = default;
};
enum class ResolveMode : std::uint8_t { Relative, ByName };

VaultLinkTarget classify_link(std::string_view link, std::string_view current_path,
                              const std::vector<std::string>& files);
std::optional<std::string> resolve_link_path(std::string_view link, ResolveMode mode, std::string_view current_path,
                                             const std::vector<std::string>& files);
std::string strip_md_extension(std::string_view name);
// Empty and "." segments dropped, ".." applied; none when ".." climbs past the start.
std::optional<std::string> normalize_path(std::string_view path);

}  // namespace state::vault
