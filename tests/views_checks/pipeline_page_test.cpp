#include <gtest/gtest.h>

#include <chrono>
#include <fmt/format.h>
#include <optional>
#include <string>

#include "../views/load_failure_look.hpp"  // NOLINT: the views harness is shared by folder
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "support/fake_host_api.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/menu/page_link.hpp"
#include "views/pages/pipeline/pipeline_page.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"

namespace pipeline_page_test {

namespace {

namespace pp = views::pages::pipeline;
using records::PipelineStage;

records::PipelineItem item_with_request(std::string url) {
  records::PipelineItem item;
  item.pull_request = records::PipelinePullRequest{};
  item.pull_request->url = std::move(url);
  return item;
}

TEST(PipelineRules, VersionsWordsAndStates) {
  struct Case {
    std::optional<std::string> in;
    std::string want;
  };
  const std::vector<Case> versions = {
      {"v1.4.9", "1.4.10"}, {" 2.0.0-beta.1 ", "2.0.1-beta.1"}, {"1.02.3", "1.2.4"}, {"1.4", "0.0.1"},
      {"release", "0.0.1"}, {std::nullopt, "0.0.1"}, {"V1.2.3", "0.0.1"}, {"vv0.9.3", "0.9.4"}, {"1.2.x", "0.0.1"},
      // The last number at the largest a 64-bit number holds still goes one up, not round to 0.
      {"1.2.18446744073709551615", "1.2.18446744073709551616"}, {"1.2.18446744073709551616", "0.0.1"},
  };
  for (const auto& c : versions) EXPECT_EQ(pp::suggest_next_version(c.in), c.want) << c.in.value_or("none");

  const auto gitlab = item_with_request("https://gitlab.com/a/b/-/merge_requests/7");
  const auto github = item_with_request("https://github.com/a/b/pull/7");
  EXPECT_EQ(pp::choose_request_wording({}).lower_one, "pull request");
  EXPECT_EQ(pp::choose_request_wording({records::PipelineItem{}, gitlab}).number_sign, "!");
  const auto mixed = pp::choose_request_wording({gitlab, github});
  EXPECT_EQ(mixed.capital_one, "Pull or merge request");
  EXPECT_EQ(mixed.lower_many, "pull & merge requests");
  EXPECT_EQ(mixed.short_one, "PR/MR");
  EXPECT_EQ(mixed.number_sign, "#");

  EXPECT_EQ(pp::describe_empty_lane(PipelineStage::Ready, pp::choose_request_wording({gitlab})),
            "Nothing ready: an issue in review with an open merge request lands here.");
  EXPECT_EQ(pp::describe_empty_lane(PipelineStage::Released, pp::choose_request_wording({})), "");
  for (auto [state, text] : std::vector<std::pair<const char*, const char*>>{
           {"merging", "Merging"}, {"awaiting_test", "Awaiting your test"}, {"rolled_back", "Rolled back"},
           {"Merging", "Unknown"}, {"", "Unknown"}})
    EXPECT_EQ(pp::describe_batch_state(state), text) << state;
}

// The sample host's Acme shipping page in a window of `size`, under the kit's root; `updates`
// (when given) replaces the sample's update status.
ui::harness::TestWindow open_acme_page(views_test::ViewHarness& h, ui::Size size,
                                       std::optional<ui::View<pp::PipelinePage>>& view,
                                       const std::optional<std::string>& updates = std::nullopt) {
  EXPECT_TRUE(test_support::seed_sample_host(h.host));
  if (updates) h.host.set_records("updates", *updates);
  ui::kit::init(h.app());
  auto rooted = h.open_in_root<pp::PipelinePage>(
      [&](auto& cx) { return pp::PipelinePage(views::host_api(h.app()), "w-acme", cx); }, size);
  view = rooted.view;
  return std::move(rooted.window);
}

TEST(PipelinePageView, ShowsTheLanesPicksReadyIssuesAndIntegratesThem) {
  views_test::ViewHarness h;
  std::optional<ui::View<pp::PipelinePage>> view;
  auto w = open_acme_page(h, {1300, 800}, view);
  const auto page = [&]() -> const pp::PipelinePage& { return h.app().read(*view); };
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("pipeline-pick-w-acme-issue-4").has_value();
  }));
  for (const char* text : {"Shipping", "In work", "Ready", "In batch", "On main", "Tidy the shell aliases", "#115",
                           "checks ok", "#112 draft", "checks failing", "v0.9.3", "Integrating", "#100 #104", "\u2192 #120",
                           "Waiting: the profiler run on staging", "Open together"})
    EXPECT_TRUE(w.find_text(text).has_value()) << text;
  // The released item shows nowhere; the released batch has no card.
  EXPECT_FALSE(w.find_text("Remove the legacy export").has_value());
  EXPECT_FALSE(w.find("pipeline-batch-batch-6").has_value());
  // Cards of other lanes have no pick box.
  EXPECT_FALSE(w.find("pipeline-pick-w-acme-issue-3").has_value());
  const auto lanes = std::vector<std::string>{"In work", "Ready", "In batch", "On main"};
  for (std::size_t i = 1; i < lanes.size(); ++i) {
    const auto a = w.bounds("pipeline-column-" + lanes[i - 1]);
    const auto b = w.bounds("pipeline-column-" + lanes[i]);
    ASSERT_TRUE(a && b);
    EXPECT_LT(a->origin.x, b->origin.x);
  }
  EXPECT_TRUE(w.find_text("Integrate").has_value());
  h.save_both_themes(w, std::string(VASDEL_BINARY_DIR) + "/views-checks-pipeline");

  // Pick two ready issues (the later one first): they go in listing order.
  ASSERT_TRUE(w.click("pipeline-pick-w-acme-issue-9"));
  ASSERT_TRUE(w.click("pipeline-pick-w-acme-issue-4"));
  ASSERT_TRUE(w.click("pipeline-pick-w-acme-issue-8"));
  ASSERT_TRUE(w.click("pipeline-pick-w-acme-issue-8"));  // twice: back as it was
  w.draw();
  ASSERT_TRUE(w.find_text("Integrate 2").has_value());
  EXPECT_EQ(page().picked_ready(), (std::vector<std::string>{"w-acme-issue-4", "w-acme-issue-9"}));
  ASSERT_TRUE(w.click("pipeline-integrate"));
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find_text("Integrate 2 issues").has_value();
  }));
  // Enter sends the version proposed after the first batch's ("v0.9.3").
  w.key("enter");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/pipeline/batches") == 1; }));
  EXPECT_EQ(h.host.records_text("pipeline-batches-made"),
            std::optional<std::string>(R"([{"workspaceId":"w-acme","issues":["w-acme-issue-4","w-acme-issue-9"],"version":"0.9.4"}])"));
  ASSERT_TRUE(h.run_until([&] { return page().selected().empty(); }));
  // The listing is asked again at once: the new batch and the issues it took show in their lane.
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    const auto& listing = page().listing();
    return listing && !listing->batches.empty() && listing->batches.front().version == "0.9.4";
  }));
  for (const auto& item : page().listing()->items) {
    if (item.issue.id == "w-acme-issue-4" || item.issue.id == "w-acme-issue-9") {
      EXPECT_EQ(item.stage, records::PipelineStage::Batch) << item.issue.id;
    }
  }
  EXPECT_TRUE(w.find_text("0.9.4").has_value());
}

