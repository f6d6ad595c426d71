/*
 * Computes what the documents view shows from records the caller already holds; nothing here asks
 * the host or keeps state between calls. The agents' part first maps the brain spaces in view to
 * their workspace names, then filters conversations and terminal agents by that map, orders them
 * by tab and counts them. The documents' part works on lists kept per workspace, from which it
 * derives linked documents, palette entries and drop positions. Only apply_change_read writes to
 * those lists. The find functions return pointers into the caller's lists, which hold only until
 * those lists change.
 */
#include "records/workspaces.hpp"
#include "views/sidebar/detail/documents_rules.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "views/sidebar/detail/agent_refs.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"
#include "views/model/document_tree/document_tree.hpp"
#include "views/model/spaces/space_records.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar::documents {

namespace {

using SpaceScope = std::unordered_map<std::string, std::optional<std::string>>;

// Maps a brain space's id to the name of its workspace. Being a key is what puts a space in view;
// the value is only a label, and it is empty for the current workspace or when no name is known.
SpaceScope brain_scope(const BrainScope& scope) {
  SpaceScope out;
  if (scope.all_workspaces) {
    std::map<std::string_view, std::string_view> names;
    records::WorkspaceSummary::extend_id_to_name_map(scope.workspaces, names);
    for (const auto& [workspace_id, listing] : scope.workspace_listings) {
      // A listing whose workspace is not among the summaries still takes part, only without a
      // name.
      const auto name = names.find(workspace_id);
      records::SpaceSummary::index_brain_spaces_by_id(listing.ungrouped,
                                      name == names.end() ? std::nullopt : std::optional<std::string>(name->second), out);
    }
    return out;
  }
  // No listing loaded gives an empty map, which collect_brain_agents answers with no agents and
  // zero counts.
  if (!scope.current_listing) return out;
  for (const auto& space : scope.current_listing->ungrouped)
    if (space.kind == records::SpaceKind::Brain) {
      out.emplace(space.id, std::nullopt);
      // Outside the all-workspaces mode only the first brain space counts; further ones are passed
      // over.
      break;
    }
  return out;
}

// Done means idle, not waiting for anything but the kind Other, and with each step ticked off.
// Whether it was seen is left to the caller.
bool conversation_is_done(const records::ConversationSummary& c) {
  if (c.activity != records::AgentActivity::Idle) return false;
  if (c.waiting && c.waiting->kind != records::WaitingKind::Other) return false;
  // all_of is true for an empty list, so without this line a conversation that has no steps would
  // count as done.
  if (c.steps.empty()) return false;
  return std::ranges::all_of(c.steps, [](const records::ConversationStep& s) { return s.done; });
}

// Never adds to `done`. A terminal agent is counted only through here, so it cannot show up as
// done.
void count_activity(BrainAgents& out, records::AgentActivity activity) {
  switch (activity) {
    case records::AgentActivity::Working: ++out.working; break;
    case records::AgentActivity::Blocked: ++out.blocked; break;
    case records::AgentActivity::Idle: ++out.idle; break;
  }
}

// Adds a space before its children, straight into the shared list, so the order of the calls is
// the order of the result: A with children A1 and A2, followed by B, gives A, A1, A2, B.
void collect_space(const records::SpaceSummary& space, LinkTargets& out) {
  if (space.kind == records::SpaceKind::Brain) return;
  out.spaces.emplace_back(space.id, space.name);
  for (const auto& child : space.children) collect_space(child, out);
}

}  // namespace

BrainAgents collect_brain_agents(const BrainScope& scope, std::span<const records::ConversationSummary> conversations,
                                 std::span<const records::ShellAgent> shell_agents) {
  BrainAgents out;
  const SpaceScope spaces = brain_scope(scope);
  if (spaces.empty()) return out;
  // These are pointers into the caller's records, used for sorting without copies. The records are
  // copied only when the entries are built, so the result does not depend on the input staying
  // alive.
  auto picked_conversations = Sidebar::select_scope_conversations(conversations, spaces);
  Sidebar::sort_conversations_by_tab(picked_conversations);
  std::vector<const records::ShellAgent*> picked_agents;
  for (const auto& a : shell_agents)
    if (spaces.contains(a.space_id)) picked_agents.push_back(&a);
  const auto rows = views::sidebar::AgentRef::order_by_tab(picked_conversations, picked_agents);
  out.entries.reserve(rows.size());
  for (const auto& row : rows) {
    // The row holds a pointer and get_if returns a pointer to that, hence the double dereference
    // below.
    if (const auto* const* conversation = std::get_if<const records::ConversationSummary*>(&row)) {
      const auto& c = **conversation;
      // Each conversation goes into a single counter. Of three idle ones with all steps done, one
      // of them seen, two count as done and one as idle.
      if (conversation_is_done(c)) (c.seen ? out.idle : out.done) += 1;
      else count_activity(out, c.activity);
      // The lookup finds its space because the conversations were filtered by this same map; the
      // terminal agents below likewise.
      out.entries.push_back({spaces.find(c.space_id)->second, c});
    } else {
      const auto& a = *std::get<const records::ShellAgent*>(row);
      count_activity(out, a.activity);
      out.entries.push_back({spaces.find(a.space_id)->second, a});
    }
  }
  return out;
}

