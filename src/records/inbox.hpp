#pragma once

// Messages that wait to be delivered to an agent, one entry per recipient.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include "json/json.hpp"

namespace records {

struct InboxSender {
  std::optional<std::string> conversation_id;
  std::optional<std::string> pane_id;
  std::optional<std::string> name;  // the views show "An agent" when none
  std::optional<std::string> tool;
  bool operator==(const InboxSender&) const = default;
};

// One held message as a row shows it.
struct HeldMessageRow {
  std::string id;
  std::string sender;   // "An agent" when the message names none
  std::string preview;  // the first non-empty line, white space collapsed, at most 80 characters ("…" last when cut)
  double time = 0;      // ms since 1970
  std::uint64_t position = 0;  // 1-based place in the agent's queue
  bool last = false;
};

struct InboxMessage {
  std::string id;
  std::string text;
  double created_at = 0;  // milliseconds since 1 January 1970 (UTC)
  InboxSender from;
  bool operator==(const InboxMessage&) const = default;

  // Its row at `index` (0-based) of a queue of `count`.
  HeldMessageRow make_held_row(std::size_t index, std::size_t count) const;
  // One row per message, in their order, the first at index `first` of a queue that they end.
  static std::vector<HeldMessageRow> make_held_rows(std::span<const std::reference_wrapper<const InboxMessage>> messages,
                                                    std::size_t first = 0);
  // Whether `a` was made before `b`: "createdAt" in the total order of doubles, so -0 comes
  // before +0 and a NaN time has a place of its own. Defined with the other words of held
  // messages (views/model/held_messages).
  static bool created_sorts_before(const InboxMessage& a, const InboxMessage& b);
  // Oldest first, the order the agent gets them (`created_sorts_before`); equal times keep their
  // order.
  static void sort_refs_by_creation(std::vector<std::reference_wrapper<const InboxMessage>>& refs);
  // References to an entry's messages in that order.
  static std::vector<std::reference_wrapper<const InboxMessage>> collect_in_creation_order(
      std::span<const InboxMessage> messages);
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

}  // namespace records

template <>
inline constexpr auto json::description<records::InboxSender> = json::record(
    "InboxSender",
    json::optional("conversationId", &records::InboxSender::conversation_id),
    json::optional("paneId", &records::InboxSender::pane_id),
    json::optional("name", &records::InboxSender::name),
    json::defaulted("tool", &records::InboxSender::tool));
JSON_COMPILED_ONCE(records::InboxSender);

template <>
inline constexpr auto json::description<records::InboxMessage> = json::record(
    "InboxMessage",
    json::required("id", &records::InboxMessage::id),
    json::required("text", &records::InboxMessage::text),
    json::required("createdAt", &records::InboxMessage::created_at),
    json::required("from", &records::InboxMessage::from));
JSON_COMPILED_ONCE(records::InboxMessage);

template <>
inline constexpr auto json::description<records::InboxEntry> = json::record(
    "InboxEntry",
    json::required("id", &records::InboxEntry::id),
    json::required("kind", &records::InboxEntry::kind),
    json::optional("tabId", &records::InboxEntry::tab_id),
    json::optional("paneId", &records::InboxEntry::pane_id),
    json::optional("conversationId", &records::InboxEntry::conversation_id),
    json::required("name", &records::InboxEntry::name),
    json::required("draft", &records::InboxEntry::draft),
    json::defaulted("delivery", &records::InboxEntry::delivery),
    json::defaulted("resetsAt", &records::InboxEntry::resets_at),
    json::defaulted("tool", &records::InboxEntry::tool),
    json::required("messages", &records::InboxEntry::messages));
JSON_COMPILED_ONCE(records::InboxEntry);
