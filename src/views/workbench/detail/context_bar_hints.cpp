/*
 * Prepares and draws the two hint cards that explain an agent's launch options, token counts,
 * account and usage. The build functions turn a context record into plain rows and meters, leaving
 * out what the record does not hold. The render methods draw from the fields of their own hint and
 * skip empty sections, so they need no access to the record. The tooltip builders keep a copy of a
 * hint and make a fresh view from it each time they are called.
 */
#include "views/workbench/context_bar_hints.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "views/model/agents/agent_tools.hpp"
#include "views/model/held_messages/held_messages.hpp"
#include "views/model/number_text/number_text.hpp"
#include "views/blocks/boxes.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/workbench/detail/context_bar.hpp"

namespace views::workbench {

using views::ui::hsla;
using views::ui::Look;

namespace {

// The label is passed as a view, and every label given here is a string literal, which outlives
// the row. A label put together at run time would need storage that lasts as long.
HintDetailRow row(std::string_view label, std::string value) { return HintDetailRow{std::move(value), label}; }

// NaN is caught first because std::clamp would return it unchanged.
double clamped(double percent) { return std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 100.0); }

bool filled(const std::optional<std::string>& s) { return s && !s->empty(); }

}  // namespace

std::string agent_context::format_token_count(double count) {
  // A count that is negative or not a number reads as zero. Above that the value is scaled before
  // formatting: 12,500 is passed on as 12.5 with "k", and 2,000,000 as 2 with "M".
  if (std::isnan(count) || count < 0) count = 0;
  if (count < 1000) return fmt::format("{}", static_cast<long long>(std::llround(count)));
  if (count < 1'000'000) return state::number_text::format_with_suffix(count / 1000, "k");
  return state::number_text::format_with_suffix(count / 1'000'000, "M");
}

// The label keeps its full width and the value gives way: a minimum width of zero lets the value
// shrink below its text and be cut with an ellipsis.
ui::AnyElement LaunchHint::render_detail_row(ui::App& app, const HintDetailRow& row) {
  const Look look(app);
  const auto& c = look.c();
  return ui::div()
      .flex_row()
      .items_baseline()
      .justify_between()
      .gap(look.px(12))
      .child(ui::div().flex_none().text_color(hsla(c.fg_subtle())).child(ui::text(std::string(row.label))))
      .child(ui::div().min_w(ui::px(0)).truncate().text_color(hsla(c.fg())).child(ui::text(row.value)));
}

ui::Div render_labelled_group(ui::App& app, std::string_view title, const std::vector<HintDetailRow>& rows) {
  const Look look(app);
  // The heading is drawn even when there are no rows, so a caller that wants no bare heading has
  // to check first, as LaunchHint::render does.
  auto col = ui::div().flex_col().gap(look.px(4)).child(
      ui::div().text_size(look.px(11)).text_color(hsla(look.c().fg_faint())).child(ui::text(std::string(title))));
  for (const auto& r : rows) col = std::move(col).child(LaunchHint::render_detail_row(app, r));
  return col;
}

