/*
 * Draws a pull request's checks in small. `render_checks_indicator` turns the counts of the
 * request into a chip and gives its tooltip a copy of the check list; on hover that copy becomes a
 * `ChecksHint` through `build_tooltip`. The hint sorts its checks each time it renders, by way of
 * `order_checks`, and lists the first `kShown` with icon, label and state word. The counts and the
 * list come from different fields of the request, `checks` and `check_list`.
 */
#include "views/pages/pull_checks/checks_hint.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "views/blocks/chips.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/pages/pull_checks/check_text.hpp"
#include "views/model/lists/lists.hpp"

namespace views::pages::pull_checks {

namespace {

using ui::hsla;
using ui::Look;
using records::CheckState;

struct StateLook {
  std::string_view icon;
  ui::Hsla color;
};

// Failed and cancelled share icon and colour here, so in the hint the word at the right edge is
// what tells them apart. A value that none of the cases names gets the skipped look.
StateLook state_look(const Look& look, CheckState state) {
  const auto& c = look.c();
  switch (state) {
    case CheckState::Failed:
    case CheckState::Cancelled: return {"check-failed", hsla(c.danger())};
    case CheckState::Running: return {"check-running", hsla(c.warning())};
    case CheckState::Queued: return {"clock", hsla(c.fg_subtle())};
    case CheckState::Passed: return {"check-passed", hsla(c.done())};
    case CheckState::Skipped: return {"check-skipped", hsla(c.fg_faint())};
  }
  return {"check-skipped", hsla(c.fg_faint())};
}

}  // namespace

// Takes its argument by value because the checks are moved out of it: the positions are worked out
// first, while the checks are whole, and each position occurs once, so no check is read after its
// move.
std::vector<records::PullRequestCheck> order_checks(std::vector<records::PullRequestCheck> checks) {
  std::vector<records::PullRequestCheck> out;
  out.reserve(checks.size());
  for (const std::size_t i : state::pull_checks::order_checks_by_state(checks)) out.push_back(std::move(checks[i]));
  return out;
}

std::string check_label(const records::PullRequestCheck& check) {
  if (check.workflow) return *check.workflow + " / " + check.name;
  return check.name;
}

std::string_view check_state_word(CheckState state) {
  switch (state) {
    case CheckState::Failed: return "failed";
    case CheckState::Cancelled: return "cancelled";
    case CheckState::Running: return "running";
    case CheckState::Queued: return "queued";
    case CheckState::Passed: return "passed";
    case CheckState::Skipped: return "skipped";
  }
  return "skipped";
}

ui::AnyElement ChecksHint::render(ui::Window&, ui::Context<ChecksHint>& cx) {
  // While the hide flag is set the hint draws an empty box, before any sorting or layout is done.
  if (ui::get_tooltip_hide_flag(cx.app()) != 0) return ui::div();
  const Look look(cx.app());
  const auto& c = look.c();
  auto card = ui::div()
                  .id("checks-hint")
                  .flex_col()
                  .max_w(look.px(420))
                  .rounded(look.px(8))
                  .border_1()
                  .border_color(hsla(c.menu_line()))
                  .bg(hsla(c.menu()))
                  .shadow_lg()
                  .py(look.px(6))
                  .px(ui::rems(0.5f))
                  .text_size(look.px(12))
                  .gap(look.px(3));
  // The tooltip is laid out inside its small trigger: a clear box as wide as the card may grow
  // gives the card its room, so labels are cut at 420 px rather than at the trigger's width.
  auto room = [&](ui::Div filled) {
    return ui::div().w(look.px(420)).flex_none().flex_row().items_start().child(std::move(filled));
  };
  if (checks_.empty()) return room(std::move(card).child(ui::text("Checks").text_color(hsla(c.fg_subtle()))));
  // `checks_` is copied into the call, not moved, so the next render of the same hint still finds
  // its checks.
  const auto ordered = order_checks(checks_);
  const std::size_t shown = std::min(ordered.size(), kShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const auto& check = ordered[i];
    const StateLook sl = state_look(look, check.state);
    card = std::move(card).child(
        ui::div()
            .flex_row()
            .items_center()
            .gap(look.px(6))
            .min_w(ui::px(0))
            .child(ui::make_icon(sl.icon, look.zoomed(12), sl.color))
            // The label takes the row's room, so the words line up at the card's right edge.
            .child(ui::div()
                       .flex_1()
                       .min_w(ui::px(0))
                       .overflow_hidden()
                       .text_color(hsla(c.fg()))
                       .child(ui::text(check_label(check)).truncate()))
            .child(ui::div().flex_none().text_color(hsla(c.fg_faint())).child(
                ui::text(std::string(check_state_word(check.state))))));
  }
  // With 30 checks, 24 have rows and this line says "and 6 more"; with 24 or fewer it is left out,
  // so the subtraction cannot wrap below zero.
  if (ordered.size() > kShown)
    card = std::move(card).child(
        ui::text(fmt::format("and {} more", ordered.size() - kShown)).text_color(hsla(c.fg_faint())));
  return room(std::move(card));
}

ui::AnyView ChecksHint::build_tooltip(const std::vector<records::PullRequestCheck>& checks, ui::App& app) {
  return ui::AnyView(app.new_view<ChecksHint>([&](auto&) { return ChecksHint(checks); }));
}

}  // namespace views::pages::pull_checks