// The version the page proposes from comes from the host's update status; an empty one is none.
TEST(PipelinePageView, TheHostsVersionIsNoneWhenItsUpdateStatusNamesNone) {
  const struct {
    const char* updates;
    std::optional<std::string> version;
  } cases[] = {
      {R"({"enabled": false, "current": "1.3.9", "installed": "1.3.9", "installMode": "checkout"})", "1.3.9"},
      {R"({"enabled": false, "current": "", "installed": "1.4.0", "installMode": "checkout"})", std::nullopt},
  };
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    std::optional<ui::View<pp::PipelinePage>> view;
    auto w = open_acme_page(h, {1300, 800}, view, c.updates);
    // The version is read before the first listing, which the lanes show.
    ASSERT_TRUE(h.run_until([&] {
      w.draw();
      return h.app().read(*view).listing().has_value();
    })) << c.updates;
    EXPECT_EQ(h.app().read(*view).host_version(), c.version) << c.updates;
  }
}

// In a window too narrow for the four lanes, a bar under them says they go on, and the wheel
// brings the last lane into sight.
TEST(PipelinePageView, LanesPastTheWindowsEdgeScrollIntoSight) {
  views_test::ViewHarness h;
  std::optional<ui::View<pp::PipelinePage>> view;
  auto w = open_acme_page(h, {600, 800}, view);
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("pipeline-pick-w-acme-issue-4").has_value();
  }));
  const auto last = [&] { return w.bounds("pipeline-column-On main"); };
  ASSERT_TRUE(last());
  EXPECT_GT(last()->right(), 600.f);
  EXPECT_TRUE(w.find("pipeline-scrollbar").has_value());
  w.scroll_pixels(w.bounds("pipeline-column-In work")->center(), {0, -4000});
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return last() && last()->right() <= 600.f;
  }));
}

