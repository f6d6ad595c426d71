/*
 * Turns a request's changed paths into the sorted tree its page lists, plans what each file's diff
 * area shows, and looks up linked requests among the loaded groups. For the tree,
 * `group_file_paths` nests the paths into levels; `folder_entries`, `build_folder_nodes` and
 * `build_folder_entry` then call one another down those levels, sorting each on the way. File
 * indices refer to the request's whole list even when a subset is shown. Nothing is kept between
 * calls, so results depend on the arguments alone.
 */
#include "views/model/pull_request/pull_request.hpp"

#include <algorithm>

#include "views/model/strings/name_order.hpp"

namespace state::pull_request {

// "src/a/x.cpp" at index 2 opens folder "src", then "a" inside it, and stores ("x.cpp", 2) there.
FileTreeLevel group_file_paths(const std::vector<records::PullRequestFileEntry>& files,
                               std::optional<std::span<const std::size_t>> shown) {
  FileTreeLevel root;
  const std::size_t count = shown ? shown->size() : files.size();
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t i = shown ? (*shown)[n] : n;
    // An index past the list is dropped, since the next line reads the list at it unchecked.
    if (i >= files.size()) continue;
    std::string_view path = files[i].path;
    FileTreeLevel* level = &root;
    for (auto slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/')) {
      // An empty segment opens no folder, so "/a//b" becomes file "b" in folder "a".
      if (slash > 0) level = &level->folders[std::string(path.substr(0, slash))];
      path.remove_prefix(slash + 1);
    }
    // `i` is the place in the full list, not in `shown`, so the entry can later find its path
    // there.
    level->files.emplace_back(std::string(path), i);
  }
  return root;
}

const std::string& TreeEntry::name() const {
  return std::visit([](const auto& entry) -> const std::string& { return entry.name; }, node);
}

namespace {

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

char ascii_lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; }

}  // namespace

// "README" sorts before "Readme": they tie once folded, and the byte 'E' is below 'e'.
bool is_tree_node_before(const TreeEntry& a, const TreeEntry& b) {
  const std::string& x = a.name();
  const std::string& y = b.name();
  // File names are nearly always ASCII: those are compared lower-cased in place, since a sort of
  // ten thousand names would otherwise lower-case two copies at every comparison.
  if (is_ascii(x) && is_ascii(y)) {
    const auto lower = [](char l, char r) {
      return static_cast<unsigned char>(ascii_lower(l)) < static_cast<unsigned char>(ascii_lower(r));
    };
    if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), lower)) return true;
    // Tells a greater name from a case twin. Without it "B" would reach the byte comparison
    // against "a" and sort first, because capitals have lower bytes.
    if (std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(), lower)) return false;
    return x < y;
  }
  // One name outside ASCII is enough to send both through the full lower-casing, so both sides are
  // folded by the same rule.
  const std::string lx = ::strings::lower_full(x);
  const std::string ly = ::strings::lower_full(y);
  if (lx != ly) return lx < ly;
  return x < y;
}

std::vector<TreeEntry> build_file_nodes(const std::vector<std::pair<std::string, std::size_t>>& entries,
                                        const std::vector<records::PullRequestFileEntry>& files) {
  std::vector<TreeEntry> out;
  out.reserve(entries.size());
  // An index outside the list leaves the bare name as the path, and the index is kept as given.
  for (const auto& [name, index] : entries)
    out.push_back({TreeEntry::File{name, index < files.size() ? files[index].path : name, index}});
  return out;
}

std::vector<TreeEntry> build_folder_nodes(const std::map<std::string, FileTreeLevel>& folders, std::string_view prefix,
                                          const std::vector<records::PullRequestFileEntry>& paths) {
  std::vector<TreeEntry> out;
  out.reserve(folders.size());
  for (const auto& [name, sub] : folders) out.push_back(build_folder_entry(name, sub, prefix, paths));
  return out;
}

