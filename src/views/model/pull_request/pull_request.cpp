#include "views/model/pull_request/pull_request.hpp"

#include <algorithm>

#include "views/model/strings/name_order.hpp"
#include "views/model/pulls/pulls_order.hpp"

namespace state::pull_request {

FileTreeLevel group_file_paths(const std::vector<records::PullRequestFileEntry>& files,
                               std::optional<std::span<const std::size_t>> shown) {
  FileTreeLevel root;
  const std::size_t count = shown ? shown->size() : files.size();
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t i = shown ? (*shown)[n] : n;
    if (i >= files.size()) continue;
    std::string_view path = files[i].path;
    FileTreeLevel* level = &root;
    for (auto slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/')) {
      if (slash > 0) level = &level->folders[std::string(path.substr(0, slash))];
      path.remove_prefix(slash + 1);
    }
    level->files.emplace_back(std::string(path), i);
  }
  return root;
}

std::vector<FileNode> build_file_nodes(const std::vector<std::pair<std::string, std::size_t>>& entries,
                                       const std::vector<records::PullRequestFileEntry>& files) {
  std::vector<FileNode> out;
  out.reserve(entries.size());
  for (const auto& [name, index] : entries)
    out.push_back({name, index < files.size() ? files[index].path : name, index});
  return out;
}

namespace {

// Sorts the nodes of one kind (all folders or all files) by name as the tree orders them: each
// name lower-cased once rather than at every comparison, which for ten thousand files is most of
// the tree's making.
template <typename Node>
void sort_by_tree_name(std::vector<Node>& nodes) {
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) keys.emplace_back(views::order::strings::lower_full(nodes[i].name), i);
  std::ranges::stable_sort(keys, [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return nodes[a.second].name < nodes[b.second].name;
  });
  std::vector<Node> sorted;
  sorted.reserve(nodes.size());
  for (const auto& key : keys) sorted.push_back(std::move(nodes[key.second]));
  nodes = std::move(sorted);
}

}  // namespace

FolderNode folder_entries(const FileTreeLevel& level, std::string_view prefix,
                          const std::vector<records::PullRequestFileEntry>& files) {
  FolderNode node;
  node.folders.reserve(level.folders.size());
  for (const auto& [name, sub] : level.folders) node.folders.push_back(build_folder_entry(name, sub, prefix, files));
  sort_by_tree_name(node.folders);
  node.files = build_file_nodes(level.files, files);
  sort_by_tree_name(node.files);
  return node;
}

FolderNode build_folder_entry(const std::string& name, const FileTreeLevel& level, std::string_view prefix,
                              const std::vector<records::PullRequestFileEntry>& files) {
  std::string joined = name;
  const FileTreeLevel* inner = &level;
  while (inner->files.empty() && inner->folders.size() == 1) {
    joined += "/" + inner->folders.begin()->first;
    inner = &inner->folders.begin()->second;
  }
  std::string path = prefix.empty() ? joined : std::string(prefix) + "/" + joined;
  FolderNode node = folder_entries(*inner, path, files);
  node.name = std::move(joined);
  node.path = std::move(path);
  return node;
}

FolderNode build_file_tree(const std::vector<records::PullRequestFileEntry>& files,
                           std::optional<std::span<const std::size_t>> shown) {
  return folder_entries(group_file_paths(files, shown), "", files);
}

std::uint64_t estimate_diff_rows(const records::PullRequestFileEntry& file, records::DiffLayout layout) {
  const std::uint64_t n = layout == records::DiffLayout::Unified
                              ? file.changed_lines()
                              : std::max<std::uint64_t>(file.additions, file.deletions);
  const std::uint64_t k = std::max<std::uint64_t>(1, (n + 39) / 40);
  return n + 7 * k;
}

DiffBodyPlan plan_file_body(const records::PullRequestFileEntry& file, bool collapsed, const CachedDiff* cached,
                            records::DiffLayout layout) {
  if (collapsed) return {};
  if (file.binary) return {DiffBodyKind::Message, "Binary file not shown.", 0};
  if (cached) {
    if (cached->failure) return {DiffBodyKind::Message, *cached->failure, 0};
    if (cached->has_rows) return {DiffBodyKind::Rows, "", 0};
    return {DiffBodyKind::Message,
            file.status == records::FileChangeStatus::Renamed ? "Renamed without changes." : "No changes to show.", 0};
  }
  return {DiffBodyKind::Pending, "", estimate_diff_rows(file, layout)};
}

}  // namespace state::pull_request

namespace state::pull_request {

namespace {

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
        case records::PullRequestStatus::Draft: row.is_draft = true; break;
        case records::PullRequestStatus::Merged: row.state = "MERGED"; break;
        case records::PullRequestStatus::Closed: row.state = "CLOSED"; break;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string pull_request_space(const std::vector<records::PullRequestGroup>& groups, std::string_view space_id,
                               std::string_view holder_id, std::uint32_t number) {
  const auto lists = [number](const records::PullRequestGroup& group) {
    return std::ranges::any_of(group.pull_requests, [number](const auto& pr) { return pr.number == number; });
  };
  for (const auto& group : groups)
    if (group.space_id == space_id && lists(group)) return group.space_id;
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