// A lane of hundreds of cards lays out the ones in sight: the last is not there until the wheel
// brings it, and then it is in the lane and answers a click like the first.
TEST(PipelinePageView, ALongLaneScrollsItsLastCardIntoSight) {
  views_test::ViewHarness h;
  ASSERT_TRUE(test_support::seed_sample_host(h.host));
  std::string items;
  for (int i = 0; i < 300; ++i)
    items += fmt::format(R"({}{{"issue": {{"id": "i-{}", "identifier": "ACM-{}", "title": "Card {}"}}, "stage": "ready",)"
                         R"( "branch": "b-{}", "pullRequest": {{"number": {}, "url": "https://github.com/acme/api/pull/{}",)"
                         R"( "state": "open", "isDraft": false, "checks": "passing"}}}})",
                         i ? "," : "", i, i, i, i, i + 1, i + 1);
  h.host.route("GET", "/api/pipeline", [items](const test_support::Request&) {
    return test_support::Response::json(R"({"items": [)" + items + R"(], "batches": []})");
  });
  ui::kit::init(h.app());
  auto rooted = h.open_in_root<pp::PipelinePage>(
      [&](auto& cx) { return pp::PipelinePage(views::host_api(h.app()), "w-acme", cx); }, {1300, 800});
  auto& w = rooted.window;
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("pipeline-pick-i-0").has_value();
  }));
  EXPECT_TRUE(w.find_text("300").has_value()) << "the lane counts every card, not those in sight";
  const auto lane = w.bounds("pipeline-column-scroll-Ready");
  ASSERT_TRUE(lane);
  ASSERT_TRUE(h.run_until([&] {
    w.scroll_pixels(lane->center(), {0, -4000});
    w.draw();
    return w.find("pipeline-pick-i-299").has_value();
  }));
  const auto last = w.bounds("pipeline-pick-i-299");
  ASSERT_TRUE(last);
  EXPECT_LE(last->bottom(), lane->bottom());
  EXPECT_GE(last->top(), lane->top());
  ASSERT_TRUE(w.click("pipeline-pick-i-299"));
  w.draw();
  EXPECT_EQ(h.app().read(rooted.view).picked_ready(), (std::vector<std::string>{"i-299"}));
}

