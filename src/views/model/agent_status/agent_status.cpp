/*
 * Turns host records about an agent into the words and states that views show. A conversation
 * takes two paths: conversation_snapshot gathers its facts, from which describe_row makes a name
 * and a phrase, while classify reads the record directly and gives a row state. Both rely on
 * is_wait and is_done_unseen, so a change to either helper moves the text and the state together.
 * Only the overloads without a time read the clock; the rest compute from their arguments.
 */
#include "views/model/agent_status/agent_status.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/clock.hpp"
#include "core/unicode_case.hpp"
#include "records/running.hpp"
#include "views/model/agents/agent_tools.hpp"
#include "views/model/text_utils/text_utils.hpp"
#include "core/strings.hpp"
#include "core/text.hpp"
#include "views/model/strings/text_lists.hpp"

namespace state::agent_status {

namespace {

constexpr std::size_t kActivityLimit = 80;

// Waits of any other kind are treated throughout as no wait, so such an agent can still read as
// done or idle.
bool is_wait(const std::optional<records::AgentWaiting>& waiting) {
  return waiting && (waiting->kind == records::WaitingKind::Queued || waiting->kind == records::WaitingKind::Background);
}

// Whole seconds since `since`, rounded half away from zero; a `since` in the future is 0 seconds,
// and a span too long for the clock's range is the longest one.
std::int64_t elapsed_seconds(std::int64_t since, std::int64_t now_ms) {
  std::int64_t ms = 0;
  // The subtraction can leave the 64-bit range when one time is extreme, and signed overflow would
  // be undefined, hence the checked form.
  if (__builtin_sub_overflow(now_ms, since, &ms)) ms = std::numeric_limits<std::int64_t>::max();
  if (ms <= 0) return 0;
  // 1499 ms gives 1 and 1500 ms gives 2.
  const double seconds = std::round(static_cast<double>(ms) / 1000.0);
  if (std::isnan(seconds)) return 0;
  if (seconds >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(seconds);
}

// Minutes are cut, not rounded: 119 seconds read "1 min" and 3599 read "59 min". From an hour on,
// zero minutes are left out, so 3600 gives "1h" and 5400 gives "1h 30 min". Expects a value of 0
// or more, as elapsed_seconds returns.
std::string duration_text(std::int64_t seconds) {
  if (seconds < 60) return fmt::format("{}s", seconds);
  if (seconds < 3600) return fmt::format("{} min", seconds / 60);
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = (seconds / 60) % 60;
  return minutes == 0 ? fmt::format("{}h", hours) : fmt::format("{}h {} min", hours, minutes);
}

}  // namespace

std::string make_name_label(const std::optional<std::string_view>& seat,
                            const std::optional<std::string_view>& tool) {
  // The seat names the agent best; without one the tool id does, and either one that carries an
  // account ("tool:account") shows it beside the tool's name.
  const std::optional<std::string_view> text = seat ? seat : tool;
  // A seat that is present but empty still wins over the tool; "Agent" appears only when both are
  // absent.
  if (!text) return "Agent";
  const AgentSeat parsed = parse_agent_seat(*text);
  if (text->find(':') != std::string_view::npos) return fmt::format("{} \u00b7 {}", parsed.display_name, *text);
  return parsed.display_name;
}

// Ended, lost and stopped are tested before the activity because the record may still hold the
// last activity reported, and a dead agent must not read as working.
std::string describe_phrase(const AgentStatusSnapshot& s, std::int64_t now_ms) {
  if (s.ended) return s.ended->exit_code ? fmt::format("Ended (exit {})", *s.ended->exit_code) : std::string("Ended");
  if (s.lost) return "Lost: it stopped reporting";
  if (s.stopped) return "Stopped";
  switch (s.activity) {
    case records::AgentActivity::Working: {
      // An action of nothing but white space counts as none, which avoids a bare "Working: ".
      const std::string_view action = s.last_action ? core::trim_unicode(*s.last_action) : std::string_view();
      if (action.empty()) return "Working";
      return fmt::format("Working: {}", shorten_activity_text(action));
    }
    case records::AgentActivity::Blocked: return "Needs you";
    case records::AgentActivity::Idle: break;
  }
  // Reached only by an idle agent, so a wait recorded beside a working or blocked activity is not
  // shown.
  if (is_wait(s.waiting)) return describe_waiting(*s.waiting, now_ms);
  if (s.done_not_seen) return "Done, not seen yet";
  return "Idle";
}

// Every kind but Queued gets the background wording, so callers should filter with is_wait first,
// as describe_phrase does. A queued wait without a position reads as 1st in line.
std::string describe_waiting(const records::AgentWaiting& waiting, std::int64_t now_ms) {
  const std::string duration = duration_text(elapsed_seconds(waiting.since, now_ms));
  if (waiting.kind == records::WaitingKind::Queued)
    return fmt::format("Waiting for a build slot: {} ({} in line, {})", waiting.command,
                       records::english_ordinal(waiting.position.value_or(1)), duration);
  return fmt::format("Running in background: {} ({})", waiting.command, duration);
}

std::string shorten_activity_text(std::string_view text) { return ::strings::shorten(text, kActivityLimit); }

// Only the first phrase changes with its number: 1 gives "needs you", 2 gives "need you".
std::string summarize_counts(std::uint32_t needs_you, std::uint32_t working, std::uint32_t idle, std::uint32_t done) {
  const auto phrases = strings::format_nonzero_counts({{needs_you, needs_you == 1 ? "needs you" : "need you"},
                                                       {working, "working"},
                                                       {idle, "idle"},
                                                       {done, "done"}});
  return core::join(phrases, " \u00b7 ");
}

std::string AgentStatusLabel::short_name(const AgentStatusLabel& label) {
  // Without a colon, find returns npos and substr keeps the whole name.
  return label.name.substr(0, label.name.find(':'));
}

AgentStatusLabel describe_row(const std::optional<std::string_view>& seat, const std::optional<std::string_view>& tool,
                               const AgentStatusFacts& snapshot) {
  // Clamped at 0 so that a clock before the epoch never passes a negative time on.
  return describe_row(seat, tool, snapshot, std::max<std::int64_t>(0, core::unix_millis(core::wall_now())));
}

AgentStatusLabel describe_row(const std::optional<std::string_view>& seat, const std::optional<std::string_view>& tool,
                               const AgentStatusFacts& snapshot, std::int64_t now_ms) {
  return {make_name_label(seat, tool), describe_phrase(snapshot, now_ms), std::nullopt};
}

AgentStatusFacts conversation_snapshot(const records::ConversationSummary& c) {
  AgentStatusFacts s;
  s.ended = c.ended;
  s.lost = c.lost_at.has_value();
  // An ended conversation is never also stopped, but a lost one can be; describe_phrase settles
  // that by testing lost first.
  s.stopped = !c.ended && !c.terminal_open;
  s.activity = c.activity;
  if (is_wait(c.waiting)) s.waiting = c.waiting;
  s.last_action = c.last_action;
  s.done_not_seen = is_done_unseen(c);
  return s;
}

// No activity compares unequal to both values, so it is not busy. busy_phrase would still say "is
// working" for it, so ask here first.
bool is_busy(std::optional<records::AgentActivity> activity) {
  return activity == records::AgentActivity::Working || activity == records::AgentActivity::Blocked;
}

std::string_view busy_phrase(std::optional<records::AgentActivity> activity) {
  return activity == records::AgentActivity::Blocked ? "is waiting for you" : "is working";
}

AgentRowState live_state(records::AgentActivity activity) {
  switch (activity) {
    case records::AgentActivity::Blocked: return AgentRowState::NeedsYou;
    case records::AgentActivity::Working: return AgentRowState::Working;
    case records::AgentActivity::Idle: break;
  }
  return AgentRowState::Idle;
}

// Read straight from the record, without the snapshot's copies of its texts: the sidebar asks it
// of every conversation of a list.
bool is_done_unseen(const records::ConversationSummary& c) {
  // all_of is true for an empty list, so without the test for steps an idle agent that never had
  // any would count as done.
  return c.activity == records::AgentActivity::Idle && !is_wait(c.waiting) && !c.steps.empty() &&
         std::ranges::all_of(c.steps, [](const auto& step) { return step.done; }) && !c.seen;
}


AgentRowState classify(records::AgentActivity activity, const std::optional<records::AgentWaiting>& waiting,
                       bool done_unseen) {
  // The wait is tested before done, so an idle agent that is still queued does not show as
  // finished even if the caller passes done_unseen as true.
  if (activity == records::AgentActivity::Idle && is_wait(waiting))
    return waiting->kind == records::WaitingKind::Queued ? AgentRowState::Queued : AgentRowState::Background;
  if (activity == records::AgentActivity::Idle && done_unseen) return AgentRowState::Done;
  return live_state(activity);
}

// Shares is_done_unseen with conversation_snapshot, which keeps the row state and the status
// phrase in agreement on what is done.
AgentRowState classify(const records::ConversationSummary& c) { return classify(c.activity, c.waiting, is_done_unseen(c)); }

std::string_view state_word(AgentRowState state) {
  switch (state) {
    case AgentRowState::NeedsYou: return "Needs you";
    case AgentRowState::Working: return "Working";
    case AgentRowState::Queued: return "Queued";
    case AgentRowState::Background: return "Running in the background";
    case AgentRowState::Done: return "Done, not seen yet";
    case AgentRowState::Idle: break;
  }
  return "Idle";
}


// Only the last section is compared, so a key that returns after another opens a second section;
// rows should arrive sorted by rank for one section per key. Top-level Working, nested Idle,
// top-level Working, top-level Idle gives a Working section of three rows and an Idle section of
// one.
std::vector<Section> group_rows_into_sections(const std::vector<SectionItem>& items) {
  std::vector<Section> sections;
  for (const auto& item : items) {
    // The empty test guards back(). Nested rows join before their key matters, which keeps them
    // with their parent.
    if (!sections.empty() && (item.depth != 0 || item.key == sections.back().key)) {
      sections.back().items.push_back(item);
    } else if (sections.empty() && item.depth != 0) {
      // A nested row with no section above it has no parent to stay with.
      continue;
    } else {
      sections.push_back(Section{item.key, {item}});
    }
  }
  return sections;
}

}  // namespace state::agent_status

namespace records {

state::agent_status::AgentStatusLabel ConversationSummary::describe_status(const ConversationSummary& conversation,
                                                                           std::optional<std::string_view> tool) {
  return describe_status(conversation, tool, std::max<std::int64_t>(0, core::unix_millis(core::wall_now())));
}

state::agent_status::AgentStatusLabel ConversationSummary::describe_status(const ConversationSummary& conversation,
                                                                           std::optional<std::string_view> tool,
                                                                           std::int64_t now_ms) {
  namespace status = state::agent_status;
  // The seat is handed over as a present value, so the name comes from it even when it is empty.
  return status::describe_row(std::string_view(conversation.seat), tool, status::conversation_snapshot(conversation),
                              now_ms);
}

// A pane without a conversation, or whose id is not in the list, counts as not done. Each call
// scans the list from the start.
bool PaneSummary::is_done_unseen(const PaneSummary& pane, const std::vector<ConversationSummary>& conversations) {
  if (!pane.conversation_id) return false;
  const auto it = std::ranges::find(conversations, *pane.conversation_id, &ConversationSummary::id);
  return it != conversations.end() && state::agent_status::is_done_unseen(*it);
}

}  // namespace records
