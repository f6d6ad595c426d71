/*
 * Checks the pull request's checks indicator and the hint it opens when the mouse rests on it. The
 * ordering and wording helpers are called directly; the rest goes through `Header`, a small view
 * that draws the indicator from a request record and counts the clicks that come back to it. A
 * test fills in the counts and the list before it opens the window, then moves or clicks the mouse
 * and runs the harness until the hint's delay has passed. The counts and the list are separate
 * fields that the tests set independently.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/view_harness.hpp"
#include "views/blocks/tips.hpp"
#include "views/pages/pull_checks/checks_hint.hpp"

namespace {

namespace pull_checks = views::pages::pull_checks;
using records::CheckState;

records::PullRequestCheck check(std::string name, CheckState state, std::optional<std::string> workflow = std::nullopt) {
  records::PullRequestCheck c;
  c.name = std::move(name);
  c.state = state;
  c.workflow = std::move(workflow);
  return c;
}

TEST(ChecksHint, ChecksAreListedWorstFirstKeepingTheHostsOrderAmongEquals) {
  const auto ordered = pull_checks::order_checks({
      check("docs", CheckState::Skipped), check("unit", CheckState::Passed), check("lint", CheckState::Failed),
      check("deploy", CheckState::Queued), check("e2e", CheckState::Cancelled), check("build", CheckState::Running),
      check("types", CheckState::Failed),
  });
  std::vector<std::string> names;
  for (const auto& c : ordered) names.push_back(c.name);
  // The ranks run failed, cancelled, running, queued, passed, skipped. "lint" and "types" are both
  // failed and stay in the order given, so the sort has to be a stable one.
  EXPECT_EQ(names, (std::vector<std::string>{"lint", "types", "e2e", "build", "deploy", "unit", "docs"}));

  EXPECT_EQ(pull_checks::check_label(check("build", CheckState::Passed, "CI")), "CI / build");
  EXPECT_EQ(pull_checks::check_label(check("build", CheckState::Passed)), "build");
  // An empty workflow name is still a workflow: the separator stays. Only a missing one gives the
  // bare name.
  EXPECT_EQ(pull_checks::check_label(check("build", CheckState::Passed, "")), " / build");
  const std::pair<CheckState, const char*> words[] = {
      {CheckState::Failed, "failed"},   {CheckState::Cancelled, "cancelled"}, {CheckState::Running, "running"},
      {CheckState::Queued, "queued"},   {CheckState::Passed, "passed"},       {CheckState::Skipped, "skipped"},
  };
  for (const auto& [state, word] : words) EXPECT_EQ(pull_checks::check_state_word(state), word);
}

struct Header {
  records::PullRequestView request;
  bool active = false;
  int clicks = 0;
  ui::AnyElement render(ui::Window&, ui::Context<Header>& cx) {
    // The click handler runs after this render has returned, so it captures a weak handle by value
    // and not a reference to the view or its context.
    auto weak = cx.weak_view();
    auto indicator = views::pages::pull_request::render_checks_indicator(
        cx.app(), request, active,
        [weak](ui::Window&, ui::App& app) { (void)weak.update(app, [](Header& h, auto&) { ++h.clicks; }); });
    const auto colors = theme::get_or_build_current(cx.app());
    auto root = ui::div().size_full().flex_col().p(ui::px(12)).bg(theme::to_ui(colors->panel()));
    // Without an indicator the root stays empty, which is what the case with no counts looks for.
    if (indicator) root = std::move(root).child(ui::div().flex_row().child(std::move(*indicator)));
    return root;
  }
};

void install(ui::App& app, bool dark) {
  theme::ThemeSetting s;
  s.mode.kind = dark ? records::ThemeMode::Kind::Dark : records::ThemeMode::Kind::Light;
  theme::install_setting(app, s, dark);
}

TEST(ChecksHint, TheIndicatorShowsTheCountsThatAreNotZero) {
  struct Case {
    const char* name;
    records::PullRequestChecks counts;
    std::vector<std::string> shown;  // in order
  };
  // The counts are given by position and shown in the order second, third, first, fourth, with
  // zeros left out: {3, 1, 2, 4} reads 1, 2, 3, 4 from left to right.
  const Case cases[] = {
      {"running and passed", {5, 0, 2, 0}, {"2", "5"}},
      {"all four", {3, 1, 2, 4}, {"1", "2", "3", "4"}},
      {"skipped only", {0, 0, 0, 7}, {"7"}},
      {"nothing", {0, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    views_test::ViewHarness h;
    Header header;
    header.request.checks = c.counts;
    header.request.check_list = {check("build", CheckState::Passed)};  // a list alone shows nothing
    auto [window, view] = h.open<Header>([&](auto&) { return header; }, {400, 120});
    ASSERT_EQ(window.find("pr-checks-indicator").has_value(), !c.shown.empty());
    // Starts left of the window, so the first count passes wherever it is; each later one must lie
    // further right than the one before.
    float last_x = -1;
    for (const auto& text : c.shown) {
      auto found = window.find_text(text);
      ASSERT_TRUE(found.has_value()) << text;
      EXPECT_GT(found->bounds.origin.x, last_x) << text;
      last_x = found->bounds.origin.x;
    }
    if (c.shown.empty()) continue;
    ASSERT_TRUE(window.click("pr-checks-indicator"));
    h.run_until_idle();
    EXPECT_EQ(view.read(h.app()).clicks, 1);
  }
}

TEST(ChecksHint, RestingOnTheIndicatorListsTheChecks) {
  struct Case {
    const char* name;
    std::size_t checks;
    bool more;
  };
  const Case cases[] = {{"none listed", 0, false}, {"exactly 24", 24, false}, {"25", 25, true}};
  for (const bool dark : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{} {}", c.name, dark ? "dark" : "light"));
      views_test::ViewHarness h;
      install(h.app(), dark);
      Header header;
      // The second count is 1 even when nothing is listed, so there is an indicator to rest on in
      // that case too.
      header.request.checks = {static_cast<std::uint32_t>(c.checks), 1, 0, 0};
      // Odd jobs get a workflow name too long for the hint. Job 0 and the last job get none, so
      // their labels are the bare names looked up below.
      for (std::size_t i = 0; i < c.checks; ++i)
        header.request.check_list.push_back(
            check(fmt::format("job-{}", i), i == c.checks - 1 ? CheckState::Failed : CheckState::Passed,
                  i % 2 && i != c.checks - 1 ? std::optional<std::string>("a release workflow with a rather long name that the hint has to cut short") : std::nullopt));
      header.active = c.checks == 25;
      auto [window, view] = h.open<Header>([&](auto&) { return header; }, {520, 640});
      window.mouse_move(window.bounds("pr-checks-indicator")->center());
      ASSERT_TRUE(h.run_until([&] { return window.find("checks-hint").has_value(); }));
      if (c.checks == 0) {
        EXPECT_TRUE(window.find_text("Checks").has_value());
        // Leaves before `c.checks - 1`, which would wrap around for an unsigned zero.
        continue;
      }
      EXPECT_EQ(window.find_text("and 1 more").has_value(), c.more);
      // The failed one leads although the host listed it last; the 25th line is the one left out.
      const auto failed = window.find_text(fmt::format("job-{}", c.checks - 1));
      ASSERT_TRUE(failed.has_value());
      EXPECT_LT(failed->bounds.origin.y, window.find_text("job-0")->bounds.origin.y);
      EXPECT_EQ(window.find_all_text("failed").size(), 1u);
      // The hint holds 24 lines. Of 25 checks it shows the failed one and 23 passed ones, and the
      // 24th passed one becomes "and 1 more"; of 24 it shows all, again 23 passed.
      EXPECT_EQ(window.find_all_text("passed").size(), c.more ? 23u : c.checks - 1);
      const auto hint = *window.bounds("checks-hint");
      // The card is at most 420 wide; the half pixel allows for rounding.
      EXPECT_LE(hint.size.width, 420.5);
      // Labels are cut at the card's width, not at the indicator's.
      EXPECT_GT(hint.size.width, 300);
      EXPECT_GT(window.find_text("job-0")->bounds.size.width, 30);
      if (c.more) {
        ASSERT_TRUE(window.save_png(fmt::format("{}/views-tasks-checks-hint-{}.png", VASDEL_BINARY_DIR, dark ? "dark" : "light")));
      }
    }
  }
}

TEST(ChecksHint, AnOpenMenuLeavesTheHintEmpty) {
  views_test::ViewHarness h;
  Header header;
  header.request.checks = {1, 0, 0, 0};
  header.request.check_list = {check("build", CheckState::Passed)};
  auto [window, view] = h.open<Header>([&](auto&) { return header; }, {400, 200});
  // Noted before the mouse moves, so the menu already counts as open when the hint's delay starts.
  views::ui::note_popup_menu_opened(h.app());
  window.mouse_move(window.bounds("pr-checks-indicator")->center());
  // Until nothing is left to run: the tooltip's delay is a timer, so a tooltip that would open has.
  h.t.run_until_idle();
  EXPECT_FALSE(window.find("checks-hint").has_value());
  EXPECT_FALSE(window.find_text("build").has_value());
  views::ui::note_popup_menu_closed(h.app());
}

}  // namespace
