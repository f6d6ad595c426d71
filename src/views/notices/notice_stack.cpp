// Notices, notifications, sounds and the inbox.
//
// `notices/` holds what tells the user about the agents; what the sidebar, the workbench, the
// settings and the root view use of it as well (the alert sound's rules, the two globals, the inbox)
// sits in `common/`, so that the notices may watch the sidebar while the sidebar draws the badges:
//
// - The pass (`notices/detail/rules.hpp`, pure, in `views::notifications` beside the global):
//   `detect_events` compares the sidebar's agents,
//   requests and batches with the last pass (the first pass only records) and gives events and the
//   tags of system notifications to withdraw; `route_events` turns them into cards (window in
//   front, cards on) or system notifications (preferences, mutes, quiet hours, grouped wording).
// - The stack (`notices/notice_stack.hpp`): the root view holds one `NoticeStack` and runs the
//   pass after each change of the sidebar (`VasdelApp::update_notifications`); the stack shows the
//   cards the pass gives it in the bottom-right corner
//   (`detail/notice_card.hpp`: Allow, Deny and a typed reply go to the host; a failure shows the
//   host's reason under the card); the pass shows and withdraws the system notifications. The
//   agents it leaves out while the window is active are `VasdelApp::collect_on_screen_agents`.
// - The alert sound (`common/sounds/agent_alerts.hpp`, pure): the root view's pass after each change
//   of the sidebar's lists (`VasdelApp::sound_agent_alerts`) asks for at most one sound: it
//   snapshots the agents (`build_status_snapshot`), finds each one's alert since the previous pass
//   (`agent_alert_for`, less the muted agents: `agent_alerts_since`) and lets the sound settings and
//   the open tab's agents decide (`alert_allowed`, `alert_sound_for`: needs-you wins, none within
//   2 s of the last sound).
// - Globals: `common/notifications.hpp` (`Notifications`: preferences, muted agents, the notifications
//   on screen and the answers their Approve and Deny send; `update_pref` sets one preference with
//   its setter and saves them all, and the notice stack lays its pile out again on a change),
//   `common/sounds/sounds.hpp` (`Sounds`: "sounds.json", the setters, which notify the global's observers, the
//   preview, `request_alert`); the sound plays on the "alert-sounds" thread of `views/common/sounds/player.hpp`. The
//   notifications section of the app settings (`pages/sound_settings`) edits both.
// - The inbox (`common/inbox_badge/inbox_badge.hpp`): the UI thread's copy of the host's held messages,
//   kept by a loop the root view starts; `render_tab_inbox_badge` on the sidebar's tab rows opens, through
//   the sidebar's menu slot, the held-message menu (`held_menu_entries`, its rows in
//   `common/inbox_badge/held_message_menu.hpp`: why they wait, one row per
//   message oldest first with its `render_position_marker`, then Deliver now and Discard); a row opens
//   the held-message dialog (Discard, Close, Deliver now, each request an app task, `tasks::start_app_task`).
//   A conversation's own sidebar row lists its held messages under the step it is on
//   (`sidebar/detail/held_rows.hpp`: `build_rows_with_held_messages`, drawn by
//   `sidebar/agent_row_lines.hpp`); each line opens that dialog.
//   `describe_party` names a sender or recipient by its tab when the inbox knows it; the dialog's
//   chips (`render_party_chip`, "Go to tab") open that tab through the callback the root view
//   installs (`set_open_entry_handler`), and the message reads as markdown
//   (`common/forge_text/forge_look.hpp`).
// - The test host makes an agent wait (`POST /api/test/agents/{id}/wait`), holds a message
//   (`POST /api/test/inbox`) and keeps what cards type (`GET /api/test/answers`):
//   `tests/support/fake_host_notices.cpp`.

#include "core/log.hpp"
#include "views/notices/notice_stack.hpp"

#include <algorithm>
#include <ctime>
#include <string_view>


#include "state/alerts/alert_prefs.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/look.hpp"
#include "views/common/inbox_badge/inbox_badge.hpp"
#include "views/model/attention/attention.hpp"
#include "views/common/notifications.hpp"
#include "views/common/sounds/sounds.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::notices {

using namespace std::chrono_literals;
using notifications::Notifications;

namespace {

constexpr float kWidth = 360, kGap = 14, kEdge = 16;
constexpr auto kMove = 400ms;
constexpr auto kThrow = 200ms;
constexpr auto kPrune = 200ms;

}  // namespace

