/*
 * Maps the sidebar's changes onto calls of the API client and holds no state between them. Calls
 * whose answer carries a value pass through `dropped`, while the others already end in an
 * `Outcome` and are returned as they are. Moves of a space share `move_space_to_group` and differ
 * only in the `MoveTarget` they are given. Closing a terminal is the one change with a second step
 * after its request, and a running action picks its request by the kind it holds.
 */
#include "views/sidebar/detail/host_requests.hpp"

#include "api/client_chat.hpp"
#include "api/client_close_tab.hpp"
#include "api/client_code.hpp"
#include "api/client_files.hpp"
#include "api/client_tabs.hpp"

namespace views::sidebar {

namespace {

// Whatever the answer carried is dropped: the lists fetch again after every change.
template <typename T>
Outcome dropped(core::Result<T> result) {
  // `result` is this function's own copy, so its error can be moved out; the value, if there is
  // one, dies with it on return.
  if (!result) return std::unexpected(std::move(result.error()));
  return {};
}

}  // namespace

// An unlisted kind is not refused: 9 gives "spaces", just as 1 and 2 do. The view points at a
// string literal, so it stays valid after the call.
std::string_view icon_owner_word(std::uint8_t kind) {
  switch (kind) {
    case 0: return "groups";
    case 3: return "workspaces";
    case 4: return "hosts";
    default: return "spaces";
  }
}

Outcome send_close_tab(const Client& api, const std::string& tab_id, const std::string& label) {
  return api::client::close_tab(api, tab_id, label);
}
Outcome send_close_pane(const Client& api, const std::string& tab_id, const std::string& pane_id) {
  return dropped(api::client::close_pane(api, tab_id, pane_id));
}
Outcome send_delete_group(const Client& api, const std::string& group_id) {
  return api::client::delete_group(api, group_id);
}
Outcome send_remove_space(const Client& api, const std::string& space_id) {
  return api::client::remove_space(api, space_id);
}
Outcome send_discard_draft(const Client& api, const std::string& space_id) {
  return api::client::discard_draft(api, space_id);
}
Outcome send_restart_agent(const Client& api, const std::string& conversation_id) {
  return api::client::restart_conversation(api, conversation_id);
}
// Archiving goes out as the client's `delete_conversation`.
Outcome send_archive_conversation(const Client& api, const std::string& conversation_id) {
  return api::client::delete_conversation(api, conversation_id);
}
Outcome send_keep_tab_open(const Client& api, const std::string& tab_id) {
  return dropped(api::client::pin_tab(api, tab_id));
}
Outcome send_close_terminal(const Client& api, const std::string& terminal_id, records::ClosedEntry::Terminal closed) {
  auto result = api::client::delete_free_terminal(api, terminal_id);
  // Runs only after the delete succeeded, so a failed close announces nothing. What the send
  // answers is ignored on purpose: the outcome told to the caller stays that of the delete.
  if (result) (void)api::client::closed_entry_sender().send(records::ClosedEntry{std::move(closed)});
  return result;
}
Outcome send_reset_icon(const Client& api, std::uint8_t owner_kind, const std::string& id) {
  return api::client::delete_icon(api, icon_owner_word(owner_kind), id);
}
Outcome send_move_group_to_workspace(const Client& api, const std::string& group_id, const std::string& workspace_id) {
  return api::client::move_group_to_workspace(api, group_id, workspace_id);
}
// The `Workspace` alternative makes this a move between workspaces; a group has a client call of
// its own for that.
Outcome send_move_space_to_workspace(const Client& api, const std::string& space_id, const std::string& workspace_id) {
  return api::client::move_space_to_group(api, space_id, MoveTarget{MoveTarget::Workspace{workspace_id}});
}
Outcome send_move_space(const Client& api, const std::string& space_id, const MoveTarget& target) {
  return api::client::move_space_to_group(api, space_id, target);
}
Outcome send_ungroup_space(const Client& api, const std::string& space_id) {
  return api::client::move_space_to_group(api, space_id, MoveTarget{MoveTarget::Group{std::nullopt}});
}
// The index is passed on as given, with no range check here: group "g" and index 2 become
// `GroupAt{"g", 2}`.
Outcome send_move_space_into_group_at(const Client& api, const std::string& space_id, const std::string& group_id,
                                      std::uint64_t index) {
  return api::client::move_space_to_group(api, space_id, MoveTarget{MoveTarget::GroupAt{group_id, index}});
}
Outcome send_reorder_space(const Client& api, const std::string& space_id, std::uint64_t index) {
  return api::client::set_space_index(api, space_id, index);
}
Outcome send_reorder_group(const Client& api, const std::string& group_id, std::uint64_t index) {
  return api::client::set_group_index(api, group_id, index);
}
// The same request as `send_reorder_group` with index 0.
Outcome send_move_group_to_top(const Client& api, const std::string& group_id) {
  return api::client::set_group_index(api, group_id, 0);
}
Outcome send_reorder_workspace(const Client& api, const std::string& workspace_id, std::uint64_t index) {
  return api::client::set_workspace_index(api, workspace_id, index);
}
Outcome send_move_tab(const Client& api, const std::string& tab_id, std::uint64_t index) {
  return dropped(api::client::move_tab(api, tab_id, index));
}
// A process or build stopped, or a container started, stopped or restarted.
Outcome running::RunningAction::send(const Client& api) const {
  namespace a = running::action;
  // One overload per kind: a process and a build both carry a pid but go to different requests,
  // and a container's verb says what is done to it. The client is held by reference, which is
  // enough because `std::visit` finishes before `send` returns.
  struct Send {
    const Client& api;
    Outcome operator()(const a::Process& p) const { return api::client::stop_running_process(api, p.pid); }
    Outcome operator()(const a::Build& b) const { return api::client::stop_running_build(api, b.pid); }
    Outcome operator()(const a::Container& c) const { return api::client::run_container_action(api, c.id, c.verb); }
  };
  return std::visit(Send{api}, kind);
}

}  // namespace views::sidebar
