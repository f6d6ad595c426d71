// The context bar at the foot of an agent's pane: its tool, model, context and usage meters, cost
// and account, and from 75 % of the context the offer to compact.

#include <array>
#include <chrono>

#include <fmt/format.h>

#include "ui/kit/tooltip.hpp"

#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/common/list_filters.hpp"
#include "views/workbench/detail/context_bar.hpp"
#include "views/workbench/context_bar_hints.hpp"
#include "views/workbench/workbench.hpp"

namespace views::workbench {

using views::ui::hsla;
using views::ui::Look;

namespace {

// The limits are inclusive: 75 already takes the in-progress colour and 90 the danger colour. The
// text flag matters only below 75, where the number is drawn stronger than its bar; from 75 up
// both share one colour.
ui::Hsla meter_color(const Look& look, double percent, bool text) {
  if (percent >= 90) return hsla(look.c().danger());
  if (percent >= 75) return hsla(look.c().status_in_progress());
  return hsla(text ? look.c().fg() : look.c().fg_subtle());
}

// One usage figure of the footer: its label in fg-faint, the value (a meter's in the colour of its
// level, the cost faint, the rest fg-subtle) and, for a meter, an 18 × 3 bar filled to its level.
ui::AnyElement build_pane_usage_item(const Look& look, const ContextChip& c) {
  auto row = ui::div().flex_row().items_center().gap(look.px(4)).flex_none();
  if (c.label) row = std::move(row).child(ui::div().text_color(hsla(look.c().fg_faint())).child(ui::text(*c.label)));
  ui::Hsla color = hsla(look.c().fg_subtle());
  if (c.meter) color = meter_color(look, c.percent, true);
  // Comes after the meter's colour so that a cost stays faint whatever the earlier lines chose.
  if (c.kind == ChipKind::Cost) color = hsla(look.c().fg_faint());
  row = std::move(row).child(ui::div().text_color(color).child(ui::text(c.text)));
  // The fill is a share of the track: 50 percent covers 9 of the 18 pixels, before zoom.
  if (c.meter)
    row = std::move(row).child(ui::div()
                                   .w(look.px(18))
                                   .h(look.px(3))
                                   .rounded_full()
                                   .bg(hsla(look.c().line()))
                                   .overflow_hidden()
                                   .child(ui::div()
                                              .h_full()
                                              .w(ui::relative(static_cast<float>(c.percent / 100.0)))
                                              .rounded_full()
                                              .bg(meter_color(look, c.percent, false))));
  return row;
}


}  // namespace

// The two hover cards show the seat's details and usage panel as they are; the readout's card
// also carries the tool, for its logo.
LaunchHint build_launch_hint(const records::AgentContext& context) {
  // The details are a local value, so their lists are moved into the hint rather than copied.
  auto details = agent_context::build_details(context);
  return LaunchHint{std::move(details.optimizations), std::move(details.tokens), std::move(details.identity)};
}

ContextHint build_context_hint(const records::AgentContext& context, double now_s) {
  auto panel = agent_context::build_usage_panel(context, now_s);
  // The fields are filled by position, so their order here decides which value lands where. The
  // tool comes from the context, which is const, and is therefore copied.
  return ContextHint{std::move(panel.meters), std::move(panel.model),   std::move(panel.effort), std::move(panel.cost),
                     std::move(panel.seat),   std::move(panel.account), std::move(panel.plan),   context.tool};
}

// A cursor over the placeholders: it passes those whose flag is false, draws the next one and
// leaves the position just after it. It ends at the shorter of the two spans, so neither is read
// past its end.
std::optional<ui::AnyElement> next_usage_meter_placeholder(std::span<const UsageMeterPlaceholder> entries,
                                                           std::span<const bool> fits, std::size_t& position,
                                                           const Look& look) {
  while (position < entries.size() && position < fits.size() && !fits[position]) ++position;
  if (position >= entries.size() || position >= fits.size()) return std::nullopt;
  const auto& entry = entries[position++];
  auto row = ui::div().flex_row().items_center().gap(look.px(4)).flex_none();
  if (entry.label)
    row = std::move(row).child(ui::div().text_color(hsla(look.c().fg_faint())).child(ui::text(*entry.label)));
  return std::move(row).child(
      ui::div().w(look.px(entry.bar_width)).h(look.px(8)).rounded(look.px(3)).bg(hsla(look.c().control())));
}

// Gives a paint callback that stores the bounds it is painted with under the pane's id, replacing
// the earlier ones. It shares ownership of the map, so the map lives as long as the callback does.
PaintProbe record_pane_bounds(std::shared_ptr<std::map<std::string, ui::Bounds>> boxes, std::string pane_id) {
  return [boxes = std::move(boxes), pane_id = std::move(pane_id)](ui::Bounds b, ui::Window&, ui::App&) {
    (*boxes)[pane_id] = b;
  };
}

ui::AnyElement Workbench::render_context_action(const Look& look, std::string id, std::string label, bool enabled,
                                               std::string tooltip, ui::Handler<ui::ClickEvent> on_click) {
  // Derived before the id is moved into the button below; the other way round it would be built
  // from a moved-from string.
  std::string tip_id = id + "-tip";
  auto button = ui::div()
                    .id(std::move(id))
                    .py(look.px(2))
                    .px(look.px(6))
                    .rounded(look.px(4))
                    .text_color(hsla(enabled ? look.c().fg_muted() : look.c().fg_faint()))
                    .child(ui::text(std::move(label)));
  // A disabled action only says when it will be offered.
  if (enabled) {
    button = std::move(button).cursor_pointer().hover(ui::HoverStyle().bg(hsla(look.c().hover())));
    // The handler may be empty even for an enabled action, which then looks active but has no
    // click attached.
    if (on_click) button = std::move(button).on_click(std::move(on_click));
  }
  return ui::kit::with_tooltip(std::move(tip_id), ui::AnyElement(std::move(button)),
                               ui::kit::text_tooltip(std::move(tooltip)));
}

// Builds the bar from left to right: the readout with logo and chips, then a failure line or grey
// shapes while there is no context, then the compaction actions, and the account at the far end.
// Panes without a conversation get no bar.
std::optional<ui::AnyElement> Workbench::render_pane_footer(const records::PaneSummary& pane, float width, ui::Window&,
                                                            WorkbenchContext& cx) {
  if (!pane.conversation_id) return std::nullopt;
  const Look look(cx.app());
  const std::string& conversation = *pane.conversation_id;
  const records::AgentContext* context = nullptr;
  // Points into the stored contexts and stays null until one has arrived; much of what follows
  // branches on that.
  if (auto it = contexts_.find(conversation); it != contexts_.end()) context = &it->second;
  std::optional<std::string> tool = pane.tool;
  // The tool reported by the context wins over the pane's own, unless it is empty.
  if (context && !context->tool.empty()) tool = context->tool;
  const auto percent = context ? context_percentage(*context) : std::nullopt;
  const auto mode = compaction_mode(percent, width);

  auto content = ui::div().id("pane-footer-content-" + pane.id).flex_row().items_center().flex_none().gap(look.px(12));
  if (tool) content = std::move(content).child(ui::make_agent_tool_logo(cx.app(), *tool, look.zoomed(12)));
  std::optional<ContextChip> account;
  if (context) {
    // The compaction actions get their room first and the chips share the rest. Zero is passed on
    // for an unknown width, so a known width with nothing left is held to 1 to stay distinct from
    // it.
    const float budget = width > 0 ? width - compaction_reserve(mode) : 0;
    auto [seats, others] =
        split_context_bar_items(agent_context::fit_chips(agent_context::build_chips(*context), width > 0 ? std::max(budget, 1.0f) : 0));
    for (const auto& c : others) content = std::move(content).child(build_pane_usage_item(look, c));
    // The seat is taken out of the chips and kept for the account group at the end of the bar; if
    // there are several, the last one is used.
    if (!seats.empty()) account = std::move(seats.back());
  }
  // Without a context the readout is just the logo, if there is one, and gets no card.
  ui::AnyElement readout = std::move(content);
  if (context) {
    // The card of the readout: the agent's model, cost, usage windows and account in full.
    const double now = std::max(
        0.0, std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    readout = ui::kit::with_tooltip("pane-footer-content-tip-" + pane.id, std::move(readout),
                                    ContextHint::build_tooltip(build_context_hint(*context, now)));
  }
  auto bar = ui::div()
                 .id("pane-footer-" + pane.id)
                 .flex_row()
                 .flex_none()
                 .h(look.px(29))
                 .items_center()
                 .gap(look.px(12))
                 .pl(look.px(9))
                 .pr(look.px(6))
                 .overflow_hidden()
                 .border_t(1)
                 .border_color(hsla(look.c().panel_line()))
                 .text_size(look.px(11))
                 .text_color(hsla(look.c().fg_subtle()))
                 .child(std::move(readout));
  const auto failure = context_failures_.find(conversation);
  // A failure is shown only while there is no context; once one is stored, its figures stay on the
  // bar even if a failure is recorded too.
  if (!context && failure != context_failures_.end()) {
    // The shapes would say it is still coming: the line says it could not come, and the next
    // pass of the refresh asks again.
    bar = std::move(bar).child(ui::div()
                                   .id("pane-footer-failed-" + pane.id)
                                   .min_w(look.px(0))
                                   .text_color(hsla(look.c().fg_faint()))
                                   .child(ui::text("Could not load the agent's details: " + failure->second + ".").truncate()));
  } else if (!context) {
    // Grey shapes of what is coming, as many as fit.
    static const std::array<UsageMeterPlaceholder, 4> entries{{
        {std::nullopt, 56, 68, UsageMeterPlaceholder::Model},
        {"ctx", 30, 64, UsageMeterPlaceholder::Context},
        {"5h", 30, 58, UsageMeterPlaceholder::FiveHour},
        {"7d", 30, 58, UsageMeterPlaceholder::Weekly},
    }};
    // The context shape is tried first, then five-hour, model and weekly; the first that does
    // not fit ends the trying.
    float budget = width > 0 ? width - 27 : 1e9f;
    std::vector<UsageMeterPlaceholder::Kind> fitting;
    for (std::size_t at : {1, 2, 0, 3}) {
      // At a width of 200 the budget is 173: context leaves 109 and five-hour leaves 51, the model
      // needs 68, so the loop stops there and weekly is not tried.
      if (entries[at].needed_width > budget) break;
      fitting.push_back(entries[at].kind);
      budget -= entries[at].needed_width;
    }
    const auto shown =
        views::ui::keep_fitting_kinds(std::vector<UsageMeterPlaceholder>(entries.begin(), entries.end()), fitting);
    // Every shape left fits: the walk draws them all, in the header's order.
    std::array<bool, 4> fits{};
    // The flags have four places and at most four shapes are left, so the span taken below stays
    // within the array.
    fits.fill(true);
    std::size_t position = 0;
    while (auto row = next_usage_meter_placeholder(shown, std::span<const bool>(fits.data(), shown.size()), position, look))
      bar = std::move(bar).child(std::move(*row));
    // The account's shape appears only when all four others fit: a loop that stopped early has
    // less than 68 left. With the budget starting at the width less 27 and the shapes taking 248,
    // that means a width of at least 345.
    if (budget >= 70)
      bar = std::move(bar).child(
          ui::div().ml_auto().w(look.px(56)).h(look.px(16)).rounded_full().bg(hsla(look.c().control())));
  }
  if (mode != Compaction::None) {
    const records::ConversationSummary* summary = nullptr;
    for (const auto& c : conversations_)
      if (c.id == conversation) summary = &c;
    // A conversation missing from the list counts as idle, so Compact is offered for it.
    const bool enabled = !summary || summary->activity == records::AgentActivity::Idle;
    auto group = ui::div().flex_row().items_center().flex_none().gap(look.px(2));
    // The command is typed into the tab that shows the pane: the host takes input by tab.
    std::string tab_id;
    for (const auto& t : tabs_)
      if (find_pane(t, pane.id)) tab_id = t.id;
    ui::Handler<ui::ClickEvent> compact;
    // If no tab holds the pane there is nowhere to type the command, and the handler stays empty.
    if (!tab_id.empty())
      compact = cx.listener([tab_id](Workbench& w, const ui::ClickEvent&, ui::Window& win, WorkbenchContext& c) {
        w.compact_conversation(tab_id, win, c);
      });
    group = std::move(group).child(render_context_action(
        look, "context-compact-" + pane.id, "Compact", enabled,
        enabled ? "Summarize this conversation to free its context" : "Available when the agent finishes its turn",
        std::move(compact)));
    // The second action needs the summary itself, not just the room. The listener keeps its own
    // copy, because the pointer leads into the conversation list, which may change before the
    // click. Unlike Compact, it is offered while the agent is still working.
    if (mode == Compaction::Wide && summary)
      group = std::move(group).child(render_context_action(
          look, "context-fresh-" + pane.id, "New with summary", true,
          "Open a new agent briefed with this conversation's summary and steps",
          cx.listener([summary = *summary](Workbench& w, const ui::ClickEvent&, ui::Window& win, WorkbenchContext& c) {
            w.continue_in_new_tab(summary, win, c);
          })));
    bar = std::move(bar).child(std::move(group));
  }
  // The account is set only where a context was found, so the context can be dereferenced
  // throughout this branch.
  if (account) {
    const bool pending = pending_account_switch_ == conversation;
    // Only a claude agent that the host launches itself moves between accounts.
    const bool switchable = context->tool == "claude" && context->agent_launcher.value_or("") != "direct";
    auto seat_chip = ui::div()
                         .id("pane-footer-seat-" + pane.id)
                         .relative()
                         .min_w(ui::px(0))
                         .flex_row()
                         .items_center()
                         .h(look.px(20))
                         .px(look.px(4))
                         .gap(look.px(4))
                         .rounded(look.px(6))
                         .child(ui::make_agent_tool_logo(cx.app(), context->tool.empty() ? "claude" : context->tool,
                                                             look.zoomed(12)))
                         .child(ui::div().min_w(ui::px(0)).truncate().child(
                             ui::text(pending ? "Restarting\u2026" : account->text)))
                         .when(context->pending_seat.has_value(), [&](ui::Div d) {
                           // The dot marks a move that is still to come; for a switchable agent
                           // the tooltip names the seat it moves to.
                           return std::move(d).child(ui::div().flex_none().size(look.px(6)).rounded_full().bg(
                               hsla(look.c().status_in_progress())));
                         });
    if (switchable) {
      // The invisible canvas covers the whole chip, so each paint records the chip's current
      // bounds under the pane's id. It can do so because the chip is positioned relative and the
      // canvas absolute with no inset.
      auto boxes = pane_bounds_;
      seat_chip =
          std::move(seat_chip)
              .cursor_pointer()
              .hover(ui::HoverStyle().bg(hsla(look.c().hover())).text_color(hsla(look.c().fg())))
              .child(ui::make_icon("chevron-down", look.zoomed(12), hsla(look.c().fg_subtle())))
              .child(ui::canvas(record_pane_bounds(boxes, pane.id))
                         .absolute()
                         .inset(ui::px(0)))
              .on_click(cx.listener([pane_id = pane.id, conversation](Workbench& w, const ui::ClickEvent&,
                                                                      ui::Window& win, WorkbenchContext& c) {
                // The click passes on the pane and conversation ids, both copied into the
                // listener, so it does not depend on the pane record of this render.
                w.list_seats(pane_id, conversation, win, c);
              }));
    }
    // The automatic left margin pushes the group to the bar's right end, and the zero minimum
    // width lets a long account name be cut instead of widening the bar.
    auto account_group = ui::div().ml_auto().min_w(ui::px(0)).flex_row().items_center().gap(look.px(2));
    // An empty hint gets no info button, so a card without any section cannot be opened.
    if (auto launch = build_launch_hint(*context); !launch.empty()) {
      auto info = ui::div()
                      .id("pane-footer-info-" + pane.id)
                      .size(look.px(20))
                      .flex_none()
                      .rounded(look.px(4))
                      .flex()
                      .items_center()
                      .justify_center()
                      .child(ui::make_icon("info", look.zoomed(12), hsla(look.c().fg_faint())));
      account_group = std::move(account_group).child(ui::kit::with_tooltip(
          "pane-footer-info-tip-" + pane.id, ui::AnyElement(std::move(info)), LaunchHint::build_tooltip(std::move(launch))));
    }
    if (switchable) {
      // With a move pending the tooltip says where the agent goes and when; the chip can still be
      // clicked.
      const std::string tip = context->pending_seat ? "Moves to " + *context->pending_seat + " after this turn"
                                                    : std::string("Switch account");
      account_group = std::move(account_group)
                          .child(ui::kit::with_tooltip("pane-footer-seat-tip-" + pane.id,
                                                       ui::AnyElement(std::move(seat_chip)),
                                                       ui::kit::text_tooltip(tip)));
    } else {
      // An account that cannot be switched is shown as plain text with its logo, without tooltip,
      // arrow or click.
      account_group = std::move(account_group).child(std::move(seat_chip));
    }
    bar = std::move(bar).child(std::move(account_group));
  }
  return ui::AnyElement(std::move(bar));
}

}  // namespace views::workbench