// A long "In batch" lane: the batches under way come first, in listing order and without those
// on main, then the lane's issues; its end is in the wheel's reach, and a card out of sight is
// built once it comes into sight.
TEST(PipelinePageView, ALongBatchLaneListsItsBatchesThenItsIssuesToTheEnd) {
  views_test::ViewHarness h;
  ASSERT_TRUE(test_support::seed_sample_host(h.host));
  std::string batches;
  for (int i = 0; i < 120; ++i)
    batches += fmt::format(R"({}{{"id": "b-{}", "spaceId": "s1", "version": "1.{}.0", "branch": "integrate/1.{}.0",)"
                           R"( "prNumbers": [{}], "state": "{}"}})",
                           i ? "," : "", i, i, i, i + 1, i % 10 == 5 ? "on_main" : (i % 2 ? "integrating" : "merging"));
  const std::string listing =
      R"({"items": [{"issue": {"id": "i-last", "identifier": "ACM-1", "title": "Fold the logs"}, "stage": "batch"}],)"
      R"( "batches": [)" + batches + "]}";
  h.host.route("GET", "/api/pipeline", [listing](const test_support::Request&) { return test_support::Response::json(listing); });
  ui::kit::init(h.app());
  auto rooted = h.open_in_root<pp::PipelinePage>(
      [&](auto& cx) { return pp::PipelinePage(views::host_api(h.app()), "w-acme", cx); }, {1300, 800});
  auto& w = rooted.window;
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("pipeline-batch-b-0").has_value();
  }));
  EXPECT_FALSE(w.find("pipeline-batch-b-119").has_value()) << "the lane builds the cards in its sight";
  const auto first = w.bounds("pipeline-batch-b-0");
  const auto second = w.bounds("pipeline-batch-b-1");
  ASSERT_TRUE(first && second);
  EXPECT_LT(first->top(), second->top());
  const auto lane = w.bounds("pipeline-column-scroll-In batch");
  ASSERT_TRUE(lane);
  ASSERT_TRUE(h.run_until([&] {
    w.scroll_pixels(lane->center(), {0, -4000});
    w.draw();
    return w.find("pipeline-issue-i-last").has_value();
  }));
  const auto last_batch = w.bounds("pipeline-batch-b-119");
  const auto issue = w.bounds("pipeline-issue-i-last");
  ASSERT_TRUE(last_batch && issue);
  EXPECT_LT(last_batch->top(), issue->top()) << "the batches come before the lane's issues";
  EXPECT_LE(issue->bottom(), lane->bottom());
  EXPECT_FALSE(w.find("pipeline-batch-b-115").has_value()) << "a batch on main has no card";
  EXPECT_TRUE(w.find_text("#120").has_value());
}

// A lane of many cards in a window too narrow for the four lanes: the lane has its own bar, and
// a wheel past its top stays the lane's, so the lanes do not slide sideways and take it away.
TEST(PipelinePageView, ALongLaneHasItsOwnBarAndKeepsTheWheelPastItsTop) {
  views_test::ViewHarness h;
  ASSERT_TRUE(test_support::seed_sample_host(h.host));
  std::string batches;
  for (int i = 0; i < 60; ++i)
    batches += fmt::format(R"({}{{"id": "b-{}", "spaceId": "s1", "version": "1.{}.0", "branch": "integrate/1.{}.0",)"
                           R"( "prNumbers": [{}], "state": "merging"}})",
                           i ? "," : "", i, i, i, i + 1);
  const std::string listing = R"({"items": [], "batches": [)" + batches + "]}";
  h.host.route("GET", "/api/pipeline", [listing](const test_support::Request&) { return test_support::Response::json(listing); });
  ui::kit::init(h.app());
  auto rooted = h.open_in_root<pp::PipelinePage>(
      [&](auto& cx) { return pp::PipelinePage(views::host_api(h.app()), "w-acme", cx); }, {600, 800});
  auto& w = rooted.window;
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("pipeline-batch-b-0").has_value();
  }));
  EXPECT_TRUE(w.find("pipeline-column-scrollbar-In batch").has_value());
  const auto lane = [&] { return w.bounds("pipeline-column-In batch"); };
  ASSERT_TRUE(lane());
  const float start = lane()->left();
  // Over an empty lane the wheel moves the lanes sideways.
  w.scroll_pixels(w.bounds("pipeline-column-In work")->center(), {0, -200});
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return lane() && lane()->left() < start;
  }));
  const float shown = lane()->left();
  w.scroll_pixels(lane()->center(), {0, 400});
  w.draw();
  ASSERT_TRUE(lane());
  EXPECT_EQ(lane()->left(), shown) << "a wheel past the top of the lane moved the lanes";
  w.scroll_pixels(lane()->center(), {0, -400});
  EXPECT_TRUE(h.run_until([&] {
    w.draw();
    return !w.find("pipeline-batch-b-0").has_value();
  })) << "the lane itself scrolls";
  EXPECT_EQ(lane()->left(), shown);
}

