/*
 * Compares fresh lists of agents, pull requests and pipeline batches with what the previous pass
 * remembered, and decides how each change reaches the user. The watch builders flatten host
 * records; detect then runs each list through a WatchTableBuilder, which stores the new value
 * while handing back the old one. The result holds events, tags to withdraw and the memory that
 * the caller must pass to the next call, since nothing is kept here between passes. route_events
 * turns the events into cards, single notifications or one grouped notification per kind. Tags
 * built from kind and id let a later pass withdraw what an earlier one raised.
 */
#include "views/notices/detail/rules.hpp"

#include <fmt/format.h>

#include <array>

#include "views/common/notifications.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/wording/wording.hpp"
#include "state/page_prefs.hpp"

namespace views::notifications {

namespace {

bool studio_mode() { return state::page_prefs::app_mode() == records::AppMode::Studio; }

bool is_blocked(AgentActivity a) { return a == AgentActivity::Blocked; }

}  // namespace

std::string_view event_kind_name(EventKind kind) {
  // Indexed by the enum's number, so the names must stay in the order of EventKind's values.
  static constexpr std::array<std::string_view, 5> names{"needsYou", "finished", "pullReady", "checksFailed",
                                                         "ownerGate"};
  return names[static_cast<std::size_t>(kind)];
}

std::string notification_tag(EventKind kind, std::string_view id) {
  const std::string_view name = event_kind_name(kind);
  std::string tag;
  // The 8 covers "vasdel:" (7 characters) and the colon between kind and id.
  tag.reserve(8 + name.size() + id.size());
  tag.append("vasdel:").append(name).append(":").append(id);
  return tag;
}

AgentWatch watch_conversation(const records::ConversationSummary& c) {
  AgentWatch w;
  w.has_seq = true;
  // A negative time becomes 0: cast directly, -1 would turn into the largest 64-bit value, and no
  // later sequence could exceed it in detect.
  w.seq = c.last_activity_at < 0 ? 0 : static_cast<std::uint64_t>(c.last_activity_at);
  w.agent_id = c.id;
  w.name = c.title;
  // The last action wins over the summary. With neither, detail stays empty and detect puts in its
  // own fallback text.
  if (c.last_action) w.detail = c.last_action;
  else if (c.summary) w.detail = c.summary;
  if (c.pending_request) {
    w.request_id = c.pending_request->id;
    w.request_summary = c.pending_request->summary;
    // Any other kind of request counts as a question, which changes the event's title and keeps
    // the request id off its notification.
    w.is_permission = c.pending_request->kind == "permission";
  }
  w.waiting = c.waiting.has_value();
  w.seen = c.seen;
  w.activity = c.activity;
  return w;
}

// The sequence, request, waiting and seen fields keep their defaults. Without a sequence, a
// terminal agent that stays blocked is announced once, not again on later passes. Its detail is
// always set, so the fallback bodies in detect never apply to it.
AgentWatch watch_shell_agent(const records::ShellAgent& a) {
  AgentWatch w;
  w.agent_id = a.pane_id;
  w.name = a.title ? *a.title : a.tool;
  w.detail = "In a terminal, tab " + a.location;
  w.activity = a.activity;
  return w;
}

std::vector<AgentWatch> build_candidates(std::span<const records::ConversationSummary> conversations,
                                         std::span<const records::ShellAgent> shell_agents) {
  std::vector<AgentWatch> out;
  out.reserve(conversations.size() + shell_agents.size());
  for (const auto& c : conversations) out.push_back(watch_conversation(c));
  for (const auto& a : shell_agents) out.push_back(watch_shell_agent(a));
  return out;
}

std::vector<std::pair<std::string_view, records::AgentActivity>> build_activity_pairs(
    std::span<const records::ConversationSummary> conversations, std::span<const records::ShellAgent> shell_agents) {
  std::vector<std::pair<std::string_view, records::AgentActivity>> out;
  out.reserve(conversations.size() + shell_agents.size());
  for (const auto& c : conversations) out.emplace_back(c.id, c.activity);
  for (const auto& a : shell_agents) out.emplace_back(a.pane_id, a.activity);
  return out;
}

PullState pull_state(records::PullRequestStatus status, std::optional<records::ChecksState> checks) {
  using records::ChecksState;
  using records::PullRequestStatus;
  // A draft can fail but never be ready: failing checks give Failed for open and draft alike,
  // while passing checks on a draft give Other. An open request without checks counts as Ready;
  // one whose checks are neither passing nor failing is Other.
  const bool open_or_draft = status == PullRequestStatus::Open || status == PullRequestStatus::Draft;
  if (checks == ChecksState::Failing && open_or_draft) return PullState::Failed;
  if (status == PullRequestStatus::Open && (!checks || *checks == ChecksState::Passing)) return PullState::Ready;
  return PullState::Other;
}

PullWatch watch_pull(const records::PullRequestSummary& p) {
  return PullWatch{p.url, p.title, p.conversation_id, p.number, pull_state(p.status, p.checks)};
}

std::optional<PullWatch> next_pull_watch(PullWatchWalk& walk) {
  // Loops rather than tests once so that empty groups are passed over: groups of 2, 0 and 1
  // requests yield three watches, then none. The index moves on before the return, so the next
  // call resumes after this request, and calls past the end keep returning none.
  while (walk.group < walk.groups.size()) {
    const auto& pulls = walk.groups[walk.group].pull_requests;
    if (walk.index < pulls.size()) return watch_pull(pulls[walk.index++]);
    ++walk.group;
    walk.index = 0;
  }
  return std::nullopt;
}

PipelineWatch watch_batch(const records::IntegrationBatch& b) {
  // Filled by position: the batch's version becomes the name shown in titles, and its state the
  // stage text that detect compares.
  return PipelineWatch{b.id, b.version, b.state, b.agent_conversation_id};
}

// Builds a pass's table from its records while it looks each one up in the previous pass's. The
// table is sized once for every record; an id the previous pass held keeps its stored hash (and,
// when the previous pass is given up, its string), so a record found in place costs one compare.
template <class V>
struct WatchTableBuilder {
  using Table = WatchTable<V>;
  using Entry = typename Table::Entry;
  using Slot = typename Table::Slot;
  static constexpr std::uint32_t kNone = Table::kNone;

