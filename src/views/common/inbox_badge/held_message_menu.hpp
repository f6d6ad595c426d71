#pragma once

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/inbox.hpp"

// The messages the host holds for an agent, as the held-message menu lists them, and the tool of
// the agent that sent each, by message id.
namespace views::inbox_badge {

// One held message as the menu lists it.
struct HeldMessageRow {
  std::string id;
  std::string text;
  std::string sender;  // "tab 3" for a sender the inbox places in a tab, else its name ("an agent")
  double created_at = 0;
  bool operator==(const HeldMessageRow&) const = default;
};

}  // namespace views::inbox_badge

// The sidebar's agent rows say who sent what an agent holds; the badge's menu lists the same rows.
namespace views::sidebar {

// One row per message, in the messages' order; the caller orders them by `created_at`.
void collect_held_message_rows(std::span<const records::InboxMessage> messages,
                               std::vector<inbox_badge::HeldMessageRow>& out);

// Message id to the sender's tool (the tab's pane tool when the inbox knows it, else the one the
// message names); a later message with the same id replaces the earlier one.
void index_message_senders(std::span<const records::InboxMessage> messages,
                           std::unordered_map<std::string, std::optional<std::string>>& out);

}  // namespace views::sidebar
