/*
 * Filters, merges and flattens the host's lists of conversations, agents, issues, documents,
 * spaces and vault entries, and ranks a tab's panes by urgency. Vector results follow the order of
 * the input. Some functions return copies, others pointers into the caller's lists, which hold
 * only while those lists stay alive and unchanged. The walks over space trees, listings and vault
 * entries keep their position in a cursor object: a step function gives one item and advances it.
 * For trees and vault entries a collecting function runs the steps to the end, and the step calls
 * that collector again for nested children.
 */
#include "records/record_walks.hpp"

#include "records/documents.hpp"
#include "records/vault.hpp"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace records {

namespace {

// Counts the records first so the result is allocated once, then appends them group by group. The
// group keys are dropped, and the callable decides how a record is duplicated.
template <typename Record, typename Copy>
std::vector<Record> flatten_groups(const std::vector<std::pair<std::string, std::vector<Record>>>& groups, Copy copy) {
  std::size_t n = 0;
  for (const auto& group : groups) n += group.second.size();
  std::vector<Record> out;
  out.reserve(n);
  for (const auto& group : groups)
    for (const auto& record : group.second) out.push_back(copy(record));
  return out;
}

}  // namespace

// Matches the one space id exactly, so conversations in child spaces are left out; the functions
// taking a set of ids can cover a whole tree.
std::vector<ConversationSummary> ConversationSummary::collect_for_space(const std::vector<ConversationSummary>& conversations,
                                                                        std::string_view space_id) {
  std::vector<ConversationSummary> out;
  for (const auto& c : conversations)
    if (c.space_id == space_id) out.push_back(c.clone_record_twin());
  return out;
}

std::vector<ShellAgent> ShellAgent::collect_for_space(const std::vector<ShellAgent>& agents, std::string_view space_id) {
  std::vector<ShellAgent> out;
  for (const auto& a : agents)
    if (a.space_id == space_id) out.push_back(a.clone_record());
  return out;
}

std::vector<IssueEntry> IssueEntry::collect_from_groups(
    const std::vector<std::pair<std::string, std::vector<IssueEntry>>>& groups) {
  return flatten_groups(groups, [](const IssueEntry& issue) { return issue.clone_record(); });
}

std::vector<DocumentEntry> DocumentEntry::collect_from_groups(
    const std::vector<std::pair<std::string, std::vector<DocumentEntry>>>& groups) {
  return flatten_groups(groups, [](const DocumentEntry& document) { return document; });
}

// Adds up list sizes without comparing paths, so a path written by two conversations counts twice.
std::uint64_t ConversationSummary::count_written_paths(std::span<const ConversationSummary> conversations,
                                                       const std::unordered_set<std::string>& space_ids) {
  std::uint64_t total = 0;
  for (const auto& c : conversations)
    if (space_ids.contains(c.space_id)) total += c.written_paths.size();
  return total;
}

// An empty id set selects nothing; it does not mean "no filter".
std::vector<ConversationSummary> ConversationSummary::select_in_scope(std::span<const ConversationSummary> conversations,
                                                 const std::unordered_set<std::string>& space_ids) {
  std::vector<ConversationSummary> out;
  for (const auto& c : conversations)
    if (space_ids.contains(c.space_id)) out.push_back(c);
  return out;
}

std::vector<ShellAgent> ShellAgent::select_in_scope(std::span<const ShellAgent> agents,
                                                    const std::unordered_set<std::string>& space_ids) {
  std::vector<ShellAgent> out;
  for (const auto& a : agents)
    if (space_ids.contains(a.space_id)) out.push_back(a);
  return out;
}

std::vector<ConversationSummary> ConversationSummary::select_open_terminals(std::span<const ConversationSummary> conversations,
                                                       const std::unordered_set<std::string>& space_ids) {
  std::vector<ConversationSummary> out;
  for (const auto& c : conversations)
    if (c.terminal_open && space_ids.contains(c.space_id)) out.push_back(c);
  return out;
}

