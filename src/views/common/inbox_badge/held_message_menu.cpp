#include "views/common/inbox_badge/held_message_menu.hpp"

#include <algorithm>

#include "views/model/order/names.hpp"
#include "views/common/inbox_badge/inbox_badge.hpp"

namespace views::sidebar {

void collect_held_message_rows(std::span<const records::InboxMessage> messages,
                               std::vector<inbox_badge::HeldMessageRow>& out) {
  out.reserve(out.size() + messages.size());
  for (const auto& m : messages) {
    const auto party = inbox_badge::resolve_message_sender(m.from);
    out.push_back({m.id, m.text, party.tab ? "tab " + party.label : party.label, m.created_at});
  }
}

void index_message_senders(std::span<const records::InboxMessage> messages,
                           std::unordered_map<std::string, std::optional<std::string>>& out) {
  for (const auto& m : messages) out.insert_or_assign(m.id, inbox_badge::resolve_message_sender(m.from).tool);
}

}  // namespace views::sidebar

namespace views::inbox_badge {

std::vector<const HeldMessageRow*> order_held_messages(std::span<const HeldMessageRow> rows) {
  std::vector<const HeldMessageRow*> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back(&r);
  std::stable_sort(out.begin(), out.end(),
                   [](const auto* a, const auto* b) { return order::total_order_less(a->created_at, b->created_at); });
  return out;
}

}  // namespace views::inbox_badge
