// The card an agent's row shows after the pointer rests on it: the agent's logo and status, its
// title, what it is doing or waiting for, and its steps, beside the row, above everything else.
#include <algorithm>
#include <cmath>

#include "core/clock.hpp"
#include "core/strings.hpp"
#include "core/unicode_case.hpp"
#include "state/tab_naming.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "views/blocks/icons.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/common/inbox_badge/inbox_badge.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/row_lists.hpp"
#include "views/sidebar/detail/tab_rows.hpp"

namespace views::sidebar {

using ui::hsla;
using ui::Look;

float hover_card_body_height(float room, bool footer) {
  const float body = std::max(room - 16.0f, 0.0f) - 45.0f - (footer ? 33.0f : 0.0f);
  return std::max(body, 0.0f);
}

void record_element_bounds(std::map<std::string, ui::Bounds>& bounds, const std::string& id, ui::Bounds element) {
  bounds.insert_or_assign(id, element);
}

std::optional<float> scroll_hover_card(float scroll, float content_height, float viewport_height, float delta) {
  if (delta == 0) return std::nullopt;
  const float most = std::max(content_height - viewport_height, 0.0f);
  if (most == 0) return std::nullopt;
  return std::min(most, std::max(0.0f, scroll - delta));
}

namespace {

// The card's title: the conversation's own without a tab, else its tab's; a named tab leads with
// its number, faint, when tabs are named both ways.
ui::AnyElement card_title(const records::ConversationSummary& c, const Look& look) {
  std::string text;
  if (!c.tab) text = c.title.empty() ? records::ConversationSummary::display_label(c) : c.title;
  else if (c.tab->label_source == records::LabelSource::Number || c.tab->label.empty())
    text = state::labels::format_tab_number_label(c.tab->number, c.tab->pane);
  else if (c.tab->label_source == records::LabelSource::Agent && !c.title.empty())
    text = c.title;  // a tab named after its agent reads as the agent's title, as its row does
  else
    text = c.tab->label;
  auto title = ui::div().id("hover-card-title." + c.id).min_w(ui::px(0));
  const bool numbered = c.tab && c.tab->label_source != records::LabelSource::Number && !c.tab->label.empty();
  if (numbered && state::tab_naming() == records::TabNaming::Both)
    return ui::AnyElement(std::move(title).flex_row().child(
        ui::div().flex_none().whitespace_nowrap().text_color(hsla(look.c().fg_faint())).child(ui::text(
            std::to_string(c.tab->number) + "  "))).child(ui::text(std::move(text))));
  return ui::AnyElement(std::move(title).child(ui::text(std::move(text))));
}

}  // namespace

ui::AnyElement SidebarRender::hover_card(Sidebar& s, const records::ConversationSummary& c, const std::string& key,
                                         const std::optional<std::string>& footer, ui::Context<Sidebar>& cx) {
  const Look look(cx.app());
  const auto& col = look.c();
  const auto status = state::agent_status::classify(c);
  auto logo = ui::make_agent_tool_logo(cx.app(), records::ConversationSummary::take_seat_prefix(c), look.zoomed(14));
  auto glyph = ui::make_icon_with_badge(cx.app(), std::move(logo), status_badge(status, cx), hsla(col.menu()),
                                            std::nullopt, 1);
  auto divider = [&] { return ui::div().flex_none().h(look.px(1)).mx(look.px(-8)).bg(hsla(col.menu_line())); };

  auto card = ui::div()
                  .id("hover-card." + c.id)
                  .flex_col()
                  .gap(look.px(6))
                  .max_w(look.px(360))
                  .rounded(look.px(8))
                  .border(1)
                  .border_color(hsla(col.menu_line()))
                  .bg(hsla(col.menu()))
                  // Lifted well off the list: 10 down with a blur of 15 and 4 down with a blur
                  // of 6, both drawn in from the edges.
                  .shadow_lg()
                  .py(look.px(5))
                  .px(ui::rems(0.5f))
                  .text_size(look.px(12))
                  .font_weight(400)
                  .text_color(hsla(col.fg()))
                  .child(ui::div()
                             .flex_row()
                             .items_start()
                             .gap(look.px(8))
                             .font_weight(500)
                             .child(ui::div().flex_none().h(look.px(16)).flex_row().items_center().child(std::move(glyph)))
                             .child(card_title(c, look)));
  std::string line(state::agent_status::state_word(status));
  const bool active = c.activity != records::AgentActivity::Idle;
  const bool waits = !active && c.waiting && c.waiting->kind != records::WaitingKind::Other;
  // What it does, on one line and at most 80 characters, as every status line words it.
  if (!waits && c.last_action)
    if (const auto action = core::trim_unicode(*c.last_action); !action.empty())
      line += " \u00B7 " + state::agent_status::shorten_activity_text(action);
  card = std::move(card).child(ui::div().text_color(hsla(col.fg_muted())).child(ui::text(line)));
  if (waits) {
    const std::int64_t now = core::unix_millis(core::wall_now());
    card = std::move(card).child(
        ui::div().text_color(hsla(col.fg_muted())).child(ui::text(state::agent_status::describe_waiting(*c.waiting, now))));
  }
  if (!c.steps.empty()) {
    // The steps scroll inside the room the window leaves (the wheel over the row moves them),
    // their measures kept for the wheel, faded at an edge with more beyond it.
    auto target = s.hover_card_target_;
    const float room = target ? target->room : 0.0f;
    const float scroll = target && target->row_key == key ? target->steps.offset : 0.0f;
    if (target && target->row_key != key) *target = {key, {}, 0};
    // The probes and the fades share the steps' metrics, held by the card's record.
    const ui::ScrollMetricsCell metrics = target ? ui::ScrollMetricsCell(target, &target->steps) : nullptr;
    auto content = ui::div()
                       .flex_none()
                       .relative()
                       .top(ui::px(-scroll))
                       .flex_col()
                       .gap(look.px(6));
    // One step is under way at most: the first not done that the host marks current.
    const auto entry = inbox_badge::find_inbox_entry(c.id, std::nullopt);
    content = ui::render_agent_card_sections(std::move(content), cx.app(), c.steps, sidebar::choose_current_step(c.steps, true),
                                             entry ? entry->messages : std::vector<records::InboxMessage>{},
                                             core::unix_millis(core::wall_now()), c, col)
                  .child(ui::content_height_probe(metrics));
    const auto menu = hsla(col.menu());
    auto viewport = ui::div()
                        .id("hover-card-steps." + c.id)
                        .relative()
                        .flex_col()
                        .max_h(ui::px(sidebar::hover_card_body_height(room, footer.has_value()) * look.z))
                        .overflow_hidden()
                        .px(look.px(2))
                        .mx(look.px(-2))
                        .child(std::move(content))
                        .child(ui::second_height_probe(metrics))
                        .child(ui::render_scroll_fades(
                            {ui::linear_gradient(180, menu, menu.alpha(0)), ui::linear_gradient(180, menu.alpha(0), menu), metrics}));
    card = std::move(card).child(divider()).child(std::move(viewport));
  }
  if (footer)
    for (auto& part : ui::render_divider_caption(cx.app(), *footer)) card = std::move(card).child(std::move(part));
  return card;
}

ui::Div Sidebar::attach_row_hover_card(ui::Div row, const records::ConversationSummary& c, const std::string& key,
                                       std::optional<std::string> footer, ui::Context<Sidebar>& cx) {
  Sidebar& s = *this;
  auto cells = s.row_bounds_;
  row = std::move(row)
            .child(ui::canvas([cells, key](ui::Bounds b, ui::Window&, ui::App&) { record_element_bounds(*cells, key, b); })
                       .in_sight_only()
                       .absolute()
                       .inset(ui::px(0)))
            .on_hover([weak = cx.weak_view(), key](bool hovered, ui::Window&, ui::App& app) {
              (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.set_hovered_row(key, hovered, scx); });
            });
  // The card never takes the pointer: the wheel over its row scrolls its steps, when they are
  // taller than the card's room (with Shift held, it scrolls the list as ever).
  row = std::move(row).on_scroll_wheel([weak = cx.weak_view(), key](const ui::ScrollWheelEvent& e, ui::Window& w,
                                                                    ui::App& app) {
    if (e.modifiers.shift) return;
    (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) {
      auto& target = sb.hover_card_target_;
      if (!target || sb.hover_card_.shown() != key || target->row_key != key) return;
      const float z = theme::ui_zoom_factor(scx.app());
      const float delta = e.delta.unit == ui::ScrollDelta::Unit::Pixels ? e.delta.delta.y : e.delta.delta.y * 18 * z;
      auto& steps = target->steps;
      const auto next = sidebar::scroll_hover_card(steps.offset, steps.content_height, steps.second_height, delta);
      if (!next) return;
      w.stop_propagation();
      if (*next == steps.offset) return;
      steps.offset = *next;
      scx.notify();
    });
  });
  // Any press puts the card away: a click opens the row, a right click its menu, which the card
  // would cover, and a middle click a new tab.
  for (const auto button : {ui::MouseButton::Left, ui::MouseButton::Right, ui::MouseButton::Middle})
    row = std::move(row).on_mouse_down(button, [weak = cx.weak_view()](const ui::MouseDownEvent&, ui::Window&,
                                                                       ui::App& app) {
      (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.dismiss_hover_card(scx); });
    });
  if (s.hover_card_.shown() != key || ui::row_tooltips_hidden(cx.app())) return row;
  const auto at = cells->find(key);
  if (at == cells->end()) return row;
  const float z = theme::ui_zoom_factor(cx.app());
  return std::move(row).child(ui::deferred(ui::anchored()
                                               .position({at->second.right() + 8 * z, at->second.top()})
                                               .snap_to_window_with_margin(8 * z)
                                               .child(SidebarRender::hover_card(s, c, key, footer, cx)))
                                  .priority(200));
}

}  // namespace views::sidebar