ui::AnyElement ContextHint::render_usage_row(ui::App& app, const HintUsageRow& row) {
  const Look look(app);
  const auto& c = look.c();
  // The level sets two colours. High and raised use the same colour for figure and bar, while at
  // the normal level the bar is fainter than the figure.
  const ui::UsageLevel level = ui::usage_level(row.percent);
  const ui::Hsla text = level == ui::UsageLevel::High ? hsla(c.danger())
                        : level == ui::UsageLevel::Raised ? hsla(c.status_in_progress())
                                                      : hsla(c.fg());
  const ui::Hsla bar = level == ui::UsageLevel::High ? hsla(c.danger())
                       : level == ui::UsageLevel::Raised ? hsla(c.status_in_progress())
                                                     : hsla(c.fg_subtle());
  auto top = ui::div()
                 .flex_row()
                 .items_baseline()
                 .gap(look.px(6))
                 .child(ui::div().w(look.px(52)).flex_none().text_color(hsla(c.fg_subtle())).child(ui::text(std::string(row.label))))
                 .child(ui::div().font_weight(500).text_color(text).child(ui::text(ui::usage_percent_text(row.percent))));
  // The automatic left margin pushes the detail to the right edge, away from the label and the
  // percentage.
  if (row.detail) {
    top = std::move(top).child(
        ui::div().ml_auto().text_size(look.px(11)).text_color(hsla(c.fg_faint())).child(ui::text(*row.detail)));
  }
  // The fill is a share of the track: 40 percent becomes 0.4. NaN and negative values end up as an
  // empty bar, and a share above 1 is cut off by the track's hidden overflow, so this row also
  // copes with a percentage that was not clamped.
  const float fill = std::isnan(row.percent) ? 0.0f : static_cast<float>(row.percent / 100.0);
  auto track = ui::div()
                   .w_full()
                   .h(look.px(4))
                   .rounded_full()
                   .bg(hsla(c.line()))
                   .overflow_hidden()
                   .child(ui::div().h_full().w(ui::relative(std::max(0.0f, fill))).flex_none().rounded_full().bg(bar));
  return ui::div().flex_col().gap(look.px(3)).child(std::move(top)).child(std::move(track));
}

agent_context::AgentDetails agent_context::build_details(const records::AgentContext& ctx) {
  AgentDetails hint;
  // The field is an optional inside an optional and has three states. Outer empty: nothing is
  // known and no rows are added. Inner empty: each option gets a dash. Both set: the rows show the
  // actual values.
  if (ctx.optimizations) {
    if (!*ctx.optimizations) {
      // The host said the agent was launched without the launch options it knows of.
      for (std::string_view label : {"Memory", "RTK", "Caveman", "Prefer vasdel"})
        hint.optimizations.push_back(row(label, "\u2014"));
    } else {
      const auto& o = **ctx.optimizations;
      hint.optimizations.push_back(row("Memory", o.memory ? "On" : "Off"));
      // The value of `rtk` is itself text and is shown after "On"; its absence means off.
      hint.optimizations.push_back(row("RTK", o.rtk ? "On \u00b7 " + *o.rtk : std::string("Off")));
      // Only the two modes compared below have a display name. An absent or any other value reads
      // "Off".
      const std::string caveman = o.caveman.value_or("");
      hint.optimizations.push_back(
          row("Caveman", caveman == "caveman" ? "Caveman" : caveman == "ultracave" ? "Ultracave" : "Off"));
      // This option can be unknown on its own, even when the others are known: unset gives a dash,
      // which differs from a stated false.
      hint.optimizations.push_back(
          row("Prefer vasdel", o.vasdel_first ? (*o.vasdel_first ? "On" : "Off") : std::string("\u2014")));
    }
  }
  if (ctx.tokens) {
    hint.tokens.push_back(row("Input", agent_context::format_token_count(ctx.tokens->input)));
    hint.tokens.push_back(row("Output", agent_context::format_token_count(ctx.tokens->output)));
    hint.tokens.push_back(row("Cache read", agent_context::format_token_count(ctx.tokens->cache_read)));
  }
  const std::optional<records::Account>& account = ctx.account;
  const std::string display = records::AgentContext::seat_label(ctx);
  // The raw seat id gets a row only if it contains a colon and differs from the label seat_label
  // returns, so the same text is not shown twice.
  if (ctx.seat.find(':') != std::string::npos && ctx.seat != display) hint.identity.push_back(row("Seat", ctx.seat));
  // The name is listed only beside an email. With a name alone, build_usage_panel uses that name
  // as its account.
  if (account && filled(account->email) && filled(account->name)) hint.identity.push_back(row("Name", *account->name));
  if (account && filled(account->organization)) hint.identity.push_back(row("Organization", *account->organization));
  if (ctx.history_seat) hint.identity.push_back(row("History on", *ctx.history_seat));
  return hint;
}

