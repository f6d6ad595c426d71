/*
 * Turns one AgentRowLine into a finished row in two stages. First the variant's alternative picks
 * the lead, the text and its tone, and for a held message an optional logo and a time; then a
 * shared tail assembles whatever was set, from left to right. Step and done lines lead with an
 * icon in a fixed box, while a held message leads with the queue marker, which stretches with the
 * row. All input comes from the context and the line, so nothing is kept between calls.
 */
#include "views/sidebar/agent_row_lines.hpp"

#include <cmath>
#include <limits>

#include "core/strings.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"

namespace views::inbox {

using ui::hsla;
using ui::Look;

ui::Div render_queue_marker(ui::App& app, std::uint64_t position, bool first, bool last, bool further, float size) {
  const Look look(app);
  const ui::Hsla waiting = hsla(look.c().status_waiting());
  // A connector that isn't shown is still laid out, only without a background, so both flexible
  // halves share the height equally and the badge stays centred. Its width is half of `size` but
  // at least one pixel: 3 gives 1.5, and 1 gives 1.
  auto connector = [&](bool shown) {
    auto d = ui::div().w(ui::px(std::max(1.0f, size * 0.5f))).flex_1().min_h(ui::px(0)).rounded_full();
    return shown ? std::move(d).bg(waiting.scale_alpha(0.35f)) : std::move(d);
  };
  return ui::div()
      .flex_col()
      .items_center()
      .flex_none()
      .w(look.px(16))
      .child(connector(!first))
      .child(ui::div()
                 .size(look.px(16))
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .justify_center()
                 .rounded(look.px(4))
                 .bg(waiting.scale_alpha(0.12f))
                 .text_size(look.px(10))
                 .font_weight(600)
                 .text_color(waiting)
                 .child(ui::text(std::to_string(position))))
      .child(connector(!last && further));
}

}  // namespace views::inbox

namespace views::sidebar {

using ui::hsla;
using ui::Look;

namespace {

// Truncates toward zero, so 1500.9 becomes 1500. Casting a double outside the range of int64 is
// undefined behaviour, hence the limits are tested before the cast.
std::int64_t whole_ms(double t) {
  // NaN fails both comparisons below and would reach the cast, so it is caught first.
  if (std::isnan(t)) return 0;
  // The literal is 2^63, one more than the largest int64, which a double can't hold exactly; `>=`
  // therefore has to catch the bound itself.
  if (t >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (t <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

}  // namespace


ui::AnyElement render_agent_row_line(ui::App& app, const AgentLineContext& context, AgentRowLine line) {
  const Look look(app);
  const auto& c = look.c();
  enum class Tone { Pending, Current, Quiet } tone = Tone::Quiet;
  ui::AnyElement lead;
  std::string text;
  std::optional<std::string> tool;
  std::optional<std::string> trailing;
  bool held = false;

  if (auto* step = std::get_if<Step>(&line)) {
    // The index must belong to this same conversation: `at` throws when it is past the end of the
    // steps.
    text = context.conversation.steps.at(step->step).text;
    if (step->current) {
      lead = ui::make_agent_status_icon(app, context.status, look.zoomed(12));
      tone = Tone::Current;
    } else {
      lead = ui::make_icon("issue-todo", look.zoomed(12), hsla(c.status_todo()));
      tone = Tone::Pending;
    }
  } else if (auto* done = std::get_if<DoneSteps>(&line)) {
    lead = ui::make_icon("issue-done", look.zoomed(12), hsla(c.status_done()));
    text = std::to_string(done->steps.size()) + " done";
  } else {
    // Whatever is neither a step nor the done steps is taken as a held message, so a new
    // alternative in the variant needs its own branch above, or `std::get` throws here.
    auto& m = std::get<HeldMessageRow>(line);
    held = true;
    // The negative margins cancel out part of the spacing, so the connectors reach beyond the
    // line's top and bottom.
    lead = inbox::render_queue_marker(app, m.position, m.position == 1, m.last, true, look.zoomed(3))
               .self_stretch()
               .mt(look.px(-3))
               .mb(look.px(-3))
               .ml(look.px(-2))
               .mr(look.px(-2));
    text = m.preview.empty() ? m.sender : m.sender + ": " + m.preview;
    // A sender missing from the map and one listed without a tool both leave `tool` empty, and the
    // line then has no logo.
    if (auto it = context.senders.find(m.id); it != context.senders.end()) tool = it->second;
    trailing = state::relative_time::format_ago(whole_ms(m.time), context.now_ms);
  }

  auto row = ui::div().flex_row().flex_grow(0).flex_shrink(0).items_start().gap(look.px(6));
  // The marker goes in without the fixed-height box, which would keep it from stretching beside
  // text that wraps.
  if (held) {
    row = std::move(row).child(std::move(lead));
  } else {
    row = std::move(row).child(
        ui::div().w(look.px(12)).h(look.px(16)).flex_none().flex_row().items_center().justify_center().child(std::move(lead)));
  }
  if (tool) {
    row = std::move(row).child(ui::div().h(look.px(16)).flex_none().flex_row().items_center().child(
        ui::make_agent_tool_logo(app, *tool, look.zoomed(12))));
  }
  // The minimum width of 0 lets a long step wrap within the row instead of widening the sidebar.
  auto label = ui::div().min_w(ui::px(0)).child(ui::text(std::move(text)));
  switch (tone) {
    case Tone::Pending: label = std::move(label).text_color(hsla(c.fg_muted())); break;
    case Tone::Current: label = std::move(label).text_color(hsla(c.fg())).font_weight(500); break;
    case Tone::Quiet: label = std::move(label).text_color(hsla(c.fg_subtle())); break;
  }
  row = std::move(row).child(std::move(label));
  if (trailing) {
    row = std::move(row).child(
        ui::div().flex_none().ml_auto().text_color(hsla(c.fg_faint())).child(ui::text(std::move(*trailing))));
  }
  return row;
}

}  // namespace views::sidebar