namespace views::ui {

::ui::Div render_agent_card_sections(::ui::Div content, ::ui::App& app, const std::vector<records::ConversationStep>& steps,
                                     std::optional<std::size_t> current, const std::vector<records::InboxMessage>& messages,
                                     std::int64_t now_ms, const records::ConversationSummary& conversation,
                                     const theme::ThemeColors& colours) {
  const Look look(app);
  std::size_t done = 0;
  auto rows = ::ui::div().flex_col().gap(look.px(6));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto& st = steps[i];
    done += st.done ? 1 : 0;
    ::ui::AnyElement mark =
        st.done        ? ::ui::AnyElement(make_icon("issue-done", look.zoomed(12), hsla(colours.done())))
        : current == i ? make_row_state_icon(app, state::agent_status::classify(conversation), look.zoomed(9))
                       : ::ui::AnyElement(make_icon("issue-todo", look.zoomed(12), hsla(colours.fg_faint())));
    rows = std::move(rows).child(::ui::div()
                                     .flex_row()
                                     .items_center()
                                     .gap(look.px(6))
                                     .text_color(hsla(st.done ? colours.fg_subtle() : colours.fg()))
                                     .child(::ui::div().flex_none().w(look.px(12)).flex_row().justify_center().child(std::move(mark)))
                                     .child(::ui::div().min_w(::ui::px(0)).child(::ui::text(st.text))));
  }
  auto inbox = ::ui::div().flex_col().gap(look.px(6));
  for (const auto& message : messages) {
    const std::string sender = message.from.name.value_or("An agent");
    // A time the host sent out of range or not at all reads as long ago.
    const double time = message.created_at;
    const std::int64_t then = std::isfinite(time) ? static_cast<std::int64_t>(std::clamp(time, -9.0e18, 9.0e18)) : 0;
    inbox = std::move(inbox).child(
        ::ui::div()
            .id("hover-card-message." + message.id)
            .flex_row()
            .items_start()
            .gap(look.px(6))
            .child(::ui::div().flex_1().min_w(::ui::px(0)).text_color(hsla(colours.fg_muted())).child(
                ::ui::text(sender + ": " + strings::first_line_preview(message.text, 80))))
            .child(::ui::div().flex_none().text_color(hsla(colours.fg_faint())).child(
                ::ui::text(state::relative_time::format_ago(then, now_ms)))));
  }
  return std::move(content)
      .child(::ui::div().text_color(hsla(colours.fg_faint())).child(::ui::text(std::to_string(done) + " done")))
      .child(std::move(rows))
      .child(std::move(inbox));
}

}  // namespace views::ui
