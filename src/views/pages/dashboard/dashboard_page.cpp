/*
 * Keeps one dashboard record current and draws it with its actions. A loop started by the
 * constructor fetches the record in the background, applies the answer on the page, then waits for
 * a dashboards change or 60 seconds. Retry and a successful refresh bump the dashboards topic,
 * which wakes that loop. dashboard_, not_found_ and load_failure_ together decide which body
 * render draws. Both paths that store a record emit an event when its conversation changes, so
 * that the root view can call set_conversation_listed again.
 */
#include "views/pages/dashboard/dashboard_page.hpp"

#include <chrono>
#include <vector>

#include "api/client_dashboards.hpp"
#include "api/failure.hpp"
#include "core/clock.hpp"
#include "state/changes/changes.hpp"
#include "views/model/dashboards/dashboards.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/controls.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/change_counters.hpp"
#include "views/host_call.hpp"
#include "views/host_session.hpp"
#include "views/pages/dashboard/open_in_browser.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/common/page_header.hpp"

namespace views::pages::dashboard {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<DashboardPage>;
using namespace std::chrono_literals;

namespace {

// Outside the coroutine: GCC 12 miscompiles a braced list inside a co_await expression.
const std::vector<change_counters::ChangeTopic> kWatched = {change_counters::ChangeTopic::dashboards};

// Held at 0 when the clock reads earlier than its epoch, so the age arithmetic in render gets no
// negative time.
std::int64_t now_ms() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(core::wall_now().time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}

// An unavailable button: dimmed, the arrow cursor, no click.
ui::Div unavailable(ui::Div button) {
  // Only the looks change here: a click handler already attached would stay, so callers pass a
  // button without one. The empty HoverStyle replaces the button's own hover effect.
  return std::move(button).opacity(0.5f).cursor(ui::Cursor::Arrow).hover(ui::HoverStyle());
}

}  // namespace

// The loop starts in the body, after id_ and api_ are set, because poll_dashboard copies both.
DashboardPage::DashboardPage(std::string id, api::client::Client api, Cx& cx) : id_(std::move(id)), api_(std::move(api)) {
  poll_dashboard(cx);
}

void DashboardPage::retry_load(Cx& cx) {
  if (!load_failure_) return;
  // Cleared before the fetch, so render falls through to the loading body and the click has a
  // visible effect even if the next answer is the same failure.
  load_failure_.reset();
  // The page's loop reads the dashboard again on this bump.
  state::changes::bump(state::changes::ChangeTopic::dashboards);
  cx.notify();
}

// The loop works on its own copies of the client and the id, since the page may go away while a
// fetch is under way.
void DashboardPage::poll_dashboard(Cx& cx) {
  poll_task_ =
      tasks::spawn_view_task(cx, [api = api_, id = id_](tasks::ViewTask<DashboardPage> task) -> ui::Task<> {
        for (;;) {
          auto job = task.background([api, id] { return load_dashboard(api, id); });
          auto fetched = co_await job;
          // The update runs the callback on the page and reports false once it could not;
          // returning then ends the loop instead of fetching for a page that is gone.
          const bool applied = task.update(
              [&](DashboardPage& page, Cx& pcx) { page.apply_fetched_dashboard(std::move(fetched), pcx); });
          if (!applied) co_return;
          // Waiting comes after the fetch, so the first read happens at once. The timeout picks up
          // changes that no bump announced.
          co_await state::changes::wait_for_change(60s, kWatched);
        }
      });
}

core::Result<records::Dashboard> DashboardPage::load_dashboard(const api::client::Client& host, const std::string& id) {
  return api::client::get_dashboard(host, id);
}

// Success replaces the record and clears both error states. A 404 drops the record and marks it as
// not found. Another failure is recorded only if no record is held; otherwise the last record
// stays on screen and the failure is silent.
void DashboardPage::apply_fetched_dashboard(core::Result<records::Dashboard> result, Cx& cx) {
  // Both values are read before the record is replaced or dropped, so the comparison at the end
  // has the old state.
  const auto before = dashboard_ ? dashboard_->conversation_id : std::nullopt;
  const bool had = dashboard_.has_value();
  if (result) {
    not_found_ = false;
    load_failure_.reset();
    dashboard_ = std::move(*result);
  } else if (const auto* host = result.error().host_error(); host && host->http_status() == 404) {
    not_found_ = true;
    load_failure_.reset();
    dashboard_.reset();
  } else if (!dashboard_) {
    // With nothing shown yet, the page says why rather than stay blank.
    load_failure_ = api::load_failure_reason(result.error());
  }
  // Fires when a record appears or disappears, or when its conversation id differs. Going from
  // conversation "a" to "b" emits; a poll that brings only a new title does not, since the
  // conversation to look up is still the same.
  if (had != dashboard_.has_value() || (dashboard_ && dashboard_->conversation_id != before))
    cx.emit(DashboardPageEvent{std::nullopt});
  // Other failures keep what is shown; the next pass tries again.
  cx.notify();
}

void DashboardPage::refresh(ui::Window& window, Cx& cx) {
  // One request at a time: the flag is set before the call starts and cleared in
  // apply_refresh_result, for success and failure alike. Without that clearing the button would
  // stay unavailable.
  if (refreshing_) return;
  refreshing_ = true;
  run_host_call(
      api_, [id = id_](const api::client::Client& api) { return api::client::refresh_dashboard(api, id); },
      &DashboardPage::finish_refresh, window, cx);
  cx.notify();
}

void DashboardPage::finish_refresh(DashboardPage& page, core::Result<records::Dashboard> result, ui::Window& window,
                                   Cx& cx) {
  page.apply_refresh_result(std::move(result), window, cx);
}

void DashboardPage::apply_refresh_result(core::Result<records::Dashboard> result, ui::Window& window, Cx& cx) {
  refreshing_ = false;
  if (result) {
    // Worked out before the assignment moves the new record in. Having no record yet counts as
    // changed; two records that both lack a conversation compare equal and emit nothing.
    const bool changed = !dashboard_ || dashboard_->conversation_id != result->conversation_id;
    dashboard_ = std::move(*result);
    not_found_ = false;
    if (changed) cx.emit(DashboardPageEvent{std::nullopt});
    // The page's own loop and every other view of dashboards fetch again.
    state::changes::bump(state::changes::ChangeTopic::dashboards);
  } else {
    notify_failure(window, "Could not refresh the dashboard", result.error());
  }
  cx.notify();
}

void DashboardPage::open_conversation(std::string conversation_id, Cx& cx) {
  cx.emit(DashboardPageEvent{PageLocation(page_location::StudioConversation{std::move(conversation_id)})});
}

void DashboardPage::open_in_browser(ui::Window& window, Cx& cx) {
  // Nothing can be opened before a record is held. The id and title are copied into the call,
  // which may outlast the current record.
  if (!dashboard_) return;
  // Detached: each click is a run of its own, and the page keeps nothing of it.
  run_host_call(
      api_,
      [id = dashboard_->id, title = dashboard_->title](const api::client::Client& api) {
        return fetch_page_for_browser(api, id, title);
      },
      &DashboardPage::finish_open_in_browser, window, cx);
}

core::Result<std::filesystem::path> DashboardPage::fetch_page_for_browser(const api::client::Client& api,
                                                                          std::string id, std::string title) {
  return fetch_and_prepare_page(api, DashboardSource{std::move(id)}, title);
}

void DashboardPage::finish_open_in_browser(DashboardPage&, core::Result<std::filesystem::path> result,
                                           ui::Window& window, Cx&) {
  show_page_open_result(std::move(result), window);
}

void DashboardPage::set_conversation_listed(bool listed, Cx& cx) {
  // An unchanged value returns early, so the root view can write it repeatedly without causing
  // redraws.
  if (conversation_live_ == listed) return;
  conversation_live_ = listed;
  cx.notify();
}

ui::AnyElement DashboardPage::render(ui::Window&, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();
  auto root = ui::div().id("page").size_full().flex_col().min_h(ui::px(0)).bg(hsla(c.app()));

  if (!dashboard_) {
    root = std::move(root).child(ui::render_page_header(cx.app(), {ui::BreadcrumbItem{"Dashboard", nullptr}},
                                                            ui::AnyElement(), ui::AnyElement()));
    // Tested before load_failure_ because both can be set: after a 404, a later failure of another
    // kind records its reason but leaves not_found_ alone, and the page goes on saying not found.
    if (not_found_)
      return std::move(root).child(ui::div().id("dashboard-not-found").flex_1().min_h(ui::px(0)).child(
          ui::render_empty_state(cx.app(), "dashboard", "Dashboard not found", {"It may have been deleted."}, {})));
    if (load_failure_)
      return std::move(root).child(ui::div().id("dashboard-failed-page").flex_1().min_h(ui::px(0)).child(
          ui::render_page_load_failed(cx.app(), "this dashboard", *load_failure_,
                                     cx.listener([](DashboardPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                                       p.retry_load(pcx);
                                     }),
                                     "dashboard-failed")));
    // Before the first answer: an empty body under the header.
    return std::move(root).child(ui::div().id("dashboard-loading").flex_1().min_h(ui::px(0)));
  }

  const records::Dashboard& d = *dashboard_;
  // There are two separate states: host_refreshing is read from the record and covers a refresh
  // the host has under way, while refreshing_ covers this page's own request until it is answered.
  // Either makes the button unavailable, but only the first changes the subtitle.
  const bool host_refreshing = d.refreshing_at(now_ms());
  const std::string subtitle = host_refreshing ? std::string("Refreshing in its conversation\u2026")
                                               : state::dashboards::format_updated_label(d.updated_at, now_ms());
  const bool can_refresh = !host_refreshing && !refreshing_;

  auto refresh = ui::render_button(cx.app(), "dashboard-refresh", std::nullopt, "Refresh",
                                       ui::ButtonStyle::ControlBordered);
  refresh = can_refresh ? std::move(refresh).on_click(cx.listener([](DashboardPage& p, const ui::ClickEvent&, ui::Window& w,
                                                                     Cx& pcx) { p.refresh(w, pcx); }))
                        : unavailable(std::move(refresh));

  auto conversation = ui::render_button(cx.app(), "dashboard-conversation", std::nullopt, "Open conversation",
                                            ui::ButtonStyle::ControlBordered);
  ui::AnyElement conversation_button;
  // The button needs both an id and a live conversation. Otherwise it is dimmed and wrapped in a
  // tip: an id that is not live is explained as archived, a missing id as gone, whatever
  // conversation_live_ says.
  if (d.conversation_id && conversation_live_) {
    conversation_button = std::move(conversation).on_click(
        cx.listener([id = *d.conversation_id](DashboardPage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
          p.open_conversation(id, pcx);
        }));
  } else {
    std::string why = d.conversation_id ? "The conversation it came from is archived."
                                        : "The conversation it came from is gone.";
    conversation_button = ui::TipDiv(unavailable(std::move(conversation)), "dashboard-conversation-tip",
                                         ui::kit::text_tooltip(std::move(why)), ui::TipRule::Element);
  }

  // The subtitle leads the header's actions, just before the buttons it speaks for.
  auto status = ui::div().id("dashboard-subtitle").text_size(look.px(12)).text_color(hsla(c.fg_faint())).child(
      ui::text(subtitle));
  auto actions = ui::div()
                     .flex_row()
                     .items_center()
                     .gap(ui::px(8))
                     .child(std::move(status))
                     .child(std::move(refresh))
                     .child(std::move(conversation_button));

  // The icon an agent gave its dashboard goes before the title as text: a direction control in it
  // (U+202A..U+202E, U+2066..U+2069) is made inert with the rest of the line where the text is
  // laid out (core::make_one_line), so it cannot turn the title after it around.
  const std::string row_title = d.icon ? *d.icon + " " + d.title : d.title;
  auto open = ui::render_button(cx.app(), "dashboard-open", "open", "Open in browser", ui::ButtonStyle::Accent)
                  .on_click(cx.listener([](DashboardPage& p, const ui::ClickEvent&, ui::Window& w, Cx& pcx) {
                    p.open_in_browser(w, pcx);
                  }));
  // A settings row's measures (the card holds the sides), with a title that agents write kept to
  // one line: a settings row's own title wraps.
  auto row = ui::div()
                 .id("dashboard-row")
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .gap(ui::rems(1))
                 .min_h(look.px(66))
                 .py(ui::rems(1))
                 .child(ui::div()
                            .flex_col()
                            .flex_1()
                            .min_w(ui::px(0))
                            .gap(look.px(3))
                            .child(ui::div()
                                       .id("dashboard-title")
                                       .text_size(look.px(13))
                                       .line_height(look.px(16))
                                       .font_weight(500)
                                       .text_color(hsla(c.fg()))
                                       // Agents write the titles: one line, cut when long.
                                       .child(ui::text(row_title).truncate()))
                            .child(ui::div()
                                       .text_size(look.px(12))
                                       .line_height(look.px(15))
                                       .text_color(hsla(c.fg_subtle()))
                                       .whitespace_normal()
                                       .child(ui::text("The app cannot show this page itself, so it opens in your "
                                                       "browser, in a sandbox that cannot reach anything else."))))
                 .child(ui::div().flex_none().child(std::move(open)));
  std::vector<ui::AnyElement> card_rows;
  card_rows.push_back(std::move(row));
  auto column = ui::div()
                    .w_full()
                    .max_w(look.px(640))
                    .mx_auto()
                    .pt(look.px(64))
                    .pb(look.px(80))
                    .px(ui::px(24))
                    .flex_col()
                    .child(views::ui::render_settings_card(cx.app(), std::move(card_rows)));
  // The zero minimum height lets the scroll area shrink below its content, so in a low window the
  // column scrolls and the header stays in place.
  return std::move(root)
      .child(ui::render_page_header(cx.app(), {ui::BreadcrumbItem{d.title, nullptr}}, ui::AnyElement(), std::move(actions)))
      .child(ui::div()
                 .id("dashboard-scroll")
                 .flex_1()
                 .min_h(ui::px(0))
                 .overflow_y_scroll()
                 .child(std::move(column)));
}

std::optional<ui::AnyView> build_dashboard_page(const PageRequest& request, ui::App& app) {
  // Another kind of location gives null here and an empty result, before a view is created, so
  // such a request starts no fetch loop.
  const auto* location = std::get_if<page_location::Dashboard>(&request.location);
  if (!location) return std::nullopt;
  // Creating the page also starts its fetch loop, through the constructor.
  return ui::AnyView(app.new_view<DashboardPage>([&](auto& cx) { return DashboardPage(location->id, host_api(app), cx); }));
}

}  // namespace views::pages::dashboard