// Lanes that never came are no empty lanes: the page says why, in the user's words, with a Retry
// that asks again; in a narrow window the words take two lines, each on Retry's axis.
TEST(PipelinePageView, ALoadThatFailsSaysSoInsteadOfEmptyLanes) {
  struct Case {
    const char* what;
    test_support::Response answer;
    const char* shown;
  };
  const Case cases[] = {
      {"cut short", test_support::Response::json(R"({"items": [{"issue": )"),
       "Could not load the issues on their way to main: the host's answer could not be read."},
      {"of the wrong types", test_support::Response::json(R"({"items": 5, "batches": "none"})"),
       "Could not load the issues on their way to main: the host's answer could not be read."},
      {"a failure of the host's", test_support::Response::error(500, "database locked"),
       "Could not load the issues on their way to main: the host ran into an error (database locked)."},
  };
  for (const auto& c : cases)
  for (const float width : {1000.0f, 420.0f}) {
    SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(width));
    views_test::ViewHarness h;
    ASSERT_TRUE(test_support::seed_sample_host(h.host));
    h.host.route("GET", "/api/pipeline", [answer = c.answer](const test_support::Request&) { return answer; });
    auto [w, view] = h.open<pp::PipelinePage>([&](auto& cx) { return pp::PipelinePage(views::host_api(h.app()), "w-acme", cx); },
                                              {width, 700});
    ASSERT_TRUE(h.run_until([&] {
      w.draw();
      return w.find("load-failed-retry").has_value();
    }));
    EXPECT_TRUE(w.find_text(c.shown).has_value());
    EXPECT_FALSE(w.find("pipeline-columns").has_value()) << "no empty lanes";
    // As every page that could not load says it, under the page's 45 px header.
    const auto page = w.bounds("pipeline-page");
    ASSERT_TRUE(page);
    EXPECT_TRUE(views_test::said_like_a_load_failure(
        w, c.shown, "load-failed-retry", ui::Bounds{{page->left(), page->top() + 45}, {page->size.width, page->size.height - 45}}));
    if (width < 500) {
      const auto* words = dynamic_cast<const ui::Text*>(w.find_text(c.shown)->element);
      ASSERT_TRUE(words && words->text_layout());
      EXPECT_GE(words->text_layout()->lines.size(), 2u) << "the narrow window wraps the words";
    }
    const auto asked = h.requests_to("GET /api/pipeline");
    ASSERT_TRUE(w.click("load-failed-retry"));
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/pipeline") > asked; }));
  }
}

