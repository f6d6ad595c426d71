/*
 * Turns held messages into menu rows and into a lookup of sender tools, with
 * resolve_message_sender naming the sender for both.
 */
#include "views/common/inbox_badge/held_message_menu.hpp"

#include "views/common/inbox_badge/inbox_badge.hpp"

namespace views::sidebar {

void collect_held_message_rows(std::span<const records::InboxMessage> messages,
                               std::vector<inbox_badge::HeldMessageRow>& out) {
  // Rows are appended, not replaced; held_menu_entries starts from an empty vector and relies on
  // row i being message i.
  out.reserve(out.size() + messages.size());
  for (const auto& m : messages) {
    const auto party = notices::resolve_message_sender(m.from);
    out.push_back({m.id, m.text, party.tab ? "tab " + party.label : party.label, m.created_at});
  }
}

void index_message_senders(std::span<const records::InboxMessage> messages,
                           std::unordered_map<std::string, std::optional<std::string>>& out) {
  for (const auto& m : messages) out.insert_or_assign(m.id, notices::resolve_message_sender(m.from).tool);
}

}  // namespace views::sidebar