// Subfolders count as items too. If folder A holds a document and a folder B, and B holds one
// document, the count for A is 3.
std::size_t count_items_inside(std::span<const records::DocumentEntry> documents, std::string_view folder_id) {
  std::size_t count = 0;
  for (const auto& d : documents) {
    const auto ancestors = records::DocumentEntry::collect_ancestors(documents, d.id);
    if (std::ranges::any_of(ancestors, [&](const records::DocumentEntry& a) { return a.id == folder_id; })) ++count;
  }
  return count;
}

ConfirmRequest describe_document_delete(const records::DocumentEntry& entry, std::size_t items_inside) {
  const bool folder = entry.kind == records::DocumentKind::Folder;
  std::string title = folder ? fmt::format("Delete the folder \u201c{}\u201d?", entry.title)
                             : fmt::format("Delete \u201c{}\u201d?", entry.title);
  // Stays empty for a document, whatever count is passed, and for an empty folder; the question
  // then says only "This cannot be undone." The texts below end in a space because that sentence
  // follows directly.
  std::string count;
  if (folder && items_inside == 1) count = "The 1 item inside it goes too. ";
  else if (folder && items_inside > 1) count = fmt::format("The {} items inside it go too. ", items_inside);
  return ConfirmRequest::create(std::move(title), count + "This cannot be undone.", "Delete");
}

// One ending serves both words, and zero takes the plural: "Linked to 0 groups/spaces".
std::string describe_link_count(std::size_t links) {
  const std::string_view plural = links == 1 ? "" : "s";
  return fmt::format("Linked to {} group{}/space{}", links, plural, plural);
}

std::string display_title(std::string_view title) { return title.empty() ? std::string("Untitled") : std::string(title); }

// Without a listing both lists are empty. A group that has no spaces is still offered as a group.
LinkTargets link_targets_of_listing(const records::SpaceListing* listing) {
  LinkTargets out;
  if (!listing) return out;
  out.groups = Sidebar::collect_group_pairs(listing->groups);
  for (const auto& g : listing->groups)
    for (const auto& space : g.spaces) collect_space(space, out);
  for (const auto& space : listing->ungrouped) collect_space(space, out);
  return out;
}

// Works on its own copy of the links, so the caller's list stays unchanged until it takes the
// result. The other links keep their order.
std::vector<records::DocumentLink> toggle_link(std::vector<records::DocumentLink> links,
                                               const records::DocumentLink& link) {
  if (auto it = std::ranges::find(links, link); it != links.end()) links.erase(it);
  else links.push_back(link);
  return links;
}

std::vector<LinkedDocument> documents_linked_to_space(std::span<const WorkspaceDocuments> groups,
                                                      std::span<const std::string> scope, std::string_view space_id) {
  std::vector<LinkedDocument> out;
  // Links are compared whole, kind included, so a link to a group that happens to have the same id
  // does not match.
  const records::DocumentLink wanted{records::DocumentLinkKind::Space, std::string(space_id)};
  for (const auto& [workspace_id, list] : groups) {
    // `scope` only filters: the result follows the order of `groups`, not that of `scope`.
    if (std::ranges::find(scope, workspace_id) == scope.end()) continue;
    for (const auto& row : records::DocumentEntry::order_as_tree(list))
      if (std::ranges::find(row.document.links, wanted) != row.document.links.end())
        out.push_back({row.document.id, display_title(row.document.title)});
  }
  return out;
}

