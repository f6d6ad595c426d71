#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "records/conversations.hpp"
#include "records/documents.hpp"
#include "records/running.hpp"
#include "records/workspaces.hpp"
#include "views/model/dialogs/confirm_request.hpp"
#include "views/model/document_tree/document_tree.hpp"
#include "views/sidebar/detail/host_lists.hpp"
#include "views/sidebar/detail/listings.hpp"

// What the sidebar's documents view decides without a window: the agents of the brain spaces in
// view, the texts of the delete question and of a row's link badge, the groups and spaces a
// document can link, where a dragged document lands on a row, and how a change's answer updates
// the sidebar's copy of a workspace's documents.
namespace views::sidebar::documents {

// ---- Agents of the brain spaces ----

struct BrainAgentEntry {
  // The workspace's name in the all-workspaces mode (none when it is not among the workspaces).
  std::optional<std::string> workspace_name;
  std::variant<records::ConversationSummary, records::ShellAgent> agent;
  bool operator==(const BrainAgentEntry&) const = default;
};

struct BrainAgents {
  std::vector<BrainAgentEntry> entries;
  std::uint32_t working = 0, idle = 0, blocked = 0, done = 0;
  bool operator==(const BrainAgents&) const = default;
};

struct BrainScope {
  bool all_workspaces = false;
  std::span<const records::WorkspaceSummary> workspaces;
  std::span<const WorkspaceListing> workspace_listings;
  const records::SpaceListing* current_listing = nullptr;
};

// Every ungrouped brain space of each listed workspace in the all-workspaces mode, else the current
// listing's first one; the conversations and terminal agents in them, tabbed ones by tab and pane
// (a conversation before a terminal agent on the same pane), untabbed ones last; counted by state,
// an idle conversation whose steps are all done counting as done until it is seen.
BrainAgents collect_brain_agents(const BrainScope& scope, std::span<const records::ConversationSummary> conversations,
                                 std::span<const records::ShellAgent> shell_agents);

// ---- Texts ----

// Everything below the folder at any depth in its workspace's list (none loaded: 0).
std::size_t count_items_inside(std::span<const records::DocumentEntry> documents, std::string_view folder_id);
// The question before a document or folder goes: "Delete “Notes”?", "Delete the folder “Plans”?",
// with how many items go with the folder.
ConfirmRequest describe_document_delete(const records::DocumentEntry& entry, std::size_t items_inside);
// A row's link badge tooltip: "Linked to 1 group/space", "Linked to 3 groups/spaces".
std::string describe_link_count(std::size_t links);
// An empty title shows as "Untitled".
std::string display_title(std::string_view title);

// ---- Link targets ----

struct LinkTargets {
  std::vector<std::pair<std::string, std::string>> groups;  // (id, name) in listing order
  // Folder and worktree spaces (a brain space is left out with its children), group by group,
  // then the ungrouped ones, each followed by its children depth first.
  std::vector<std::pair<std::string, std::string>> spaces;
  bool operator==(const LinkTargets&) const = default;
};
LinkTargets link_targets_of_listing(const records::SpaceListing* listing);
// The link removed when the document has it, else appended.
std::vector<records::DocumentLink> toggle_link(std::vector<records::DocumentLink> links, const records::DocumentLink& link);

// ---- What other views read of the copy ----

// What a document page needs of the sidebar for one workspace: its documents (none loaded: empty),
// the groups and spaces a document there can link, and, in the all-workspaces mode, its name.
struct WorkspaceDocumentContext {
  std::vector<records::DocumentEntry> documents;
  LinkTargets link_targets;
  std::optional<std::string> workspace_name;
  bool operator==(const WorkspaceDocumentContext&) const = default;
};

// A document or folder that links a space; an empty title reads "Untitled".
struct LinkedDocument {
  std::string id;
  std::string title;
  bool operator==(const LinkedDocument&) const = default;
};
// In the workspaces of `scope`, in the copy's order and each in tree order, the entries one of
// whose links is the space.
std::vector<LinkedDocument> documents_linked_to_space(std::span<const WorkspaceDocuments> groups,
                                                      std::span<const std::string> scope, std::string_view space_id);

// One command-palette entry per document (folders are no pages): where it sits is its folders'
// titles root first joined with " / ", "Documents" at the top level, and in the all-workspaces
// mode the workspace's name (its id when unnamed) before it: "Main › Plans / Q3".
struct DocumentPaletteEntry {
  std::string id;
  std::string title;
  std::string location;
  std::int64_t updated_at = 0;
  bool operator==(const DocumentPaletteEntry&) const = default;
};
std::vector<DocumentPaletteEntry> document_palette_entries(std::span<const WorkspaceDocuments> groups,
                                                           std::span<const records::WorkspaceSummary> workspaces,
                                                           bool all_workspaces);

// ---- Drops ----

enum class DocumentDropPosition : std::uint8_t { Before = 0, After = 1, Inside = 2 };
struct DraggedDocument {
  std::string_view id;
  std::string_view workspace;
};
// Where a dragged document would land on a row: none for anything but a document, for the row's
// own document and for a row of another workspace, or while the pointer is outside the row; else
// before above the middle, inside a folder or after a document at or below it.
std::optional<DocumentDropPosition> drop_position_on_row(const DraggedDocument* dragged, std::string_view row_id,
                                            std::string_view row_workspace, bool row_is_folder, bool pointer_inside,
                                            float pointer_y, float row_top, float row_height);

// ---- The sidebar's copy ----

// The list of a workspace in the copy (exact id), if loaded.
std::vector<records::DocumentEntry>* find_workspace_documents(std::vector<WorkspaceDocuments>& groups,
                                                              std::string_view workspace_id);
const std::vector<records::DocumentEntry>* find_workspace_documents(const std::vector<WorkspaceDocuments>& groups,
                                                                    std::string_view workspace_id);
// The first list holding the document, with its workspace id.
WorkspaceDocuments* find_group_holding(std::vector<WorkspaceDocuments>& groups, std::string_view document_id);

// What a document change hands back: its own error, the workspace read again, and that read's
// list or error.
struct DocumentChangeOutcome {
  std::optional<core::AppError> change_error;
  std::string workspace_id;
  core::Result<std::vector<records::DocumentEntry>> documents;
};
// Applies the read to the copy: a loaded workspace's list is replaced; an unloaded one stays
// unloaded; a failed read keeps the old list. True when the copy changed.
bool apply_change_read(std::vector<WorkspaceDocuments>& groups, const DocumentChangeOutcome& outcome);

}  // namespace views::sidebar::documents