std::vector<NoticeCardPlacement> stack_card_layout(std::span<const float> heights, bool expanded,
                                                   std::size_t visible_count, float first_card_height) {
  std::vector<NoticeCardPlacement> out;
  out.reserve(heights.size());
  float before = 0;
  for (std::size_t i = 0; i < heights.size(); ++i) {
    const float fi = static_cast<float>(i);
    NoticeCardPlacement p;
    const bool behind = !expanded && i > 0;
    p.height = behind ? first_card_height : heights[i];
    p.scale = behind ? 1 - 0.05f * fi : 1;
    p.content_opacity = behind ? 0 : 1;
    p.y = expanded ? -(before + kGap * fi) : -kGap * fi;
    p.stack_offset = before + kGap * fi;
    p.shown = i < visible_count;
    p.opacity = p.shown ? 1 : 0;
    out.push_back(p);
    before += heights[i];
  }
  return out;
}

float stack_height(std::span<const float> heights, bool expanded, std::size_t visible_count) {
  const std::size_t shown = std::min(visible_count, heights.size());
  if (shown == 0) return 0;
  float height = kGap * static_cast<float>(shown - 1);
  if (!expanded) return height + heights[0];
  for (std::size_t i = 0; i < shown; ++i) height += heights[i];
  return height;
}

NoticeStack::NoticeStack(ui::WeakView<sidebar::Sidebar> sidebar, api::client::Client client, ui::Window& window,
                         ui::Context<NoticeStack>& cx)
    : sidebar_(std::move(sidebar)), client_(std::move(client)), window_(window.handle()) {
  auto& n = Notifications::ensure_global(cx.app());
  n.connection = client_;
  // A click on a system notification brings this window forward; the root view, told of the
  // clicked tag through the notification state, opens the agent it names.
  notifications::install_activation_handler(cx.app(),
                                            [handle = window.handle()](ui::App& app) { app.activate_window(handle); });
  prefs_observer_ = cx.app().observe_global<Notifications>([weak = cx.weak_view()](ui::App& app) {
    (void)weak.update(app, [](NoticeStack&, ui::Context<NoticeStack>& scx) { scx.notify(); });
  });
}

std::vector<std::size_t> NoticeStack::measured_indices(const std::vector<NoticeEntry>& notices,
                                                       const std::unordered_map<std::string, float>& heights) {
  // A card measured at least once has its id among the heights' keys: those keys are the set.
  return positions_without_mark_in_set(notices, heights);
}

std::vector<float> NoticeStack::stacked_heights(const std::vector<NoticeEntry>& notices,
                                                std::span<const std::size_t> indices,
                                                const std::unordered_map<std::string, float>& heights) {
  std::vector<float> out;
  out.reserve(indices.size());
  for (const std::size_t i : indices) out.push_back(heights.at(notices[i].agent_id) + 2);
  return out;
}

std::size_t NoticeStack::live_count() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const NoticeEntry& e) { return !e.exit_started; }));
}

void NoticeStack::apply_notice_update(const std::vector<std::string>& drop, const std::vector<AgentNotice>& notices,
                                      ui::Window& window, ui::Context<NoticeStack>& cx) {
  for (const auto& id : drop) dismiss(id, cx);
  for (auto it = notices.rbegin(); it != notices.rend(); ++it) push_card(*it, window, cx);
}

void NoticeStack::push_card(AgentNotice notice, ui::Window&, ui::Context<NoticeStack>& cx) {
  // Without the sidebar a card could not say whose agent it is: the window is closing.
  const auto sidebar = sidebar_.upgrade();
  if (!sidebar) return;
  const bool needs_you = notice.needs_you;
  auto input = cx.template new_view<ui::kit::InputState>([needs_you](auto&) {
    ui::kit::InputState s;
    s.placeholder(needs_you ? "Reply\u2026" : "Send it a message\u2026");
    return s;
  });
  auto card = cx.template new_view<NoticeCard>([&](ui::Context<NoticeCard>& ccx) {
    return NoticeCard(notice, *sidebar, cx.weak_view(), client_, input, window_, ccx);
  });
  const core::Instant now = core::now();
  NoticeEntry entry;
  entry.agent_id = notice.agent_id;
  entry.seq = notice.seq;
  entry.needs_you = notice.needs_you;
  auto old = std::find_if(entries_.begin(), entries_.end(),
                          [&](const NoticeEntry& e) { return e.agent_id == notice.agent_id; });
  if (old != entries_.end()) {
    entry.offset_y = old->offset_y;
    entry.scale = old->scale;
    entry.height = old->height;
    entry.opacity = old->opacity;
    entry.content_opacity = old->content_opacity;
    entry.throw_x = old->throw_x;
    entry.throw_y = old->throw_y;
    entry.position = old->position;
    entry.expanded_offset = old->expanded_offset;
    entry.laid_out = old->laid_out;
    entry.content_hidden = old->content_hidden;
    entries_.erase(old);
  } else {
    entry.offset_y = AnimationTrack::at(0, now);
    entry.scale = AnimationTrack::at(1, now);
    entry.height = AnimationTrack::at(0, now);
    entry.opacity = AnimationTrack::at(0, now);
    entry.content_opacity = AnimationTrack::at(1, now);
    entry.throw_x = AnimationTrack::at(0, now);
    entry.throw_y = AnimationTrack::at(0, now);
  }
  entry.card = card;
  entry.card_observer = cx.observe(card, [](NoticeStack&, ui::View<NoticeCard>&, ui::Context<NoticeStack>& scx) {
    scx.notify();
  });
  entries_.insert(entries_.begin(), std::move(entry));
  if (!ticker_running_) {
    ticker_running_ = true;
    ticker_ = tasks::spawn_view_task(cx, &NoticeStack::tick_loop);
  }
  cx.notify();
}