std::vector<DocumentPaletteEntry> document_palette_entries(std::span<const WorkspaceDocuments> groups,
                                                           std::span<const records::WorkspaceSummary> workspaces,
                                                           bool all_workspaces) {
  std::map<std::string_view, std::string_view> names;
  records::WorkspaceSummary::extend_id_to_name_map(workspaces, names);
  std::vector<DocumentPaletteEntry> out;
  for (const auto& [workspace_id, list] : groups) {
    for (const auto& d : list) {
      if (d.kind != records::DocumentKind::Document) continue;
      const auto ancestors = records::DocumentEntry::collect_ancestors(list, d.id);
      std::string location;
      for (std::size_t i = 0; i < ancestors.size(); ++i) location += (i == 0 ? "" : " / ") + ancestors[i].title;
      // This must come before the workspace's name is added, so that a top-level document reads
      // "Main › Documents" in the all-workspaces mode.
      if (ancestors.empty()) location = "Documents";
      if (all_workspaces) {
        const auto name = names.find(workspace_id);
        location = fmt::format("{} \u203a {}", name == names.end() ? std::string_view(workspace_id) : name->second,
                               location);
      }
      out.push_back({d.id, display_title(d.title), std::move(location), d.updated_at});
    }
  }
  return out;
}

std::optional<DocumentDropPosition> drop_position_on_row(const DraggedDocument* dragged, std::string_view row_id,
                                            std::string_view row_workspace, bool row_is_folder, bool pointer_inside,
                                            float pointer_y, float row_top, float row_height) {
  // A null `dragged` stands for a drag that is not a document. This test comes first, so the
  // geometry below is used only for a possible drop.
  if (!pointer_inside || !dragged || dragged->id == row_id || dragged->workspace != row_workspace) return std::nullopt;
  // For a row at 100 with height 24 the middle is 112: a pointer at 111 gives Before, one at 112
  // gives After, or Inside on a folder. A folder's row therefore never answers After.
  if (pointer_y < row_top + row_height * 0.5f) return DocumentDropPosition::Before;
  return row_is_folder ? DocumentDropPosition::Inside : DocumentDropPosition::After;
}

std::vector<records::DocumentEntry>* find_workspace_documents(std::vector<WorkspaceDocuments>& groups,
                                                              std::string_view workspace_id) {
  for (auto& [id, list] : groups)
    if (id == workspace_id) return &list;
  return nullptr;
}

const std::vector<records::DocumentEntry>* find_workspace_documents(const std::vector<WorkspaceDocuments>& groups,
                                                                    std::string_view workspace_id) {
  for (const auto& [id, list] : groups)
    if (id == workspace_id) return &list;
  return nullptr;
}

// Returns the whole pair and not just the list, so a caller that knows only the document's id also
// learns its workspace. Null when no loaded list has it.
WorkspaceDocuments* find_group_holding(std::vector<WorkspaceDocuments>& groups, std::string_view document_id) {
  for (auto& group : groups)
    if (std::ranges::any_of(group.second, [&](const records::DocumentEntry& d) { return d.id == document_id; }))
      return &group;
  return nullptr;
}

// Does not look at the change's own error: even after a refused change, a successful read shows
// what the host holds now.
bool apply_change_read(std::vector<WorkspaceDocuments>& groups, const DocumentChangeOutcome& outcome) {
  if (!outcome.documents) return false;
  auto* list = find_workspace_documents(groups, outcome.workspace_id);
  // An equal list counts as no change, so the caller can tell a read that brought nothing new.
  if (!list || *list == *outcome.documents) return false;
  *list = *outcome.documents;
  return true;
}

}  // namespace views::sidebar::documents

namespace views::sidebar {

// Keeps the input's order and returns pointers into it, so `conversations` must outlive the
// result.
std::vector<const records::ConversationSummary*> Sidebar::select_scope_conversations(
    std::span<const records::ConversationSummary> conversations,
    const std::unordered_map<std::string, std::optional<std::string>>& spaces) {
  std::vector<const records::ConversationSummary*> out;
  for (const auto& c : conversations)
    if (spaces.contains(c.space_id)) out.push_back(&c);
  return out;
}

std::vector<std::pair<std::string, std::string>> Sidebar::collect_group_pairs(std::span<const records::GroupListing> groups) {
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(groups.size());
  for (const auto& g : groups) pairs.emplace_back(g.id, g.name);
  return pairs;
}

}  // namespace views::sidebar
