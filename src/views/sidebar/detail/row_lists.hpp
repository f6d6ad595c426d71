#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/conversations.hpp"
#include "records/spaces.hpp"
#include "records/workspaces.hpp"
#include "records/vault.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/segments.hpp"
#include "views/sidebar/detail/tab_rows.hpp"

// Lists the sidebar's rows are built from: the tab ids of its tab rows, the space ids of a
// group's rows, a conversation's step lines, the options of its sort choosers and the nodes of a
// workspace's document tree. Each keeps its input's order.
namespace views::sidebar {

// The tab of every row, also of a row that shows the tab's only pane.
std::vector<std::string> collect_row_tab_ids(const std::vector<TabRow>& rows);
// The space of every row of a group, as the sidebar compares it with the selected space.
std::vector<std::string> collect_row_space_ids(const std::vector<const records::SpaceSummary*>& rows);

// ---- A conversation's step lines ----
// Steps named by their index only, for comparing and ordering; the lines a row draws, which carry
// the steps themselves, are sidebar/agent_row_lines.hpp's Step and DoneSteps.
// The step that is under way: the first not done with `current` set; none unless asked for.
std::optional<std::size_t> choose_current_step(const std::vector<records::ConversationStep>& steps, bool ask);
struct StepIndexLine {
  std::size_t index = 0;
  bool current = false;
  bool operator==(const StepIndexLine&) const = default;
};
// One line per step still to do, the chosen one marked current.
std::vector<StepIndexLine> mark_current_step(const std::vector<std::size_t>& not_done, std::optional<std::size_t> current);
// The done steps, folded into one line after the others.
struct DoneStepIndices {
  std::vector<std::size_t> indices;
  bool operator==(const DoneStepIndices&) const = default;
};
// A line of a conversation row's details; the row has lines of other kinds too.
using StepDetail = std::variant<StepIndexLine, DoneStepIndices>;
std::vector<StepDetail> wrap_step_lines(std::vector<StepIndexLine> lines);
// The steps to do (the current one marked when asked for), then one line of the done ones.
std::vector<StepDetail> build_step_lines(const std::vector<records::ConversationStep>& steps, bool ask_current);

// ---- A workspace's document tree ----
struct VaultNode {
  std::string id;     // "@" + workspace id + "/" + the entry's path
  std::string label;  // the entry's name
  bool folder = false;
  std::vector<VaultNode> children;
  bool operator==(const VaultNode&) const = default;
};
VaultNode build_vault_node(std::string_view workspace_id, const records::VaultEntry& entry);
std::vector<VaultNode> build_vault_nodes(std::string_view workspace_id, const std::vector<records::VaultEntry>& entries);
// The tree's root: "@" + workspace id, labelled with the workspace's name.
VaultNode build_vault_root(std::string_view workspace_id, std::string workspace_name,
                           const std::vector<records::VaultEntry>& entries);

}  // namespace views::sidebar
