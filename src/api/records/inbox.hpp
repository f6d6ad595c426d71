#pragma once

// Messages that wait to be delivered to an agent, one entry per recipient.

#include <optional>
#include <string>
#include <vector>

namespace api::records {

struct InboxSender {
  std::optional<std::string> conversation_id;
  std::optional<std::string> pane_id;
  std::optional<std::string> name;  // the views show "An agent" when none
  std::optional<std::string> tool;
  bool operator==(const InboxSender&) const = default;
};

struct InboxMessage {
  std::string id;
  std::string text;
  double created_at = 0;  // milliseconds since 1 January 1970 (UTC)
  InboxSender from;
  bool operator==(const InboxMessage&) const = default;
};

// One element of GET "/api/inbox".
struct InboxEntry {
  std::string id;
  std::string kind;  // "pane": looked up by its id; others by their conversation
  std::optional<std::string> tab_id;
  std::optional<std::string> pane_id;
  std::optional<std::string> conversation_id;
  std::string name;
  bool draft = false;
  std::string delivery;
  std::optional<double> resets_at;
  std::optional<std::string> tool;
  std::vector<InboxMessage> messages;
  bool operator==(const InboxEntry&) const = default;
};

}  // namespace api::records