namespace views::pages::pull_request {

using ui::hsla;
using ui::Look;

std::optional<ui::AnyElement> render_checks_indicator(ui::App& app, const records::PullRequestView& request, bool active,
                                                      std::function<void(ui::Window&, ui::App&)> on_click) {
  using ui::CheckState;
  const auto segments = views::ui::collect_check_segments(request.checks);
  // No segments means no chip at all, rather than an empty box in the header.
  if (segments.empty()) return std::nullopt;
  const Look look(app);
  const auto& c = look.c();
  auto div = ui::div()
                 .id("pr-checks-indicator")
                 .h(look.px(28))
                 .flex_row()
                 .flex_none()
                 .items_center()
                 .px(look.px(10))
                 .gap(look.px(10))
                 .rounded(look.px(8))
                 .border_1()
                 .border_color(hsla(c.line()))
                 .cursor_pointer()
                 .text_size(look.px(12))
                 .font_medium();
  if (active)
    div = std::move(div).bg(hsla(c.control())).shadow_sm();
  else
    div = std::move(div).bg(hsla(c.app())).hover(ui::HoverStyle{}.bg(hsla(c.hover())));
  // `segment.kind` is the index into this table, so its order is tied to the kinds' numbers: 0
  // passed, 1 failed, 2 running, 3 skipped. The order in which the counts are drawn comes from the
  // segments, not from here.
  static constexpr std::array<CheckState, 4> kStates{CheckState::Passed, CheckState::Failed, CheckState::Running,
                                                     CheckState::Skipped};
  for (const auto& segment : segments)
    div = std::move(div).child(ui::render_check_count(app, kStates[segment.kind], segment.count, active));
  // Without a callback the chip gets no click handler, though it keeps its tooltip.
  if (on_click)
    div = std::move(div).on_click(
        [on_click = std::move(on_click)](const ui::ClickEvent&, ui::Window& window, ui::App& a) { on_click(window, a); });
  // The closure owns a copy of the check list, since it runs on a later hover, when `request` may
  // be gone.
  return ui::AnyElement(ui::TipDiv(std::move(div), "pr-checks-indicator",
                                       [checks = request.check_list](ui::Window&, ui::App& a) {
                                         return pull_checks::ChecksHint::build_tooltip(checks, a);
                                       },
                                       ui::TipRule::Element));
}

}  // namespace views::pages::pull_request
