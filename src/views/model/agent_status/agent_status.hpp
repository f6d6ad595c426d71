#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/conversations.hpp"
#include "records/enums_common.hpp"
#include "records/tabs.hpp"

// The one vocabulary every view that shows an agent uses for it: the state it is in (one enum,
// classified here from the host's records, drawn by `views::ui::make_row_state_icon`), its
// name, a one-line status phrase, the wording of a wait for a build slot or a background command,
// and the counts of several agents. Plain text builders; the caller passes the current time
// (milliseconds since the Unix epoch).
namespace state::agent_status {

// An agent's state as a row, badge or card shows it, from the most to the least urgent: a group of
// agents shows the least value among its agents. The live activity alone gives needs you, working
// or idle; the other three are idle agents with something more to say.
enum class AgentRowState : std::uint8_t { NeedsYou, Working, Queued, Background, Done, Idle };

// The live activity: blocked needs you, working, idle.
AgentRowState live_state(records::AgentActivity activity);

// A state as the one-byte code of the records that keep it as a number (the layout miniature's
// badge, the pane ranks of the records' walks): its place above, needs you 0 to idle 5; a code past
// them, each record's "none", names no state.
constexpr std::uint8_t state_code(AgentRowState state) { return static_cast<std::uint8_t>(state); }
constexpr std::optional<AgentRowState> state_of_code(std::uint8_t code) {
  if (code > state_code(AgentRowState::Idle)) return std::nullopt;
  return static_cast<AgentRowState>(code);
}

// The host's word for an activity ("idle", "working", "blocked"), as its records spell it.
constexpr std::string_view activity_word(records::AgentActivity activity) {
  return json::description<records::AgentActivity>.words[static_cast<std::size_t>(activity)];
}

// Idle, not waiting for anything but the user (a wait of kind "other" counts as none), with
// steps that are all done, and not seen yet.
bool is_done_unseen(const records::ConversationSummary& conversation);
// For a pane's conversation: `records::PaneSummary::is_done_unseen`.

// The classifier: an idle agent waiting for a build slot or a background command is queued or
// background; an idle one whose work is done and not seen is done; otherwise its live activity.
AgentRowState classify(records::AgentActivity activity, const std::optional<records::AgentWaiting>& waiting,
                       bool done_unseen);
AgentRowState classify(const records::ConversationSummary& conversation);

// A state in a few words, for a badge's tooltip: "Needs you", "Working", "Queued", "Running in the
// background", "Done, not seen yet", "Idle".
std::string_view state_word(AgentRowState state);

// Working or blocked: an agent that closing, restarting or moving would interrupt.
bool is_busy(std::optional<records::AgentActivity> activity);
// How a confirmation names a busy agent after "The agent ": "is waiting for you" when blocked,
// otherwise "is working".
std::string_view busy_phrase(std::optional<records::AgentActivity> activity);

// The status rank that the agent orders, the agents board and the canvas sort by, lower is more
// urgent: the live activities (blocked, working, idle), then an agent that does not run, which each
// view decides for itself. The views that rank more things (the canvas's cards) add their own ranks
// after these. The views hand an agent's status to each other in this form; its other forms
// (the host's activity, a lane's icon, the code a record below the views keeps) are derived here.
enum class StatusRank : std::uint8_t { Blocked, Working, Idle, NotRunning };

// The rank of a live activity, and back (blocked, working, any other idle).
constexpr StatusRank live_rank(records::AgentActivity activity) {
  switch (activity) {
    case records::AgentActivity::Blocked: return StatusRank::Blocked;
    case records::AgentActivity::Working: return StatusRank::Working;
    case records::AgentActivity::Idle: break;
  }
  return StatusRank::Idle;
}
constexpr records::AgentActivity rank_activity(StatusRank rank) {
  switch (rank) {
    case StatusRank::Blocked: return records::AgentActivity::Blocked;
    case StatusRank::Working: return records::AgentActivity::Working;
    case StatusRank::Idle:
    case StatusRank::NotRunning: break;
  }
  return records::AgentActivity::Idle;
}
// A conversation's rank where a closed terminal counts: one whose terminal is not open, or that is
// archived, does not run, whatever its last activity says; else its activity's.
constexpr StatusRank running_rank(const records::ConversationSummary& conversation) {
  if (!conversation.terminal_open || conversation.archived) return StatusRank::NotRunning;
  return live_rank(conversation.activity);
}
// A rank's place among the ranks, for the lists and tables that a rank indexes.
constexpr std::size_t rank_index(StatusRank rank) { return static_cast<std::size_t>(rank); }
inline constexpr std::size_t kRankCount = rank_index(StatusRank::NotRunning) + 1;
// A rank as the one-byte code of the records below the views that keep it as a number (the
// listing's state filter, whose words count the ranks in this order), and back; none past the
// ranks.
constexpr std::uint8_t rank_code(StatusRank rank) { return static_cast<std::uint8_t>(rank); }
constexpr std::optional<StatusRank> rank_of_code(std::optional<std::uint8_t> code) {
  if (!code || *code >= kRankCount) return std::nullopt;
  return static_cast<StatusRank>(*code);
}

struct AgentStatusFacts {
  // Set once the agent has ended, with its exit code when the host knows it.
  std::optional<records::ConversationEnded> ended;
  bool lost = false;
  bool stopped = false;  // not ended, but no longer running
  records::AgentActivity activity = records::AgentActivity::Idle;
  std::optional<records::AgentWaiting> waiting;
  std::optional<std::string> last_action;
  bool done_not_seen = false;  // finished its steps and not looked at since
  bool operator==(const AgentStatusFacts&) const = default;
};
// The same facts as the status phrase reads them, one value per agent.
using AgentStatusSnapshot = AgentStatusFacts;

// The seat key if given, else the tool id, else "Agent": the tool's display name, followed by
// " · " and the whole key when it names a seat ("Codex · codex:work").
std::string make_name_label(const std::optional<std::string_view>& seat,
                            const std::optional<std::string_view>& tool);

// "Ended", "Ended (exit 2)", "Lost: it stopped reporting", "Stopped", "Working: …", "Needs you",
// the waiting phrase, "Done, not seen yet" or "Idle": the first that applies, in that order.
std::string describe_phrase(const AgentStatusSnapshot& snapshot, std::int64_t now_ms);

// "Waiting for a build slot: make (2nd in line, 1 min)" or "Running in background: make (3s)".
std::string describe_waiting(const records::AgentWaiting& waiting, std::int64_t now_ms);

// One line, white space runs made single blanks, at most 80 characters ("…" when cut).
std::string shorten_activity_text(std::string_view text);

// "2 need you · 1 working · 3 done": the non-zero counts in this order; empty when all are 0.
std::string summarize_counts(std::uint32_t needs_you, std::uint32_t working, std::uint32_t idle, std::uint32_t done);

// What a status tooltip shows: the agent's name and its status phrase; no further line yet.
struct AgentStatusLabel {
  std::string name;
  std::string phrase;
  std::optional<std::string> detail;
  bool operator==(const AgentStatusLabel&) const = default;

