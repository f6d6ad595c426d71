#pragma once

// Tabs and panes: every structural change is made by the host, which answers with the changed
// tab (or list of tabs).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "records/enums_common.hpp"
#include "records/tabs.hpp"

namespace api::client {

using records::ClosedPane;
using records::Created;
using records::SplitDirection;
using records::TabSummary;
using records::TabTarget;

// What a new tab or split pane starts.
enum class PaneLaunch : std::uint8_t { Shell = 0, Agent = 1, ChatAgent = 2 };

}  // namespace api::client

namespace views::sidebar {
// The launch object of a new tab or split pane: {"kind": …} first, then {"agent": {"mode": "chat"}}
// for a chat agent.
json::Value build_launch_spec(api::client::PaneLaunch launch);
}  // namespace views::sidebar

namespace api::client {
// Where a moved pane goes against its target pane.
enum class PaneDropSide : std::uint8_t { Center = 0, Left = 1, Right = 2, Top = 3, Bottom = 4 };


core::Result<std::vector<TabSummary>> list_space_tabs(const Client& client, const std::string& space_id);
core::Result<TabTarget> get_tab(const Client& client, const std::string& tab_id);
core::Result<TabSummary> create_tab(const Client& client, const std::string& space_id, PaneLaunch launch);
core::Result<TabSummary> create_tab_with_agent_options(const Client& client, const std::string& space_id,
                                                       const std::optional<json::Value>& options);
core::Result<TabSummary> rename_tab(const Client& client, const std::string& tab_id, const std::string& name);
core::Result<TabSummary> pin_tab(const Client& client, const std::string& tab_id);
core::Result<std::vector<TabSummary>> move_tab(const Client& client, const std::string& tab_id, std::uint64_t index);
core::Result<TabSummary> merge_tab(const Client& client, const std::string& tab_id, const std::string& other_tab_id);
core::Result<TabSummary> set_split_ratio(const Client& client, const std::string& tab_id,
                                         const std::string& split_id, float ratio);
core::Result<void> send_tab_input(const Client& client, const std::string& tab_id, const std::string& text,
                                  bool submit);
core::Result<void> send_tab_key(const Client& client, const std::string& tab_id, const std::string& key);
// The answer value as it came (it names the closed tab under "closed"), none on no content.
core::Result<std::optional<json::Value>> delete_tab(const Client& client, const std::string& tab_id);
// Sends a kept "closed" value back unchanged.
core::Result<TabSummary> reopen_tab(const Client& client, const json::Value& closed);

core::Result<TabSummary> split_pane(const Client& client, const std::string& tab_id, const std::string& pane_id,
                                    SplitDirection direction, PaneLaunch launch);
core::Result<TabSummary> split_pane_with_agent_options(const Client& client, const std::string& tab_id,
                                                       const std::string& pane_id, SplitDirection direction,
                                                       const json::Value& options);
core::Result<TabSummary> open_file_pane(const Client& client, const std::string& tab_id, const std::string& pane_id,
                                        const std::string& file_path,
                                        const std::optional<std::string>& conversation_id);
core::Result<TabSummary> rename_pane(const Client& client, const std::string& tab_id, const std::string& pane_id,
                                     const std::string& name);
core::Result<ClosedPane> close_pane(const Client& client, const std::string& tab_id, const std::string& pane_id);
core::Result<TabSummary> move_pane(const Client& client, const std::string& tab_id, const std::string& pane_id,
                                   const std::string& target_pane_id, PaneDropSide side);
core::Result<std::vector<TabSummary>> move_pane_to_tab(const Client& client, const std::string& tab_id,
                                                       const std::string& pane_id, const std::string& target_tab_id);
core::Result<std::vector<TabSummary>> detach_pane(const Client& client, const std::string& tab_id,
                                                  const std::string& pane_id);
core::Result<Created> move_pane_to_space(const Client& client, const std::string& tab_id, const std::string& pane_id);
core::Result<void> restart_pane_agent(const Client& client, const std::string& tab_id, const std::string& pane_id);

}  // namespace api::client