std::vector<TreeEntry> folder_entries(const FileTreeLevel& level, std::string_view prefix,
                                      const std::vector<records::PullRequestFileEntry>& paths) {
  std::vector<TreeEntry> entries = build_folder_nodes(level.folders, prefix, paths);
  entries.reserve(entries.size() + level.files.size());
  // Sorting waits until chains are merged, so a folder is placed by its joined name such as
  // "src/app". The map's byte order would put "Zoo" before "app".
  std::ranges::stable_sort(entries, is_tree_node_before);
  auto files = build_file_nodes(level.files, paths);
  std::ranges::stable_sort(files, is_tree_node_before);
  // Folders come before files at every level.
  entries.insert(entries.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  return entries;
}

// With an empty prefix, "src" holding only "app", which holds main.cpp, becomes one entry named
// "src/app" whose child is main.cpp.
TreeEntry build_folder_entry(const std::string& name, const FileTreeLevel& level, std::string_view prefix,
                             const std::vector<records::PullRequestFileEntry>& paths) {
  std::string joined = name;
  const FileTreeLevel* inner = &level;
  // Stops at the first folder that holds a file, several folders or nothing at all. `inner` points
  // into the caller's level, so no folder is copied on the way down.
  while (inner->files.empty() && inner->folders.size() == 1) {
    joined += "/" + inner->folders.begin()->first;
    inner = &inner->folders.begin()->second;
  }
  std::string path = prefix.empty() ? joined : std::string(prefix) + "/" + joined;
  // The children take `path` as their prefix, so they must be built before the return moves it
  // away.
  auto children = folder_entries(*inner, path, paths);
  return {TreeEntry::Folder{std::move(joined), std::move(path), std::move(children)}};
}

std::vector<TreeEntry> build_file_tree(const std::vector<records::PullRequestFileEntry>& files,
                                       std::optional<std::span<const std::size_t>> shown) {
  // The empty prefix keeps a leading "/" off the top folders' paths.
  return folder_entries(group_file_paths(files, shown), "", files);
}

std::uint64_t estimate_diff_rows(const records::PullRequestFileEntry& file, records::DiffLayout layout) {
  const std::uint64_t n = layout == records::DiffLayout::Unified
                              ? file.changed_lines()
                              : std::max<std::uint64_t>(file.additions, file.deletions);
  // Blocks of 40 rounded up, at least one: in the split layout 100 additions and 20 deletions give
  // n = 100, k = 3 and 121 rows, and no changed lines still give 7.
  const std::uint64_t k = std::max<std::uint64_t>(1, (n + 39) / 40);
  return n + 7 * k;
}

// The order of the tests decides: folding hides even a binary file's message, a binary file
// ignores its cache entry, and a failure wins over rows. A null `cached` means nothing is loaded
// yet and gives the placeholder.
DiffBodyPlan plan_file_body(const records::PullRequestFileEntry& file, bool collapsed, const CachedDiff* cached,
                            records::DiffLayout layout) {
  if (collapsed) return {};
  if (file.binary) return {DiffBodyKind::Message, "Binary file not shown.", 0};
  if (cached) {
    if (cached->failure) return {DiffBodyKind::Message, *cached->failure, 0};
    if (cached->has_rows) return {DiffBodyKind::Rows, "", 0};
    // The diff has loaded but has no rows; a pure rename gets its own words.
    return {DiffBodyKind::Message,
            file.status == records::FileChangeStatus::Renamed ? "Renamed without changes." : "No changes to show.", 0};
  }
  return {DiffBodyKind::Pending, "", estimate_diff_rows(file, layout)};
}

}  // namespace state::pull_request

namespace state::pull_request {

namespace {

// The result points into `groups`, so it holds only while that list is unchanged; null when no
// request has the address.
const records::PullRequestSummary* find_by_url(const std::vector<records::PullRequestGroup>& groups,
                                               std::string_view url) {
  for (const auto& group : groups)
    for (const auto& request : group.pull_requests)
      if (request.url == url) return &request;
  return nullptr;
}

}  // namespace

std::vector<records::PullRequestBadge> collect_pr_states(const std::vector<records::OpenedPullRequest>& references,
                                                         const std::vector<records::PullRequestGroup>& groups) {
  std::vector<records::PullRequestBadge> rows;
  rows.reserve(references.size());
  for (const auto& reference : references) {
    records::PullRequestBadge row{reference.number, reference.url, "OPEN", false};
    if (const auto* found = find_by_url(groups, reference.url)) {
      switch (found->status) {
        case records::PullRequestStatus::Open: break;
        // A draft keeps the state "OPEN" and differs only by the flag.
        case records::PullRequestStatus::Draft: row.is_draft = true; break;
        // These words are matched exactly when `classify_pull_request` has no cached card, so a
        // change of spelling would make the request count as open.
        case records::PullRequestStatus::Merged: row.state = "MERGED"; break;
        case records::PullRequestStatus::Closed: row.state = "CLOSED"; break;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Each rule gets its own pass over all groups, so a stronger rule met in a late group still beats
// a weaker one met in an early group.
std::string pull_request_space(const std::vector<records::PullRequestGroup>& groups, std::string_view space_id,
                               std::string_view holder_id, std::uint32_t number) {
  const auto lists = [number](const records::PullRequestGroup& group) {
    return std::ranges::any_of(group.pull_requests, [number](const auto& pr) { return pr.number == number; });
  };
  for (const auto& group : groups)
    if (group.space_id == space_id && lists(group)) return group.space_id;
  // Answers with the listing group's space, not the checkout's: if "repo" lists number 7 and it is
  // checked out in "wt", asking from "wt" gives "repo".
  for (const auto& group : groups)
    for (const auto& pr : group.pull_requests)
      if (pr.number == number && pr.checkout && pr.checkout->space_id == space_id) return group.space_id;
  for (const auto& group : groups)
    if (group.space_id == holder_id && lists(group)) return group.space_id;
  return std::string(space_id);
}

std::vector<records::PullRequestBadge> conversation_pr_rows(const std::vector<records::PullRequestGroup>& groups,
                                                            const records::ConversationSummary& conversation) {
  return collect_pr_states(conversation.pull_requests, groups);
}

}  // namespace state::pull_request
