#include "views/notices/detail/rules.hpp"

#include <fmt/format.h>

#include <array>

#include "views/model/forge/forge.hpp"
#include "views/model/wording/wording.hpp"
#include "state/page_prefs.hpp"

namespace views::notifications {

namespace {

bool studio_mode() { return state::page_prefs::current_app_mode() == records::AppMode::Studio; }

bool is_blocked(AgentActivity a) { return a == AgentActivity::Blocked; }

}  // namespace

std::string_view event_kind_name(EventKind kind) {
  static constexpr std::array<std::string_view, 5> names{"needsYou", "finished", "pullReady", "checksFailed",
                                                         "ownerGate"};
  return names[static_cast<std::size_t>(kind)];
}

std::string notification_tag(EventKind kind, std::string_view id) {
  return fmt::format("vasdel:{}:{}", event_kind_name(kind), id);
}

AgentWatch watch_conversation(const records::ConversationSummary& c) {
  AgentWatch w;
  w.has_seq = true;
  w.seq = c.last_activity_at < 0 ? 0 : static_cast<std::uint64_t>(c.last_activity_at);
  w.agent_id = c.id;
  w.name = c.title;
  if (c.last_action) w.detail = c.last_action;
  else if (c.summary) w.detail = c.summary;
  if (c.pending_request) {
    w.request_id = c.pending_request->id;
    w.request_summary = c.pending_request->summary;
    w.is_permission = c.pending_request->kind == "permission";
  }
  w.waiting = c.waiting.has_value();
  w.seen = c.seen;
  w.activity = c.activity;
  return w;
}

AgentWatch watch_shell_agent(const records::ShellAgent& a) {
  AgentWatch w;
  w.agent_id = a.pane_id;
  w.name = a.title && !a.title->empty() ? *a.title : a.tool;
  w.detail = "in " + a.location;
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
  const bool open_or_draft = status == PullRequestStatus::Open || status == PullRequestStatus::Draft;
  if (checks == ChecksState::Failing && open_or_draft) return PullState::Failed;
  if (status == PullRequestStatus::Open && (!checks || *checks == ChecksState::Passing)) return PullState::Ready;
  return PullState::Other;
}

PullWatch watch_pull(const records::PullRequestSummary& p) {
  return PullWatch{p.url, p.title, p.conversation_id, p.number, pull_state(p.status, p.checks)};
}

PipelineWatch watch_batch(const records::IntegrationBatch& b) {
  return PipelineWatch{b.id, b.version, b.state, b.agent_conversation_id};
}

DetectResult detect_events(const std::optional<WatchMemory>& previous, const std::vector<AgentWatch>& agents,
                           const std::vector<PullWatch>& pulls, const std::vector<PipelineWatch>& batches) {
  DetectResult out;
  const bool first_pass = !previous.has_value();
  out.memory.agents.reserve(agents.size());
  out.memory.pulls.reserve(pulls.size());
  out.memory.gates.reserve(batches.size());

  for (const AgentWatch& a : agents) {
    out.memory.agents.insert_or_assign(a.agent_id, AgentMemory{a.has_seq, a.seq, a.seen, a.activity});
    const AgentMemory* p = nullptr;
    if (previous) {
      p = previous->agents.find(a.agent_id);
    }
    if (p) {
      if (is_blocked(p->activity) && !is_blocked(a.activity))
        out.withdraw.push_back(notification_tag(EventKind::NeedsYou, a.agent_id));
      if (a.seen && !p->seen) out.withdraw.push_back(notification_tag(EventKind::Finished, a.agent_id));
    }
    if (first_pass) continue;

    if (a.activity == AgentActivity::Blocked) {
      bool raise = true;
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

  const bool studio = studio_mode();
  for (const PullWatch& r : pulls) {
    if (!r.conversation_id) continue;
    std::optional<PullState> old;
    if (previous) {
      if (const PullState* s = previous->pulls.find(r.url)) old = *s;
    }
    out.memory.pulls.insert_or_assign(r.url, r.state);
    if (old == r.state) continue;
    if (old == PullState::Failed) out.withdraw.push_back(notification_tag(EventKind::ChecksFailed, r.url));
    if (old == PullState::Ready) out.withdraw.push_back(notification_tag(EventKind::PullReady, r.url));
    if (first_pass || r.state == PullState::Other) continue;
    const bool merge = state::is_gitlab_url(r.url);
    const std::string noun = studio ? "Update" : merge ? "MR" : "PR";
    const char* sign = merge ? "!" : "#";
    AgentEvent e;
    e.kind = r.state == PullState::Ready ? EventKind::PullReady : EventKind::ChecksFailed;
    e.title = fmt::format("{} {}{}{}", noun, sign, r.number,
                          r.state == PullState::Ready ? " is ready" : " failed its checks");
    e.body = r.title;
    e.id = r.url;
    e.target = r.conversation_id;
    out.events.push_back(std::move(e));
  }

  for (const PipelineWatch& g : batches) {
    if (previous) {
      if (const std::string* stage = previous->gates.find(g.key)) {
        if (*stage == g.stage_text) {
          out.memory.gates.emplace(g.key, g.stage_text);
          continue;
        }
        if (*stage == "on_main" || *stage == "awaiting_test")
          out.withdraw.push_back(notification_tag(EventKind::OwnerGate, g.key));
      }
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
    out.memory.gates.emplace(g.key, g.stage_text);
  }
  return out;
}

bool kind_enabled(const NotifyPrefs& prefs, EventKind kind) {
  switch (kind) {
    case EventKind::NeedsYou: return prefs.needs_you;
    case EventKind::Finished: return prefs.finished;
    case EventKind::PullReady: return prefs.pull_ready;
    case EventKind::ChecksFailed: return prefs.checks_failed;
    case EventKind::OwnerGate: return prefs.owner_gate;
  }
  return false;
}

bool should_notify(const AgentEvent& event, const NotifyPrefs& prefs, const RouteContext& context) {
  if (!prefs.on || !kind_enabled(prefs, event.kind) || context.quiet) return false;
  if (!event.target) return true;
  if (context.muted.contains(*event.target)) return false;
  if (context.window_active && context.on_screen.contains(*event.target)) return false;
  return true;
}

OutgoingNotification notification_for_event(const AgentEvent& event) {
  OutgoingNotification n;
  n.tag = notification_tag(event.kind, event.id);
  n.title = event.title;
  n.body = event.body;
  n.target = event.target;
  if (event.request_id && event.is_permission) n.request_id = event.request_id;
  return n;
}

RouteResult route_events(const std::vector<AgentEvent>& events, const NotifyPrefs& prefs,
                         const RouteContext& context) {
  RouteResult out;
  const bool cards_allowed = prefs.cards && context.window_active;
  std::vector<const AgentEvent*> candidates;
  for (const AgentEvent& e : events) {
    const bool agent_kind = e.kind == EventKind::NeedsYou || e.kind == EventKind::Finished;
    if (agent_kind && cards_allowed && e.target) {
      if (!kind_enabled(prefs, e.kind)) continue;
      if (context.muted.contains(*e.target) || context.on_screen.contains(*e.target)) continue;
      out.cards.push_back(RouteCard{*e.target, e.kind == EventKind::NeedsYou});
      continue;
    }
    candidates.push_back(&e);
  }
  for (std::uint8_t k = 0; k < 5; ++k) {
    const auto kind = static_cast<EventKind>(k);
    std::vector<const AgentEvent*> kept;
    for (const AgentEvent* e : candidates)
      if (e->kind == kind && should_notify(*e, prefs, context)) kept.push_back(e);
    const std::size_t limit = kind == EventKind::NeedsYou ? 3 : 1;
    if (kept.size() <= limit) {
      for (const AgentEvent* e : kept) out.notifications.push_back(notification_for_event(*e));
      continue;
    }
    const std::size_t n = kept.size();
    OutgoingNotification g;
    g.tag = fmt::format("vasdel:{}:group", event_kind_name(kind));
    // The request events' ids are their urls: they choose the forge's words (and the studio's).
    bool any_merge = false, any_pull = false;
    for (const AgentEvent* e : kept) (state::is_gitlab_url(e->id) ? any_merge : any_pull) = true;
    const auto words = request_wording_of_forges(any_pull, any_merge);
    switch (kind) {
      case EventKind::NeedsYou: g.title = fmt::format("{} agents need you", n); break;
      case EventKind::Finished: g.title = fmt::format("{} agents finished", n); break;
      case EventKind::PullReady:
        g.title = fmt::format("{} {} are ready", n, words.noun_plural);
        break;
      case EventKind::ChecksFailed:
        g.title = fmt::format("{} {} failed their checks", n, words.noun_plural);
        break;
      case EventKind::OwnerGate: g.title = fmt::format("{} releases wait for you", n); break;
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (i) g.body += '\n';
      g.body += kept[i]->title;
    }
    out.notifications.push_back(std::move(g));
  }
  return out;
}

}  // namespace views::notifications
