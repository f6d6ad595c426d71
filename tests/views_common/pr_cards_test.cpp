/*
 * Checks pull request cards and badges at three depths: the values built from badges, the cards
 * drawn in tooltips or in place, and the small badge in a list row. A badge becomes a full card
 * when the card cache knows its request and a short line when it does not, so tests that need
 * cached data call fill_cache() first. Hover tests go through rest_on(); click tests record app
 * actions, opener calls or callbacks and compare them with what was clicked.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "state/page_prefs.hpp"
#include "views/model/pr_card/pr_card.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/view_harness.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/blocks/tips.hpp"
#include "views/common/pr_cards.hpp"

namespace {

using records::PullRequestBadge;

// badge() passes no forge, so the address is what tells the two kinds apart: GitLab ones are
// expected to read "!7" where GitHub ones read "#9".
constexpr const char* kWeb = "https://github.com/acme/web/pull/42";
constexpr const char* kApi = "https://gitlab.com/acme/api/-/merge_requests/7";
constexpr const char* kDocs = "https://github.com/acme/docs/pull/9";

// The sidebar's list puts these two in the card cache; kDocs stays unknown.
void fill_cache() {
  const std::int64_t now = state::relative_time::now_millis();
  records::PullRequestSummary web;
  web.number = 42;
  web.url = kWeb;
  web.title = "Retry uploads when the connection drops halfway through a large file";
  web.branch = "fix/retry-uploads";
  web.base_branch = "main";
  web.author = "ana";
  web.updated_at = now - 5 * 60'000;
  web.check_counts = records::CheckCounts{12, 5, 1};
  // The entries cover the links a check may have: a run and job (lint), none (unit tests), and a
  // page without a job (e2e). Five are also more than the card lists, which leaves two for "+2
  // more".
  web.failing_checks = {{"lint", "https://github.com/acme/web/actions/runs/901/job/77"},
                        {"unit tests (linux)", std::nullopt},
                        {"e2e", "https://github.com/acme/web/checks"},
                        {"types", std::nullopt},
                        {"docs", std::nullopt}};
  web.review_decision = records::ReviewDecision::ChangesRequested;
  web.reviews = {{"bo", records::ReviewVerdict::ChangesRequested}, {"cy", records::ReviewVerdict::Commented}};
  records::PullRequestSummary api;
  api.number = 7;
  api.url = kApi;
  api.title = "Paginate the audit log";
  // Tests rely on this cached status outranking the badge's own: a kApi badge that says OPEN is
  // still sorted and coloured as merged.
  api.status = records::PullRequestStatus::Merged;
  api.updated_at = now - 2 * 3'600'000;
  std::vector<records::PullRequestGroup> groups(2);
  groups[0].pull_requests = {web};
  groups[1].forge = records::Forge::Gitlab;
  groups[1].pull_requests = {api};
  // store_cards() takes no app, so the cards do not belong to one harness. Tests can therefore
  // fill the cache before making a ViewHarness, and one that needs it fills it itself rather than
  // counting on an earlier test.
  state::pr_card::store_cards(groups);
}

PullRequestBadge badge(const char* url, std::uint32_t number, const char* state, bool draft = false) {
  return PullRequestBadge{number, url, state, draft};
}

// Three triggers: one request, several requests, a last action.
struct Triggers {
  std::vector<PullRequestBadge> badges;
  ui::AnyElement render(ui::Window&, ui::Context<Triggers>& cx) {
    const auto colors = theme::get_or_build_current(cx.app());
    auto trigger = [](const char* id) { return ui::AnyElement(ui::div().id(id).w(ui::px(60)).h(ui::px(20)).child(ui::text(id))); };
    auto row = ui::div().flex_row().gap(ui::px(8));
    // front() on an empty vector is undefined, so the single-request trigger needs this guard; the
    // list card accepts an empty list.
    if (!badges.empty())
      row = std::move(row).child(ui::kit::with_tooltip("one-tip", trigger("one"), views::ui::build_pull_request_card(badges.front(), "s-web")).hoverable());
    row = std::move(row)
              .child(ui::kit::with_tooltip("many-tip", trigger("many"), views::ui::build_pull_requests_card(badges, "s-web")).hoverable())
              .child(ui::kit::with_tooltip("last-tip", trigger("last"),
                                           views::ui::build_last_action_hint("Ran the tests", std::nullopt)));
    return ui::div()
        .size_full()
        .p(ui::px(12))
        .bg(theme::to_ui(colors->panel()))
        .text_color(theme::to_ui(colors->fg()))
        .child(std::move(row));
  }
};

// Needs a live app, so it runs after the harness is made and before the window is opened. The
// choice goes in twice, as the mode and as the flag beside it.
void install(ui::App& app, bool dark) {
  theme::ThemeSetting s;
  s.mode.kind = dark ? records::ThemeMode::Kind::Dark : records::ThemeMode::Kind::Light;
  theme::install_setting(app, s, dark);
}

// Brings the pointer to rest on one trigger with no earlier tooltip left over. The id must exist
// in the window, as its bounds are dereferenced unchecked: with no badges, "one" is not drawn and
// must not be asked for.
void rest_on(views_test::ViewHarness& h, ui::harness::TestWindow& window, const char* id) {
  // This point is clear of the triggers, which span y 12 to 32 behind 12 px of padding, and still
  // inside the lowest windows hovered here, which are 300 high.
  window.mouse_move({1, 290});
  // Until nothing is left to run: the grace of a card left open is a timer, so the card has closed.
  h.t.run_until_idle();
  window.mouse_move(window.bounds(id)->center());
  // Until nothing is left to run: the tooltip's delay is a timer, so a tooltip that would open has.
  h.t.run_until_idle();
}

// Works on values alone, without a window: card stays empty when the cache has nothing for the
// badge, and badge_line() then builds its text from the number, state, draft flag and address.
TEST(PullRequestCards, TheBadgeLineStandsInForARequestTheCacheDoesNotHold) {
  fill_cache();
  struct Case {
    const char* name;
    PullRequestBadge badge;
    std::string line;
  };
  // The state's case is normalised: "OPEN" and "Merged" both end up lower case. The draft flag
  // replaces the state outright, so an OPEN draft reads "Draft".
  const Case cases[] = {
      {"open: the request named, its state in lower case", badge(kDocs, 9, "OPEN"), "Pull request #9 \u00B7 open"},
      {"draft whatever the state", badge(kDocs, 9, "OPEN", true), "Pull request #9 \u00B7 Draft"},
      {"gitlab", badge("https://gitlab.com/acme/api/-/merge_requests/8", 8, "Merged"), "Merge request !8 \u00B7 merged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto card = views::ui::make_pull_request_card(c.badge, "s-docs", 0);
    EXPECT_FALSE(card.card);
    EXPECT_EQ(card.badge, c.badge);
    EXPECT_EQ(card.badge_line(), c.line);
  }
  // A cached request carries its card lines.
  const auto full = views::ui::make_pull_request_card(badge(kWeb, 42, "OPEN"), "s-web", state::relative_time::now_millis());
  // ASSERT, since the next line dereferences card. Five failing checks with two left over means
  // the card lists three.
  ASSERT_TRUE(full.card);
  EXPECT_EQ(full.card->more_failing_checks, 2u);

  // Studio mode speaks of updates to review and keeps the forge's sign.
  const auto was = state::page_prefs::exchange_app_mode(records::AppMode::Studio);
  // Plain EXPECTs are used until the old mode is put back: a failing ASSERT would return from the
  // test and leave Studio mode set for tests that run later in this process.
  EXPECT_EQ(views::ui::make_pull_request_card(badge(kDocs, 3, "OPEN"), "", 0).badge_line(), "Update to review #3 \u00B7 open");
  EXPECT_EQ(views::ui::make_pull_request_card(badge("https://gitlab.com/acme/api/-/merge_requests/8", 8, "OPEN"), "", 0)
                .badge_line(),
            "Update to review !8 \u00B7 open");
  (void)state::page_prefs::exchange_app_mode(was);

  // The list keeps the given order and mixes both kinds of entry. A bare one splits what
  // badge_line() joins into a main text and a subtitle.
  const auto many = views::ui::make_pull_requests_card({badge(kWeb, 42, "OPEN"), badge(kDocs, 9, "OPEN", true)}, "s-web", 0);
  ASSERT_EQ(many.entries.size(), 2u);
  EXPECT_TRUE(many.entries[0].card);
  EXPECT_EQ(many.entries[1].main_text(), "Pull request #9");
  EXPECT_EQ(many.entries[1].subtitle(), "Draft");
  EXPECT_TRUE(views::ui::make_pull_requests_card({}, "s-web", 0).entries.empty());
}

TEST(PullRequestCards, HoveringShowsTheCardsAndTheirRowsOpenWhatTheyName) {
  fill_cache();
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    views_test::ViewHarness h;
    install(h.app(), dark);
    Triggers t;
    t.badges = {badge(kWeb, 42, "OPEN"), badge(kApi, 7, "MERGED"), badge(kDocs, 9, "OPEN", true)};
    auto [window, view] = h.open<Triggers>([&](auto&) { return t; }, {560, 420});

    rest_on(h, window, "one");
    ASSERT_TRUE(window.find("pr-card").has_value());
    EXPECT_TRUE(window.find_text("Checks  \u2713 12 \u00B7 \u2717 5 \u00B7 \u25F7 1").has_value());
    EXPECT_TRUE(window.find_text("Review  Changes requested \u00B7 bo").has_value());
    EXPECT_TRUE(window.find_text("+2 more").has_value());
    EXPECT_TRUE(window.find_text("Click to open the review").has_value());
    EXPECT_LE(window.bounds("pr-card")->size.width, 360.5);
    ASSERT_TRUE(window.find("pr-card-check.0.open").has_value());
    EXPECT_FALSE(window.find("pr-card-check.1.open").has_value());  // no link, no button
    ASSERT_TRUE(window.save_png(fmt::format("{}/views-tasks-pr-card-{}.png", VASDEL_BINARY_DIR, dark ? "dark" : "light")));
    rest_on(h, window, "many");
    ASSERT_TRUE(window.find("prs-card").has_value());
    // A cached request shows its sign, number and title; kDocs has no title, so "Pull request #9"
    // stands in that place.
    EXPECT_TRUE(window.find_text("!7  Paginate the audit log").has_value());
    EXPECT_TRUE(window.find_text("#9  Pull request #9").has_value());
    EXPECT_TRUE(window.find_text("Click a row to open its review").has_value());
    ASSERT_TRUE(window.save_png(fmt::format("{}/views-tasks-prs-card-{}.png", VASDEL_BINARY_DIR, dark ? "dark" : "light")));
  }
}

// The cards as a page would show them in place: their rows answer clicks.
struct Cards {
  ui::View<views::ui::PullRequestCard> one;
  ui::View<views::ui::PullRequestsCard> many;
  ui::AnyElement render(ui::Window&, ui::Context<Cards>&) {
    return ui::div().size_full().flex_row().gap(ui::px(8)).p(ui::px(8)).child(ui::AnyView(one)).child(ui::AnyView(many));
  }
};

TEST(PullRequestCards, RowsOpenTheRequestTheChecksOrTheChecksPage) {
  fill_cache();
  views_test::ViewHarness h;
  // Shared pointers, because the app keeps the handlers: the captured copies hold the vectors
  // alive even after the test's own names are gone.
  auto opened = std::make_shared<std::vector<views::app::OpenPullRequest>>();
  auto checks = std::make_shared<std::vector<views::app::OpenChecks>>();
  // Nothing has the focus: the window hands the actions to the app.
  h.app().on_action<views::app::OpenPullRequest>([opened](const views::app::OpenPullRequest& a, ui::App&) { opened->push_back(a); });
  h.app().on_action<views::app::OpenChecks>([checks](const views::app::OpenChecks& a, ui::App&) { checks->push_back(a); });
  const std::int64_t now = state::relative_time::now_millis();
  auto [window, view] = h.open<Cards>(
      [&](auto& cx) {
        Cards c;
        c.one = cx.app().template new_view<views::ui::PullRequestCard>(
            [&](auto&) { return views::ui::make_pull_request_card(badge(kWeb, 42, "OPEN"), "s-web", now); });
        // The two cards get different ids, s-web and s-docs, so a recorded action shows which card
        // it came from.
        c.many = cx.app().template new_view<views::ui::PullRequestsCard>([&](auto&) {
          return views::ui::make_pull_requests_card({badge(kWeb, 42, "OPEN"), badge(kDocs, 9, "OPEN", true)}, "s-docs", now);
        });
        return c;
      },
      {800, 400});
  // The open button shows only under the pointer and opens the check's page alone.
  window.mouse_move(window.bounds("pr-card-check.0")->center());
  window.draw();
  ASSERT_TRUE(window.click("pr-card-check.0.open"));
  // The button belongs to the row, so its click must stop there: had it gone on to the row, an
  // OpenChecks would be recorded as well.
  EXPECT_TRUE(checks->empty());
  // The cast is unchecked and relies on the harness running with a FakeOpener.
  const auto& calls = static_cast<ui::FakeOpener&>(*h.app().services().opener).calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().target, "https://github.com/acme/web/actions/runs/901/job/77");
  ASSERT_TRUE(window.click("pr-card-check.0"));
  ASSERT_TRUE(window.click("pr-card-check.1"));
  ASSERT_EQ(checks->size(), 2u);
  // The ids come from the link's path: runs/901/job/77 gives CheckTarget{901, 77}, while a check
  // without a link names no target. The outer parentheses keep the macro from splitting the braces
  // at their commas.
  EXPECT_EQ((*checks)[0], (views::app::OpenChecks{"s-web", 42, views::app::CheckTarget{901, 77}}));
  EXPECT_EQ((*checks)[1], (views::app::OpenChecks{"s-web", 42, std::nullopt}));
  // A row of a bare badge opens its request too.
  ASSERT_TRUE(window.click("pr-card-row.1"));
  ASSERT_EQ(opened->size(), 1u);
  EXPECT_EQ(opened->back(), (views::app::OpenPullRequest{"s-docs", 9}));
}

// Hovers with a popup menu open, then repeats the same hovers with it closed: the second half
// proves that the earlier silence came from the menu and not from a missed trigger. The cache is
// not filled here, since kDocs is not among the stored cards.
TEST(PullRequestCards, AnOpenMenuSilencesTheCardsAndTheLastActionAndAnEmptyListKeepsItsFooter) {
  views_test::ViewHarness h;
  Triggers t;
  t.badges = {badge(kDocs, 9, "OPEN")};
  auto [window, view] = h.open<Triggers>([&](auto&) { return t; }, {560, 300});
  // Must be paired with note_popup_menu_closed() on the same app, or the later hovers, in this
  // window and in w2, would show nothing.
  views::ui::note_popup_menu_opened(h.app());
  rest_on(h, window, "one");
  EXPECT_FALSE(window.find("pr-card").has_value());
  EXPECT_FALSE(window.find_text("Pull request #9 \u00B7 open").has_value());
  // The last action's hint is made all the same, and draws nothing while the menu is open.
  rest_on(h, window, "last");
  EXPECT_FALSE(window.find("last-action-hint").has_value());
  EXPECT_FALSE(window.find_text("Ran the tests").has_value());
  views::ui::note_popup_menu_closed(h.app());
  rest_on(h, window, "one");
  EXPECT_TRUE(window.find_text("Pull request #9 \u00B7 open").has_value());
  rest_on(h, window, "last");
  EXPECT_TRUE(window.find("last-action-hint").has_value());
  EXPECT_TRUE(window.find_text("Ran the tests").has_value());

  Triggers none;
  auto [w2, v2] = h.open<Triggers>([&](auto&) { return none; }, {560, 300});
  rest_on(h, w2, "many");
  ASSERT_TRUE(w2.find("prs-card").has_value());
  EXPECT_FALSE(w2.find("pr-card-row.0").has_value());
  EXPECT_TRUE(w2.find_text("Click a row to open its review").has_value());
  rest_on(h, w2, "last");
  EXPECT_TRUE(w2.find("last-action-hint").has_value());
  EXPECT_TRUE(w2.find_text("Ran the tests").has_value());
}

}  // namespace

namespace {

// The order a row's badge shows its requests in: the last entry of an address counts, the one
// that wants a look first, the later one among equals.
TEST(PullRequestBadges, OrderKeepsTheLastOfAnAddressAndTheNeediestFirst) {
  fill_cache();
  constexpr const char* kOne = "https://github.com/acme/site/pull/1";
  constexpr const char* kTwo = "https://github.com/acme/site/pull/2";
  struct Case {
    const char* name;
    std::vector<PullRequestBadge> rows;
    std::vector<std::pair<std::uint32_t, std::string>> order;  // number and state
    std::optional<std::pair<int, std::size_t>> chosen;          // the shown one's category, the others
  };
  // Three rows of one address collapse to the last, so the count of others is 0, not 2. Three
  // different addresses do give 2, the shown one left out.
  const Case cases[] = {
      {"nothing", {}, {}, std::nullopt},
      {"an address listed thrice counts once, as listed last",
       {badge(kDocs, 9, "OPEN"), badge(kDocs, 9, "CLOSED"), badge(kDocs, 9, "MERGED")}, {{9, "MERGED"}}, {{3, 0}}},
      // kWeb's card has failing checks (0), kDocs has no card (1), kApi's card is merged (3).
      {"failing checks first, then waiting, then merged",
       {badge(kApi, 7, "OPEN"), badge(kDocs, 9, "OPEN"), badge(kWeb, 42, "OPEN")},
       {{42, "OPEN"}, {9, "OPEN"}, {7, "OPEN"}}, {{0, 2}}},
      {"the later of two equals", {badge(kOne, 1, "OPEN"), badge(kTwo, 2, "OPEN")}, {{2, "OPEN"}, {1, "OPEN"}}, {{1, 1}}},
      {"closed after merged", {badge(kOne, 1, "CLOSED"), badge(kTwo, 2, "MERGED")}, {{2, "MERGED"}, {1, "CLOSED"}},
       {{3, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::uint32_t, std::string>> got;
    for (const auto& r : views::ui::order_pull_request_badges(c.rows)) got.emplace_back(r.badge.number, r.badge.state);
    EXPECT_EQ(got, c.order);
    const auto choice = views::ui::choose_pull_request_badge(c.rows);
    // Past this ASSERT a choice means that chosen is set too, so it can be dereferenced below.
    // Without a choice the order is empty, and its front() must not be read.
    ASSERT_EQ(choice.has_value(), c.chosen.has_value());
    if (!choice) continue;
    EXPECT_EQ(choice->badge.number, c.order.front().first);
    EXPECT_EQ(choice->badge.state, c.order.front().second);
    EXPECT_EQ((std::pair<int, std::size_t>{static_cast<int>(choice->rank), choice->others}), *c.chosen);
  }
}

// A list row with a click handler of its own around the badge, so a test can see whether a badge
// click leaks to the row.
struct BadgeRow {
  std::vector<PullRequestBadge> rows;
  // Borrowed from the test: both pointers must be set and outlive the clicks, as the handlers
  // write through them unchecked.
  std::vector<std::pair<std::string, std::uint32_t>>* opened = nullptr;
  int* row_clicks = nullptr;
  ui::AnyElement render(ui::Window&, ui::Context<BadgeRow>& cx) {
    const auto colors = theme::get_or_build_current(cx.app());
    auto row = ui::div().id("row").w(ui::px(300)).h(ui::px(28)).flex_row().items_center().bg(theme::to_ui(colors->panel()));
    row = std::move(row).on_click([clicks = row_clicks](const ui::ClickEvent&, ui::Window&, ui::App&) { ++*clicks; });
    auto badge = views::ui::render_pull_request_badge(
        cx.app(), rows, "s-web", "s-web", "s-web",
        [opened = opened](const std::string& space, std::uint32_t number, ui::Window&, ui::App&) {
          opened->emplace_back(space, number);
        });
    if (badge) row = std::move(row).child(std::move(*badge));
    return ui::div().size_full().p(ui::px(8)).child(std::move(row));
  }
};

// One request shows its number in its state's colour; several show the first one's number, the
// closed colour when it wants a look, and "+n"; a click opens the first one's page and stays off
// the row; no requests, no badge.
TEST(PullRequestBadges, TheBadgeSumsUpARowsRequestsAndOpensTheFirst) {
  fill_cache();
  views_test::ViewHarness h;
  const auto colors = theme::get_or_build_current(h.app());
  std::vector<std::pair<std::string, std::uint32_t>> opened;
  int row_clicks = 0;
  struct Case {
    const char* name;
    std::vector<PullRequestBadge> rows;
    // Ends in the address of the request shown, so finding it also proves which one came first;
    // nullopt means no badge.
    std::optional<std::string> id;
    std::vector<std::string> texts;
    ui::Hsla chip_colour;
    std::uint32_t opens;
  };
  const std::vector<Case> cases = {
      {"no requests", {}, std::nullopt, {}, {}, 0},
      {"one merged", {badge(kDocs, 9, "MERGED")}, "prs-s-web-" + std::string(kDocs), {"9"},
       theme::to_ui(colors->pull_merged()), 9},
      {"a draft", {badge(kDocs, 9, "OPEN", true)}, "prs-s-web-" + std::string(kDocs), {"9"},
       theme::to_ui(colors->fg_faint()), 9},
      // The open request with failing checks comes first, in the closed colour.
      {"three", {badge(kDocs, 9, "OPEN"), badge(kWeb, 42, "OPEN"), badge(kApi, 7, "MERGED")},
       "prs-s-web-" + std::string(kWeb), {"42", "+2"}, theme::to_ui(colors->pull_closed()), 42},
      // Without one that wants a look, the cached card's state decides: kApi's card says merged.
      {"cached state", {badge(kApi, 7, "OPEN"), badge(kDocs, 9, "CLOSED")}, "prs-s-web-" + std::string(kApi),
       {"7", "+1"}, theme::to_ui(colors->pull_merged()), 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    row_clicks = 0;
    BadgeRow r{c.rows, &opened, &row_clicks};
    auto [window, view] = h.open<BadgeRow>([&](auto&) { return r; }, {340, 60});
    if (!c.id) {
      for (const auto& e : window.all()) EXPECT_FALSE(e.id.starts_with("prs-")) << e.id;
      continue;
    }
    const auto found = window.find(*c.id);
    ASSERT_TRUE(found);
    for (const auto& t : c.texts) EXPECT_TRUE(window.find_text(t)) << t;
    EXPECT_FALSE(window.find_text("#" + c.texts.front()));
    // Ends up as the tint of the last Svg drawn, since later ones overwrite earlier ones, so an
    // icon drawn after the badge's would be compared in its place. With no icon it stays empty and
    // the comparison fails.
    std::optional<ui::Hsla> icon;
    for (const auto& op : window.window().scene().ops())
      if (auto* s = std::get_if<ui::draw::Svg>(&op)) icon = s->tint;
    EXPECT_EQ(icon, c.chip_colour);
    ASSERT_TRUE(window.click(*c.id));
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::uint32_t>>{{"s-web", c.opens}}));
    EXPECT_EQ(row_clicks, 0);
  }
}

}  // namespace