// A host slow to give the lanes: until they come the page claims no lane is empty and says
// nothing failed, and the answer that comes in the end fills it; one that never comes is said to
// be awaited still after a while, and not to have come once the request's time is up.
TEST(PipelinePageView, LanesOnTheirWayAreNoEmptyLanesAndAHostThatKeepsThemIsSaidSo) {
  struct Case {
    const char* fault;
    std::optional<std::chrono::milliseconds> request_limit;
    const char* until;  // what the page shows in the end
  };
  const Case cases[] = {
      {"delay:1500", std::nullopt, "pipeline-pick-w-acme-issue-4"},
      {"never", std::chrono::milliseconds(300), "load-failed-retry"},
      {"never", std::nullopt, "pipeline-waiting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    views_test::ViewHarness h;
    ASSERT_TRUE(test_support::seed_sample_host(h.host));
    if (c.request_limit) h.limit_requests(*c.request_limit);
    ASSERT_EQ(h.host.set_faults(std::string("GET /api/pipeline*=") + c.fault), "");
    auto [w, view] = h.open<pp::PipelinePage>([&](auto& cx) { return pp::PipelinePage(views::host_api(h.app()), "w-acme", cx); },
                                              {1000, 700});
    w.draw();
    ASSERT_TRUE(w.find("pipeline-column-In work").has_value());
    for (const char* empty : {"No issue in progress.", "Nothing merged recently.", "No batch on its way to main."})
      EXPECT_FALSE(w.find_text(empty).has_value()) << empty;
    ASSERT_TRUE(h.run_until_shown(w, c.until));
    if (c.request_limit)
      EXPECT_TRUE(w.find_text("Could not load the issues on their way to main: the host did not answer in time.").has_value());
    else
      EXPECT_FALSE(w.find("load-failed-retry").has_value());
    if (std::string_view(c.until) == "pipeline-waiting") {
      EXPECT_TRUE(w.find_text("Still waiting for the host to send the issues on their way to main\u2026").has_value());
      EXPECT_TRUE(w.find("pipeline-column-In work").has_value()) << "the lanes' places stay under the line";
    } else {
      EXPECT_FALSE(w.find("pipeline-waiting").has_value()) << "a page whose lanes came, or were said not to, waits no more";
    }
  }
}

// A GitLab-only listing: a draft request on an item whose agent has no title, a merging batch of
// requests 4, 4 and 6 with its integrator, a batch already on main and one without a space.
constexpr const char* kGitlabListing = R"({
  "items": [{"issue": {"id": "i1", "identifier": "ACM-1", "title": "Fold the logs"}, "stage": "ready",
             "pullRequest": {"number": 7, "url": "https://gitlab.com/a/b/-/merge_requests/7", "state": "open",
                             "isDraft": true},
             "conversationId": "c-untitled"}],
  "batches": [{"id": "b1", "spaceId": "s1", "version": "0.3.0", "branch": "integrate/0.3.0", "prNumbers": [4, 4, 6],
               "agentConversationId": "c-merger", "batchPr": 9, "state": "merging"},
              {"id": "b2", "spaceId": "s1", "version": "0.2.0", "branch": "integrate/0.2.0", "prNumbers": [1, 2],
               "state": "on_main"},
              {"id": "b3", "version": "0.4.0", "branch": "integrate/0.4.0", "prNumbers": [8, 9], "state": "integrating"}]
})";

TEST(PipelinePageView, BatchCardsNameTheirRequestsWithThePagesSignAndOpenEachOnce) {
  views_test::ViewHarness h;
  h.host.route("GET", "/api/pipeline", [](const test_support::Request&) { return test_support::Response::json(kGitlabListing); });
  auto [w, view] = h.open<pp::PipelinePage>([&](auto& cx) { return pp::PipelinePage(views::host_api(h.app()), "w1", cx); },
                                            {1300, 800});
  view.update(h.app(), [](pp::PipelinePage& p, auto& cx) {
    p.set_agents({{"c-untitled", {"", records::AgentActivity::Idle}}, {"c-merger", {"Merger", records::AgentActivity::Working}}},
                 cx);
  });
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("pipeline-batch-b1").has_value();
  }));
  for (const char* text : {"!7 draft", "Agent \u00b7 idle", "Merging", "!4 !4 !6", "\u2192 !9", "Integrator: Merger \u00b7 working",
                           "Integrating", "!8 !9"})
    EXPECT_TRUE(w.find_text(text).has_value()) << text;
  EXPECT_FALSE(w.find("pipeline-batch-b2").has_value()) << "a batch on main has no card";
  EXPECT_FALSE(w.find("pipeline-batch-open-b3").has_value()) << "no pages without a space";
  // The integrator says who merges in the card's subtle words, like the rest of its detail, under
  // the button that opens the requests together.
  const auto colors = theme::get_or_build_current(h.app());
  const auto integrator = w.find("pipeline-integrator-b1");
  ASSERT_TRUE(integrator && integrator->style && integrator->style->text);
  EXPECT_EQ(integrator->style->text->color, theme::to_ui(colors->fg_subtle()));
  const auto together = w.bounds("pipeline-batch-open-b1");
  const auto integrator_at = w.bounds("pipeline-integrator-b1");
  ASSERT_TRUE(together && integrator_at);
  EXPECT_LT(together->origin.y, integrator_at->origin.y);

  std::vector<records::SavedPage> opened;
  views::page_link::register_page_opener(w.window(), [&](records::SavedPage page, ui::Window&, ui::App&) {
    opened.push_back(std::move(page));
  });
  ASSERT_TRUE(w.click("pipeline-batch-open-b1"));
  EXPECT_EQ(opened, (std::vector<records::SavedPage>{records::SavedPage{records::saved_page::PullRequest{"s1", 4}},
                                                     records::SavedPage{records::saved_page::PullRequest{"s1", 6}}}));
}

