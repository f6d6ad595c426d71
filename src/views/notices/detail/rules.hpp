#pragma once

// What changed since the last look at the host that the user should hear about, and how each
// piece of news reaches them: a card in the window's corner, a system notification, or nothing.
// Pure functions over flat records; the root view builds the records from the sidebar's lists
// after each refresh and acts on the answers.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/conversations.hpp"
#include "records/enums_common.hpp"
#include "records/pipeline.hpp"
#include "records/pulls.hpp"
#include "records/running.hpp"
#include "state/alerts/alert_prefs.hpp"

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
  bool operator==(const PipelineWatch&) const = default;
};

struct AgentMemory {
  bool has_seq = false;
  std::uint64_t seq = 0;
  bool seen = false;
  AgentActivity activity = AgentActivity::Idle;
};

template <class V>
struct WatchTableBuilder;

// One list's ids from a pass, in the order first seen, each with its value. Each id keeps its hash,
// so the next pass places it in its own table without hashing it again; the next pass looks its
// records up in list order first (the host keeps its lists' order), and only a record out of place
// hashes its id.
template <class V>
class WatchTable {
 public:
  struct Entry {
    std::string id;
    V value;
    std::uint32_t hash = 0;
  };

  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] const V* find(std::string_view id) const {
    const std::uint32_t i = index_of(id, hash_id(id));
    return i == kNone ? nullptr : &entries_[i].value;
  }
  [[nodiscard]] bool contains(std::string_view id) const { return find(id) != nullptr; }
  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }

  // Adds the id with its value, or replaces the value of an id already there.
  void insert_or_assign(std::string_view id, V value) {
    const std::uint32_t h = hash_id(id);
    if (const std::uint32_t i = index_of(id, h); i != kNone) entries_[i].value = std::move(value);
    else add(std::string(id), h, std::move(value));
  }
  // Adds the id with its value unless the id is there already (whose value stays).
  void emplace(std::string_view id, V value) {
    const std::uint32_t h = hash_id(id);
    if (index_of(id, h) == kNone) add(std::string(id), h, std::move(value));
  }

 private:
  friend struct WatchTableBuilder<V>;
  static constexpr std::uint32_t kNone = 0xffffffffu;
  struct Slot {
    std::uint32_t index = 0;  // entry index + 1; 0 is an empty slot
    std::uint32_t hash = 0;
  };

  static std::uint32_t hash_id(std::string_view id) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(id));
  }
  [[nodiscard]] std::uint32_t index_of(std::string_view id, std::uint32_t h) const {
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask; slots_[i].index != 0; i = (i + 1) & mask)
      if (slots_[i].hash == h && entries_[slots_[i].index - 1].id == id) return slots_[i].index - 1;
    return kNone;
  }

  // The new entry's index + 1.
  std::uint32_t add(std::string id, std::uint32_t h, V value) {
    if ((entries_.size() + 1) * 2 > slots_.size()) {
      std::size_t capacity = slots_.empty() ? 16 : slots_.size() * 2;
      while (capacity < (entries_.size() + 1) * 2) capacity *= 2;
      slots_.assign(capacity, Slot{});
      for (std::size_t k = 0; k < entries_.size(); ++k) place(entries_[k].hash, static_cast<std::uint32_t>(k + 1));
    }
    entries_.push_back(Entry{std::move(id), std::move(value), h});
    const auto index = static_cast<std::uint32_t>(entries_.size());
    place(h, index);
    return index;
  }
  void place(std::uint32_t h, std::uint32_t index) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = h & mask;
    while (slots_[i].index != 0) i = (i + 1) & mask;
    slots_[i] = Slot{index, h};
  }

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
};

struct WatchMemory {
  WatchTable<AgentMemory> agents;
  WatchTable<PullState> pulls;
  // A pipeline batch's key to the stage it was last seen in.
  WatchTable<std::string> gates;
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
// Where a walk over the requests of the pull request groups stands.
struct PullWatchWalk {
  std::span<const records::PullRequestGroup> groups;
  std::size_t group = 0;
  std::size_t index = 0;
};
// The watch of the next request, group by group and request by request; none at the end.
std::optional<PullWatch> next_pull_watch(PullWatchWalk& walk);
PipelineWatch watch_batch(const records::IntegrationBatch& b);

// Compares the current lists with the previous pass. The first pass (no memory) only records.
DetectResult detect_events(const std::optional<WatchMemory>& previous, const std::vector<AgentWatch>& agents,
                           const std::vector<PullWatch>& pulls, const std::vector<PipelineWatch>& batches);
// The same, taking the previous pass's ids into the new memory instead of copying them.
DetectResult detect_events(std::optional<WatchMemory>&& previous, const std::vector<AgentWatch>& agents,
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
// The events that may raise a system notification (`should_notify`), in their order.
std::vector<const AgentEvent*> select_notifiable_changes(std::span<const AgentEvent* const> events, const NotifyPrefs& prefs,
                                                         const RouteContext& context);
OutgoingNotification notification_for_event(const AgentEvent& event);
RouteResult route_events(const std::vector<AgentEvent>& events, const NotifyPrefs& prefs, const RouteContext& context);

}  // namespace views::notifications
