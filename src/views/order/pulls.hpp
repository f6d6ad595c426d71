#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "records/chat.hpp"
#include "records/checks.hpp"
#include "records/pulls.hpp"

// The orders behind pull requests, their checks and files, and the conversation's messages.
namespace views::order::pulls {

// Check positions by the records' state rank (failed, cancelled, running, queued, passed,
// skipped); a state's checks keep the host's order. Moves positions, not the checks.
std::vector<std::size_t> order_checks_by_state(std::span<const records::PullRequestCheck> checks);

struct LogMatch {
  std::uint32_t step = 0;  // the step's number
  std::size_t line = 0;    // the line's place in that step, from 0
  bool operator==(const LogMatch&) const = default;
};
// The lines holding the query, trimmed and compared with A to Z folded only; steps in order.
std::vector<LogMatch> find_log_matches(std::span<const records::CheckLogStep> steps, std::string_view query);

// A node of a changed-files tree, as the orders see it.
struct TreeName {
  std::string_view name;  // the last path component, or the folder's own name
  bool folder = false;
};
// Folders before files; then names ignoring case, and the exact bytes between case twins.
bool is_tree_node_before(const TreeName& a, const TreeName& b);

// Placed threads of each file in turn (files as the list shows them), by line (none counting 0).
std::vector<const records::PullRequestThread*> list_threads_for_navigation(
    std::span<const std::string> file_paths, std::span<const records::PullRequestThread> threads);

// Each person once, by e-mail ignoring case, in order of first appearance.
std::vector<const records::CommitPerson*> collect_commit_authors(std::span<const records::PullRequestCommitEntry> commits);

// A group of written files outside the space folder.
struct WrittenGroup {
  std::string label;
  std::string folder;
  std::vector<std::pair<std::string, std::string>> files;  // (name, path)
  bool operator==(const WrittenGroup&) const = default;
};
// Groups by label and each group's files by name, both ignoring case.
void sort_groups(std::vector<WrittenGroup>& groups);

}  // namespace views::order::pulls

namespace views::order::chat {

// The messages of one conversation by sequence number; equal numbers keep their id order.
std::vector<const records::ChatMessage*> messages_in_order(const std::map<std::string, records::ChatMessage>& messages);

}  // namespace views::order::chat
