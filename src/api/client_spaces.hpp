#pragma once

// Spaces, groups, workspaces, icons, repository discovery, first-start setup and the vault.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "records/branches.hpp"
#include "records/discovery.hpp"
#include "records/imports.hpp"
#include "records/setup.hpp"
#include "records/tabs.hpp"
#include "records/vault.hpp"
#include "records/workspaces.hpp"

namespace api::client {

using records::Created;
using records::DiscoveryConfig;
using records::DiscoveryListing;
using records::FolderSuggestion;
using records::ImportResult;
using records::Located;
using records::SetupImports;
using records::SetupStatus;
using records::SpaceListing;
using records::TabSummary;
using records::VaultDocument;
using records::VaultEntry;
using records::WorkspaceSummary;

// Where a space goes: into a group (none: out of its group), into a group at a position, into
// a group named by the user, or into another workspace.
struct SpaceGroupTarget {
  struct Group {
    std::optional<std::string> group_id;
  };
  struct GroupAt {
    std::optional<std::string> group_id;
    std::uint64_t index = 0;
  };
  struct GroupNamed {
    std::string name;
  };
  struct Workspace {
    std::string workspace_id;
  };
  std::variant<Group, GroupAt, GroupNamed, Workspace> target;
  json::Value to_json_value() const;
};

// Where a new worktree (or a branch switch) starts from, written tagged by "kind".
using WorktreeSource = records::BranchSource;

core::Result<SpaceListing> list_spaces(const Client& client, const std::string& workspace_id);
// The listing in the text of a "/api/spaces" answer, its lists cut to their length as kept.
core::Result<SpaceListing> read_space_listing(std::string_view text);
core::Result<Created> add_space(const Client& client, const std::string& folder,
                                const std::optional<std::string>& workspace_id, bool create);
core::Result<void> rename_space(const Client& client, const std::string& space_id, const std::string& name);
core::Result<void> move_space_to_group(const Client& client, const std::string& space_id, const SpaceGroupTarget& target);
// Takes the space off the host's list; its folder stays on disk.
core::Result<void> remove_space(const Client& client, const std::string& space_id);
// The space's place among the spaces around it.
core::Result<void> set_space_index(const Client& client, const std::string& space_id, std::uint64_t index);
core::Result<Created> add_worktree(const Client& client, const std::string& space_id, const WorktreeSource& source);
core::Result<TabSummary> add_space_file(const Client& client, const std::string& space_id, const std::string& file,
                                        const std::optional<std::string>& conversation_id);
// None when the host answers 404. `kind` is the client's own word ("space", …).
// A draft space (a scratch space the host makes, with its first tab), in the workspace given.
core::Result<records::DraftStarted> start_draft_space(const Client& client, const std::optional<std::string>& workspace_id,
                                                      const std::optional<std::string>& folder);
// What becomes of a draft space: dropped, kept as a space of its own, or folded into the space it
// was drafted from; the two that keep it give the space's id.
core::Result<void> discard_draft(const Client& client, const std::string& space_id);
core::Result<Created> keep_draft(const Client& client, const std::string& space_id);
core::Result<Created> adopt_draft(const Client& client, const std::string& space_id);
core::Result<std::optional<Located>> locate_item(const Client& client, std::string_view kind, const std::string& id);
core::Result<Created> create_group(const Client& client, const std::string& name,
                                   const std::vector<std::string>& space_ids,
                                   const std::optional<std::string>& workspace_id);
core::Result<void> rename_group(const Client& client, const std::string& group_id, const std::string& name);
// Its spaces stay, out of any group.
core::Result<void> delete_group(const Client& client, const std::string& group_id);
core::Result<void> set_group_index(const Client& client, const std::string& group_id, std::uint64_t index);
core::Result<void> move_group_to_workspace(const Client& client, const std::string& group_id,
                                           const std::string& workspace_id);
core::Result<std::vector<WorkspaceSummary>> list_workspaces(const Client& client);
core::Result<Created> create_workspace(const Client& client, const std::string& name);
core::Result<void> rename_workspace(const Client& client, const std::string& workspace_id, const std::string& name);
core::Result<void> set_workspace_index(const Client& client, const std::string& workspace_id, std::uint64_t index);
core::Result<void> delete_workspace(const Client& client, const std::string& workspace_id);

// `owner_kind` is one of "spaces", "groups", "workspaces", "hosts".
core::Result<void> set_icon(const Client& client, std::string_view owner_kind, const std::string& owner_id,
                            const json::Value& icon);
core::Result<void> set_icon_url(const Client& client, std::string_view owner_kind, const std::string& owner_id,
                                const std::string& url);
core::Result<void> put_icon_bytes(const Client& client, std::string_view path, std::string bytes);
core::Result<void> upload_icon(const Client& client, std::string_view owner_kind, const std::string& owner_id,
                               std::string bytes);
core::Result<void> delete_icon(const Client& client, std::string_view owner_kind, const std::string& owner_id);

core::Result<DiscoveryListing> fetch_discovery(const Client& client, const std::string& workspace_id, bool fresh);
core::Result<DiscoveryConfig> request_discovery_config(const Client& client, std::string_view method,
                                                      std::string_view path, json::Value body);
core::Result<DiscoveryConfig> save_discovery(const Client& client, const std::string& workspace_id,
                                             const json::Value& change);
// A repository the host discovered under the workspace's folders: made a space (its id), or
// hidden from (shown again in) the listing.
core::Result<Created> open_discovered_repository(const Client& client, const std::string& workspace_id,
                                                 const std::string& repository_path);
core::Result<void> hide_discovered_repository(const Client& client, const std::string& workspace_id,
                                              const std::string& repository_path, bool hidden);
core::Result<SetupStatus> get_setup(const Client& client);
core::Result<std::vector<FolderSuggestion>> list_setup_folders(const Client& client);
core::Result<SetupImports> get_setup_imports(const Client& client);
core::Result<ImportResult> import_projects(const Client& client, const std::vector<std::string>& paths,
                                           const std::optional<std::string>& workspace_id, bool open_sessions,
                                           bool resume_agents);
core::Result<std::vector<VaultEntry>> list_vault(const Client& client, const std::optional<std::string>& workspace_id);
// None when the host answers 404.
core::Result<std::optional<VaultDocument>> get_vault_document(const Client& client, const std::string& document_path,
                                                              const std::optional<std::string>& workspace_id);
core::Result<Picture> fetch_vault_image(const Client& client, const std::string& image_path,
                                    const std::optional<std::string>& workspace_id);
// The address under `base` (the host's web front end, which serves the same route) at which a
// browser downloads a vault file.
std::string vault_file_address(std::string_view base, const std::string& file_path,
                               const std::optional<std::string>& workspace_id);

}  // namespace api::client
