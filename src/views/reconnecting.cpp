/*
 * Polls the host's health once a second and draws a pill while the host is stuck. The constructor
 * takes the first reading and starts the watch task, whose looks go through refresh_health; that
 * stores the reading, asks for a redraw and reports recovery, and render reads only what was
 * stored.
 */
#include "views/reconnecting.hpp"

#include <chrono>

#include "views/blocks/look.hpp"
#include "views/tasks/task_frame.hpp"

namespace views {

using namespace std::chrono_literals;

// The health is read through the parameter before it is moved from. This relies on health_ being
// declared before connection_ in the class, since members are initialised in declaration order.
Reconnecting::Reconnecting(api::client::Client connection, ui::Context<Reconnecting>& cx)
    : health_(remote::connection::health(*connection)), connection_(std::move(connection)) {
  watch_ = tasks::spawn_view_task(cx, &Reconnecting::watch_health);
}

ui::Task<core::Result<void>> Reconnecting::watch_health(tasks::ViewTask<Reconnecting> task) {
  for (;;) {
    // Waits before looking, as the constructor has already taken a reading.
    co_await task.app().background_timer(1s);
    auto looked = tasks::apply(task.app(), task.view(),
                               [](Reconnecting& r, ui::Context<Reconnecting>& vcx) { r.refresh_health(vcx); });
    if (!looked) co_return looked;  // the view is gone: "entity released"
  }
}

void Reconnecting::refresh_health(ui::Context<Reconnecting>& cx) {
  const auto fresh = remote::connection::health(*connection_);
  ++looks_;
  // Read before health_ is overwritten below; afterwards the change from stuck to healthy could
  // not be seen.
  const bool was_stuck = health_.stuck;
  // A healthy host that answered nothing new leaves the view as it is; anything else (stuck, so
  // the elapsed time moves on, or a newer answer) is stored and drawn.
  if (!fresh.stuck && fresh.stuck == health_.stuck && fresh.last_success == health_.last_success) return;
  health_ = fresh;
  cx.notify();
  if (was_stuck && !fresh.stuck) cx.emit(HostRecovered{});
}

// Whole units, rounded down: 59 seconds give "59 s", 60 give "1 min", 3599 give "59 min" and 7199
// give "1 h".
std::string format_since_answer(core::Instant last, core::Instant now) {
  const auto secs = now > last ? std::chrono::duration_cast<std::chrono::seconds>(now - last).count() : 0;
  if (secs < 60) return std::to_string(secs) + " s";
  if (secs < 3600) return std::to_string(secs / 60) + " min";
  return std::to_string(secs / 3600) + " h";
}


ui::AnyElement Reconnecting::render(ui::Window&, ui::Context<Reconnecting>& cx) {
  if (!health_.stuck) return ui::div().id("reconnecting").hidden();
  const ui::Look look(cx.app());
  const auto& c = look.c();
  auto pill = ui::div()
                  .id("reconnecting-pill")
                  .flex_row()
                  .items_center()
                  .gap(ui::rems(0.5f))
                  .py(look.px(6))
                  .px(ui::rems(0.75f))
                  .rounded_full()
                  .border_1()
                  .border_color(ui::hsla(c.menu_line()))
                  .bg(ui::hsla(c.menu()))
                  .shadow_md()
                  .text_size(look.px(12))
                  .text_color(ui::hsla(c.fg_subtle()))
                  .child(ui::div().size(look.px(6)).flex_none().rounded_full().bg(ui::hsla(c.warning())))
                  .child(ui::text("Reconnecting\u2026"));
  // Without a recorded answer the pill shows only its first text.
  if (health_.last_success) {
    pill = std::move(pill).child(ui::div().text_color(ui::hsla(c.fg_faint())).child(
        ui::text("last answer " + format_since_answer(*health_.last_success, core::now()) + " ago")));
  }
  return ui::div()
      .id("reconnecting")
      .absolute()
      .left(ui::px(0))
      .right(ui::px(0))
      .bottom(look.px(12))
      .flex_row()
      .justify_center()
      .child(std::move(pill));
}

}  // namespace views
