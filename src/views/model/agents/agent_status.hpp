#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/conversations.hpp"
#include "records/enums_common.hpp"
#include "records/tabs.hpp"

// The few words every view that shows an agent uses for it: its name, a one-line status phrase, the
// wording of a wait for a build slot or a background command, and the counts of several agents.
// Plain text builders; the caller passes the current time (milliseconds since the Unix epoch).
namespace state::agent_status {

struct AgentStatusSnapshot {
  // Set once the agent has ended, with its exit code when the host knows it.
  std::optional<records::ConversationEnded> ended;
  bool lost = false;
  bool stopped = false;  // not ended, but no longer running
  records::AgentActivity activity = records::AgentActivity::Idle;
  std::optional<records::AgentWaiting> waiting;
  std::optional<std::string> last_action;
  bool done_not_seen = false;  // finished its steps and not looked at since
  bool operator==(const AgentStatusSnapshot&) const = default;
};

// The seat key if given, else the tool id, else "Agent": the tool's display name, followed by
// " · " and the whole key when it names a seat ("Codex · codex:work").
std::string make_name_label(const std::optional<std::string_view>& seat, const std::optional<std::string_view>& tool);

// "Ended", "Ended (exit 2)", "Lost: it stopped reporting", "Stopped", "Working: …", "Needs you",
// the waiting phrase, "Done, not seen yet" or "Idle": the first that applies, in that order.
std::string describe_phrase(const AgentStatusSnapshot& snapshot, std::int64_t now_ms);

// "Waiting for a build slot: make (2nd in line, 1 min)" or "Running in background: make (3s)".
std::string describe_waiting(const records::AgentWaiting& waiting, std::int64_t now_ms);

// One line, white space runs made single blanks, at most 80 characters ("…" when cut).
std::string shorten_activity_text(std::string_view text);

// "2 need you · 1 working · 3 done": the non-zero counts in this order; empty when all are 0.
std::string summarize_counts(std::uint32_t needs_you, std::uint32_t working, std::uint32_t idle, std::uint32_t done);

// What a status tooltip shows: the agent's name and its status phrase.
struct StatusDescription {
  std::string name;
  std::string phrase;
  bool operator==(const StatusDescription&) const = default;
};

StatusDescription describe_row(const std::optional<std::string_view>& seat, const std::optional<std::string_view>& tool,
                               const AgentStatusSnapshot& snapshot, std::int64_t now_ms);

// A conversation's facts as a snapshot: a waiting entry of kind "other" counts as none; done and
// not seen when idle, not waiting, with steps that are all done, and not seen.
AgentStatusSnapshot conversation_snapshot(const records::ConversationSummary& conversation);

// The status description of a conversation, named after its seat ("Agent" when it has none).
StatusDescription describe_status(const records::ConversationSummary& conversation, std::int64_t now_ms);

}  // namespace state::agent_status
