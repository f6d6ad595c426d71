// The root view's notification pass: after every change of the sidebar's lists it compares the
// agents, requests and integration batches with what the last pass saw, withdraws the system
// notifications that no longer apply, and puts up the new cards and system notifications.
#include "views/root/vasdel_app.hpp"

#include "views/root/app/app_walks.hpp"

#include "core/log.hpp"
#include "state/alerts/alert_prefs.hpp"
#include "views/common/notifications.hpp"
#include "views/common/sounds/sounds.hpp"
#include "views/model/attention/attention.hpp"
#include "views/tasks/task_frame.hpp"

namespace views {

using notifications::Notifications;

void VasdelApp::update_notifications(ui::Window& window, ui::Context<VasdelApp>& cx) {
  const sidebar::Sidebar& sidebar = sidebar_.read(cx.app());
  const auto agents_listed = notifications::build_activity_pairs(sidebar.conversations(), sidebar.shell_agents);
  // Until the host has answered for both kinds of agent, states missing from a list are not news:
  // nothing is compared or raised, but the cards of agents the lists no longer hold still leave.
  if (!sidebar.conversations_listed() || !sidebar.shell_agents_loaded) {
    last_notice_pass_.reset();
    sync_notices({}, agents_listed, window, cx);
    return;
  }

  const auto held = sidebar.pull_request_groups.shared();
  const auto& batch_list = sidebar.integration_batches;
  const std::vector<notifications::PipelineWatch> batches =
      batch_list ? app::copy_notice_entries(*batch_list) : std::vector<notifications::PipelineWatch>{};
  // The same lists as the last pass read: nothing to raise or withdraw.
  const auto& conversations = sidebar.shared_conversations();
  if (last_notice_pass_ && last_notice_pass_->conversations.lock() == conversations &&
      last_notice_pass_->shell_agents == sidebar.shell_agents_revision &&
      last_notice_pass_->pulls.lock() == held && last_notice_pass_->pulls_held == static_cast<bool>(held) &&
      last_notice_pass_->batches == (batch_list ? std::optional(batches) : std::nullopt))
    return;
  // A pass still on the background pool is followed by one more once it is applied: each pass
  // compares with the memory the one before it left.
  if (notice_pass_in_flight_) {
    notice_pass_again_ = true;
    return;
  }
  last_notice_pass_ = NoticePassInputs{conversations, sidebar.shell_agents_revision, held,
                                       static_cast<bool>(held), batch_list ? std::optional(batches) : std::nullopt};
  // The requests are watched anew only when a new list of them came (the sidebar notifies on
  // every hover), and only those an agent works on: no other can raise or withdraw a notice.
  const auto* groups = held.get();
  if (!held) {
    pull_watches_.clear();
    watched_pull_groups_.reset();
  } else if (watched_pull_groups_.lock() != held) {
    pull_watches_.clear();
    notifications::PullWatchWalk walk{*held};
    while (auto watch = notifications::next_pull_watch(walk))
      if (watch->conversation_id) pull_watches_.push_back(std::move(*watch));
    watched_pull_groups_ = held;
  }
  const std::vector<notifications::PullWatch>& pulls = pull_watches_;

  // A list that arrives after the first pass counts as already known: what it holds was there
  // before, so it raises nothing on its own arrival.
  if (notify_snapshot_) {
    if (!notice_pulls_known_ && groups)
      for (const auto& p : pulls)
        if (p.conversation_id) notify_snapshot_->pulls.insert_or_assign(p.url, p.state);
    if (!notice_batches_known_ && batch_list)
      for (const auto& b : batches) notify_snapshot_->gates.emplace(b.key, b.stage_text);
  }
  notice_pulls_known_ = groups != nullptr;
  notice_batches_known_ = batch_list.has_value();

  // Tens of thousands of agents take the UI thread a frame's time many times over to watch and
  // compare: their pass runs on the background pool (on the lists it read, which it holds or
  // copies) and is applied when it comes back, in order.
  if (conversations && conversations->size() >= kNoticePassAside) {
    notice_pass_in_flight_ = true;
    auto work = [snapshot = std::move(notify_snapshot_), conversations, shell = sidebar.shell_agents, pulls,
                 batches = std::move(batches)]() mutable {
      const auto agents = notifications::build_candidates(*conversations, shell);
      return notifications::detect_events(std::move(snapshot), agents, pulls, batches);
    };
    notify_snapshot_.reset();
    notice_pass_task_ = tasks::start_view_task(
        cx, window.handle(), std::move(work),
        [](VasdelApp& app, notifications::DetectResult result, ui::Window& shown, ui::Context<VasdelApp>& acx) {
          // This step runs inside the task: let it finish on its own, so that a pass started
          // below may take the task's place without ending the one still running.
          app.notice_pass_task_.detach();
          app.notice_pass_in_flight_ = false;
          // The cards stay for the agents the sidebar lists now (the keys borrow from its lists).
          const sidebar::Sidebar& now = app.sidebar_.read(acx.app());
          app.apply_notice_pass(std::move(result), notifications::build_activity_pairs(now.conversations(), now.shell_agents),
                                shown, acx);
          // The lists changed while it ran: their pass now.
          if (std::exchange(app.notice_pass_again_, false)) app.update_notifications(shown, acx);
        });
    return;
  }
  const auto agents = notifications::build_candidates(sidebar.conversations(), sidebar.shell_agents);
  apply_notice_pass(notifications::detect_events(std::move(notify_snapshot_), agents, pulls, batches), agents_listed, window, cx);
}

void VasdelApp::apply_notice_pass(notifications::DetectResult result, const notifications::ActivityList& agents_listed,
                                  ui::Window& window, ui::Context<VasdelApp>& cx) {
  const sidebar::Sidebar& sidebar = sidebar_.read(cx.app());
  notify_snapshot_ = std::move(result.memory);

  auto& n = Notifications::ensure_global(cx.app());
  auto notifier = cx.app().services().notifier;
  for (const auto& tag : result.withdraw) {
    n.pending.erase(tag);
    if (notifier) notifier->withdraw(tag);
  }

  // The pass's list: its new cards first (one new pass number for them all), then each card shown
  // before whose news is still true and whose agent has no new card. A card's news is no longer
  // true when a needs-you agent is not blocked any more, a finished one works again, or the agent
  // is gone: those cards leave.
  std::vector<notifications::IncomingEntry> incoming;
  std::vector<notifications::OutgoingNotification> outgoing;
  if (!result.events.empty()) {
    notifications::RouteContext context;
    context.window_active = window_active_;
    context.muted = std::set<std::string>(session_.muted_agents.begin(), session_.muted_agents.end());
    const auto& sound_prefs = sounds::Sounds::ensure_global(cx.app()).prefs;
    context.quiet = state::alerts::in_quiet_hours(sound_prefs.quiet, sounds::local_minute_now());
    collect_on_screen_agents(context.on_screen, sidebar);
    auto routed = notifications::route_events(result.events, n.prefs, context);
    for (const auto& card : routed.cards)
      incoming.push_back({card.agent_id, static_cast<std::uint8_t>(card.needs_you ? 1 : 0)});
    outgoing = std::move(routed.notifications);
  }
  sync_notices(incoming, agents_listed, window, cx);
  show_system_notifications(outgoing, cx.app());
}

std::vector<notices::AgentNotice> VasdelApp::select_added_notices(std::span<const notices::AgentNotice> next,
                                                                  std::span<const notices::AgentNotice> previous) {
  std::vector<notices::AgentNotice> out;
  for (const auto& n : next)
    if (std::ranges::find(previous, n) == previous.end()) out.push_back(n);
  return out;
}

void VasdelApp::sync_notices(const std::vector<notifications::IncomingEntry>& incoming,
                             const notifications::ActivityList& agents, ui::Window& window,
                             ui::Context<VasdelApp>& cx) {
  if (!incoming.empty()) ++notice_seq_;
  std::vector<notifications::AttentionEntry> current;
  current.reserve(shown_notices_.size());
  for (const auto& s : shown_notices_)
    current.push_back({s.agent_id, s.seq, static_cast<std::uint8_t>(s.needs_you ? 1 : 0)});
  const auto merged = notifications::merge_attention_entries(incoming, notice_seq_, current, agents);
  const auto drop = notifications::collect_removed_keys(current, merged);
  std::vector<notices::AgentNotice> next;
  next.reserve(merged.size());
  for (const auto& e : merged) next.push_back(notices::AgentNotice{e.key, e.stamp, e.kind == 1});
  auto fresh = select_added_notices(next, shown_notices_);
  shown_notices_ = std::move(next);
  if (drop.empty() && fresh.empty()) return;
  notices_.update(cx.app(), [&](notices::NoticeStack& stack, ui::Context<notices::NoticeStack>& ncx) {
    stack.apply_notice_update(drop, fresh, window, ncx);
  });
}

void VasdelApp::show_system_notifications(const std::vector<notifications::OutgoingNotification>& outgoing, ui::App& app) {
  auto notifier = app.services().notifier;
  if (!notifier) return;
  auto& n = Notifications::ensure_global(app);
  for (const auto& o : outgoing) {
    ui::SystemNotification sn{o.tag, o.title, o.body, {}};
    if (o.request_id) sn.actions = {{"allow", "Approve"}, {"deny", "Deny"}};
    n.pending.insert_or_assign(o.tag, notifications::PendingAnswer{o.target, o.request_id});
    if (auto r = notifier->show(sn); !r) core::log::debug("system notification not shown: {}", r.error().message());
  }
}

}  // namespace views