ui::Task<> NoticeStack::tick_loop(tasks::ViewTask<NoticeStack> task) {
  // One tick every 100 ms while a card moves; the loop ends with the stack, its window, or the
  // tick that finds nothing left to move.
  for (;;) {
    co_await task.timer(100ms);
    bool more = false;
    const bool alive = task.update([&](NoticeStack& s, ui::Context<NoticeStack>& scx) {
      ui::Window* w = scx.app().window(s.window_);
      more = w ? s.tick(*w, scx) : false;
    });
    if (!alive || !more) co_return;
  }
}

void NoticeStack::open_notice_agent(NoticeCard& card, ui::Context<NoticeStack>& cx) {
  const CardAgent agent = card.find_agent(cx.app());
  if (std::holds_alternative<std::monostate>(agent)) return;
  const auto sidebar = sidebar_.upgrade();
  if (!sidebar) return;
  // The card's own dismissal, taken here: this stack is the one being updated.
  dismiss(card.agent_id(), cx);
  (void)open_card_agent(agent, *sidebar, space_opener_, cx.app());
}

void NoticeStack::dismiss(const std::string& agent_id, ui::Context<NoticeStack>& cx) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const NoticeEntry& e) { return e.agent_id == agent_id && !e.exit_started; });
  if (it == entries_.end()) return;
  it->exit_started = core::now();
  if (it->position == 0) {
    it->exit_slide = it->exit_fade = kMove;
    it->exit_offset_y = 0;
    it->exit_distance = 100;
  } else if (held_) {
    it->exit_slide = it->exit_fade = kMove;
    it->exit_offset_y = -it->expanded_offset;
    it->exit_distance = 100;
  } else {
    it->exit_slide = 500ms;
    it->exit_fade = 200ms;
    it->exit_offset_y = 0;
    it->exit_distance = 40;
  }
  it->exit_scale = 1;
  cx.defer([id = agent_id, seq = it->seq](NoticeStack& s, ui::Context<NoticeStack>& scx) {
    s.remember_dismissal(id, seq, scx.app());
  });
  cx.notify();
}

void NoticeStack::remember_dismissal(const std::string& agent_id, std::uint64_t seq, ui::App& app) {
  if (dismissal_keeper_) dismissal_keeper_(agent_id, seq, app);
}

void NoticeStack::set_dragging(bool dragging, ui::Context<NoticeStack>& cx) {
  if (dragging_ == dragging) return;
  dragging_ = dragging;
  cx.notify();
}

bool NoticeStack::is_held(const ui::Window& window, const ui::App& app) const {
  if (hovered_ || dragging_ || !hovered_cards_.empty()) return true;
  for (const auto& e : entries_)
    if (!e.exit_started && e.card.read(app).reply_input_focused(window, app)) return true;
  return false;
}