// Merges by pointer first and copies only the survivors, so the result no longer depends on either
// input list.
std::vector<ConversationSummary> ConversationSummary::merge_in_scope(std::span<const ConversationSummary> first,
                                                std::span<const ConversationSummary> second,
                                                const std::unordered_set<std::string>& space_ids) {
  std::vector<const ConversationSummary*> merged;
  merge_in_scope(first, second, space_ids, merged);
  std::vector<ConversationSummary> out;
  out.reserve(merged.size());
  for (const auto* c : merged) out.push_back(*c);
  return out;
}

// Appends to the output without clearing it. The pointers lead into both inputs, so those must
// outlive the output's use. Where both lists hold an id, the entry from the first wins; repeats
// within one list are kept.
void ConversationSummary::merge_in_scope(std::span<const ConversationSummary> first,
                                         std::span<const ConversationSummary> second,
                                         const std::unordered_set<std::string>& space_ids,
                                         std::vector<const ConversationSummary*>& out) {
  std::unordered_set<std::string_view> first_ids;
  // Collects ids from the whole first list, in scope or not: if it holds "a" outside the scope, an
  // in-scope "a" from the second list is still dropped. The ids serve only to filter the second
  // list, so an empty one skips the work.
  if (!second.empty())
    for (const auto& c : first) first_ids.insert(c.id);
  for (const auto& c : first)
    if (space_ids.contains(c.space_id)) out.push_back(&c);
  for (const auto& c : second)
    if (!first_ids.contains(c.id) && space_ids.contains(c.space_id)) out.push_back(&c);
}

// The result follows the order of the conversations, not of the ids. Unknown ids add nothing, and
// an id given twice does not give its conversation twice.
std::vector<ConversationSummary> ConversationSummary::collect_by_ids(std::span<const ConversationSummary> conversations,
                                                                    std::span<const std::string> ids) {
  std::vector<ConversationSummary> out;
  for (const auto& c : conversations)
    if (std::ranges::find(ids, c.id) != ids.end()) out.push_back(c.clone_record_twin());
  return out;
}

std::vector<std::string> DocumentEntry::collect_document_titles(const std::vector<DocumentEntry>& documents) {
  std::vector<std::string> out;
  for (const auto& d : documents)
    if (d.kind == DocumentKind::Document) out.push_back(d.title);
  return out;
}

std::vector<std::string> DocumentEntry::collect_workspace_document_titles(const std::vector<DocumentEntry>& documents,
                                                           const std::optional<std::string>& workspace) {
  std::vector<std::string> out;
  // No workspace gives no titles, rather than the titles of every workspace.
  if (!workspace) return out;
  for (const auto& d : documents)
    if (d.kind == DocumentKind::Document && d.workspace_id == *workspace) out.push_back(d.title);
  return out;
}

// The space's own id counts as inside its tree, and the search stops at the first match.
bool SpaceSummary::has_id_in_tree(const SpaceSummary& space, std::string_view id) {
  if (space.id == id) return true;
  return std::any_of(space.children.begin(), space.children.end(),
                     [&](const SpaceSummary& child) { return has_id_in_tree(child, id); });
}

void SpaceSummary::insert_tree_tab_ids(std::span<const SpaceSummary> trees, std::set<std::string>& ids) {
  // A level's tabs, then each space's children: the set is the same as walking each space before
  // its children.
  insert_tab_ids({}, trees, {}, ids);
  // The recursion ends at spaces without children, where the span is empty and both loops do
  // nothing.
  for (const auto& space : trees) SpaceSummary::insert_tree_tab_ids(space.children, ids);
}

std::pair<std::string, std::string> SpaceSummary::pair_with_text(const SpaceSummary& space, const std::string& text) {
  return {space.id, text};
}

// Returns the entry of the given spaces whose tree holds the target, not the target's own space:
// with A listed and B a child of A, target B gives A. The first match wins, and null means no
// listed space holds it.
const SpaceSummary* IssueEntry::find_listed_space_step(std::span<const SpaceSummary* const> spaces,
                                                       std::span<const std::pair<std::string, std::string>> listed,
                                                       std::string_view target) {
  for (const auto* s : spaces) {
    // Listing is checked on the top space alone, by the first half of each pair; an unlisted space
    // is skipped even if the target is inside it.
    if (std::ranges::none_of(listed, [&](const auto& p) { return p.first == s->id; })) continue;
    if (s->id == target) return s;
    const auto inside = SpaceSummary::collect_tree_refs(s->children);
    if (std::ranges::any_of(inside, [&](const SpaceSummary* c) { return c->id == target; })) return s;
  }
  return nullptr;
}

