// The home page's render: the greeting, the composer and the lists, as the host's data allows.
#include "views/pages/home/home_page.hpp"

#include <algorithm>
#include <unordered_set>

#include "api/client_agents.hpp"
#include "api/client_attachments.hpp"
#include "core/clock.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "views/model/agent_pick/agent_pick.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/labels/conversation_labels.hpp"
#include "state/changes/changes.hpp"
#include "state/page_prefs.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/blocks/buttons.hpp"
#include "views/blocks/chrome.hpp"
#include "views/blocks/context_meter.hpp"
#include "views/blocks/request_mark.hpp"
#include "views/blocks/rows.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/ui/logos.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/scroll_area.hpp"
#include "views/blocks/status.hpp"
#include "views/blocks/tips.hpp"
#include "ui/kit/button.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/pages/home/composer_attachments.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/hover_card.hpp"
#include "views/last_action_block.hpp"
#include "views/common/agent_menus.hpp"
#include "views/common/picker_bar.hpp"
#include "views/blocks/ui/tooltips.hpp"
#include "views/menu/page_link.hpp"
#include "views/pages/home/home_order.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/model/wording/wording.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/pages/home/home_spaces.hpp"
#include "views/common/page_header.hpp"

namespace views::pages::home {

using ui::hsla;
using ui::Look;
using Cx = ui::Context<HomePage>;

// The least width of each of the two lists that stand side by side.
constexpr float kPairColumnLeast = 300;

namespace {

// A section's one faint row while its list is on its way: coming, not none.
ui::AnyElement render_loading_row(std::string id, std::string text, const Look& look) {
  return ui::AnyElement(ui::div()
                            .id(std::move(id))
                            .px(look.px(13))
                            .py(look.px(10))
                            .text_size(look.px(13))
                            .text_color(hsla(look.c().fg_faint()))
                            .child(std::move(text)));
}

}  // namespace

ui::AnyElement HomePage::render(ui::Window& window, Cx& cx) {
  const Look look(cx.app());
  const auto& c = look.c();

  // The greeting follows the clock, read again at most once a minute while the page repaints.
  if (std::chrono::steady_clock::now() - opened_at_ > std::chrono::seconds(60)) read_date_in_background(cx);

  const auto& waiting_conv = shown_.waiting_conversations;
  const auto& working_conv = shown_.working_conversations;
  const auto& waiting_agents = shown_.waiting_agents;
  const auto& working_agents = shown_.working_agents;
  const auto& recent = shown_.recent;
  const auto& open_requests = open_requests_.ordered;
  const auto& documents = shown_.documents;

  const SummaryCounts counts{waiting_conv.size() + waiting_agents.size(), working_conv.size() + working_agents.size(),
                             open_requests.size(), lists_.agents_failure,
                             (lists_.agents_pending && !lists_.agents_failure) ||
                                 (lists_.shell_agents_pending && !lists_.shell_agents_failure)};
  const wording::RequestWording wording = wording::request_wording_of_forges(open_requests_.other_links, open_requests_.gitlab_links);
  const bool studio = state::page_prefs::app_mode() == records::AppMode::Studio;
  const bool ready = lists_loaded_ || settled_;
  // Requests that never loaded are no "nothing open": the section says they could not be loaded.
  const bool pulls_failed = lists_.pull_request_failure && open_requests.empty();
  const bool pulls_coming = lists_.pulls_pending && open_requests.empty() && !pulls_failed && ready;
  const bool documents_failed = lists_.documents_failure && documents.empty();
  const bool empty = recent.empty() && open_requests.empty() && !pulls_failed && !lists_.agents_failure &&
                     !lists_.agents_pending && !lists_.shell_agents_failure && !lists_.documents_pending && !pulls_coming &&
                     counts.working == 0 && counts.waiting == 0 && documents.empty() && !documents_failed && ready;
  const std::int64_t now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(core::wall_now().time_since_epoch()).count();

  auto column = ui::div()
                    .id("home-column")
                    .flex_col()
                    .w_full()
                    .max_w(look.px(880))
                    .mx_auto()
                    .px(ui::rems(2))
                    .gap(ui::rems(2));
  if (!ready) column = std::move(column).opacity(0);
  auto greeting = ui::div()
                      .id("home-greeting")
                      .flex_col()
                      .gap(ui::rems(0.25f))
                      .child(ui::div()
                                 .text_size(look.px(24))
                                 .line_height(look.px(32))
                                 .font_weight(500)
                                 .text_color(hsla(c.fg()))
                                 .child(std::string(greeting_for_hour(greeting_hour_))))
                      .child(ui::div()
                                 .id("home-subline")
                                 .text_size(look.px(13))
                                 .text_color(hsla(c.fg_subtle()))
                                 .child(summary_line(counts, date_label_, wording.lower_one, wording.lower_many, empty)));
  // Empty, the greeting stands centred, and so do its lines when a narrow window wraps them.
  if (empty) greeting = std::move(greeting).items_center().text_center();
  column = std::move(column).child(std::move(greeting)).child(render_composer(window, cx));

  // Footer: the background switch and the keyboard hint.
  column = std::move(column).child(
      ui::div()
          .flex_row()
          .items_center()
          .justify_between()
          .gap(ui::rems(0.75f))
          .mt(look.px(-16))
          .px(look.px(13))
          .text_size(look.px(11))
          .child(ui::div()
                     .id("home-background")
                     .flex_row()
                     .items_center()
                     .gap(look.px(6))
                     .cursor_pointer()
                     .text_color(hsla(start_in_background_ ? c.fg() : c.fg_faint()))
                     .child(ui::div()
                                .size(look.px(14))
                                .rounded(look.px(3))
                                .border_1()
                                .border_color(hsla(start_in_background_ ? c.accent() : c.line()))
                                .bg(hsla(start_in_background_ ? c.accent() : c.control()))
                                .flex_row()
                                .items_center()
                                .justify_center()
                                .child(start_in_background_
                                           ? ui::AnyElement(ui::make_icon("check", look.zoomed(10), hsla(c.on_accent())))
                                           : ui::AnyElement(ui::div())))
                     .child("Start in the background")
                     .on_click(cx.listener([](HomePage& p, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
                       p.store_start_in_background(!p.start_in_background_, pcx);
                     })))
          .child(ui::div().text_color(hsla(c.fg_faint())).child("Enter to start \u00b7 Shift+Enter for a new line")));
  if (composer_notice_)
    column = std::move(column).child(ui::div()
                                         .id("home-notice")
                                         .px(look.px(13))
                                         .mt(look.px(-24))
                                         .text_size(look.px(12))
                                         .text_color(hsla(c.danger()))
                                         .child(*composer_notice_));

  // The rows of an agent section, those far out of sight standing in as empty boxes of their
  // height. The card's dividers lie between its rows: 1 px tall with 2 px above and below.
  // A page just opened has no area laid out yet: its lists are taken to fill the window, and the
  // working section to start where the waiting one is estimated to end, so that the frame that
  // opens the page builds the rows it can show rather than the first screenfuls of both lists.
  const float unlaid_height = window.viewport_size().height;
  // Its rows, not built yet, stand in at the height of the waiting rows measured.
  std::optional<float> next_list_top;
  const auto agent_rows = [&](const std::shared_ptr<ui::LazyList>& list, const auto& conversations,
                              const auto& agents, const std::vector<std::string>& keys) {
    std::vector<ui::AnyElement> rows;
    ui::LazyPass lazy(list, scroll_, look.zoomed(5), cx.entity_id(), 0, 0, unlaid_height);
    if (next_list_top) {
      lazy.start_below_header(*next_list_top);
      if (list != lazy_waiting_) lazy.guess_like(*lazy_waiting_);
    }
    std::size_t next_key = 0;
    const auto add = [&](auto build) {
      const std::string& key = keys[next_key++];
      if (!lazy.build(key)) return;
      if (auto run = lazy.take_stand_in()) rows.push_back(std::move(*run));
      rows.push_back(lazy.measured(key, build()));
    };
    for (const auto* conv : conversations) add([&] { return render_conversation_row(*conv, cx); });
    for (const auto* a : agents) add([&] { return render_shell_agent_row(*a, cx); });
    if (auto run = lazy.take_stand_in()) rows.push_back(std::move(*run));
    next_list_top = lazy.next_top();
    return rows;
  };
  // Agents on their way are said first, above the terminal agents already shown (they come in a
  // list of their own), which are not all there are while the conversations are still coming.
  if (!lists_.agents_failure && lists_.agents_pending && ready) {
    std::vector<ui::AnyElement> rows;
    rows.push_back(render_loading_row("home-agents-waiting", "Loading the agents\u2026", look));
    column = std::move(column).child(render_section(cx.app(), "Agents", std::nullopt, std::nullopt, std::move(rows)));
  }
  // A list that failed is said first, whatever agents the page still shows: those are not all
  // there are, and a long list of them would hide it.
  if (lists_.agents_failure) {
    std::vector<ui::AnyElement> rows;
    // Retry asks the sidebar for the conversations again; the page shows whatever it then holds.
    rows.push_back(ui::render_load_failed(
        cx.app(), "agents", *lists_.agents_failure, cx.listener([](HomePage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
          pcx.emit(PageEvent{page_event::ConversationsChanged{}});
        }),
        "home-agents-failed"));
    column = std::move(column).child(render_section(cx.app(), "Agents", std::nullopt, std::nullopt, std::move(rows)));
  }
  // The rows of a list still partly coming, or partly failed, stand without a count, which would
  // read as the total.
  const auto counted = [&](std::size_t n) {
    return counts.agents_coming || counts.agents_unknown ? std::nullopt : std::optional(n);
  };
  if (counts.waiting > 0) {
    auto rows = agent_rows(lazy_waiting_, waiting_conv, waiting_agents, shown_.waiting_keys);
    column = std::move(column).child(render_section(cx.app(), "Waiting for you", counted(counts.waiting), std::nullopt, std::move(rows)));
  }
  if (counts.working > 0) {
    auto rows = agent_rows(lazy_working_, working_conv, working_agents, shown_.working_keys);
    column = std::move(column).child(render_section(cx.app(), "Working", counted(counts.working),
                                                    studio ? std::nullopt : std::optional(listing_link("Working", ListingKind::agents, cx)),
                                                    std::move(rows)));
  }
  if (lists_.shell_agents_failure && !lists_.agents_failure) {
    // The terminal agents come in a list of their own: the agents above stay, and the page says
    // which it could not refresh. Retry wakes the sidebar's loop of them.
    std::vector<ui::AnyElement> rows;
    rows.push_back(ui::AnyElement(
        ui::div()
            .id("home-shell-agents-failed")
            .flex_row()
            .items_center()
            .justify_between()
            .gap(look.px(12))
            .px(look.px(13))
            .py(look.px(10))
            .text_size(look.px(13))
            .text_color(hsla(c.fg_subtle()))
            .child(ui::div().min_w(ui::px(0)).child(
                ui::text("Could not load the terminal agents: " + *lists_.shell_agents_failure + ".").whitespace_normal()))
            .child(ui::render_button(cx.app(), "home-shell-agents-failed-retry", std::nullopt, "Retry",
                                         ui::ButtonStyle::Control)
                       .flex_none()
                       .on_click([](const ui::ClickEvent&, ui::Window&, ui::App&) {
                         state::changes::bump(state::changes::ChangeTopic::shell_agents);
                       }))));
    column = std::move(column).child(render_section(cx.app(), "Terminal agents", std::nullopt, std::nullopt, std::move(rows)));
  } else if (lists_.shell_agents_pending && ready) {
    // The agents above are shown; the ones started in a terminal come in a list of their own.
    std::vector<ui::AnyElement> rows;
    rows.push_back(render_loading_row("home-shell-agents-waiting", "Loading the terminal agents\u2026", look));
    column = std::move(column).child(render_section(cx.app(), "Terminal agents", std::nullopt, std::nullopt, std::move(rows)));
  }
  if (!recent.empty() || !open_requests.empty() || pulls_failed || pulls_coming) {
    // Two equal columns side by side; a column narrower than a readable list's width wraps under
    // the other, each then taking the whole width.
    auto pair = ui::div().flex_row().flex_wrap().w_full().gap(ui::rems(2)).items_start();
    const auto column_least = look.px(kPairColumnLeast);
    if (!recent.empty()) {
      std::vector<ui::AnyElement> rows;
      render_conversation_rows(recent, now_ms, rows, cx);
      pair = std::move(pair).child(ui::div().flex_1().min_w(column_least).child(
          render_section(cx.app(), "Recent conversations", std::nullopt,
                         studio ? std::nullopt
                                : std::optional(listing_link("Recent conversations", ListingKind::conversations, cx)),
                         std::move(rows))));
    }
    if (!open_requests.empty()) {
      std::vector<ui::AnyElement> rows;
      const std::size_t shown = std::min<std::size_t>(open_requests.size(), kRowLimit);
      render_pull_request_rows(std::span(open_requests).first(shown), now_ms, rows, cx);
      pair = std::move(pair).child(ui::div().flex_1().min_w(column_least).child(
          render_section(cx.app(), "Open " + std::string(wording.lower_many), open_requests.size(),
                         listing_link("Open " + std::string(wording.lower_many), ListingKind::pulls, cx), std::move(rows))));
    } else if (pulls_failed) {
      std::vector<ui::AnyElement> rows;
      // Retry asks the sidebar for the requests again; the page shows whatever it then holds.
      rows.push_back(ui::render_load_failed(
          cx.app(), wording.lower_many, *lists_.pull_request_failure, cx.listener([](HomePage&, const ui::ClickEvent&, ui::Window&, Cx& pcx) {
            pcx.emit(PageEvent{page_event::PullRequestsChanged{}});
          })));
      pair = std::move(pair).child(ui::div().flex_1().min_w(column_least).child(
          render_section(cx.app(), "Open " + std::string(wording.lower_many), std::nullopt, std::nullopt, std::move(rows))));
    } else if (pulls_coming) {
      // Not answered for yet is not "none open": the section stands, saying they are coming.
      std::vector<ui::AnyElement> rows;
      rows.push_back(render_loading_row("home-pulls-waiting", "Loading the " + std::string(wording.lower_many) + "\u2026", look));
      pair = std::move(pair).child(ui::div().flex_1().min_w(column_least).child(
          render_section(cx.app(), "Open " + std::string(wording.lower_many), std::nullopt, std::nullopt, std::move(rows))));
    }
    column = std::move(column).child(std::move(pair));
  }
  if (!documents.empty()) {
    std::vector<ui::AnyElement> rows;
    rows.reserve(documents.size());
    build_document_rows(documents, now_ms, rows, cx);
    column = std::move(column).child(
        render_section(cx.app(), "Recent documents", std::nullopt, listing_link("Recent documents", ListingKind::documents, cx),
                       std::move(rows)));
  } else if (documents_failed) {
    // Retry wakes the sidebar's documents loop; the page shows whatever it then holds.
    std::vector<ui::AnyElement> rows;
    rows.push_back(ui::render_load_failed(
        cx.app(), "documents", *lists_.documents_failure,
        cx.listener([](HomePage&, const ui::ClickEvent&, ui::Window&, Cx&) {
          state::changes::bump(state::changes::ChangeTopic::documents);
        }),
        "home-documents-failed"));
    column = std::move(column).child(render_section(cx.app(), "Recent documents", std::nullopt, std::nullopt, std::move(rows)));
  } else if (lists_.documents_pending && ready) {
    std::vector<ui::AnyElement> rows;
    rows.push_back(render_loading_row("home-documents-waiting", "Loading the documents\u2026", look));
    column = std::move(column).child(render_section(cx.app(), "Recent documents", std::nullopt, std::nullopt, std::move(rows)));
  }

  ui::AnyElement body;
  if (empty) {
    body = ui::div()
               .flex_1()
               .min_h(ui::px(0))
               .overflow_hidden()
               .flex_col()
               .justify_center()
               .py(look.px(40))
               .child(std::move(column));
  } else {
    // The waiting and working sections list every agent, which on a busy workspace runs to
    // hundreds of rows: the bar shows how far the recent sections lie below and takes one there.
    body = ui::render_scroll_area("home-scroll", scroll_, ui::AnyElement(std::move(column).pt(look.px(64)).pb(look.px(80))));
  }
  return ui::div()
      .id("page")
      .size_full()
      .flex_col()
      .min_h(ui::px(0))
      .child(views::ui::render_open_menu(cx.app(), open_menu_))
      // The page's own title opens the home page (a fresh one when this one was left in a tab),
      // and is a link to it: dragged as the home page, opened in a new tab from its menu.
      .child(ui::render_page_header(
          cx.app(),
          {ui::BreadcrumbItem{"Home",
                         [weak = cx.weak_view()](ui::Window&, ui::App& app) {
                           (void)weak.update(app, [](HomePage& p, Cx& pcx) { p.on_home_link_click(pcx); });
                         },
                         page_location::Home{}}},
          ui::div(), ui::div()))
      .child(std::move(body));
}

}  // namespace views::pages::home