  // `owned` is `previous` when its ids may be moved out, else null.
  WatchTableBuilder(const Table* previous, Table* owned, std::size_t records) : prev(previous), owned(owned) {
    // A power of two, because probing masks with the size minus one, and at least twice the
    // records, so that adding them never regrows the table and a probe always meets an empty slot.
    // 8 records get 16 slots, 9 get 32.
    std::size_t capacity = 16;
    while (capacity < records * 2) capacity *= 2;
    out.entries_.reserve(records);
    out.slots_.assign(capacity, Slot{});
    if (prev) taken.assign(prev->entries_.size(), 0);
  }

  // The previous pass's value of the record's id (null when it had none), after recording the
  // record's value: `replace` keeps the last value of an id seen twice, otherwise the first stays.
  template <class Make>
  const V* visit(std::string_view id, bool replace, Make&& make) {
    std::uint32_t j = kNone;
    std::uint32_t h = 0;
    bool hashed = false;
    if (prev) {
      // Tries the expected position before hashing. With A B C before and A C B now, A matches at
      // once, C misses against B and is found by hash, and B is hashed too because the cursor has
      // passed the end.
      if (cursor < prev->entries_.size() && prev_id(cursor) == id) {
        j = static_cast<std::uint32_t>(cursor);
      } else {
        h = Table::hash_id(id);
        hashed = true;
        j = prev_index(id, h);
      }
      // Continues after the entry found, so one removed record costs a single hashed lookup and
      // the records behind it match in place again. A new id leaves the cursor where it was.
      if (j != kNone) cursor = std::size_t{j} + 1;
    }
    if (j != kNone) {
      // Already taken means this pass has seen the id before, so the duplicate updates the
      // existing entry at most and never adds a second one.
      if (taken[j] != 0) {
        if (replace) out.entries_[taken[j] - 1].value = make();
      } else {
        const Entry& old = prev->entries_[j];
        // Moving the string empties the old entry's id but not its hash or value, which are still
        // read below. From here on the id has to be read through prev_id.
        std::string key = owned ? std::move(owned->entries_[j].id) : old.id;
        taken[j] = out.add(std::move(key), old.hash, make());
      }
      // Points into the previous pass's table, so it is valid only as long as that memory lives. A
      // duplicate gets the same old value, not the one just stored.
      return &prev->entries_[j].value;
    }
    if (!hashed) h = Table::hash_id(id);
    // The id may still be a repeat within this pass, so the new table is searched before adding.
    // Both occurrences return null, as neither has a previous value.
    const std::uint32_t k = out.index_of(id, h);
    if (k == kNone) out.add(std::string(id), h, make());
    else if (replace) out.entries_[k].value = make();
    return nullptr;
  }

