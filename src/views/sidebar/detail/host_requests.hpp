#pragma once

#include <cstdint>
#include <string>

#include "api/client.hpp"
#include "api/client_spaces.hpp"
#include "core/error.hpp"
#include "records/session.hpp"
#include "views/sidebar/detail/running_texts.hpp"

// The changes the user makes on the host from the sidebar, one host request each. Every body
// runs on the background executor with copies of its arguments and the client handle, keeps
// nothing of the answer, and ends in success or the request's error; the sidebar's one shared
// completion (`Sidebar::complete_host_call`) follows every one of them.
namespace views::sidebar {

// Where a space is moved: into a group (none: out of its group), into a group at a position,
// into a new group by name, or to another workspace.
using MoveTarget = api::client::SpaceGroupTarget;

using api::client::Client;
using Outcome = core::Result<void>;

// The path word of an icon owner kind: 0 groups, 1 and 2 spaces, 3 workspaces, 4 hosts, any
// other spaces.
std::string_view icon_owner_word(std::uint8_t kind);

Outcome send_close_tab(const Client& api, const std::string& tab_id, const std::string& label);
Outcome send_close_pane(const Client& api, const std::string& tab_id, const std::string& pane_id);
Outcome send_delete_group(const Client& api, const std::string& group_id);
Outcome send_remove_space(const Client& api, const std::string& space_id);
Outcome send_discard_draft(const Client& api, const std::string& space_id);
Outcome send_restart_agent(const Client& api, const std::string& conversation_id);
Outcome send_archive_conversation(const Client& api, const std::string& conversation_id);
Outcome send_keep_tab_open(const Client& api, const std::string& tab_id);
// Only a close the host accepted offers the terminal for reopening.
Outcome send_close_terminal(const Client& api, const std::string& terminal_id, records::ClosedEntry::Terminal closed);
Outcome send_reset_icon(const Client& api, std::uint8_t owner_kind, const std::string& id);
Outcome send_move_group_to_workspace(const Client& api, const std::string& group_id, const std::string& workspace_id);
Outcome send_move_space_to_workspace(const Client& api, const std::string& space_id, const std::string& workspace_id);
Outcome send_move_space(const Client& api, const std::string& space_id, const MoveTarget& target);
Outcome send_ungroup_space(const Client& api, const std::string& space_id);
Outcome send_move_space_into_group_at(const Client& api, const std::string& space_id, const std::string& group_id,
                                      std::uint64_t index);
Outcome send_reorder_space(const Client& api, const std::string& space_id, std::uint64_t index);
Outcome send_reorder_group(const Client& api, const std::string& group_id, std::uint64_t index);
Outcome send_move_group_to_top(const Client& api, const std::string& group_id);
Outcome send_reorder_workspace(const Client& api, const std::string& workspace_id, std::uint64_t index);
Outcome send_move_tab(const Client& api, const std::string& tab_id, std::uint64_t index);

}  // namespace views::sidebar
