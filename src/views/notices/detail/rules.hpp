#pragma once

// What changed since the last look at the host that the user should hear about, and how each
// piece of news reaches them: a card in the window's corner, a system notification, or nothing.
// Pure functions over flat records; the root view builds the records from the sidebar's lists
// after each refresh and acts on the answers.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/id_table.hpp"
#include "records/conversations.hpp"
#include "records/enums_common.hpp"
#include "records/pipeline.hpp"
#include "records/pulls.hpp"
#include "records/running.hpp"
#include "state/alert_prefs.hpp"

namespace views::notifications {

using records::AgentActivity;

// One agent as the comparison sees it: a conversation (with a sequence) or a terminal agent.
struct AgentWatch {
  bool has_seq = false;
  std::uint64_t seq = 0;
  std::string agent_id;
  std::string name;
  std::optional<std::string> detail;
  std::optional<std::string> request_id;
  std::string request_summary;
  bool is_permission = false;
  bool waiting = false;
  bool seen = false;
  AgentActivity activity = AgentActivity::Idle;
};

enum class PullState : std::uint8_t { Ready, Failed, Other };

struct PullWatch {
  std::string url;
  std::string title;
  std::optional<std::string> conversation_id;
  std::uint32_t number = 0;
  PullState state = PullState::Other;
};

struct PipelineWatch {
  std::string key;
  std::string name;
  std::string stage_text;
  std::optional<std::string> conversation_id;
};

struct AgentMemory {
  bool has_seq = false;
  std::uint64_t seq = 0;
  bool seen = false;
  AgentActivity activity = AgentActivity::Idle;
};

// The previous pass, looked up once per record of the next, so a pass stays linear in the lists'
// sizes.
struct WatchMemory {
  core::IdTable<AgentMemory> agents;
  core::IdTable<PullState> pulls;
  // A pipeline batch's key to the stage it was last seen in.
  core::IdTable<std::string> gates;
};

enum class EventKind : std::uint8_t { NeedsYou = 0, Finished = 1, PullReady = 2, ChecksFailed = 3, OwnerGate = 4 };
// "needsYou", "finished", "pullReady", "checksFailed", "ownerGate".
std::string_view event_kind_name(EventKind kind);
// "vasdel:<kind>:<id>".
std::string notification_tag(EventKind kind, std::string_view id);

struct AgentEvent {
  std::string id;
  std::string title;
  std::string body;
  std::optional<std::string> target;
  std::optional<std::string> request_id;
  std::optional<std::string> request_summary;
  bool is_permission = false;
  EventKind kind = EventKind::NeedsYou;
  bool operator==(const AgentEvent&) const = default;
};

struct DetectResult {
  std::vector<AgentEvent> events;
  std::vector<std::string> withdraw;
  WatchMemory memory;
};

// Builders of the watch records from the host's records.
AgentWatch watch_conversation(const records::ConversationSummary& c);
AgentWatch watch_shell_agent(const records::ShellAgent& a);
// Every conversation's watch, then every terminal agent's, in list order.
std::vector<AgentWatch> build_candidates(std::span<const records::ConversationSummary> conversations,
                                         std::span<const records::ShellAgent> shell_agents);
// Every agent's key (a conversation's id, a terminal agent's pane) with its activity, in the same
// order; the keys borrow from the lists.
std::vector<std::pair<std::string_view, records::AgentActivity>> build_activity_pairs(
    std::span<const records::ConversationSummary> conversations, std::span<const records::ShellAgent> shell_agents);
PullState pull_state(records::PullRequestStatus status, std::optional<records::ChecksState> checks);
PullWatch watch_pull(const records::PullRequestSummary& p);
PipelineWatch watch_batch(const records::IntegrationBatch& b);

// Compares the current lists with the previous pass. The first pass (no memory) only records.
DetectResult detect_events(const std::optional<WatchMemory>& previous, const std::vector<AgentWatch>& agents,
                           const std::vector<PullWatch>& pulls, const std::vector<PipelineWatch>& batches);

// ---- Routing ----

struct RouteContext {
  std::set<std::string> on_screen;
  std::set<std::string> muted;
  bool window_active = false;
  bool quiet = false;
};

struct OutgoingNotification {
  std::string tag;
  std::string title;
  std::string body;
  std::optional<std::string> target;
  std::optional<std::string> request_id;
  bool operator==(const OutgoingNotification&) const = default;
};

struct RouteCard {
  std::string agent_id;
  bool needs_you = false;
  bool operator==(const RouteCard&) const = default;
};

struct RouteResult {
  std::vector<RouteCard> cards;
  std::vector<OutgoingNotification> notifications;
};

using state::alerts::NotifyPrefs;

bool kind_enabled(const NotifyPrefs& prefs, EventKind kind);
bool should_notify(const AgentEvent& event, const NotifyPrefs& prefs, const RouteContext& context);
OutgoingNotification notification_for_event(const AgentEvent& event);
RouteResult route_events(const std::vector<AgentEvent>& events, const NotifyPrefs& prefs, const RouteContext& context);

}  // namespace views::notifications