  // An id of the previous pass, wherever it now lives.
  [[nodiscard]] std::string_view prev_id(std::size_t j) const {
    // Once an entry is taken its old string may have been moved out, so the copy in the new table
    // is the one to compare with.
    return taken[j] != 0 ? std::string_view(out.entries_[taken[j] - 1].id) : std::string_view(prev->entries_[j].id);
  }

  // The same linear probe as the table's index_of, but comparing through prev_id, since index_of
  // would read ids that were moved away. Slots hold the entry index plus one, hence the
  // subtraction.
  [[nodiscard]] std::uint32_t prev_index(std::string_view id, std::uint32_t h) const {
    if (prev->slots_.empty()) return kNone;
    const std::size_t mask = prev->slots_.size() - 1;
    for (std::size_t i = h & mask; prev->slots_[i].index != 0; i = (i + 1) & mask) {
      const Slot& s = prev->slots_[i];
      if (s.hash == h && prev_id(s.index - 1) == id) return s.index - 1;
    }
    return kNone;
  }

  const Table* prev;
  Table* owned;
  Table out;
  // For each entry of the previous pass: its entry in `out`, plus one; 0 until a record names it.
  std::vector<std::uint32_t> taken;
  // Where the next record is expected in the previous pass's order.
  std::size_t cursor = 0;
};

namespace {

void append_tag(std::vector<std::string>& out, EventKind kind, std::string_view id) {
  out.push_back(notification_tag(kind, id));
}

// `owned` is either null or the same object as `previous`; when given, its ids are moved out while
// its values are still being compared. The three blocks are independent, each with its own table.
DetectResult detect(const WatchMemory* previous, WatchMemory* owned, const std::vector<AgentWatch>& agents,
                    const std::vector<PullWatch>& pulls, const std::vector<PipelineWatch>& batches) {
  DetectResult out;
  const bool first_pass = previous == nullptr;

  {
    WatchTableBuilder<AgentMemory> table(previous ? &previous->agents : nullptr, owned ? &owned->agents : nullptr,
                                         agents.size());
    for (const AgentWatch& a : agents) {
      // Records the agent before any of the early exits below, so the next pass knows it whether
      // or not an event is raised.
      const AgentMemory* p = table.visit(a.agent_id, true, [&] {
        return AgentMemory{a.has_seq, a.seq, a.seen, a.activity};
      });
      if (p) {
        // Withdrawals come from the old value alone: leaving Blocked takes back the request for
        // attention, and turning from unseen to seen takes back the finished notice.
        if (is_blocked(p->activity) && !is_blocked(a.activity)) append_tag(out.withdraw, EventKind::NeedsYou, a.agent_id);
        if (a.seen && !p->seen) append_tag(out.withdraw, EventKind::Finished, a.agent_id);
      }
      if (first_pass) continue;

      if (a.activity == AgentActivity::Blocked) {
        bool raise = true;
        // An agent still blocked is raised again only when both passes have a sequence and it
        // grew: 100 then 250 raises, 100 then 100 does not. A newly blocked or newly listed agent
        // always raises.
        if (p && is_blocked(p->activity)) raise = a.has_seq && p->has_seq && a.seq > p->seq;
        if (!raise) continue;
        AgentEvent e;
        e.kind = EventKind::NeedsYou;
        if (a.request_id) e.title = a.name + (a.is_permission ? " needs permission" : " asks you");
        else e.title = a.name + " is waiting for you";
        if (a.request_id) e.body = a.request_summary;
        else if (a.detail) e.body = *a.detail;
        else e.body = "Waiting for your answer";
        e.id = a.agent_id;
        e.target = a.agent_id;
        e.request_id = a.request_id;
        if (a.request_id) e.request_summary = a.request_summary;
        e.is_permission = a.is_permission;
        out.events.push_back(std::move(e));
      } else if (a.activity == AgentActivity::Idle) {
        // Finishing needs a known agent that was not idle last time, is not waiting and has not
        // been seen. An agent first met while idle therefore raises nothing, while one going from
        // blocked to idle both withdraws its request and raises this.
        if (a.waiting || !p || a.seen || p->activity == AgentActivity::Idle) continue;
        AgentEvent e;
        e.kind = EventKind::Finished;
        e.title = a.name + " finished";
        e.body = a.detail ? *a.detail : "Its turn ended";
        e.id = a.agent_id;
        e.target = a.agent_id;
        out.events.push_back(std::move(e));
      }
    }
    out.memory.agents = std::move(table.out);
  }

  {
    // Read once so that every title of the pass uses the same noun.
    const bool studio = studio_mode();
    WatchTableBuilder<PullState> table(previous ? &previous->pulls : nullptr, owned ? &owned->pulls : nullptr,
                                       pulls.size());
    for (const PullWatch& r : pulls) {
      // Skipped before the table, so such a request is not remembered. If it gains a conversation
      // later, it counts as new and is announced at once when ready or failed.
      if (!r.conversation_id) continue;
      std::optional<PullState> old;
      if (const PullState* s = table.visit(r.url, true, [&] { return r.state; })) old = *s;
      // An empty `old` never equals a state, so a new request passes on to the checks below.
      if (old == r.state) continue;
      // A request going from failed to ready does both: the failure tag is withdrawn here and a
      // ready event is raised below.
      if (old == PullState::Failed) append_tag(out.withdraw, EventKind::ChecksFailed, r.url);
      if (old == PullState::Ready) append_tag(out.withdraw, EventKind::PullReady, r.url);
      if (first_pass || r.state == PullState::Other) continue;
      const bool merge = state::is_gitlab_url(r.url);
      const std::string_view noun = studio ? "Update" : merge ? "MR" : "PR";
      const char* sign = merge ? "!" : "#";
      AgentEvent e;
      e.kind = r.state == PullState::Ready ? EventKind::PullReady : EventKind::ChecksFailed;
      // Gives "PR #12 is ready" or "MR !12 failed its checks"; in studio mode the noun is "Update"
      // but the sign still follows the forge.
      e.title = fmt::format("{} {}{}{}", noun, sign, r.number,
                            r.state == PullState::Ready ? " is ready" : " failed its checks");
      e.body = r.title;
      e.id = r.url;
      e.target = r.conversation_id;
      out.events.push_back(std::move(e));
    }
    out.memory.pulls = std::move(table.out);
  }

  {
    WatchTableBuilder<std::string> table(previous ? &previous->gates : nullptr, owned ? &owned->gates : nullptr,
                                         batches.size());
    for (const PipelineWatch& g : batches) {
      // Unlike the two tables above, a key listed twice keeps its first stage in memory.
      const std::string* stage = table.visit(g.key, false, [&] { return g.stage_text; });
      if (stage) {
        if (*stage == g.stage_text) continue;
        // Only these two stages raise an event, so only they have a tag to take back. A move from
        // one to the other puts the same tag in the withdrawals and on a new event, so the order
        // in which the caller applies them matters.
        if (*stage == "on_main" || *stage == "awaiting_test") append_tag(out.withdraw, EventKind::OwnerGate, g.key);
      }
      const char* phrase = g.stage_text == "on_main"         ? "is ready to release"
                           : g.stage_text == "awaiting_test" ? "is ready to test"
                                                             : nullptr;
      if (phrase && !first_pass) {
        AgentEvent e;
        e.kind = EventKind::OwnerGate;
        e.title = g.name + " " + phrase;
        e.body = "The pipeline waits for you";
        e.id = g.key;
        e.target = g.conversation_id;
        out.events.push_back(std::move(e));
      }
    }
    out.memory.gates = std::move(table.out);
  }
  return out;
}

}  // namespace

DetectResult detect_events(const std::optional<WatchMemory>& previous, const std::vector<AgentWatch>& agents,
                           const std::vector<PullWatch>& pulls, const std::vector<PipelineWatch>& batches) {
  return detect(previous ? &*previous : nullptr, nullptr, agents, pulls, batches);
}

DetectResult detect_events(std::optional<WatchMemory>&& previous, const std::vector<AgentWatch>& agents,
                           const std::vector<PullWatch>& pulls, const std::vector<PipelineWatch>& batches) {
  // The one pointer serves as both arguments, so the previous memory is compared and emptied of
  // its ids in the same walk. The caller must not use it afterwards.
  WatchMemory* p = previous ? &*previous : nullptr;
  return detect(p, p, agents, pulls, batches);
}

bool kind_enabled(const NotifyPrefs& prefs, EventKind kind) {
  switch (kind) {
    case EventKind::NeedsYou: return prefs.needs_you;
    case EventKind::Finished: return prefs.finished;
    case EventKind::PullReady: return prefs.pull_ready;
    case EventKind::ChecksFailed: return prefs.checks_failed;
    case EventKind::OwnerGate: return prefs.owner_gate;
  }
  // Reached only by a value outside the enum, which counts as disabled.
  return false;
}

bool should_notify(const AgentEvent& event, const NotifyPrefs& prefs, const RouteContext& context) {
  // Holds pointers into the context, so it must not outlive this call.
  const Notifications::AnnounceState state{context.quiet, &context.muted, context.window_active, &context.on_screen};
  Notifications::AnnounceCandidate candidate{static_cast<std::uint8_t>(event.kind), std::nullopt};
  if (event.target) candidate.subject_id = *event.target;
  return Notifications::may_announce(prefs, state, candidate);
}

OutgoingNotification notification_for_event(const AgentEvent& event) {
  OutgoingNotification n;
  n.tag = notification_tag(event.kind, event.id);
  n.title = event.title;
  n.body = event.body;
  n.target = event.target;
  // A question's request id is left out; the event itself still carries it.
  if (event.request_id && event.is_permission) n.request_id = event.request_id;
  return n;
}

std::vector<const AgentEvent*> select_notifiable_changes(std::span<const AgentEvent* const> events, const NotifyPrefs& prefs,
                                                         const RouteContext& context) {
  std::vector<const AgentEvent*> kept;
  for (const AgentEvent* e : events)
    if (should_notify(*e, prefs, context)) kept.push_back(e);
  return kept;
}

RouteResult route_events(const std::vector<AgentEvent>& events, const NotifyPrefs& prefs,
                         const RouteContext& context) {
  RouteResult out;
  // Cards need an active window; otherwise agent events take the system notification path like the
  // rest.
  const bool cards_allowed = prefs.cards && context.window_active;
  std::vector<const AgentEvent*> candidates;
  for (const AgentEvent& e : events) {
    const bool agent_kind = e.kind == EventKind::NeedsYou || e.kind == EventKind::Finished;
    if (agent_kind && cards_allowed && e.target) {
      // An agent event that could be a card is settled here: if its kind is off, or its agent is
      // muted or on screen, it is dropped and does not fall back to a system notification.
      if (!kind_enabled(prefs, e.kind)) continue;
      if (context.muted.contains(*e.target) || context.on_screen.contains(*e.target)) continue;
      out.cards.push_back(RouteCard{*e.target, e.kind == EventKind::NeedsYou});
      continue;
    }
    // Stores a pointer into `events`, which outlives every use in this function.
    candidates.push_back(&e);
  }
  const std::vector<const AgentEvent*> notifiable = select_notifiable_changes(candidates, prefs, context);
  // Covers the five EventKind values in numeric order, so notifications come out sorted by kind,
  // and in event order within a kind.
  for (std::uint8_t k = 0; k < 5; ++k) {
    const auto kind = static_cast<EventKind>(k);
    std::vector<const AgentEvent*> kept;
    for (const AgentEvent* e : notifiable)
      if (e->kind == kind) kept.push_back(e);
    // Three agents needing the user stay three notifications and four become "4 agents need you";
    // for the other kinds two are already merged.
    const std::size_t limit = kind == EventKind::NeedsYou ? 3 : 1;
    if (kept.size() <= limit) {
      for (const AgentEvent* e : kept) out.notifications.push_back(notification_for_event(*e));
      continue;
    }
    const std::size_t n = kept.size();
    OutgoingNotification g;
    // The word "group" stands where the id would be, so every group of a kind shares one tag. A
    // group has no target and no request id.
    g.tag = fmt::format("vasdel:{}:group", event_kind_name(kind));
    // The request events' ids are their urls: they choose the forge's words (and the studio's).
    bool any_merge = false, any_pull = false;
    // Runs for every kind, but the wording is read only by the two request cases below; a mix of
    // forges sets both flags.
    for (const AgentEvent* e : kept) (state::is_gitlab_url(e->id) ? any_merge : any_pull) = true;
    const auto words = wording::request_wording_of_forges(any_pull, any_merge);
    switch (kind) {
      case EventKind::NeedsYou: g.title = fmt::format("{} agents need you", n); break;
      case EventKind::Finished: g.title = fmt::format("{} agents finished", n); break;
      case EventKind::PullReady:
        g.title = fmt::format("{} {} are ready", n, words.lower_many);
        break;
      case EventKind::ChecksFailed:
        g.title = fmt::format("{} {} failed their checks", n, words.lower_many);
        break;
      case EventKind::OwnerGate: g.title = fmt::format("{} releases wait for you", n); break;
    }
    // The body lists the merged titles one per line, with no line break after the last.
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (i) g.body += '\n';
      g.body += kept[i]->title;
    }
    out.notifications.push_back(std::move(g));
  }
  return out;
}

}  // namespace views::notifications
