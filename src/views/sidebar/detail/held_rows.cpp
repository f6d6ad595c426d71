/*
 * Builds the lines under one sidebar item by merging its entries with the messages held for it. A
 * conversation's steps become entries, the entries become rows with the grouped ones folded
 * together, and the held messages are then sorted and spliced in by position. Rows refer to
 * entries by index, so the entries must keep the order of the steps they came from until the final
 * lines are made.
 */
#include "views/sidebar/detail/held_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

#include "views/common/inbox_badge/held_message_menu.hpp"
#include "views/model/order/names.hpp"
#include "views/sidebar/sidebar.hpp"

namespace views::sidebar {

// The held rows' own order (the one the agent gets them in) decides; each message is listed as
// the sidebar lists it, so the two orders cannot drift apart.
void sort_queued_message_rows(std::vector<std::reference_wrapper<const records::InboxMessage>>& rows) {
  std::vector<inbox_badge::HeldMessageRow> listed;
  listed.reserve(rows.size());
  // Each call must append exactly one row, since a row's offset in the listed vector is used below
  // as the index of its message.
  for (const records::InboxMessage& m : rows) collect_held_message_rows(std::span(&m, 1), listed);
  const auto ordered = Sidebar::order_held_messages(listed);
  std::vector<std::reference_wrapper<const records::InboxMessage>> sorted;
  sorted.reserve(rows.size());
  // For messages timed 30, 10, 20 the ordered pointers have offsets 1, 2, 0, so the result takes
  // messages 1, 2 and 0.
  for (const auto* row : ordered) sorted.push_back(rows[static_cast<std::size_t>(row - listed.data())]);
  rows = std::move(sorted);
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
    // Taken before the append, so it is the index this entry is about to get.
    if (entry.marked) marked_row = rows.size();
    rows.emplace_back(EntryRow{entry.index, entry.marked});
  }
  Sidebar::insert_held_messages(rows, marked_row, held);
  return rows;
}

std::vector<AgentRowLine> build_agent_row_lines(const records::ConversationSummary& conversation,
                                                std::span<const records::InboxMessage> held) {
  const auto& steps = conversation.steps;
  std::vector<HeldRowsEntry> entries;
  entries.reserve(steps.size());
  // One entry per step, skipping none: the indexes that come back in the rows are used directly on
  // the steps.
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

// The pointers returned point into the caller's rows, which must outlive them and not be
// reallocated meanwhile.
std::vector<const inbox_badge::HeldMessageRow*> Sidebar::order_held_messages(
    std::span<const inbox_badge::HeldMessageRow> rows) {
  std::vector<const inbox_badge::HeldMessageRow*> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back(&r);
  std::stable_sort(out.begin(), out.end(),
                   [](const auto* a, const auto* b) { return views::order::total_order_less(a->created_at, b->created_at); });
  return out;
}

void Sidebar::insert_held_messages(std::vector<HeldRowsRow>& rows, std::optional<std::size_t> marked_row,
                                   std::span<const records::InboxMessage> held) {
  if (held.empty()) return;
  std::vector<std::reference_wrapper<const records::InboxMessage>> order(held.begin(), held.end());
  sort_queued_message_rows(order);
  std::vector<HeldRowsRow> messages;
  messages.reserve(order.size());
  for (auto& row : records::InboxMessage::make_held_rows(order)) messages.emplace_back(std::move(row));
  // With three rows and row 0 marked, two messages land at 1 and 2 and the old rows 1 and 2 move
  // to 3 and 4. A marked last row gives the end, which is a valid place to insert.
  const auto at = marked_row ? rows.begin() + static_cast<std::ptrdiff_t>(*marked_row + 1) : rows.begin();
  rows.insert(at, std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()));
}

}  // namespace views::sidebar
