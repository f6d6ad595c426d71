/*
 * Draws the state of agents and work as icons, discs, rings and flashes. The agent icons all pass
 * through one path: an activity, a stored code or a waiting kind is first reduced to an
 * AgentRowState, and status_mark alone then picks the icon and colour, so a change there reaches
 * rows, markers and the board alike. Colours are read from the current look on each call and
 * handed on as plain values. Nothing is kept between calls.
 */
#include "views/blocks/status.hpp"
#include "views/blocks/ui/framework_names.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "views/model/agent_board/agent_board.hpp"
#include "views/blocks/anim.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/polyline.hpp"
#include "views/blocks/tips.hpp"

namespace views::ui {

using state::agent_status::live_state;

// Idle leaves the switch for the final return, so a value outside the enum is drawn as idle too.
StatusMark status_mark(ui::App& app, AgentRowState state) {
  const Look look(app);
  const auto& c = look.c();
  switch (state) {
    case AgentRowState::NeedsYou: return {"status-blocked", hsla(c.status_blocked())};
    case AgentRowState::Working: return {"status-working", hsla(c.status_in_progress())};
    case AgentRowState::Queued: return {"status-queued", hsla(c.status_queued())};
    case AgentRowState::Background: return {"status-background", hsla(c.status_background())};
    case AgentRowState::Done: return {"status-done", hsla(c.done())};
    case AgentRowState::Idle: break;
  }
  return {"status-idle", hsla(c.status_backlog())};
}

ui::AnyElement make_row_state_icon(ui::App& app, AgentRowState state, float size) {
  const StatusMark mark = status_mark(app, state);
  return make_icon(mark.icon, size, mark.color);
}

// A code that state_of_code does not know is drawn as NeedsYou, so an unreadable state calls for
// attention rather than passing for idle.
ui::AnyElement render_agent_state_icon(ui::App& app, std::uint8_t code, float size) {
  return make_row_state_icon(app, state::agent_status::state_of_code(code).value_or(AgentRowState::NeedsYou), size);
}

ui::AnyElement make_agent_status_icon(ui::App& app, records::AgentActivity activity, float size) {
  return make_row_state_icon(app, live_state(activity), size);
}

ui::AnyElement render_agent_status_icon(ui::App& app, records::WaitingKind kind, float size) {
  switch (kind) {
    case records::WaitingKind::Queued: return make_row_state_icon(app, AgentRowState::Queued, size);
    case records::WaitingKind::Background: return make_row_state_icon(app, AgentRowState::Background, size);
    case records::WaitingKind::Other: break;
  }
  return make_row_state_icon(app, AgentRowState::Idle, size);
}

// The done flag wins over the activity: an idle agent with done set gets the done icon, not the
// idle one.
ui::AnyElement make_finished_or_status_icon(ui::App& app, records::AgentActivity activity, bool done, float size) {
  return make_row_state_icon(app, done ? AgentRowState::Done : live_state(activity), size);
}

ui::Div render_marker_chip(ui::App& app, MarkerDot item, std::size_t index, ui::Hsla background) {
  const Look look(app);
  auto chip = ui::div()
                  .size(look.px(16))
                  .rounded_full()
                  .bg(background)
                  .flex_none()
                  .flex_row()
                  .items_center()
                  .justify_center()
                  .child(make_finished_or_status_icon(app, item.status, item.done, look.zoomed(12)));
  // The negative margin makes each chip after the first cover part of the one before. Chips are 16
  // wide and overlap by 6, so three take 16 + 10 + 10 = 36, times the zoom. The opaque or tinted
  // look of the overlap comes from the background passed in.
  if (index > 0) chip = std::move(chip).ml(look.px(-6));
  return chip;
}

// The order of the add calls is the order of priority: blocked agents take places first, and done
// ones get what is left. The size test inside the loop ends it at kMarkerDots, so a huge count
// costs no more than a small one. A finished agent is stored as Idle with done set, the form
// make_finished_or_status_icon expects.
std::vector<MarkerDot> collect_marker_dots(AgentCounts counts) {
  std::vector<MarkerDot> discs;
  discs.reserve(kMarkerDots);
  auto add = [&](std::uint32_t n, MarkerDot d) {
    for (std::uint32_t i = 0; i < n && discs.size() < kMarkerDots; ++i) discs.push_back(d);
  };
  add(counts.blocked, {records::AgentActivity::Blocked, false});
  add(counts.working, {records::AgentActivity::Working, false});
  add(counts.idle, {records::AgentActivity::Idle, false});
  add(counts.done, {records::AgentActivity::Idle, true});
  return discs;
}

std::optional<ui::AnyElement> render_agent_marker(ui::App& app, AgentCounts counts) {
  // Widening the first operand makes the whole sum 64-bit, so large counts cannot wrap to a small
  // total or to 0, which would hide the marker.
  const std::uint64_t total = std::uint64_t{counts.working} + counts.idle + counts.blocked + counts.done;
  if (total == 0) return std::nullopt;
  const Look look(app);
  const std::vector<MarkerDot> discs = collect_marker_dots(counts);

  const std::string summary =
      state::agent_board::status_counts_text(counts.blocked, counts.working, counts.idle, counts.done);
  // The id is made from the counts text, so it changes whenever that text does; the tooltip is
  // attached under the same id.
  const std::string id = "agent-marker-" + summary;
  auto marker = ui::div().id(id).flex_none().flex_row().items_center();
  for (std::size_t i = 0; i < discs.size(); ++i)
    marker = std::move(marker).child(render_marker_chip(app, discs[i], i, hsla(look.c().app())));
  // There are fewer discs than agents only when the cap cut them off, so this label counts exactly
  // the agents without a disc. With 3 discs for 8 agents it would read "+5".
  if (total > discs.size()) {
    marker = std::move(marker).child(ui::div()
                                         .ml(ui::rems(0.25f))
                                         .text_size(look.px(11))
                                         .text_color(hsla(look.c().fg_subtle()))
                                         .child(ui::text("+" + std::to_string(total - discs.size()))));
  }
  return attach_element_tooltip(std::move(marker), id, ui::kit::text_tooltip(summary));
}

ui::Hsla flash_color(ui::App& app, std::uint8_t kind) {
  const Look look(app);
  const auto& c = look.c();
  switch (kind) {
    case 0: return hsla(c.accent());
    case 1: return hsla(c.warning());
    case 2: return hsla(c.done());
    case 3: return hsla(c.app());
    case 4: return hsla(c.done());
    case 5: return hsla(c.danger());
    case 6: return hsla(c.danger());
    case 7: return hsla(c.warning());
    case 8: return hsla(c.fg_subtle());
    default: return hsla(c.fg_faint());
  }
}

ui::AnyElement render_flash_overlay(ui::App& app, std::string_view key, Flash flash, bool steady) {
  const ui::Hsla color = flash_color(app, flash.kind);
  auto layer = ui::div().absolute().inset(ui::px(0));
  // The steady form is a fixed tint that returns before any id or animation is made.
  if (steady) return std::move(layer).bg(color.scale_alpha(0.22f));
  std::string id = "flash-";
  id += key;
  id += "-";
  // The generation is part of the id so that a new flash under the same key is told apart from the
  // last one. Key "a" at generation 3 gives "flash-a-3".
  id += std::to_string(flash.generation);
  return ui::with_animation<ui::Div>(std::move(layer).id(id), id, ui::Animation{std::chrono::milliseconds(600), false, ui::easing::linear},
                                     anim::dot_ring(color));
}

ui::AnyElement make_progress_ring(ui::App& app, std::uint64_t done, std::uint64_t total, float size) {
  const Look look(app);
  // A total of 0 gives an empty ring instead of a division by zero, and done beyond total stops at
  // a full one. Both counts become floats before dividing, as integer division would drop the
  // fraction: 3 of 4 gives 0.75.
  const float f = total == 0 ? 0.0f : std::min(1.0f, static_cast<float>(done) / static_cast<float>(total));
  const RingPaint ring{hsla(look.c().accent()), hsla(look.c().line()), f};
  // The closure copies ring, colours included, so painting later needs neither the look nor
  // anything local to this call.
  return ui::canvas([ring](ui::Bounds b, ui::Window& w, ui::App&) { paint_progress_ring(ring, b, w); })
      .size(ui::px(size))
      .flex_none();
}

// The size is zoomed here, so callers pass only the column. Column 2 borrows the blocked agent's
// icon and follows any change to it, while 0 and numbers above 5 get the backlog icon.
ui::AnyElement make_board_column_icon(ui::App& app, std::uint8_t column) {
  const Look look(app);
  const float size = look.zoomed(14);
  const auto& c = look.c();
  switch (column) {
    case 1: return make_icon("issue-todo", size, hsla(c.status_todo()));
    case 2: return make_agent_status_icon(app, records::AgentActivity::Blocked, size);
    case 3: return make_icon("issue-in-progress", size, hsla(c.status_in_progress()));
    case 4: return make_icon("issue-in-review", size, hsla(c.status_in_review()));
    case 5: return make_icon("issue-done", size, hsla(c.status_done()));
    default: return make_icon("issue-backlog", size, hsla(c.status_backlog()));
  }
}

}  // namespace views::ui
