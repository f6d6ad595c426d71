#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <variant>
#include <vector>

#include "records/inbox.hpp"
#include "views/sidebar/agent_row_lines.hpp"
#include "views/sidebar/rest_group.hpp"

// The rows of one item of the sidebar with the messages the host holds for it: its entries, those
// folded into a group as one row, and one row per held message right under the current entry.
namespace views::sidebar {

// An entry: grouped ones show only as part of the one group row; the flagged one is current.
using HeldRowsEntry = RestGroupItem;

struct EntryRow {
  std::size_t index = 0;  // into the entries
  bool marked = false;
  bool operator==(const EntryRow&) const = default;
};
struct GroupRow {
  std::vector<std::size_t> indices;  // every grouped entry, in entry order
  bool operator==(const GroupRow&) const = default;
};
using HeldRowsRow = std::variant<EntryRow, GroupRow, HeldMessageRow>;

// Sorts the held messages the sidebar shows, oldest first: the order the agent gets them; equal
// times keep the host's order.
void sort_queued_message_rows(std::vector<std::reference_wrapper<const records::InboxMessage>>& rows);

// The entries not grouped in order (the first current one marked when asked for), then one row of
// the grouped ones; the held messages oldest first go right after the marked row, or before all
// rows when none is marked.
std::vector<HeldRowsRow> build_rows_with_held_messages(std::span<const HeldRowsEntry> entries, bool mark_current,
                                                      std::span<const records::InboxMessage> held);

// A conversation's activity lines: its steps to do (the current one marked while it runs), its done
// steps as one line, and the messages held for it.
std::vector<AgentRowLine> build_agent_row_lines(const records::ConversationSummary& conversation,
                                                std::span<const records::InboxMessage> held);

}  // namespace views::sidebar