agent_context::UsagePanel agent_context::build_usage_panel(const records::AgentContext& ctx, double now_s) {
  UsagePanel hint;
  // A NaN percentage still counts as present here, so the context meter appears and reads 0
  // instead of vanishing.
  if (auto percent = context_percentage(ctx)) {
    UsageMeter meter{std::nullopt, "Context", clamped(*percent)};
    if (ctx.context && ctx.context->used_tokens) {
      const double used = *ctx.context->used_tokens;
      const auto window = ctx.context->window_size;
      // Token counts add detail but are not required: used and window sizes give "used / window
      // tokens", the used count alone gives "used tokens", and without a used count the meter has
      // only its percentage.
      meter.detail = window
                         ? fmt::format("{} / {} tokens", agent_context::format_token_count(used), agent_context::format_token_count(*window))
                         : agent_context::format_token_count(used) + " tokens";
    }
    hint.meters.push_back(std::move(meter));
  }
  // The pairs hold pointers to the optionals inside `ctx`, so both windows share one loop without
  // being copied. The order of this list is the order of the meters.
  for (auto [label, window] : {std::pair<std::string_view, const std::optional<records::LimitWindow>*>{
                                   "5-hour", &ctx.limits.five_hour},
                               {"Weekly", &ctx.limits.weekly}}) {
    if (!*window) continue;
    UsageMeter meter{std::nullopt, label, clamped((*window)->used_percent)};
    // Without a reset time the meter stays, just with no countdown. `now_s` comes from the caller,
    // so the result depends only on the arguments.
    if ((*window)->resets_at) meter.detail = state::held_messages::format_reset_countdown(*(*window)->resets_at, now_s);
    hint.meters.push_back(std::move(meter));
  }
  if (ctx.model) {
    // The same rule as in build_chips: a name that is present but empty leaves the model unset and
    // does not fall back to the id.
    if (ctx.model->name) {
      if (!ctx.model->name->empty()) hint.model = ctx.model->name;
    } else if (filled(ctx.model->id)) {
      hint.model = ctx.model->id;
    }
  }
  if (filled(ctx.effort)) hint.effort = ctx.effort;
  if (ctx.cost_usd) hint.cost = format_cost(*ctx.cost_usd);
  if (!ctx.seat.empty()) hint.seat = ctx.seat;
  if (ctx.account) {
    // One line identifies the account: the email if it is filled, else the name. If neither is
    // filled the field stays unset and the card leaves it out.
    if (filled(ctx.account->email)) hint.account = ctx.account->email;
    else if (filled(ctx.account->name)) hint.account = ctx.account->name;
  }
  if (filled(ctx.plan)) hint.plan = ctx.plan;
  return hint;
}

namespace {

ui::Div card(const Look& look, float width, float gap) {
  // A tooltip lays its card out inside the small element it explains: the card keeps its width.
  return ui::div()
      .flex_col()
      .flex_none()
      .w(look.px(width))
      .gap(look.px(gap))
      .rounded(look.px(8))
      .border_1()
      .border_color(hsla(look.c().menu_line()))
      .bg(hsla(look.c().menu()))
      .shadow_lg()
      .py(look.px(6))
      .px(ui::rems(0.5f))
      .text_size(look.px(12))
      .text_color(hsla(look.c().fg()));
}

// The seat's and the plan's tags: the shared tag, made small for the card's 11 px lines.
ui::Div tag(ui::App& app, const std::string& text) {
  const Look look(app);
  return views::ui::render_tag(app, std::nullopt, text)
      .flex_none()
      .h(look.px(16))
      .px(look.px(6))
      .gap(look.px(4))
      .text_size(look.px(11));
}

}  // namespace

ui::AnyElement LaunchHint::render(ui::Window&, ui::Context<LaunchHint>& cx) {
  // While the hide flag is set the view still has to return an element, so it gives an empty one
  // with no card, border or shadow.
  if (views::ui::get_tooltip_hide_flag(cx.app()) != 0) return ui::div();
  const Look look(cx.app());
  auto out = card(look, 240, 8).id("launch-hint");
  // The headings pair with pointers to this hint's own lists, drawn in this order. A list without
  // rows drops its heading too.
  for (auto [heading, rows] : {std::pair<std::string_view, const std::vector<HintDetailRow>*>{"Launched with", &launched_with},
                               {"Tokens so far", &tokens},
                               {"Account", &account}}) {
    if (rows->empty()) continue;
    out = std::move(out).child(render_labelled_group(cx.app(), heading, *rows));
  }
  return out;
}

