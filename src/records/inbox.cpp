/*
 * Turns held messages into display rows: make_held_rows derives the queue length and gives each
 * message its index, from which make_held_row sets the position and the last mark.
 */
#include "records/inbox.hpp"

#include "core/strings.hpp"

namespace records {

HeldMessageRow InboxMessage::make_held_row(std::size_t index, std::size_t count) const {
  return HeldMessageRow{
      id,
      from.name.value_or("An agent"),
      strings::first_line_preview(text, 80),
      created_at,
      static_cast<std::uint64_t>(index) + 1,
      index + 1 == count,
  };
}

std::vector<HeldMessageRow> InboxMessage::make_held_rows(std::span<const std::reference_wrapper<const InboxMessage>> messages,
                                                         std::size_t first) {
  std::vector<HeldMessageRow> rows;
  rows.reserve(messages.size());
  // With first = 2 and three messages the count is 5, giving positions 3 to 5.
  const std::size_t count = first + messages.size();
  for (std::size_t i = 0; i < messages.size(); ++i) rows.push_back(messages[i].get().make_held_row(first + i, count));
  return rows;
}

}  // namespace records