// The page as the window keeps it between frames: a frame it has no part in lays its lanes out
// again from what it listed, and every card and line stays.
struct KeptPipeline {
  static constexpr std::string_view kTypeName = "KeptPipeline";
  ui::View<pp::PipelinePage> page;
  ui::AnyElement render(ui::Window&, ui::Context<KeptPipeline>&) { return ui::div().size_full().child(ui::cached(page)); }
};

TEST(PipelinePageView, KeptBetweenFramesItsLanesKeepEveryCardAndLine) {
  views_test::ViewHarness h;
  h.host.route("GET", "/api/pipeline", [](const test_support::Request&) { return test_support::Response::json(kGitlabListing); });
  auto [w, shell] = h.open<KeptPipeline>(
      [&](auto& cx) {
        return KeptPipeline{cx.template new_view<pp::PipelinePage>(
            [&](auto& pcx) { return pp::PipelinePage(views::host_api(h.app()), "w1", pcx); })};
      },
      {1300, 800});
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("pipeline-batch-b1").has_value();
  }));
  for (int frame = 0; frame < 3; ++frame) {
    shell.update(h.app(), [](KeptPipeline&, auto& cx) { cx.notify(); });
    w.draw();
    EXPECT_TRUE(w.find("pipeline-batch-b1").has_value()) << frame;
    EXPECT_TRUE(w.find("pipeline-batch-b3").has_value()) << frame;
    EXPECT_TRUE(w.find("pipeline-issue-i1").has_value()) << frame;
    for (const char* line : {"No issue in progress.", "Nothing merged recently."})
      EXPECT_TRUE(w.find_text(line).has_value()) << line << " in frame " << frame;
  }
}

// Another workspace's lanes are not held back by why the last one's never came: the page waits
// for them as for any first load.
TEST(PipelinePageView, AWorkspaceSwitchedToDoesNotInheritTheLastOnesFailure) {
  views_test::ViewHarness h;
  h.host.route("GET", "/api/pipeline", [](const test_support::Request& r) {
    if (r.query_value("workspace") == "w1") return test_support::Response::error(500, "database locked");
    return test_support::Response::json(kGitlabListing);
  });
  auto [w, view] = h.open<pp::PipelinePage>([&](auto& cx) { return pp::PipelinePage(views::host_api(h.app()), "w1", cx); },
                                            {1300, 800});
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("load-failed-retry").has_value();
  }));
  view.update(h.app(), [](pp::PipelinePage& p, auto& cx) { p.set_workspace(std::string("w2"), cx); });
  w.draw();
  EXPECT_FALSE(w.find("load-failed-retry").has_value());
  EXPECT_TRUE(w.find("pipeline-column-In work").has_value());
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find("pipeline-batch-b1").has_value();
  }));
}

TEST(PipelinePageView, WithoutAWorkspaceItAsksForOneAndCallsNoHost) {
  views_test::ViewHarness h;
  auto [w, view] = h.open<pp::PipelinePage>([&](auto& cx) { return pp::PipelinePage(views::host_api(h.app()), std::nullopt, cx); },
                                            {1000, 700});
  w.draw();
  EXPECT_TRUE(w.find_text("Pick a workspace").has_value());
  EXPECT_TRUE(w.find_text("Shipping belongs to one workspace: switch to it to see its issues move from work to main.").has_value());
  EXPECT_FALSE(w.find("pipeline-integrate").has_value());
  EXPECT_EQ(h.requests_to("GET /api/pipeline"), 0u);
  EXPECT_EQ(h.requests_to("GET /api/updates"), 0u);
}

}  // namespace

}  // namespace pipeline_page_test