ui::AnyElement ContextHint::render(ui::Window&, ui::Context<ContextHint>& cx) {
  if (views::ui::get_tooltip_hide_flag(cx.app()) != 0) return ui::div();
  const Look look(cx.app());
  const auto& c = look.c();
  // Sections are collected first and joined at the end, because which of them exist is known only
  // after all the checks.
  std::vector<ui::AnyElement> sections;
  // Any one of the three is enough for a header. The tool's logo comes with it and is not drawn on
  // its own when all three are missing.
  if (model || effort || cost) {
    auto header = ui::div().flex_row().items_center().gap(look.px(6)).child(
        views::ui::make_agent_tool_logo(cx.app(), tool, look.zoomed(14)));
    // Only the model name may shrink and be cut when the line gets tight; effort and cost keep
    // their full width, with the cost pushed to the right.
    if (model)
      header = std::move(header).child(ui::div().min_w(ui::px(0)).truncate().font_semibold().text_color(hsla(c.fg())).child(
          ui::text(*model)));
    if (effort)
      header = std::move(header).child(
          ui::div().flex_none().text_color(hsla(c.fg_subtle())).child(ui::text("(" + *effort + ")")));
    if (cost)
      header = std::move(header).child(ui::div()
                                           .ml_auto()
                                           .flex_none()
                                           .text_size(look.px(11))
                                           .text_color(hsla(c.fg_faint()))
                                           .child(ui::text(*cost)));
    sections.push_back(std::move(header));
  }
  if (!meters.empty()) {
    auto column = ui::div().flex_col().gap(look.px(6)).p(look.px(4));
    for (const auto& m : meters) column = std::move(column).child(ContextHint::render_usage_row(cx.app(), m));
    sections.push_back(std::move(column));
  }
  if (seat || account || plan) {
    auto row = ui::div().flex_row().items_center().gap(look.px(6)).text_size(look.px(11));
    if (seat) row = std::move(row).child(tag(cx.app(), *seat));
    // The account text is the flexible part of this line and is cut first, while the two tags keep
    // their size.
    if (account)
      row = std::move(row).child(
          ui::div().min_w(ui::px(0)).truncate().text_color(hsla(c.fg_faint())).child(ui::text(*account)));
    if (plan) row = std::move(row).child(tag(cx.app(), *plan).ml_auto());
    sections.push_back(std::move(row));
  }
  auto out = card(look, 260, 6).id("context-hint");
  for (std::size_t i = 0; i < sections.size(); ++i) {
    // A divider goes before every section but the first, so three sections get two lines and a
    // single one gets none. The negative side margins stretch the line into the card's padding.
    if (i > 0) out = std::move(out).child(ui::div().h(look.px(1)).mx(look.px(-8)).bg(hsla(c.menu_line())));
    out = std::move(out).child(std::move(sections[i]));
  }
  return out;
}

ui::AnyView make_launch_hint_view(LaunchHint hint, ui::App& app) {
  // The callback refers to the local `hint` and moves out of it, so it must run once, before this
  // function returns.
  return ui::AnyView(app.new_view<LaunchHint>([&](auto&) { return std::move(hint); }));
}

ui::kit::TooltipBuilder LaunchHint::build_tooltip(LaunchHint hint) {
  // The builder owns its hint and passes it on as a copy, not a move, so it can be called again
  // for a later showing with the content intact.
  return [hint = std::move(hint)](ui::Window&, ui::App& app) { return make_launch_hint_view(hint, app); };
}

ui::AnyView make_context_hint_view(ContextHint hint, ui::App& app) {
  return ui::AnyView(app.new_view<ContextHint>([&](auto&) { return std::move(hint); }));
}

ui::kit::TooltipBuilder ContextHint::build_tooltip(ContextHint hint) {
  // The same ownership as LaunchHint::build_tooltip. The figures are those held when the builder
  // was made; newer ones need a new builder.
  return [hint = std::move(hint)](ui::Window&, ui::App& app) { return make_context_hint_view(hint, app); };
}

}  // namespace views::workbench