bool NoticeStack::tick(ui::Window& window, ui::Context<NoticeStack>& cx) {
  if (entries_.empty()) {
    ticker_running_ = false;
    return false;
  }
  bool any_pressed = false;
  for (const auto& e : entries_)
    if (e.card.read(cx.app()).pressed()) any_pressed = true;
  if (dragging_ && !any_pressed) {
    dragging_ = false;
    cx.notify();
  }
  const core::Instant now = core::now();
  const bool paused = (dragging_ && any_pressed) || is_held(window, cx.app()) || !window.is_active();
  std::vector<std::string> expired;
  for (auto& e : entries_) {
    if (e.exit_started || e.needs_you) continue;
    if (paused) {
      if (e.timer_started) {
        const auto ran = now > *e.timer_started ? now - *e.timer_started : std::chrono::nanoseconds(0);
        e.remaining = ran >= e.remaining ? std::chrono::nanoseconds(0) : e.remaining - ran;
        e.timer_started.reset();
      }
    } else if (!e.timer_started) {
      e.timer_started = now;
    }
    const bool done = e.timer_started ? (now - *e.timer_started >= e.remaining) : e.remaining.count() == 0;
    if (done) expired.push_back(e.agent_id);
  }
  for (const auto& id : expired) dismiss(id, cx);
  return true;
}