// Takes the tabs of the given spaces only, without entering their children; the set drops ids that
// occur in more than one source.
void SpaceSummary::insert_tab_ids(std::span<const TabSummary> first, std::span<const SpaceSummary> spaces,
                                  std::span<const TabSummary> last, std::set<std::string>& ids) {
  for (const auto& tab : first) ids.insert(tab.id);
  for (const auto& space : spaces)
    for (const auto& tab : space.tabs) ids.insert(tab.id);
  for (const auto& tab : last) ids.insert(tab.id);
}

// A conversation with no steps is not done. That needs its own test, because all_of is true for an
// empty range.
bool conversation_done(const ConversationSummary& conversation) {
  return conversation.activity == AgentActivity::Idle && !conversation.steps.empty() &&
         std::all_of(conversation.steps.begin(), conversation.steps.end(), [](const auto& s) { return s.done; }) &&
         !conversation.attention;
}

std::uint8_t TabSummary::lowest_pane_rank(std::span<const PaneSummary> panes,
                                          std::span<const ConversationSummary> conversations, std::uint8_t start) {
  return TabSummary::lowest_pane_rank(
      panes,
      [&](const PaneSummary& pane) {
        // A pane without a conversation, or with one absent from the list, can't count as done and
        // so keeps rank 5 if it is idle.
        if (!pane.conversation_id) return false;
        const auto it = std::find_if(conversations.begin(), conversations.end(),
                                     [&](const auto& conv) { return conv.id == *pane.conversation_id; });
        return it != conversations.end() && conversation_done(*it) && !it->seen;
      },
      start);
}

// A lower rank is more urgent, from 0 for blocked to 4 for done but not seen, with 5 for other
// idle panes. The start value is an upper bound, so a result can be passed on to the next call:
// start 3 with a single pane of rank 4 stays 3.
std::uint8_t TabSummary::lowest_pane_rank(std::span<const PaneSummary> panes,
                                          const std::function<bool(const PaneSummary&)>& done_not_seen,
                                          std::uint8_t start) {
  std::uint8_t rank = start;
  for (const auto& pane : panes) {
    if (!pane.activity) continue;
    std::uint8_t c = 5;
    switch (*pane.activity) {
      case AgentActivity::Blocked: c = 0; break;
      case AgentActivity::Working: c = 1; break;
      case AgentActivity::Idle:
        // Waiting is tested before done, so the callback runs only for idle panes that are neither
        // queued nor waiting on background work.
        if (pane.waiting && pane.waiting->kind == WaitingKind::Queued) c = 2;
        else if (pane.waiting && pane.waiting->kind == WaitingKind::Background) c = 3;
        else if (done_not_seen(pane)) c = 4;
        break;
    }
    rank = std::min(rank, c);
  }
  return rank;
}

// Searches the three runs in argument order and returns a copy of the first request link, so the
// result does not depend on the issues staying alive.
std::optional<IssueLink::Pr> IssueEntry::next_pr_link(std::span<const IssueEntry> first,
                                                      std::span<const IssueEntry> middle,
                                                      std::span<const IssueEntry> last) {
  for (auto run : {first, middle, last})
    for (const auto& issue : run)
      for (const auto& link : issue.links)
        if (const auto* pr = std::get_if<IssueLink::Pr>(static_cast<const IssueLink::variant*>(&link))) return *pr;
  return std::nullopt;
}

// Gives each space before its descendants: for A with children B and C, followed by D, the steps
// give A, B, C, D, then nothing.
std::optional<const SpaceSummary*> SpaceSummary::next_tree_ref(TreeRefWalk& walk) {
  // Pending descendants must run out first, since taking the next space replaces them.
  if (walk.sub_at < walk.sub.size()) return walk.sub[walk.sub_at++];
  if (walk.next >= walk.spaces.size()) return std::nullopt;
  const SpaceSummary& space = walk.spaces[walk.next++];
  // The space itself at once; its children's trees are given before the next space.
  walk.sub = collect_tree_refs(space.children);
  walk.sub_at = 0;
  return &space;
}

