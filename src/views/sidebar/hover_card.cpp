// The card an agent's row shows after the pointer rests on it: the agent's logo and status, its
// title, what it is doing or waiting for, and its steps, beside the row, above everything else.
#include "core/clock.hpp"
#include "views/model/agents/agent_status.hpp"
#include "views/model/agents/labels.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/detail/row_lists.hpp"
#include "views/sidebar/detail/tab_rows.hpp"

namespace views {

using blocks::hsla;
using blocks::Look;

namespace {

// A conversation without a tab shows its own title, or the display label when that is empty. One
// with a tab never shows c.title: the tab's label is used, unless it comes from the tab's number
// or is empty, and then the text is built from the number and pane.
std::string card_title(const records::ConversationSummary& c) {
  if (!c.tab) return c.title.empty() ? state::labels::display_label(c) : c.title;
  if (c.tab->label_source == records::LabelSource::Number || c.tab->label.empty())
    return state::labels::format_tab_number_label(c.tab->number, c.tab->pane);
  return c.tab->label;
}

}  // namespace

// Builds the card from the summary alone, top to bottom: logo and title, status line, waiting
// line, steps, footer. The last three appear only when there is something to show.
ui::AnyElement SidebarRender::hover_card(Sidebar& s, const records::ConversationSummary& c,
                                         const std::optional<std::string>& footer, ui::Context<Sidebar>& cx) {
  (void)s;
  const Look look(cx.app());
  const auto& col = look.c();
  const auto status = state::agent_status::classify(c);
  auto logo = blocks::make_agent_tool_logo(cx.app(), state::labels::take_seat_prefix(c), look.zoomed(14));
  auto glyph = blocks::make_icon_with_badge(cx.app(), std::move(logo), status_badge(status, cx), hsla(col.menu()),
                                            std::nullopt, 1);
  // A lambda, because each divider is moved into the card and the steps and the footer both need
  // one. The negative side margins carry the line out into the card's side padding.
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
                  .shadow_md()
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
                             .child(ui::div().min_w(ui::px(0)).child(ui::text(card_title(c)))));
  std::string line(state::agent_status::state_word(status));
  const bool active = c.activity != records::AgentActivity::Idle;
  // An agent counts as waiting only when it is idle and the kind is not Other. The last action is
  // then left out and a line describing the wait follows instead; an idle agent whose kind is
  // Other still shows its last action.
  const bool waits = !active && c.waiting && c.waiting->kind != records::WaitingKind::Other;
  if (!waits && c.last_action && !c.last_action->empty()) line += " \u00B7 " + *c.last_action;
  card = std::move(card).child(ui::div().text_color(hsla(col.fg_muted())).child(ui::text(line)));
  if (waits) {
    // Wall time is read at each render, so the waiting text is as of the moment the card was
    // built.
    const std::int64_t now = core::unix_millis(core::wall_now());
    card = std::move(card).child(
        ui::div().text_color(hsla(col.fg_muted())).child(ui::text(state::agent_status::describe_waiting(*c.waiting, now))));
  }
  if (!c.steps.empty()) {
    std::size_t done = 0;
    // A list taller than 240 zoomed pixels is cut off, not scrolled. The count above it still
    // covers the hidden steps, since the loop visits every one.
    auto steps = ui::div().flex_col().gap(look.px(6)).max_h(look.px(240)).overflow_hidden();
    // One step is under way at most: the first not done that the host marks current.
    const auto current = sidebar::choose_current_step(c.steps, true);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const auto& st = c.steps[i];
      done += st.done ? 1 : 0;
      ui::AnyElement mark = st.done          ? ui::AnyElement(blocks::make_icon("issue-done", look.zoomed(12), hsla(col.done())))
                            : current == i ? status_badge(status, cx)
                                         : ui::AnyElement(blocks::make_icon("issue-todo", look.zoomed(12), hsla(col.fg_faint())));
      steps = std::move(steps).child(ui::div()
                                         .flex_row()
                                         .items_center()
                                         .gap(look.px(6))
                                         .text_color(hsla(st.done ? col.fg_subtle() : col.fg()))
                                         .child(ui::div().flex_none().w(look.px(12)).flex_row().justify_center().child(std::move(mark)))
                                         .child(ui::div().min_w(ui::px(0)).child(ui::text(st.text))));
    }
    // Added after the loop because the count is complete only then: five steps with three done
    // read "3 done".
    card = std::move(card)
               .child(divider())
               .child(ui::div().text_color(hsla(col.fg_faint())).child(ui::text(std::to_string(done) + " done")))
               .child(std::move(steps));
  }
  if (footer)
    card = std::move(card).child(divider()).child(
        ui::div().flex_none().text_color(hsla(col.fg_muted())).child(blocks::render_truncated_text(*footer)));
  return card;
}

// Gives a row the handlers that show and dismiss its card, and adds the card itself while this
// row's key is the one shown. The key must be unique among rows, as both the bounds and the hover
// state go by it.
ui::Div SidebarRender::attach_row_hover_card(Sidebar& s, ui::Div row, const records::ConversationSummary& c,
                                             const std::string& key, std::optional<std::string> footer,
                                             ui::Context<Sidebar>& cx) {
  auto cells = s.row_bounds_;
  // The canvas covers the whole row without taking part in its layout and stores the row's bounds
  // under its key. The callback shares the map through its own copy of the pointer, and the weak
  // view keeps the hover handler from holding the sidebar alive.
  row = std::move(row)
            .child(ui::canvas([cells, key](ui::Bounds b, ui::Window&, ui::App&) { (*cells)[key] = b; })
                       .in_sight_only()
                       .absolute()
                       .inset(ui::px(0)))
            .on_hover([weak = cx.weak_view(), key](bool hovered, ui::Window&, ui::App& app) {
              (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.hover_row(key, hovered, scx); });
            });
  // Any press puts the card away: a click opens the row, a right click its menu, which the card
  // would cover, and a middle click a new tab.
  for (const auto button : {ui::MouseButton::Left, ui::MouseButton::Right, ui::MouseButton::Middle})
    row = std::move(row).on_mouse_down(button, [weak = cx.weak_view()](const ui::MouseDownEvent&, ui::Window&,
                                                                       ui::App& app) {
      (void)weak.update(app, [&](Sidebar& sb, ui::Context<Sidebar>& scx) { sb.dismiss_hover_card(scx); });
    });
  if (s.hover_.shown() != key || blocks::row_tooltips_hidden(cx.app())) return row;
  const auto at = cells->find(key);
  // Bounds come from an earlier frame, so a row not yet recorded goes without its card in this
  // render.
  if (at == cells->end()) return row;
  // The recorded bounds are used as they are; only the gap and window margin scale with zoom. At
  // zoom 1.5, a row ending at x 240 puts the card at 252, level with the row's top.
  const float z = theme::ui_zoom_factor(cx.app());
  return std::move(row).child(ui::deferred(ui::anchored()
                                               .position({at->second.right() + 8 * z, at->second.top()})
                                               .snap_to_window_with_margin(8 * z)
                                               .child(hover_card(s, c, footer, cx)))
                                  .priority(200));
}

}  // namespace views
