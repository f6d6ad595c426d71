/*
 * Turns records into plain values that the sidebar can compare and draw from. For step lines,
 * `build_step_lines` splits the steps by index, `mark_current_step` flags the one
 * `choose_current_step` found, and `wrap_step_lines` puts the lines into the variant. The document
 * tree comes from two functions that call each other, one per entry and one per list, below a
 * separate root. No state is kept between calls.
 */
#include "views/sidebar/detail/row_lists.hpp"

namespace views::sidebar {

std::vector<std::string> collect_row_tab_ids(const std::vector<TabRow>& rows) {
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(row.tab().id);
  return out;
}

std::vector<std::string> collect_row_space_ids(const std::vector<const records::SpaceSummary*>& rows) {
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (const auto* row : rows) out.push_back(row->id);
  return out;
}

// The result counts in the full step list, not among the open steps, so it can be compared with
// the indices in `not_done`.
std::optional<std::size_t> choose_current_step(const std::vector<records::ConversationStep>& steps, bool ask) {
  if (!ask) return std::nullopt;
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (!steps[i].done && steps[i].current) return i;
  return std::nullopt;
}

std::vector<StepIndexLine> mark_current_step(const std::vector<std::size_t>& not_done, std::optional<std::size_t> current) {
  std::vector<StepIndexLine> out;
  out.reserve(not_done.size());
  // Comparing an empty optional with an index gives false, so without a current step no line is
  // marked. `not_done` {1, 2} with `current` 2 gives {1, false} and {2, true}.
  for (auto index : not_done) out.push_back({index, current == index});
  return out;
}

std::vector<StepDetail> wrap_step_lines(std::vector<StepIndexLine> lines) {
  std::vector<StepDetail> out;
  out.reserve(lines.size());
  for (auto& line : lines) out.emplace_back(line);
  return out;
}

std::vector<StepDetail> build_step_lines(const std::vector<records::ConversationStep>& steps, bool ask_current) {
  std::vector<std::size_t> done, not_done;
  for (std::size_t i = 0; i < steps.size(); ++i) (steps[i].done ? done : not_done).push_back(i);
  auto out = wrap_step_lines(mark_current_step(not_done, choose_current_step(steps, ask_current)));
  if (!done.empty()) out.emplace_back(DoneStepIndices{std::move(done)});
  return out;
}

VaultNode build_vault_node(std::string_view workspace_id, const records::VaultEntry& entry) {
  return std::visit(
      [&](const auto& e) {
        VaultNode node;
        node.id = "@" + std::string(workspace_id) + "/" + e.path;
        node.label = e.name;
        // Decided at compile time, so an alternative without `children` still compiles. The
        // recursion ends at entries that are not folders and at empty folders.
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, records::VaultEntry::Folder>) {
          node.folder = true;
          node.children = build_vault_nodes(workspace_id, e.children);
        }
        return node;
      },
      static_cast<const records::VaultEntry::variant&>(entry));
}

std::vector<VaultNode> build_vault_nodes(std::string_view workspace_id, const std::vector<records::VaultEntry>& entries) {
  std::vector<VaultNode> out;
  out.reserve(entries.size());
  for (const auto& entry : entries) out.push_back(build_vault_node(workspace_id, entry));
  return out;
}

VaultNode build_vault_root(std::string_view workspace_id, std::string workspace_name,
                           const std::vector<records::VaultEntry>& entries) {
  VaultNode root;
  root.id = "@" + std::string(workspace_id);
  root.label = std::move(workspace_name);
  root.folder = true;
  root.children = build_vault_nodes(workspace_id, entries);
  return root;
}

}  // namespace views::sidebar