// Recurses through the step function, once for each level of nesting. The pointers refer to the
// spaces in the tree, so changing a children list can invalidate them.
std::vector<const SpaceSummary*> SpaceSummary::collect_tree_refs(std::span<const SpaceSummary> spaces) {
  std::vector<const SpaceSummary*> out;
  TreeRefWalk walk{spaces};
  while (const auto ref = next_tree_ref(walk)) out.push_back(*ref);
  return out;
}

std::unordered_set<std::string> SpaceSummary::collect_tree_ids(const SpaceSummary& space) {
  std::unordered_set<std::string> ids;
  for (const auto* s : flatten_tree(space)) ids.insert(s->id);
  return ids;
}

bool SpaceSummary::tree_contains(const SpaceSummary& space, std::string_view id) {
  return find_in_tree(id, space) != nullptr;
}

// Looks only at the spaces it is given and does not descend, so a caller wanting nested
// repositories must flatten the trees first. A space without git data is skipped, as is a linked
// worktree.
std::vector<SpaceSummary::IdName> SpaceSummary::select_repository_roots(std::span<const SpaceSummary* const> spaces) {
  std::vector<IdName> out;
  for (const auto* s : spaces)
    if (s->kind != SpaceKind::Brain && s->git && s->git->is_root && !s->git->linked_worktree) out.emplace_back(s->id, s->name);
  return out;
}

// Grouped trees come before ungrouped ones, and flattening them lets a repository nested at any
// depth become a candidate.
std::vector<SpaceSummary::IdName> SpaceSummary::collect_start_candidates(const SpaceListing& listing) {
  std::vector<const SpaceSummary*> refs;
  for (const auto& g : listing.groups) std::ranges::copy(collect_tree_refs(g.spaces), std::back_inserter(refs));
  std::ranges::copy(collect_tree_refs(listing.ungrouped), std::back_inserter(refs));
  return select_repository_roots(refs);
}

// Gives top-level spaces only, listing by listing. The ungrouped spaces act as one more group
// after the last: groups of 2 and 0 spaces with 1 ungrouped give the two, pass over the empty
// group, then give the one.
std::optional<const SpaceSummary*> SpaceListing::next_listed_space(ListedSpaceWalk& walk) {
  while (walk.listing < walk.listings.size()) {
    const SpaceListing& listing = *walk.listings[walk.listing];
    const bool ungrouped = walk.group >= listing.groups.size();
    // Must refer to the listing's own vector, not a copy, because the next line returns a pointer
    // into it.
    const auto& spaces = ungrouped ? listing.ungrouped : listing.groups[walk.group].spaces;
    if (walk.space < spaces.size()) return &spaces[walk.space++];
    // The position restarts for each group; otherwise the next group's first spaces would be
    // missed.
    walk.space = 0;
    if (ungrouped) {
      ++walk.listing;
      walk.group = 0;
    } else {
      ++walk.group;
    }
  }
  return std::nullopt;
}

std::optional<std::string> VaultEntry::next_file_path(FilePathWalk& walk) {
  // A loop rather than a single test, because a folder without files leaves the buffer empty and
  // the walk must go on to the next entry.
  while (walk.sub_at >= walk.sub.size()) {
    if (walk.next >= walk.entries.size()) return std::nullopt;
    const VaultEntry& entry = walk.entries[walk.next++];
    // Whatever is not a file is read as a folder below, so a new kind of entry needs its own
    // branch here or std::get throws.
    if (const auto* file = std::get_if<File>(&entry)) return file->path;
    // A folder gives its files' paths, not its own.
    walk.sub = collect_file_paths(std::get<Folder>(entry).children);
    walk.sub_at = 0;
  }
  // Moving the string out is fine because the position advances with it and no slot is read twice.
  return std::move(walk.sub[walk.sub_at++]);
}

// Paths come out as the files record them, with no folder name joined on: file a, then a folder
// holding b and c, gives a, b, c.
std::vector<std::string> VaultEntry::collect_file_paths(const std::vector<VaultEntry>& entries) {
  std::vector<std::string> out;
  FilePathWalk walk{entries};
  while (auto path = next_file_path(walk)) out.push_back(std::move(*path));
  return out;
}

}  // namespace records