ui::AnyElement NoticeStack::render(ui::Window& window, ui::Context<NoticeStack>& cx) {
  const core::Instant now = core::now();
  std::erase_if(entries_, [&](const NoticeEntry& e) { return e.exit_started && now >= *e.exit_started + kPrune; });
  std::set<std::string> live;
  for (const auto& e : entries_)
    if (!e.exit_started) live.insert(e.agent_id);
  std::erase_if(hovered_cards_, [&](const std::string& id) { return !live.contains(id); });
  if (entries_.empty()) {
    hovered_ = false;
    hovered_cards_.clear();
    ui::kit::keep_notifications_above(window, 0);
    return ui::div().id("notice-stack").hidden();
  }

  const ui::Look look(cx.app());
  const auto& c = look.c();
  const float z = look.z;
  const bool reduced = cx.app().reduced_motion();
  auto dur = [&](std::chrono::nanoseconds d) { return reduced ? std::chrono::nanoseconds(0) : d; };
  const std::size_t limit = Notifications::ensure_global(cx.app()).prefs.cards_on_screen;
  held_ = is_held(window, cx.app());

  // The cards measure themselves while this frame draws: the frame lays out from the heights as
  // they stood when it began.
  const auto measured = *heights_;
  const auto shown = measured_indices(entries_, measured);
  std::vector<NoticeEntry*> visible;
  visible.reserve(shown.size());
  for (const std::size_t i : shown) visible.push_back(&entries_[i]);
  const auto heights = stacked_heights(entries_, shown, measured);
  const auto placements = stack_card_layout(heights, held_, limit, heights.empty() ? 0 : heights.front());
  for (std::size_t i = 0; i < visible.size(); ++i) {
    NoticeEntry& e = *visible[i];
    const NoticeCardPlacement& s = placements[i];
    e.position = i;
    e.expanded_offset = s.stack_offset;
    const bool hidden = s.content_opacity == 0;
    bool hidden_changed = hidden != e.content_hidden;
    if (!e.laid_out) {
      e.laid_out = true;
      e.content_hidden = hidden;
      hidden_changed = false;
      e.offset_y.set(s.height, now);
      e.scale.set(1, now);
      e.height.set(s.height, now);
      e.opacity.set(0, now);
      e.content_opacity.set(s.content_opacity, now);
      e.throw_x.set(0, now);
      e.throw_y.set(0, now);
    }
    e.offset_y.retarget(s.y, dur(kMove), now);
    e.scale.retarget(s.scale, dur(kMove), now);
    e.opacity.retarget(s.opacity, dur(kMove), now);
    e.content_opacity.retarget(s.content_opacity, dur(kMove), now);
    e.height.retarget(s.height, hidden_changed ? dur(kMove) : std::chrono::nanoseconds(0), now);
    e.content_hidden = hidden;
  }

  // The window's notices stand above the pile rather than over its cards' buttons.
  const float pile = stack_height(heights, held_, limit);
  ui::kit::keep_notifications_above(window, pile > 0 ? (pile + kEdge) * z : 0);
  auto stack = ui::div()
                   .id("notice-stack")
                   .absolute()
                   .right(look.px(kEdge))
                   .bottom(look.px(kEdge))
                   .w(look.px(kWidth))
                   .h(look.px(stack_height(heights, held_, limit)))
                   .text_size(look.px(13))
                   .text_color(ui::hsla(c.fg_muted()))
                   .on_hover(cx.listener([](NoticeStack& s, const bool& over, ui::Window&, ui::Context<NoticeStack>& scx) {
                     if (s.hovered_ == over) return;
                     s.hovered_ = over;
                     scx.notify();
                   }));

  bool animating = false;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    NoticeEntry& e = *it;
    const auto& swipe = e.card.read(cx.app()).swipe();
    if (!swipe.thrown) {
      if (!e.exit_started) {
        if (swipe.pressed_at && swipe.axis != SwipeAxis::Undecided) {
          e.throw_x.retarget(swipe.offset.x, std::chrono::nanoseconds(0), now);
          e.throw_y.retarget(swipe.offset.y, std::chrono::nanoseconds(0), now);
        } else {
          e.throw_x.retarget(0, dur(kMove), now);
          e.throw_y.retarget(0, dur(kMove), now);
        }
      } else {
        e.offset_y.retarget(e.exit_distance / 100 * e.height.value(now) + e.exit_offset_y, dur(e.exit_slide), now);
        e.scale.retarget(e.exit_scale, dur(e.exit_slide), now);
        if (e.opacity.to != 0) e.opacity.retarget(0, dur(e.exit_fade), now);
      }
    } else {
      if (swipe.thrown->first == SwipeAxis::Horizontal)
        e.throw_x.retarget(swipe.thrown->second.x + kWidth, dur(kThrow), now);
      else e.throw_y.retarget(swipe.thrown->second.y + e.height.value(now), dur(kThrow), now);
      e.opacity.retarget(0, dur(kThrow), now);
    }
    // Frames go on while any card moves, drawn or not: a card fading in from nothing is skipped
    // until its first visible step.
    for (const AnimationTrack* t : {&e.offset_y, &e.scale, &e.height, &e.opacity, &e.content_opacity, &e.throw_x, &e.throw_y})
      if (t->moving(now)) animating = true;
    if (e.exit_started) animating = true;
    const float opacity = e.laid_out ? std::clamp(e.opacity.value(now), 0.0f, 1.0f) : 0.0f;
    if (e.laid_out && !e.exit_started && !swipe.thrown && opacity < 0.01f) continue;

    const float scale = e.scale.value(now), height = e.height.value(now);
    const float a3 = opacity * opacity * opacity;
    auto content = ui::div()
                       .relative()
                       .flex_none()
                       .w_full()
                       .opacity(std::clamp(e.content_opacity.value(now), 0.0f, 1.0f))
                       .child(ui::AnyView(e.card))
                       .child(ui::canvas([heights = heights_, id = e.agent_id, weak = cx.weak_view(), z](
                                             ui::Bounds b, ui::Window&, ui::App& app) {
                                const float h = b.size.height / z;
                                auto found = heights->find(id);
                                if (found != heights->end() && std::fabs(found->second - h) < 0.5f) return;
                                (*heights)[id] = h;
                                // Measured while painting: the stack lays out again after this frame.
                                app.defer([weak](ui::App& a) {
                                  (void)weak.update(a, [](NoticeStack&, ui::Context<NoticeStack>& scx) { scx.notify(); });
                                });
                              })
                                  .absolute()
                                  .top(ui::px(0))
                                  .left(ui::px(0))
                                  .right(ui::px(0))
                                  .bottom(ui::px(0)));
    auto wrapper = ui::div()
                       .id("notice-wrap-" + e.agent_id)
                       .absolute()
                       .left(look.px(kWidth * (1 - scale) / 2 + e.throw_x.value(now)))
                       .bottom(look.px((1 - scale) * height / 2 - e.offset_y.value(now) - e.throw_y.value(now)))
                       .w(look.px(kWidth * scale))
                       .flex_col()
                       .opacity(opacity)
                       .overflow_hidden()
                       .rounded(look.px(12))
                       .border_1()
                       .border_color(ui::hsla(c.menu_line()))
                       .bg(ui::hsla(c.menu()))
                       // The card takes the pointer: what lies beneath it is neither hovered nor clicked.
                       .occlude()
                       .shadow({ui::BoxShadow{{0, 4 * z}, 24 * z, 0, ui::black().alpha(0.12f * a3)},
                                ui::BoxShadow{{0, 1 * z}, 3 * z, 0, ui::black().alpha(0.08f * a3)}})
                       .on_hover(cx.listener([id = e.agent_id](NoticeStack& s, const bool& over, ui::Window&,
                                                               ui::Context<NoticeStack>& scx) {
                         const bool changed = over ? s.hovered_cards_.insert(id).second : s.hovered_cards_.erase(id) > 0;
                         if (changed) scx.notify();
                       }))
                       .child(std::move(content));
    if (e.laid_out) wrapper = std::move(wrapper).h(look.px(height * scale));
    stack = std::move(stack).child(std::move(wrapper));
  }
  if (animating) window.request_animation_frame();
  return stack;
}

}  // namespace views::notices
