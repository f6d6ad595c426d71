#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "records/conversations.hpp"
#include "records/diffs.hpp"
#include "records/pref_docs.hpp"
#include "records/pulls.hpp"
#include "records/spaces.hpp"

// The pull request page's file tree (folders with chains of single folders merged, then files)
// and what each file's diff area shows before and after its diff is loaded.
namespace state::pull_request {

// One level of the changed files: sub-folders by name and the files here as (name, index into
// the request's file list).
struct FileTreeLevel {
  std::map<std::string, FileTreeLevel> folders;
  std::vector<std::pair<std::string, std::size_t>> files;
};
// The levels of the files' paths, split at "/": of every file, or of those at `shown` (indices
// into `files`, in the order given).
FileTreeLevel group_file_paths(const std::vector<records::PullRequestFileEntry>& files,
                               std::optional<std::span<const std::size_t>> shown = std::nullopt);

// One node of the sorted tree: a folder with its own sorted entries, or a file. Texts are copied
// in, so an entry stays valid after the request's file list changes.
struct TreeEntry {
  struct Folder {
    std::string name;  // "src/app" for a chain of single folders
    std::string path;
    std::vector<TreeEntry> children;
    bool operator==(const Folder&) const = default;
  };
  struct File {
    std::string name;  // the last path segment
    std::string path;  // the request's path, whole
    std::size_t file = 0;  // its index in the request's file list
    bool operator==(const File&) const = default;
  };
  std::variant<Folder, File> node;

  const std::string& name() const;
  const Folder* folder() const { return std::get_if<Folder>(&node); }
  const File* file() const { return std::get_if<File>(&node); }
  bool operator==(const TreeEntry&) const = default;
};

// Names ignoring case first, then their exact bytes between case twins. Folder and file entries
// are sorted apart (stably), so the kind plays no part here.
bool is_tree_node_before(const TreeEntry& a, const TreeEntry& b);

// The entries of a level whose own path is `prefix` (empty for the top): its folders, then its
// files, each run sorted with `is_tree_node_before`.
std::vector<TreeEntry> folder_entries(const FileTreeLevel& level, std::string_view prefix,
                                      const std::vector<records::PullRequestFileEntry>& paths);
// The folder `name` of the level at `prefix`: a chain of folders that hold no files and one folder
// merged into one entry named "a/b/c", its children those of the chain's last folder.
TreeEntry build_folder_entry(const std::string& name, const FileTreeLevel& level, std::string_view prefix,
                             const std::vector<records::PullRequestFileEntry>& paths);
// The folder entries of a level whose own path is `prefix`, one per folder of `folders` in its
// order (`build_folder_entry` each).
std::vector<TreeEntry> build_folder_nodes(const std::map<std::string, FileTreeLevel>& folders, std::string_view prefix,
                                          const std::vector<records::PullRequestFileEntry>& paths);
// The file entries of a level in the given order, with their full paths from the request.
std::vector<TreeEntry> build_file_nodes(const std::vector<std::pair<std::string, std::size_t>>& entries,
                                        const std::vector<records::PullRequestFileEntry>& files);
// The whole tree (of every file, or of those at `shown`): the top level's entries, at every
// level its folders, then its files.
std::vector<TreeEntry> build_file_tree(const std::vector<records::PullRequestFileEntry>& files,
                                       std::optional<std::span<const std::size_t>> shown = std::nullopt);

// What a file's diff area shows.
enum class DiffBodyKind : std::uint8_t { None, Message, Rows, Pending };
struct DiffBodyPlan {
  DiffBodyKind kind = DiffBodyKind::None;
  std::string message;
  std::uint64_t estimated_rows = 0;  // Pending: the placeholder's height in rows
  bool operator==(const DiffBodyPlan&) const = default;
};
// The page's cache entry for the file under the current view options.
struct CachedDiff {
  bool has_rows = false;
  std::optional<std::string> failure;
};
// Folded: nothing; binary: a message; cached: its rows, a message or its failure; else a
// placeholder as high as the diff is likely to be.
DiffBodyPlan plan_file_body(const records::PullRequestFileEntry& file, bool collapsed, const CachedDiff* cached,
                            records::DiffLayout layout);
// The placeholder's rows: the changed lines (the larger side in the split layout) and seven per
// 40 of them, at least seven.
std::uint64_t estimate_diff_rows(const records::PullRequestFileEntry& file, records::DiffLayout layout);

// The badges of a conversation's pull requests, one per reference in order: each looked up by
// its address among the loaded requests of every group (the first match decides), "OPEN",
// "MERGED" or "CLOSED" with the draft flag for an open draft; a request found nowhere, and every
// request while nothing is loaded, reads "OPEN".
std::vector<records::PullRequestBadge> collect_pr_states(const std::vector<records::OpenedPullRequest>& references,
                                                         const std::vector<records::PullRequestGroup>& groups);
// The space whose requests hold pull request `number` named from a row of `space_id` (held by
// `holder_id`: the repository's space of a worktree, the space itself otherwise), as the page of a
// request is asked for: `space_id` when its own group lists the number, else the space of the
// group whose request of that number is checked out in `space_id`, else `holder_id` when its group
// lists it; `space_id` when no group does (as while the requests load).
std::string pull_request_space(const std::vector<records::PullRequestGroup>& groups, std::string_view space_id,
                               std::string_view holder_id, std::uint32_t number);

// The badges of the pull requests a conversation opened; none when it opened none.
std::vector<records::PullRequestBadge> conversation_pr_rows(const std::vector<records::PullRequestGroup>& groups,
                                                            const records::ConversationSummary& conversation);

}  // namespace state::pull_request
