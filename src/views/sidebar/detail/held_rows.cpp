#include "views/sidebar/detail/held_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

#include "views/model/order/names.hpp"

namespace views::sidebar {

// The total order gives any creation time (NaN included) one place.
void sort_queued_message_rows(std::vector<std::reference_wrapper<const records::InboxMessage>>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const records::InboxMessage& a, const records::InboxMessage& b) {
    return views::order::total_order_less(a.created_at, b.created_at);
  });
}

std::vector<HeldRowsRow> build_rows_with_held_messages(std::span<const HeldRowsEntry> entries, bool mark_current,
                                                      std::span<const records::InboxMessage> held) {
  std::vector<HeldRowsRow> rows;
  rows.reserve(entries.size() + held.size() + 1);
  std::optional<std::size_t> marked_row;
  for (auto& row : rows_with_rest_group(entries, mark_current)) {
    if (auto* rest = std::get_if<RestRow>(&row)) {
      rows.emplace_back(GroupRow{std::move(rest->indexes)});
      continue;
    }
    const auto& entry = std::get<ItemRow>(row);
    if (entry.marked) marked_row = rows.size();
    rows.emplace_back(EntryRow{entry.index, entry.marked});
  }
  if (held.empty()) return rows;

  std::vector<std::reference_wrapper<const records::InboxMessage>> order(held.begin(), held.end());
  sort_queued_message_rows(order);
  std::vector<HeldRowsRow> messages;
  messages.reserve(order.size());
  for (auto& row : records::InboxMessage::make_held_rows(order)) messages.emplace_back(std::move(row));
  const auto at = marked_row ? rows.begin() + static_cast<std::ptrdiff_t>(*marked_row + 1) : rows.begin();
  rows.insert(at, std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()));
  return rows;
}

std::vector<AgentRowLine> build_agent_row_lines(const records::ConversationSummary& conversation,
                                                std::span<const records::InboxMessage> held) {
  const auto& steps = conversation.steps;
  std::vector<HeldRowsEntry> entries;
  entries.reserve(steps.size());
  for (const auto& step : steps) entries.push_back({step.done, step.current});
  // Only an agent still running is on a step.
  const auto rows = build_rows_with_held_messages(entries, !conversation.ended.has_value(), held);
  std::vector<AgentRowLine> lines;
  lines.reserve(rows.size());
  for (const auto& row : rows) {
    if (const auto* entry = std::get_if<EntryRow>(&row)) {
      lines.emplace_back(Step{entry->index, entry->marked});
    } else if (const auto* group = std::get_if<GroupRow>(&row)) {
      DoneSteps done;
      for (const auto i : group->indices) done.steps.push_back(steps[i]);
      lines.emplace_back(std::move(done));
    } else {
      lines.emplace_back(std::get<HeldMessageRow>(row));
    }
  }
  return lines;
}

}  // namespace views::sidebar