  // The name up to its first ":" ("Claude Code · claude" of "Claude Code · claude:work"), else
  // all of it: menus that already say where the agent runs need no account.
  static std::string short_name(const AgentStatusLabel& label);
};

// The agent's name and phrase as of the wall clock's time now (a clock set before 1970 reads as
// 0), taken once for the call.
AgentStatusLabel describe_row(const std::optional<std::string_view>& seat, const std::optional<std::string_view>& tool,
                               const AgentStatusFacts& snapshot);
// The same at `now_ms`, for a caller that tells many agents at one time.
AgentStatusLabel describe_row(const std::optional<std::string_view>& seat, const std::optional<std::string_view>& tool,
                               const AgentStatusFacts& snapshot, std::int64_t now_ms);

// A conversation's facts as a snapshot: a waiting entry of kind "other" counts as none; done and
// not seen when idle, not waiting, with steps that are all done, and not seen.
AgentStatusFacts conversation_snapshot(const records::ConversationSummary& conversation);

// A conversation's status label is `records::ConversationSummary::describe_status`, defined with
// these texts: named after its seat (empty when the host gives an empty one).

struct SectionItem {
  std::size_t row = 0;    // the row's place in the caller's list
  std::size_t depth = 0;  // 0 for a top-level row
  StatusRank key = StatusRank::Blocked;  // the row's status rank
  bool operator==(const SectionItem&) const = default;
};

struct Section {
  StatusRank key = StatusRank::Blocked;
  std::vector<SectionItem> items;
  bool operator==(const Section&) const = default;
};

// Consecutive rows of one key make a section; a nested row stays in the section of the row above
// it whatever its own key, and a nested row before any section is left out.
std::vector<Section> group_rows_into_sections(const std::vector<SectionItem>& items);

}  // namespace state::agent_status
