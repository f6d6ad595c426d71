#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/clock.hpp"
#include "core/strings.hpp"
#include "core/text.hpp"
#include "json/json.hpp"
#include "remote/connection.hpp"
#include "support/test_folder.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "ui/kit/tooltip.hpp"
#include "ui/services.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "state/page_prefs.hpp"
#include "theme/theme.hpp"
#include "views/pages/home/composer_attachments.hpp"
#include "views/pages/home/greeting.hpp"
#include "views/pages/home/home_page.hpp"

namespace {

namespace home = views::pages::home;
namespace fs = std::filesystem;
using test_support::Request;
using test_support::Response;

TEST(HomeGreeting, ReadsTheDateCommandsOutput) {
  struct Case {
    std::string_view output;
    home::DateGreeting expected;
  };
  const Case cases[] = {
      {"07|Tuesday, March 4\n", {7, "Tuesday, March 4"}},
      {"+9|x", {9, "x"}},
      {"9 |x", {12, "x"}},  // the hour part is not trimmed on its own
      {"07| Tuesday", {7, " Tuesday"}},
      {"a|b|c", {12, "b|c"}},
      {"", {12, ""}},
      {"Tuesday", {12, ""}},
      {"4294967296|big", {12, "big"}},
      {"0|midnight", {0, "midnight"}},
      {"\xff|x", {12, ""}},
      {"\u00a0 18|evening \u3000", {18, "evening"}},
  };
  for (const auto& c : cases) EXPECT_EQ(home::parse_date_output(c.output), c.expected) << c.output;
  EXPECT_EQ(home::greeting_for_hour(4), "Good night");
  EXPECT_EQ(home::greeting_for_hour(5), "Good morning");
  EXPECT_EQ(home::greeting_for_hour(12), "Good afternoon");
  EXPECT_EQ(home::greeting_for_hour(18), "Good evening");
  EXPECT_EQ(home::greeting_for_hour(40), "Good evening");
}

// The reading started while the program starts is taken by the first reading, which waits for
// it; the next runs the command again rather than taking an emptied one. Each is kept as the last
// reading, which the pages built after it show rather than run the command on the UI thread.
TEST(HomeGreeting, ReadingStartedAheadIsTakenOnce) {
  home::read_date_greeting_ahead();
  for (int i = 0; i < 2; ++i) {
    const auto before = std::chrono::steady_clock::now();
    const home::DateGreeting reading = home::read_date_greeting();
    EXPECT_FALSE(reading.label.empty()) << i;
    EXPECT_LT(reading.hour, 24u) << i;
    const auto last = home::last_date_reading();
    ASSERT_TRUE(last) << i;
    EXPECT_EQ(last->greeting, reading) << i;
    EXPECT_GE(last->at, before) << i;
  }
}

TEST(HomeGreeting, SummaryLineAndFinalPrompt) {
  EXPECT_EQ(home::summary_line({3, 0, 0}, "Tuesday, March 4", "pull request", "pull requests", false),
            "Tuesday, March 4 \u00b7 3 waiting for you");
  EXPECT_EQ(home::summary_line({0, 2, 1}, "", "merge request", "merge requests", false),
            "2 working \u00b7 1 open merge request");
  EXPECT_EQ(home::summary_line({0, 0, 7}, "", "pull request", "pull requests", false), "7 open pull requests");
  EXPECT_EQ(home::summary_line({}, "Monday", "pull request", "pull requests", false),
            "Monday \u00b7 Nothing is waiting for you.");
  EXPECT_EQ(home::summary_line({}, "Monday", "pull request", "pull requests", true), "Monday");
  // Agents that could not be listed are not "nothing waiting", whatever else is counted; the
  // terminal agents seen waiting or working meanwhile are only some, so they are not a number.
  const std::string unreachable = "the host could not be reached";
  EXPECT_EQ(home::summary_line({0, 0, 0, unreachable}, "Monday", "pull request", "pull requests", false),
            "Monday \u00b7 Could not tell what is waiting for you: the host could not be reached.");
  EXPECT_EQ(home::summary_line({0, 0, 2, unreachable}, "", "pull request", "pull requests", false),
            "2 open pull requests \u00b7 Could not tell what is waiting for you: the host could not be reached.");
  EXPECT_EQ(home::summary_line({0, 100, 600, unreachable}, "", "pull request", "pull requests", false),
            "600 open pull requests \u00b7 Could not tell what is waiting for you: the host could not be reached.");
  EXPECT_EQ(home::summary_line({1, 0, 0, unreachable}, "", "pull request", "pull requests", false),
            "Could not tell what is waiting for you: the host could not be reached.");
  // Agents still on their way are no "nothing waiting" either; the agents counted meanwhile are
  // only some of them, so they are not given as a number, while the requests are.
  EXPECT_EQ(home::summary_line({0, 0, 0, std::nullopt, true}, "Monday", "pull request", "pull requests", false), "Monday");
  EXPECT_EQ(home::summary_line({0, 4, 2, std::nullopt, true}, "", "pull request", "pull requests", false),
            "2 open pull requests");
  EXPECT_EQ(home::summary_line({1, 3, 0, std::nullopt, true}, "Monday", "pull request", "pull requests", false), "Monday");

  const std::vector<std::string> two = {"/up/a.png", "/up/b.txt"};
  EXPECT_EQ(home::final_prompt("fix it", {}), "fix it");
  EXPECT_EQ(home::final_prompt("", std::span(two).first(1)), "Look at the attached files:\n- /up/a.png");
  EXPECT_EQ(home::final_prompt("fix it", two), "fix it\n\nAttached files:\n- /up/a.png\n- /up/b.txt");

  // Pictures by their ending in any case, each list keeping the order given.
  const auto split = home::split_image_attachments(
      {"/up/a.PNG", "/up/notes.jpeg.txt", "/up/b.webp", "png", "/up/c.Jpeg", "/up/d.gif", "/up/e.jpg", "/up/f"});
  EXPECT_EQ(split.images, (std::vector<std::string>{"/up/a.PNG", "/up/b.webp", "/up/c.Jpeg", "/up/d.gif", "/up/e.jpg"}));
  EXPECT_EQ(split.others, (std::vector<std::string>{"/up/notes.jpeg.txt", "png", "/up/f"}));
  EXPECT_TRUE(home::split_image_attachments({}).images.empty());

}

// Lists as the root view hands them over.
home::HomeLists lists_from(std::string_view json_text) {
  struct Wire {
    std::vector<records::SpaceSummary> spaces;
    std::vector<records::ConversationSummary> conversations;
    std::vector<records::PullRequestGroup> pulls;
  };
  auto value = json::parse(json_text);
  EXPECT_TRUE(value) << (value ? "" : value.error().text());
  home::HomeLists lists;
  const auto& o = value->as_object();
  auto take = [&](auto& into, const char* key) {
    auto read = json::read<std::remove_reference_t<decltype(into)>>(json::Value(*o.find(key)));
    ASSERT_TRUE(read) << key << ": " << read.error().text();
    into = std::move(*read);
  };
  take(lists.spaces, "spaces");
  std::vector<records::ConversationSummary> conversations;
  take(conversations, "conversations");
  lists.conversations = std::move(conversations);
  std::vector<records::PullRequestGroup> pulls;
  take(pulls, "pulls");
  lists.pull_request_groups = std::move(pulls);
  return lists;
}

std::string conversation(std::string id, std::string space, std::string activity, bool open, std::int64_t at,
                         std::string extra = "") {
  return R"({"id": ")" + id + R"(", "seat": "claude:1", "agentSessionId": "s", "spaceId": ")" + space +
         R"(", "title": "Conversation )" + id + R"(", "activity": ")" + activity +
         R"(", "steps": [], "terminalOpen": )" + (open ? "true" : "false") + R"(, "lastActivityAt": )" +
         std::to_string(at) + R"(, "seen": true)" + extra + "}";
}

std::string pull(int number, std::string status, std::int64_t at) {
  return R"({"number": )" + std::to_string(number) + R"(, "title": "Change )" + std::to_string(number) +
         R"(", "url": "https://github.com/acme/api/pull/)" + std::to_string(number) + R"(", "status": ")" + status +
         R"(", "branch": "change", "author": "ana", "updatedAt": )" + std::to_string(at) + "}";
}

struct HomePageTest : ::testing::Test {
  test_support::TestFolder folder{"vasdel-home"};
  fs::path prefs = folder / "page.home.json";
  views_test::ViewHarness h;
};

TEST_F(HomePageTest, SectionsSummariseWhatTheListsHold) {
  std::string pulls;
  for (int i = 1; i <= 7; ++i) pulls += (i > 1 ? "," : "") + pull(i, i == 7 ? "draft" : "open", 1000 + i);
  pulls += "," + pull(8, "merged", 5000);
  const auto lists = lists_from(
      R"({"spaces": [{"id": "api", "kind": "folder", "name": "api", "path": "/api", "tabCount": 0, "customIcon": false,
          "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}],
        "conversations": [)" +
      conversation("blocked-open", "api", "blocked", true, 10) + "," +
      conversation("blocked-closed", "api", "blocked", false, 20) + "," +
      conversation("working", "api", "working", true, 30) + "," +
      conversation("elsewhere", "gone", "blocked", true, 40) + "," +
      conversation("full", "api", "idle", false, 50, R"(, "contextPercent": 92)") + R"(],
        "pulls": [{"spaceId": "api", "pullRequests": [)" + pulls + R"(], "forge": "github"}]})");
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1200, 900});
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
  window.draw();

  // Waiting: blocked with its terminal open; a blocked one without a terminal is only recent;
  // a space that is not listed shows nowhere.
  EXPECT_TRUE(window.find("home-section-Waiting for you"));
  EXPECT_TRUE(window.find("home-conversation-blocked-open"));
  EXPECT_FALSE(window.find("home-conversation-blocked-open-r"));
  EXPECT_TRUE(window.find("home-conversation-blocked-closed-r"));
  EXPECT_TRUE(window.find("home-conversation-working"));
  EXPECT_FALSE(window.find("home-conversation-elsewhere"));
  EXPECT_FALSE(window.find("home-conversation-elsewhere-r"));
  // Seven open requests counted, six shown, newest first; merged ones left out.
  EXPECT_TRUE(window.find("home-section-Open pull requests"));
  const std::string url = "home-pr-https://github.com/acme/api/pull/";
  EXPECT_TRUE(window.find(url + "7"));
  EXPECT_TRUE(window.find(url + "2"));
  EXPECT_FALSE(window.find(url + "1"));
  EXPECT_FALSE(window.find(url + "8"));
  EXPECT_TRUE(window.find_text("#7 \u00b7 draft"));
  // Each request carries its forge's mark; a nearly full context shows its percentage.
  EXPECT_TRUE(window.find("home-pr-mark-https://github.com/acme/api/pull/7"));
  EXPECT_TRUE(window.find_text("92%"));
  // A section with a listing to go to ends its header in "View all"; the waiting agents have none.
  EXPECT_TRUE(window.find("home-all-Open pull requests"));
  EXPECT_FALSE(window.find("home-all-Waiting for you"));
  // "View all" stands at the header's end and takes no more room than its text: the title and
  // the count keep theirs on one line, in a wide window and a narrow one.
  const auto check_headers = [&](const char* width) {
    SCOPED_TRACE(width);
    for (const std::string title : {"Working", "Open pull requests"}) {
      const auto section = window.bounds("home-section-" + title);
      const auto text = window.bounds("home-all-" + title);
      const auto link = window.bounds("home-all-link-" + title);
      ASSERT_TRUE(section && text && link) << title;
      EXPECT_NEAR(text->right(), section->right(), 1.0f) << title;
      EXPECT_NEAR(link->size.width, text->size.width, 1.0f) << title;
      std::size_t headings = 0;
      for (const auto& heading : window.find_all_text(title)) {
        // The header's own title: in the section, level with the link (the rows lie below).
        const bool level = heading.bounds.top() <= text->bottom() && heading.bounds.bottom() >= text->top();
        if (!section->contains(heading.bounds.center()) || !level) continue;
        ++headings;
        EXPECT_LT(heading.bounds.size.height, 2 * text->size.height) << title;
        EXPECT_LT(heading.bounds.right(), text->left()) << title;
      }
      EXPECT_EQ(headings, 1u) << title;
    }
  };
  check_headers("wide");
  window.resize({620, 900});
  window.draw();
  check_headers("narrow");
  (void)window.save_png(VASDEL_BINARY_DIR "/views-home-sections-narrow.png");
  window.resize({1200, 900});
  window.draw();
  // A request row opens the request on its forge.
  ASSERT_TRUE(window.click(url + "7"));
  const auto& calls = static_cast<ui::FakeOpener&>(*h.app().services().opener).calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].target, "https://github.com/acme/api/pull/7");
  const auto sub = window.find("home-subline");
  ASSERT_TRUE(sub);
  (void)window.save_png(VASDEL_BINARY_DIR "/views-home-sections.png");
}

// One space of the given kind, named by its id, and one idle conversation "recent" in it.
home::HomeLists one_space_with_a_recent_conversation(const std::string& id, const std::string& kind) {
  return lists_from(R"({"spaces": [{"id": ")" + id + R"(", "kind": ")" + kind + R"(", "name": ")" + id +
                    R"(", "path": "/)" + id + R"(", "tabCount": 0, "customIcon": false, "children": [],
          "agents": {"working": 0, "idle": 0, "blocked": 0}}], "conversations": [)" +
                    conversation("recent", id, "idle", false, 50) + R"(], "pulls": []})");
}

// The header's title is a link to the home page: a right click offers it in a new tab.
// Where a row lives, short of room: the group's part of the label goes whole, its icon and
// chevron with it, before the space's name is cut, so the space stays readable; with room both are
// whole. Never is the group's name cut to a stub by the chevron.
TEST_F(HomePageTest, APlaceLabelGivesWayGroupFirst) {
  auto lists = one_space_with_a_recent_conversation("api", "folder");
  const std::string group = "Platform and infrastructure services";
  lists.space_groups = {{group, {{"api", "api"}}}, {"Other", {{"web", "web"}}}};
  // Whether a text was painted, and cut with an ellipsis.
  struct Painted {
    bool shown = false, cut = false;
  };
  auto painted = [](const ui::harness::TestWindow& w, std::string_view text) {
    Painted p;
    for (const auto& op : w.window().scene().ops())
      if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout && t->layout->text == text) {
        p.shown = true;
        for (const auto& line : t->layout->lines) p.cut = p.cut || line.ellipsis;
      }
    return p;
  };
  struct Case {
    float width;
    bool group_shown;
  };
  for (const Case c : {Case{2400, true}, Case{440, false}}) {
    auto [window, view] = h.open<home::HomePage>(
        [&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); }, {c.width, 900});
    view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
    window.draw();
    ASSERT_TRUE(window.find("home-conversation-recent-r")) << c.width;
    const auto space = painted(window, "api");
    EXPECT_TRUE(space.shown) << c.width;
    EXPECT_FALSE(space.cut) << c.width;
    const auto group_text = painted(window, group);
    EXPECT_EQ(group_text.shown, c.group_shown) << c.width;
    EXPECT_FALSE(group_text.cut) << c.width;
    EXPECT_EQ(painted(window, "\u203a").shown, c.group_shown) << "the chevron goes with the group, " << c.width;
  }
}

// The documents space that no group offers goes by "Documents" where a row says where it lives,
// whatever the host calls it.
TEST_F(HomePageTest, ARowInTheDocumentsSpaceSaysDocuments) {
  auto lists = one_space_with_a_recent_conversation("notes", "brain");
  lists.space_groups = {{"Product", {{"api", "api"}}}, {"Spaces", {{"web", "web"}}}};
  auto [window, view] =
      h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); }, {1200, 900});
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
  window.draw();
  ASSERT_TRUE(window.find("home-conversation-recent-r"));
  EXPECT_TRUE(views_test::text_within(window, "home-conversation-recent-r").find("Documents") != std::string::npos)
      << views_test::text_within(window, "home-conversation-recent-r");
  EXPECT_EQ(views_test::text_within(window, "home-conversation-recent-r").find("notes"), std::string::npos);
}

// A waiting agent's detail line, short of room: its long last action gives its room first, and
// where it lives (group and space) stays whole; a request's place and title give way in step.
TEST_F(HomePageTest, ARowsPlaceOutlastsItsLastActionAndItsTitle) {
  const std::string group = "Platform and infrastructure services";
  auto lists = lists_from(
      R"({"spaces": [{"id": "api", "kind": "folder", "name": "api", "path": "/api", "tabCount": 0, "customIcon": false,
          "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}],
        "conversations": [)" +
      conversation("ask", "api", "blocked", true, 50,
                   R"(, "lastAction": "Bash vasdel send w-acme-api-login-fix-t1 \"Rate limits land after your fix; rebase on main when you push\"")") +
      R"(], "pulls": [{"spaceId": "api", "pullRequests": [)" + pull(104, "draft", 40) + R"(], "forge": "github"}]})");
  lists.space_groups = {{group, {{"api", "api"}}}, {"Other", {{"web", "web"}}}};
  // The painted texts that lie within a row, and whether each was cut.
  auto painted_in = [](const ui::harness::TestWindow& w, const std::string& row) {
    std::map<std::string, bool> out;
    const auto box = w.bounds(row);
    if (!box) return out;
    for (const auto& op : w.window().scene().ops())
      if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout && box->contains(t->origin + ui::Point{1, 1})) {
        bool cut = false;
        for (const auto& line : t->layout->lines) cut = cut || line.ellipsis;
        out[t->layout->text] = cut;
      }
    return out;
  };
  for (const float width : {2400.f, 760.f, 620.f}) {
    SCOPED_TRACE(width);
    auto [window, view] = h.open<home::HomePage>(
        [&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); }, {width, 900});
    view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
    window.draw();
    const auto waiting = painted_in(window, "home-conversation-ask");
    ASSERT_TRUE(waiting.contains(group));
    EXPECT_FALSE(waiting.at(group)) << "the group's name is whole";
    ASSERT_TRUE(waiting.contains("api"));
    EXPECT_FALSE(waiting.at("api"));
    const auto request = painted_in(window, "home-pr-https://github.com/acme/api/pull/104");
    ASSERT_TRUE(request.contains("Change 104"));
    if (width > 700) {
      // At the narrowest window's width both still fit.
      EXPECT_FALSE(request.at("Change 104"));
      ASSERT_TRUE(request.contains(group));
      EXPECT_FALSE(request.at(group));
    }
  }
}

TEST_F(HomePageTest, TheTitleLinksToTheHomePage) {
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {900, 600});
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data({}, true, cx); });
  window.draw();
  const auto title = window.bounds("crumb-0-Home");
  ASSERT_TRUE(title);
  window.mouse_move(title->center());
  window.mouse_down(title->center(), ui::MouseButton::Right);
  window.mouse_up(title->center(), ui::MouseButton::Right);
  EXPECT_TRUE(h.t.run_until([&] {
    window.draw();
    return window.find("menu-row-Open in new tab").has_value();
  }));
}

// A long host's Working section builds the rows near sight; the others stand in at their
// height, so the page keeps its length and scrolling brings them in without a gap.
// `rows` working conversations of one space, "w0" the newest.
home::HomeLists working_lists(int rows) {
  std::string conversations;
  for (int i = 0; i < rows; ++i)
    conversations += (i > 0 ? "," : "") + conversation("w" + std::to_string(i), "api", "working", true, 100000 - i);
  return lists_from(
      R"({"spaces": [{"id": "api", "kind": "folder", "name": "api", "path": "/api", "tabCount": 0, "customIcon": false,
          "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}],
        "conversations": [)" + conversations + R"(], "pulls": []})");
}

TEST_F(HomePageTest, ALongWorkingSectionBuildsTheRowsNearSight) {
  constexpr int kRows = 600;
  const auto lists = working_lists(kRows);
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1000, 800});
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
  const auto built = [&] {
    std::size_t n = 0;
    for (const auto& e : window.all())
      if (e.id.starts_with("home-conversation-w")) ++n;
    return n;
  };
  // Stand-ins first take a guessed height and ask for a render that measures them: the section
  // has its full height once the rows' own height stands in for the rest.
  const auto full_height = [&] {
    window.draw();
    const auto section = window.bounds("home-section-Working");
    const auto row = window.bounds("home-conversation-w0");
    return section && row && section->size.height > row->size.height * kRows;
  };
  ASSERT_TRUE(h.run_until(full_height)) << "the stand-ins keep the section's height";
  EXPECT_LT(built(), static_cast<std::size_t>(kRows) / 4) << "rows far out of sight were built";

  // Every step down shows rows from the top of the page area to its bottom, the last one at the end.
  const auto area = window.bounds("home-scroll");
  ASSERT_TRUE(area);
  const std::string last = "home-conversation-w" + std::to_string(kRows - 1);
  const auto rows_in_sight = [&] {
    window.draw();
    if (window.find(last)) return true;
    for (const auto& e : window.all())
      if (e.id.starts_with("home-conversation-w") && !e.culled && e.bounds.top() <= area->center().y &&
          e.bounds.bottom() >= area->center().y - 60)
        return true;
    return false;
  };
  for (int i = 0; i < 200 && !window.find(last); ++i) {
    window.scroll_pixels(area->center(), {0, -700});
    ASSERT_TRUE(h.run_until(rows_in_sight)) << "a gap in sight after " << i + 1 << " steps";
  }
  EXPECT_TRUE(window.find(last));
  EXPECT_FALSE(window.find("home-conversation-w0"));
  (void)window.save_png(VASDEL_BINARY_DIR "/views-home-long-working-end.png");
}

// So long a page shows where in it one is: the bar over the page's right edge, dragged from its
// top to its foot, takes the page from the first working row to the last.
TEST_F(HomePageTest, ALongPageIsCrossedByItsScrollbar) {
  constexpr int kRows = 400;
  const auto lists = working_lists(kRows);
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1000, 800});
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return window.find("home-conversation-w0").has_value();
  }));
  const auto area = window.bounds("home-scroll");
  const auto bar = window.bounds("home-scroll-scrollbar");
  ASSERT_TRUE(area);
  ASSERT_TRUE(bar) << "the long page shows its scrollbar";
  EXPECT_NEAR(bar->right(), area->right(), 0.5);
  const std::string last = "home-conversation-w" + std::to_string(kRows - 1);
  const float x = bar->center().x;
  window.drag({x, bar->top() + 2}, {x, bar->bottom() + 200});
  EXPECT_TRUE(h.run_until([&] {
    window.draw();
    return window.find(last).has_value() && !window.find("home-conversation-w0");
  })) << "the bar took the page to its last rows";
}

// The requests are named after the forges their links lead to, whatever a group's forge field
// says (a group without one reads as GitHub); merged and closed requests do not count.
TEST_F(HomePageTest, RequestsAreNamedAfterTheForgesOfTheirLinks) {
  const auto request = [](int number, std::string url, std::string status) {
    return R"({"number": )" + std::to_string(number) + R"(, "title": "Change", "url": ")" + url +
           R"(", "status": ")" + status + R"(", "branch": "change", "author": "ana", "updatedAt": 100})";
  };
  const std::string lab = "https://gitlab.com/acme/api/-/merge_requests/";
  const std::string hub = "https://github.com/acme/api/pull/";
  struct Case {
    const char* name;
    std::string groups;
    const char* section;
    const char* piece;
  };
  const std::vector<Case> cases = {
      {"GitLab links in a group without a forge field",
       R"({"spaceId": "api", "pullRequests": [)" + request(1, lab + "1", "open") + "]}", "home-section-Open merge requests",
       "1 open merge request"},
      {"GitLab links in a group that says GitHub",
       R"({"spaceId": "api", "forge": "github", "pullRequests": [)" + request(1, lab + "1", "open") + "," +
           request(2, lab + "2", "draft") + "]}",
       "home-section-Open merge requests", "2 open merge requests"},
      {"both forges' links in one group",
       R"({"spaceId": "api", "forge": "gitlab", "pullRequests": [)" + request(1, lab + "1", "open") + "," +
           request(2, hub + "2", "open") + "]}",
       "home-section-Open pull & merge requests", "2 open pull & merge requests"},
      {"a merged GitLab request beside an open GitHub one",
       R"({"spaceId": "api", "forge": "gitlab", "pullRequests": [)" + request(1, lab + "1", "merged") + "]}," +
           R"({"spaceId": "api", "forge": "github", "pullRequests": [)" + request(2, hub + "2", "open") + "]}",
       "home-section-Open pull requests", "1 open pull request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lists = lists_from(
        R"({"spaces": [{"id": "api", "kind": "folder", "name": "api", "path": "/api", "tabCount": 0, "customIcon": false,
            "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}],
          "conversations": [], "pulls": [)" +
        c.groups + "]}");
    auto [window, view] = h.open<home::HomePage>(
        [&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); }, {1200, 900});
    view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
    window.draw();
    EXPECT_TRUE(window.find(c.section));
    // The sub-line ends with the summary piece, after the day's label when the date could be read.
    bool piece = false;
    for (const auto& e : window.all()) piece = piece || e.text == c.piece || e.text.ends_with(std::string(" \u00b7 ") + c.piece);
    EXPECT_TRUE(piece) << c.piece;
  }
}

// Names from the host at any length: a space and a conversation named with 30 KB words reach the
// rows on one line, cut to what a row can show, and leave every row its height.
TEST_F(HomePageTest, LongNamesAreCutToOneLineOfTheirRows) {
  const std::string word(30 * 1024, 'W');
  const auto lists = lists_from(
      R"({"spaces": [{"id": "api", "kind": "folder", "name": ")" + word + R"(\nmore", "path": "/api", "tabCount": 0,
          "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}],
        "conversations": [)" +
      ::strings::replace_text(conversation("long", "api", "idle", false, 30), "Conversation long", word) + "," +
      conversation("short", "api", "idle", false, 20) + R"(], "pulls": []})");
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1200, 900});
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
  window.draw();

  const std::string shown(512, 'W');
  const auto labels = window.find_all_text(shown);
  ASSERT_GE(labels.size(), 3u) << "the title and the space label of each row";
  for (const auto& label : labels) EXPECT_LE(label.bounds.size.height, 24.0f);
  const auto long_row = window.find("home-conversation-long-r"), short_row = window.find("home-conversation-short-r");
  ASSERT_TRUE(long_row && short_row);
  EXPECT_FLOAT_EQ(long_row->bounds.size.height, short_row->bounds.size.height);
  h.save_both_themes(window, VASDEL_BINARY_DIR "/views-home-long-names");
}

// In a narrow window the two summary columns are narrow too: a request row keeps most of its width
// for the title, and its number stays whole on one line after the space's name.
TEST_F(HomePageTest, ARequestRowKeepsItsTitleAndNumberInANarrowColumn) {
  const auto lists = lists_from(
      R"({"spaces": [{"id": "api", "kind": "folder", "name": "api-gateway-service", "path": "/api", "tabCount": 0,
          "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}],
        "conversations": [)" +
      conversation("recent", "api", "idle", false, 20) + R"(],
        "pulls": [{"spaceId": "api", "pullRequests": [)" +
      ::strings::replace_text(pull(104, "draft", 1000), "Change 104", "Move the API to the new router") +
      R"(], "forge": "github"}]})");
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {440, 800});
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
  window.draw();
  const std::string url = "https://github.com/acme/api/pull/104";
  const auto row = window.bounds("home-pr-" + url);
  const auto number = window.bounds("home-pr-number-" + url);
  const auto label = window.find_text("#104 \u00b7 draft");
  ASSERT_TRUE(row && number && label);
  EXPECT_LE(number->right(), row->right());
  EXPECT_LE(label->bounds.size.height, 20.0f) << "the number is on one line";
  EXPECT_GE(number->left() - row->left(), row->size.width * 0.5f) << "the title keeps its room";
  // The update's time under the title is one line too, cut where the column ends.
  for (const auto& e : window.all())
    if (e.text.starts_with("Jan 1")) {
      EXPECT_LE(e.bounds.size.height, 20.0f) << e.text;
    }
  h.save_both_themes(window, VASDEL_BINARY_DIR "/views-home-request-row-narrow");
}

TEST_F(HomePageTest, AgentRowsShowTheLastActionAsToolAndDetail) {
  const auto lists = lists_from(
      R"({"spaces": [{"id": "api", "kind": "folder", "name": "api", "path": "/api", "tabCount": 0, "customIcon": false,
          "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}],
        "conversations": [)" +
      conversation("tests", "api", "working", true, 30, R"(, "lastAction": "Bash: npm test -- --grep timeout")") + "," +
      conversation("multi", "api", "working", true, 20, R"(, "lastAction": "Bash: cd a &&\nvasdel list")") + "," +
      conversation("moved-on", "api", "working", true, 10, R"(, "lastAction": "", "summary": "Wrote the plan")") +
      R"(], "pulls": []})");
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1200, 900});
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
  window.draw();

  // The tool reads as a chip beside its detail, never as the raw "Tool: detail" text.
  EXPECT_TRUE(window.find_text("npm test -- --grep timeout"));
  EXPECT_TRUE(window.find_text("Bash"));
  EXPECT_FALSE(window.find_text("\u00b7 Bash: npm test -- --grep timeout"));
  // A command's lines read as one; the program's own tool is marked apart from the rest.
  EXPECT_TRUE(window.find_text("cd a && "));
  EXPECT_TRUE(window.find_text("vasdel"));
  EXPECT_FALSE(window.find_text("Wrote the plan"));
  EXPECT_FALSE(window.find_text("\u00b7 Wrote the plan"));
  EXPECT_TRUE(window.find_text("\u00b7 "));
  h.save_both_themes(window, VASDEL_BINARY_DIR "/views-home-last-actions");
}

// A row's step count stands whole at the row's end in a narrow window, the long action cut before
// it; the details after the first missing one are not drawn.
TEST_F(HomePageTest, TheStepCountKeepsItsWidthAtTheRowsEnd) {
  const std::string steps =
      R"("steps": [{"text": "Read", "done": true, "current": false}, {"text": "Change", "done": false, "current": true}, {"text": "Test", "done": true, "current": false}])";
  const auto lists = lists_from(
      R"({"spaces": [{"id": "api", "kind": "folder", "name": "api", "path": "/api", "tabCount": 0, "customIcon": false,
          "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}],
        "conversations": [)" +
      ::strings::replace_text(conversation("tests", "api", "working", true, 30,
                                     R"(, "lastAction": "Bash: npm test -- --grep 'the session refresh after a timeout'")"),
                        R"("steps": [])", steps) +
      R"(], "pulls": []})");
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {420, 700});
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
  window.draw();
  const auto row = window.find("home-conversation-tests");
  const auto count = window.find_text("2/3");
  ASSERT_TRUE(row && count);
  EXPECT_LE(count->bounds.right(), row->bounds.right());
  EXPECT_GE(count->bounds.size.width, 18.0f) << "the count is not squeezed";
  h.save_both_themes(window, VASDEL_BINARY_DIR "/views-home-step-count-narrow");

  EXPECT_EQ(home::build_row_detail_text(h.app(), {"2/3", std::nullopt, "later"}).size(), 1u);
  EXPECT_TRUE(home::build_row_detail_text(h.app(), {std::nullopt, "later"}).empty());
}

TEST_F(HomePageTest, StatusGlyphsNameTheAgentAndItsStateWhenHovered) {
  const std::int64_t now = core::unix_millis(core::wall_now());
  auto lists = lists_from(
      R"({"spaces": [{"id": "api", "kind": "folder", "name": "api", "path": "/api", "tabCount": 0, "customIcon": false,
          "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}],
        "conversations": [)" +
      conversation("asks", "api", "blocked", true, now - 1000) + "," +
      conversation("queued", "api", "idle", true, now - 2000,
                   R"(, "waiting": {"kind": "queued", "command": "cargo build", "position": 2, "since": )" +
                       std::to_string(now - 125'000) + "}") +
      "," + conversation("gone", "api", "idle", false, now - 3000, R"(, "lostAt": 5)") + R"(],
        "pulls": []})");
  lists.conversations.edit()[0].seat = "codex:work";
  records::ShellAgent agent;
  agent.space_id = "api";
  agent.tab_id = "t1";
  agent.pane_id = "p1";
  agent.location = "1";
  agent.tool = "gemini";
  agent.activity = records::AgentActivity::Working;
  lists.shell_agents.push_back(agent);
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1200, 900});
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
  window.draw();

  struct Case {
    std::string glyph;
    std::string name;
    std::string phrase;
  };
  const Case cases[] = {
      {"home-glyph-asks", "Codex \u00b7 codex:work", "Needs you"},
      {"home-glyph-queued-r", "Claude Code \u00b7 claude:1", "Waiting for a build slot: cargo build (2nd in line, 2 min)"},
      {"home-glyph-gone-r", "Claude Code \u00b7 claude:1", "Lost: it stopped reporting"},
      {"home-glyph-p1", "Gemini CLI", "Working"},
  };
  for (const auto& c : cases) {
    const auto glyph = window.bounds(c.glyph);
    ASSERT_TRUE(glyph) << c.glyph;
    window.mouse_move(glyph->center());
    // Until the tooltip's delay has passed and it is drawn.
    h.run_until_drawn(window, [&] { return window.find_text(c.name) && window.find_text(c.phrase); });
    EXPECT_TRUE(window.find_text(c.name)) << c.glyph;
    EXPECT_TRUE(window.find_text(c.phrase)) << c.glyph;
    if (c.glyph == "home-glyph-queued-r") (void)window.save_png(VASDEL_BINARY_DIR "/views-home-status-tooltip.png");
    window.mouse_move({2, 2});
    // Until the tooltip is gone (the phrase alone may stand elsewhere on the page).
    ASSERT_TRUE(h.run_until_drawn(window, [&] { return !(window.find_text(c.name) && window.find_text(c.phrase)); }))
        << c.glyph;
  }
}

TEST_F(HomePageTest, EnterStartsOnceAndTheComposerIsKept) {
  h.host.route("PUT", "/api/attachments/{name}", [](const Request& r) {
    return Response::json(R"({"path": "/host/uploads/)" + r.params.at("name") + R"("})");
  });
  const fs::path file = fs::path(prefs).replace_extension("notes.txt");
  const fs::path picture = fs::path(prefs).replace_extension("shot.png");
  { std::ofstream(file) << "notes"; }
  { std::ofstream(picture) << "png"; }
  {
    state::HomePrefs saved;
    saved.draft = "  fix the login  ";
    saved.attachments = {file, "/nowhere/gone.txt", picture};
    ASSERT_TRUE(saved.save_to(prefs));
  }
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1000, 800});
  // A restored attachment whose file is gone is dropped.
  ASSERT_EQ(view.read(h.app()).attachments().size(), 2u);
  std::vector<views::page_event::StartTab> starts;
  views_test::PageEventRecorder heard(h.app(), view, [&](const views::PageEvent& e) {
    if (auto* start = std::get_if<views::page_event::StartTab>(&e.event)) starts.push_back(*start);
  });
  window.draw();
  ASSERT_TRUE(window.click("home-ask"));
  ASSERT_TRUE(h.run_until([&] { return !starts.empty(); }));
  // Both files are named in the prompt, the picture too, in the order they were attached.
  EXPECT_EQ(starts[0].prompt, "fix the login\n\nAttached files:\n- /host/uploads/" + file.filename().string() +
                                  "\n- /host/uploads/" + picture.filename().string());
  // The picture also goes with the start as an image.
  EXPECT_EQ(starts[0].files, std::vector<std::string>{"/host/uploads/" + picture.filename().string()});
  EXPECT_EQ(starts[0].kind, views::page_event::StartKind::Foreground);
  // The composer is tidied at once; the prefs keep what went out until the host started the tab,
  // then say so. A second start within the guard is ignored.
  EXPECT_EQ(view.read(h.app()).composer().read(h.app()).text(), "");
  EXPECT_TRUE(view.read(h.app()).attachments().empty());
  EXPECT_EQ(state::HomePrefs::load(prefs).draft, "  fix the login  ");
  ASSERT_TRUE(starts[0].answered);
  starts[0].answered(true, h.app());
  EXPECT_EQ(state::HomePrefs::load(prefs).draft, "");
  EXPECT_TRUE(state::HomePrefs::load(prefs).attachments.empty());
  view.read(h.app()).composer().update(h.app(), [](ui::kit::InputState& st, auto& cx) { st.set_text("again", cx); });
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.start_from_composer(window.window(), cx); });
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(starts.size(), 1u);
  fs::remove(file);
  fs::remove(picture);
}

TEST_F(HomePageTest, AFailedUploadKeepsTheComposerAndSaysWhy) {
  h.host.route("PUT", "/api/attachments/{name}", [](const Request&) { return Response::error(507, "disk full"); });
  const fs::path file = fs::path(prefs).replace_extension("data.bin");
  { std::ofstream(file) << "x"; }
  {
    state::HomePrefs saved;
    saved.draft = "look";
    saved.attachments = {file};
    ASSERT_TRUE(saved.save_to(prefs));
  }
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1000, 800});
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.start_from_composer(window.window(), cx); });
  ASSERT_TRUE(h.run_until([&] { return view.read(h.app()).composer_notice().has_value(); }));
  EXPECT_NE(view.read(h.app()).composer_notice()->find("disk full"), std::string::npos);
  EXPECT_EQ(view.read(h.app()).composer().read(h.app()).text(), "look");
  EXPECT_EQ(view.read(h.app()).attachments().size(), 1u);
  window.draw();
  EXPECT_TRUE(window.find("home-notice"));
  fs::remove(file);
}

// An attached file that went from this computer before the start is said as this computer's
// failure, in its own words, and nothing goes up to the host (not even the files before it).
TEST_F(HomePageTest, AnAttachmentGoneFromThisComputerIsSaidAsSuchAndNothingIsUploaded) {
  std::atomic<int> uploads = 0;
  h.host.route("PUT", "/api/attachments/{name}", [&](const Request& r) {
    ++uploads;
    return Response::json(R"({"path": "/host/uploads/)" + r.params.at("name") + R"("})");
  });
  const fs::path kept = fs::path(prefs).replace_extension("kept.txt");
  const fs::path gone = fs::path(prefs).replace_extension("gone.txt");
  { std::ofstream(kept) << "kept"; }
  { std::ofstream(gone) << "gone"; }
  {
    state::HomePrefs saved;
    saved.draft = "look";
    saved.attachments = {kept, gone};
    ASSERT_TRUE(saved.save_to(prefs));
  }
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1000, 800});
  ASSERT_EQ(view.read(h.app()).attachments().size(), 2u);
  fs::remove(gone);
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.start_from_composer(window.window(), cx); });
  ASSERT_TRUE(h.run_until([&] { return view.read(h.app()).composer_notice().has_value(); }));
  const std::string notice = *view.read(h.app()).composer_notice();
  EXPECT_TRUE(notice.starts_with("Could not read ")) << notice;
  EXPECT_NE(notice.find("gone.txt"), std::string::npos) << notice;
  EXPECT_EQ(uploads.load(), 0);
  EXPECT_EQ(view.read(h.app()).composer().read(h.app()).text(), "look");
  fs::remove(kept);
}

// The host went away after the composer's check: the tab does not start, and what went out comes
// back into the composer (before anything typed since), with a word of why; the prefs held it
// all along.
TEST_F(HomePageTest, AStartTheHostDidNotTakeGivesTheTextBack) {
  const fs::path file = fs::path(prefs).replace_extension("plan.txt");
  { std::ofstream(file) << "plan"; }
  {
    state::HomePrefs saved;
    saved.draft = "write the changelog";
    saved.attachments = {file};
    ASSERT_TRUE(saved.save_to(prefs));
  }
  h.host.route("PUT", "/api/attachments/{name}", [](const Request& r) {
    return Response::json(R"({"path": "/host/uploads/)" + r.params.at("name") + R"("})");
  });
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1000, 800});
  std::vector<views::page_event::StartTab> starts;
  views_test::PageEventRecorder heard(h.app(), view, [&](const views::PageEvent& e) {
    if (auto* start = std::get_if<views::page_event::StartTab>(&e.event)) starts.push_back(*start);
  });
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.start_from_composer(window.window(), cx); });
  ASSERT_TRUE(h.run_until([&] { return !starts.empty(); }));
  EXPECT_EQ(view.read(h.app()).composer().read(h.app()).text(), "");
  EXPECT_EQ(state::HomePrefs::load(prefs).draft, "write the changelog") << "kept while the host has not answered";
  view.read(h.app()).composer().update(h.app(), [](ui::kit::InputState& st, auto& cx) { st.set_text("and the notes", cx); });
  ASSERT_TRUE(starts[0].answered);
  starts[0].answered(false, h.app());
  EXPECT_EQ(view.read(h.app()).composer().read(h.app()).text(), "write the changelog\nand the notes");
  EXPECT_EQ(view.read(h.app()).attachments(), (std::vector<fs::path>{file}));
  ASSERT_TRUE(view.read(h.app()).composer_notice().has_value());
  EXPECT_NE(view.read(h.app()).composer_notice()->find("did not start"), std::string::npos);
  EXPECT_EQ(state::HomePrefs::load(prefs).draft, "write the changelog\nand the notes");
  window.draw();
  EXPECT_TRUE(window.find("home-notice"));
  fs::remove(file);
}

TEST_F(HomePageTest, AHostThatDoesNotAnswerStartsNothingAndKeepsTheText) {
  // A host nobody listens for: the first call fails and the connection is known not to answer.
  records::Host record;
  record.id = "gone";
  record.name = "gone";
  record.urls = {"http://127.0.0.1:1"};
  auto connection = remote::connection::build_api_client({}, record);
  ASSERT_FALSE(remote::connection::perform_request(*connection, "GET", "/api/server", std::nullopt, std::nullopt));
  ASSERT_TRUE(remote::connection::health(*connection).stuck);
  auto [window, view] =
      h.open<home::HomePage>([&](auto& cx) { return home::HomePage(connection, prefs, cx); }, {1000, 800});
  int starts = 0;
  views_test::PageEventRecorder heard(h.app(), view, [&](const views::PageEvent& e) {
    if (std::holds_alternative<views::page_event::StartTab>(e.event)) ++starts;
  });
  view.read(h.app()).composer().update(h.app(), [](ui::kit::InputState& st, auto& cx) { st.set_text("write the changelog", cx); });
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.start_from_composer(window.window(), cx); });
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(view.read(h.app()).composer().read(h.app()).text(), "write the changelog");
  ASSERT_TRUE(view.read(h.app()).composer_notice().has_value());
  EXPECT_NE(view.read(h.app()).composer_notice()->find("not answering"), std::string::npos);
  window.draw();
  EXPECT_TRUE(window.find("home-notice"));
}

}  // namespace

namespace {

// The picker's own button closes it again: the press on the button that closes the open picker (a
// press outside it) is not taken for a second click that opens it once more.
TEST_F(HomePageTest, ThePickersButtonClosesTheOpenPicker) {
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1000, 800});
  // The page shows its controls once it has settled, lists or none.
  ASSERT_TRUE(h.run_until([&] { return view.read(h.app()).settled(); }));
  window.draw();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(window.click("home-space-picker"));
    window.draw();
    ASSERT_TRUE(view.read(h.app()).picker_open());
    ASSERT_TRUE(window.click("home-space-picker"));
    window.draw();
    EXPECT_FALSE(view.read(h.app()).picker_open());
    EXPECT_FALSE(window.find("home-picker"));
  }
}

TEST_F(HomePageTest, ThePickerFiltersChoosesAndKeepsTheTarget) {
  ui::kit::init(h.app());  // the text input's key bindings
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1000, 800});
  home::HomeLists lists;
  lists.space_groups = {{"Product", {{"api", "api", 0, records::SpaceKind::Folder},
                                     {"login", "login-fix", 1, records::SpaceKind::Worktree}}},
                        {"Spaces", {{"notes", "notes", 0, records::SpaceKind::Brain}}}};
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
  // No choice yet: the first row of the first group.
  EXPECT_EQ(view.read(h.app()).effective_target(), "api");
  window.draw();
  ASSERT_TRUE(window.click("home-space-picker"));
  window.draw();
  ASSERT_TRUE(window.find("home-picker"));
  EXPECT_TRUE(window.find("pick-login"));
  window.type("zzz");
  window.draw();
  EXPECT_TRUE(window.find_text("No space matches."));
  window.key("enter");  // nothing matches: nothing changes
  EXPECT_EQ(view.read(h.app()).effective_target(), "api");
  for (int i = 0; i < 3; ++i) window.key("backspace");
  window.type("spaces\u00a0");  // a group's name, with a no-break space after it
  window.draw();
  EXPECT_TRUE(window.find("pick-notes"));
  EXPECT_FALSE(window.find("pick-api"));
  for (int i = 0; i < 7; ++i) window.key("backspace");
  window.type("LOGIN");
  window.draw();
  EXPECT_FALSE(window.find("pick-api"));
  EXPECT_TRUE(window.find("pick-login"));
  window.key("enter");
  EXPECT_EQ(view.read(h.app()).effective_target(), "login");
  EXPECT_FALSE(view.read(h.app()).picker_open());
  EXPECT_EQ(state::HomePrefs::load(prefs).target, "login");
  // Escape closes it, and what is typed next goes to the composer.
  ASSERT_TRUE(window.click("home-space-picker"));
  window.draw();
  ASSERT_TRUE(view.read(h.app()).picker_open());
  window.key("escape");
  window.draw();
  EXPECT_FALSE(view.read(h.app()).picker_open());
  window.type("x");
  EXPECT_EQ(view.read(h.app()).composer().read(h.app()).text(), "x");
  view.read(h.app()).composer().update(h.app(), [](ui::kit::InputState& st, auto& cx) { st.set_text("", cx); });
  // A press of any button outside the picker closes it.
  for (auto button : {ui::MouseButton::Right, ui::MouseButton::Middle, ui::MouseButton::Left}) {
    ASSERT_TRUE(window.click("home-space-picker"));
    window.draw();
    // A click on the button just after an outside press closed the picker counts as that press.
    if (!view.read(h.app()).picker_open()) {
      ASSERT_TRUE(window.click("home-space-picker"));
    }
    window.draw();
    ASSERT_TRUE(view.read(h.app()).picker_open());
    const auto picker = window.bounds("home-picker");
    ASSERT_TRUE(picker);
    window.click(ui::Point{picker->right() + 40, picker->top() + 10}, button);
    window.draw();
    EXPECT_FALSE(view.read(h.app()).picker_open()) << static_cast<int>(button);
  }
  // A target the lists no longer hold falls back to the first row.
  lists.space_groups[0].rows.pop_back();
  view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
  EXPECT_EQ(view.read(h.app()).effective_target(), "api");
}

// Many spaces: the rows keep their height and the list scrolls under the wheel, in a window too
// short for the whole picker (where it is shorter, under its button) as in a tall one.
TEST_F(HomePageTest, APickerOfManySpacesScrollsAndKeepsItsRowsHeight) {
  ui::kit::init(h.app());  // the text input's key bindings
  for (const ui::Size size : {ui::Size{1000, 800}, ui::Size{760, 600}}) {
    SCOPED_TRACE(size.height);
    auto [window, view] = h.open<home::HomePage>(
        [&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); }, size);
    home::HomeLists lists;
    for (int g = 0; g < 3; ++g) {
      home::SpacePickerGroup group{"Group " + std::to_string(g), {}};
      for (int i = 0; i < 30; ++i) {
        const std::string id = "s" + std::to_string(g) + "-" + std::to_string(i);
        group.rows.push_back({id, "space " + id, 0, records::SpaceKind::Folder});
      }
      lists.space_groups.push_back(std::move(group));
    }
    view.update(h.app(), [&](home::HomePage& p, auto& cx) { p.apply_home_data(lists, true, cx); });
    window.draw();
    ASSERT_TRUE(window.click("home-space-picker"));
    window.draw();
    const auto list = window.bounds("home-picker-list");
    const auto first = window.bounds("pick-s0-0");
    const auto second = window.bounds("pick-s0-1");
    ASSERT_TRUE(list && first && second);
    EXPECT_FLOAT_EQ(first->size.height, 30);
    EXPECT_FLOAT_EQ(second->top(), first->bottom());
    EXPECT_LE(list->size.height, 340.5f);
    EXPECT_LE(list->bottom(), size.height);
    // It hangs under its button, shorter where the window's foot is near, and leaves the button
    // in sight.
    const auto button = window.bounds("home-space-picker");
    const auto picker = window.bounds("home-picker");
    ASSERT_TRUE(button && picker);
    EXPECT_GE(picker->top(), button->bottom()) << "the picker covers its button";
    EXPECT_LE(picker->bottom(), size.height - 15.5f) << "the picker runs past the page's foot";
    window.scroll_lines(ui::Point{list->left() + 40, list->top() + 60}, ui::Point{0, -10});
    window.draw();
    const auto moved = window.bounds("pick-s0-0");
    ASSERT_TRUE(moved);
    EXPECT_LT(moved->top(), first->top() - 100) << "the wheel scrolls the list";
    EXPECT_TRUE(window.find("home-picker-scrollbar"));
    // A search typed after the scroll shows its best matches from the top of the list.
    window.type("s1-");
    window.draw();
    const auto match = window.bounds("pick-s1-0");
    const auto list_now = window.bounds("home-picker-list");
    ASSERT_TRUE(match && list_now);
    EXPECT_GE(match->top(), list_now->top() - 0.5f);
    EXPECT_LE(match->bottom(), list_now->top() + 80);
    // Enter chooses the first match, whatever keys went before it.
    window.key("down");
    window.key("down");
    window.key("enter");
    EXPECT_EQ(view.read(h.app()).effective_target(), "s1-0");
    EXPECT_FALSE(view.read(h.app()).picker_open());
  }
}

// The picker's search: a group named by the text keeps every row, the others keep the rows named
// by it, and a group without rows never shows; the text is trimmed and compared in lower case.
// A saved path stays while it names a file itself: a folder, a missing file and a link, even one
// to a file, are dropped.
TEST(HomeAttachments, SavedPathsKeptOnlyWhileTheyNameAFile) {
  test_support::TestFolder dir("vasdel-home-attachments");
  { std::ofstream(dir / "a.txt") << "a"; }
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "a.txt", dir / "to-file");
  fs::create_symlink(dir / "folder", dir / "to-folder");
  fs::create_symlink(dir / "gone.txt", dir / "to-nothing");
  struct Case {
    std::string name;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"a.txt", true}, {"folder", false}, {"missing.txt", false},
      {"to-file", false}, {"to-folder", false}, {"to-nothing", false},
  };
  std::vector<fs::path> saved;
  std::vector<fs::path> expected;
  for (const auto& c : cases) {
    saved.push_back(dir / c.name);
    if (c.kept) expected.push_back(dir / c.name);
  }
  EXPECT_EQ(home::HomePage::keep_existing_attachments(saved), expected);
}

TEST(HomePicker, GroupsAndRowsKeptForASearch) {
  using home::HomePage;
  records::IconAppearance lamp;
  lamp.color = "#ff8800";
  const home::SpacePickerGroup product{"Product Ä",
                                       {{"api", "API", 0, records::SpaceKind::Folder},
                                        {"login", "Login-fix", 1, records::SpaceKind::Worktree}},
                                       lamp};
  const home::SpacePickerGroup empty{"Spaces", {}};
  struct Case {
    std::string query;
    const home::SpacePickerGroup* group;
    std::vector<std::string> kept;  // the ids of the rows kept; empty: the group is dropped
  };
  const std::vector<Case> cases = {
      {"", &product, {"api", "login"}},
      {"", &empty, {}},
      {"product", &product, {"api", "login"}},  // the group's name: every row
      {"ä", &product, {"api", "login"}},        // lower-cased beyond ASCII
      {"login", &product, {"login"}},
      {"zzz", &product, {}},
  };
  for (const auto& c : cases) {
    const auto kept = HomePage::filter_target_group(c.query, *c.group);
    std::vector<std::string> ids;
    if (kept)
      for (const auto& r : kept->rows) ids.push_back(r.id);
    EXPECT_EQ(ids, c.kept) << "query '" << c.query << "' over " << c.group->name;
    EXPECT_EQ(kept.has_value(), !c.kept.empty());
    // What is kept is the same group, its icon with it.
    if (kept) {
      EXPECT_EQ(kept->appearance, c.group->appearance) << "query '" << c.query << "'";
    }
  }
}

TEST_F(HomePageTest, AttachPicksFilesOnlyOnce) {
  auto prompts = std::make_shared<ui::FakePathPrompts>();
  h.app().services().path_prompts = prompts;
  const fs::path file = fs::path(prefs).replace_extension("a.txt");
  { std::ofstream(file) << "a"; }
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1000, 800});
  ASSERT_TRUE(window.click("home-attach"));
  ASSERT_EQ(prompts->requests().size(), 1u);
  EXPECT_EQ(prompts->requests()[0].options.prompt, "Attach");
  EXPECT_FALSE(prompts->requests()[0].options.directories);
  // The same file twice and a folder: one chip.
  prompts->requests()[0].answer(std::vector<fs::path>{file, file, fs::temp_directory_path()});
  EXPECT_EQ(view.read(h.app()).attachments(), std::vector<fs::path>{file});
  window.draw();
  EXPECT_TRUE(window.find_text("TXT \u00b7 1 B"));
  ASSERT_TRUE(window.click("home-unattach-0"));
  EXPECT_TRUE(view.read(h.app()).attachments().empty());
  EXPECT_TRUE(state::HomePrefs::load(prefs).attachments.empty());
  fs::remove(file);
}

// Picked or dropped paths are taken by their own entries: a link, to a file, to a folder or to
// nothing, is left out like a folder, and the files beside it are attached.
TEST_F(HomePageTest, PickedAndDroppedLinksAreLeftOut) {
  const fs::path dir = fs::path(prefs).replace_extension("links");
  fs::create_directories(dir / "folder");
  { std::ofstream(dir / "a.txt") << "a"; }
  fs::create_symlink(dir / "a.txt", dir / "to-file.txt");
  fs::create_symlink(dir / "folder", dir / "to-folder");
  fs::create_symlink(dir / "gone.txt", dir / "dangling.txt");
  auto prompts = std::make_shared<ui::FakePathPrompts>();
  h.app().services().path_prompts = prompts;
  auto [window, view] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                               {1000, 800});
  ASSERT_TRUE(window.click("home-attach"));
  ASSERT_EQ(prompts->requests().size(), 1u);
  prompts->requests()[0].answer(
      std::vector<fs::path>{dir / "to-folder", dir / "to-file.txt", dir / "dangling.txt", dir / "folder", dir / "a.txt"});
  EXPECT_EQ(view.read(h.app()).attachments(), std::vector<fs::path>{dir / "a.txt"});
  window.draw();
  const auto box = window.bounds("home-composer");
  ASSERT_TRUE(box);
  { std::ofstream(dir / "b.txt") << "b"; }
  window.drop_files({box->origin.x + 20, box->origin.y + 20},
                    {(dir / "to-file.txt").string(), (dir / "b.txt").string(), (dir / "to-folder").string()});
  EXPECT_EQ(view.read(h.app()).attachments(), (std::vector<fs::path>{dir / "a.txt", dir / "b.txt"}));
  EXPECT_EQ(state::HomePrefs::load(prefs).attachments, (std::vector<fs::path>{dir / "a.txt", dir / "b.txt"}));
  fs::remove_all(dir);
}

}  // namespace

namespace {

TEST(HomeRows, NumberLabelsAndRecentDetails) {
  struct Request {
    std::string url;
    records::PullRequestStatus status;
    std::string label;
  };
  const Request requests[] = {
      {"https://gitlab.example.com/acme/api/-/merge_requests/57", records::PullRequestStatus::Open, "!57"},
      {"https://git.internal/acme/api/-/merge_requests/57", records::PullRequestStatus::Draft, "!57 \u00b7 draft"},
      {"https://github.com/acme/api/pull/57", records::PullRequestStatus::Draft, "#57 \u00b7 draft"},
      {"https://github.com/acme/api/pull/57", records::PullRequestStatus::Merged, "#57"},
  };
  for (const auto& r : requests) {
    records::PullRequestSummary pr;
    pr.number = 57;
    pr.url = r.url;
    pr.status = r.status;
    EXPECT_EQ(home::request_number_label(pr), r.label) << r.url;
  }
  const std::int64_t now = 1765929600000;
  records::ConversationSummary c;
  c.last_activity_at = now - 5 * 60'000;
  EXPECT_EQ(home::recent_conversation_detail(c, now), "5m");
  c.steps.resize(3);
  c.steps[0].done = c.steps[2].done = true;
  EXPECT_EQ(home::recent_conversation_detail(c, now), "2/3 \u00b7 5m");
}

// The root view hands lists over only when the sidebar replaced one of them.
TEST(HomeListsStamp, ChangesWhenAListIsReplacedNotWhenItIsReread) {
  records::SpaceListing listing;
  listing.ungrouped.resize(2);
  std::vector<records::ConversationSummary> conversations(3);
  std::vector<records::ShellAgent> agents(1);
  std::vector<records::PullRequestGroup> pulls(1);
  std::vector<std::pair<std::string, std::vector<records::DocumentEntry>>> documents{{"w1", {{}, {}}}};
  auto stamp = [&](bool loaded = true) {
    return home::ListsStamp::of(&listing, conversations, agents, &pulls, documents, loaded);
  };
  const auto first = stamp();
  EXPECT_EQ(stamp(), first);
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"conversations fetched again", [&] { conversations = std::vector<records::ConversationSummary>(3); }},
      {"a space listing", [&] { listing = records::SpaceListing{{}, std::vector<records::SpaceSummary>(2), {}}; }},
      {"documents of a workspace", [&] { documents[0].second = std::vector<records::DocumentEntry>(2); }},
      {"agents", [&] { agents = std::vector<records::ShellAgent>(1); }},
  };
  for (const auto& c : cases) {
    const auto before = stamp();
    c.change();
    EXPECT_NE(stamp(), before) << c.what;
  }
  EXPECT_NE(stamp(false), stamp(true)) << "the loaded flag";
  EXPECT_NE(home::ListsStamp::of(&listing, conversations, agents, nullptr, documents, true), stamp()) << "requests gone";
}

}  // namespace

namespace {

// Two images pasted in one go, in the same millisecond, each get a file of their own.
TEST(HomeAttachments, ImagesPastedTogetherDoNotOverwriteEachOther) {
  const fs::path dir = fs::temp_directory_path() / ("vasdel-pasted-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const auto paths = home::clipboard_attachment_paths(
      ui::ClipboardItem{{ui::ClipboardImage{"png", "first"}, ui::ClipboardImage{"png", "second"}}}, dir, 1700000000000);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].filename(), "pasted-1700000000000.png");
  EXPECT_NE(paths[0], paths[1]);
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(paths[0]), "first");
  EXPECT_EQ(read(paths[1]), "second");
  fs::remove_all(dir);
}

TEST(HomeAttachments, ChipFactsAndSizeTexts) {
  struct Size {
    std::uint64_t bytes;
    const char* text;
  };
  for (const auto& c : {Size{0, "0 B"}, Size{1023, "1023 B"}, Size{1024, "1 KB"}, Size{1535, "1 KB"}, Size{1536, "2 KB"},
                        Size{1048575, "1024 KB"}, Size{1048576, "1.0 MB"}, Size{5452595, "5.2 MB"}})
    EXPECT_EQ(home::attachment_size_text(c.bytes), c.text) << c.bytes;

  const fs::path dir = fs::temp_directory_path() / ("vasdel-chips-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  { std::ofstream(dir / "notes.Md") << std::string(1023, 'x'); }
  struct Case {
    fs::path path;
    bool image;
    const char* kind;
    const char* detail;
  };
  const Case cases[] = {
      {dir / "photo.JPEG", true, "JPEG", "JPEG"},
      {dir / "notes.Md", false, "MD", "MD \u00b7 1023 B"},
      {dir / ".profile", false, "File", "File"},
      {dir / "Makefile", false, "File", "File"},
      {dir / "report.pdf", false, "PDF", "PDF"},  // gone since it was attached: no size
      {dir / "archive.", false, "File", "File"},
      {dir / "shot.webp", true, "WEBP", "WEBP"},
      {dir / "bilan.\u00c9t\u00e9", false, "\u00c9T\u00c9", "\u00c9T\u00c9"},  // cased beyond ASCII
  };
  for (const auto& c : cases) {
    const auto f = home::attachment_facts(c.path);
    EXPECT_EQ(f.name, c.path.filename().string());
    EXPECT_EQ(f.image, c.image) << c.path;
    EXPECT_EQ(f.kind_label, c.kind) << c.path;
    EXPECT_EQ(f.detail, c.detail) << c.path;
  }
  fs::remove_all(dir);
}

struct HomeComposerTest : HomePageTest {
  // In the test's folder, beside the page's file and what it keeps of pasted pictures.
  fs::path dir = folder / "composer";
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<home::HomePage>> view;
  void SetUp() override {
    fs::create_directories(dir);
    ui::kit::init(h.app());  // the text input's key bindings
  }
  // The page under the kit's root, as in the window (the preview is one of its dialogs).
  void open() {
    auto rooted = h.open_in_root<home::HomePage>(
        [&](auto& cx) { return home::HomePage(views::host_api(h.app()), prefs, cx); }, {1000, 800});
    view = rooted.view;
    window.emplace(std::move(rooted.window));
    view->update(h.app(), [](home::HomePage& p, auto& cx) { p.apply_home_data({}, true, cx); });
    window->draw();
  }
  const home::HomePage& page() { return view->read(h.app()); }
  std::string composer_text() { return page().composer().read(h.app()).text(); }
  // A 1×1 PNG, as an image on the clipboard.
  static ui::ClipboardItem png_item() {
    static constexpr unsigned char kPng[] = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 31, 21, 196, 137, 0, 0, 0, 13, 73, 68, 65, 84, 120, 156, 99, 136, 234, 185, 243, 31, 0, 5, 200, 2, 194, 217, 184, 55, 101, 0, 0, 0, 0, 73, 69, 78, 68, 174, 66, 96, 130};
    return ui::ClipboardItem{{ui::ClipboardImage{"png", std::string(reinterpret_cast<const char*>(kPng), sizeof kPng)}}};
  }
  // Two small files of the user's to drop on the composer.
  std::pair<fs::path, fs::path> write_notes_and_data() {
    const fs::path notes = dir / "notes.txt", data = dir / "data.json";
    { std::ofstream(notes) << "notes!"; }
    { std::ofstream(data) << "{}"; }
    return {notes, data};
  }
  // Ctrl-V in the composer with `item` on the clipboard.
  void paste(ui::ClipboardItem item) {
    h.app().clipboard().write(std::move(item));
    window->draw();
    ASSERT_TRUE(window->click("home-prompt"));
    window->draw();
    window->key("ctrl-v");
    window->draw();
  }
};

// A copied file (its address with an escaped blank), an image and a file drop become chips; a
// text that is not all files pastes as text; the remove badge deletes a pasted image's copy and
// never the user's own file; clearing the composer takes the pasted copies with it once an undo
// can no longer bring them back.
TEST_F(HomeComposerTest, PastedAndDroppedFilesBecomeChipsAndPastedCopiesGoWithThem) {
  const fs::path own = dir / "build log.txt";
  { std::ofstream(own) << "hello"; }
  const fs::path other = dir / "plan.pdf";
  { std::ofstream(other) << std::string(2048, 'p'); }
  open();

  // In the picker's search field a copied file is text like any other.
  view->update(h.app(), [&](home::HomePage& p, auto& cx) {
    home::HomeLists lists;
    lists.space_groups = {{"Product", {{"api", "api", 0, records::SpaceKind::Folder}}}};
    p.apply_home_data(lists, true, cx);
  });
  window->draw();
  ASSERT_TRUE(window->click("home-space-picker"));
  window->draw();
  h.app().clipboard().write(ui::ClipboardItem::from_text(own.string()));
  window->key("ctrl-v");
  EXPECT_TRUE(page().attachments().empty());
  window->key("escape");
  window->draw();
  EXPECT_FALSE(page().picker_open());

  paste(ui::ClipboardItem::from_text("just words\n" + own.string()));
  EXPECT_TRUE(page().attachments().empty());
  EXPECT_EQ(composer_text(), "just words\n" + own.string());
  view->read(h.app()).composer().update(h.app(), [](ui::kit::InputState& st, auto& cx) { st.set_text("", cx); });

  std::string url = "file://" + own.string();
  url.replace(url.find(' '), 1, "%20");
  paste(ui::ClipboardItem::from_text("copy\n" + url + "\n"));
  ASSERT_EQ(page().attachments(), std::vector<fs::path>{own});
  EXPECT_EQ(composer_text(), "");

  // A 1×1 PNG from the clipboard is written beside "home.json" and attached.
  paste(png_item());
  ASSERT_EQ(page().attachments().size(), 2u);
  const fs::path pasted = page().attachments()[1];
  EXPECT_EQ(pasted.parent_path(), state::HomePrefs::pasted_folder(prefs));
  EXPECT_TRUE(pasted.filename().string().starts_with("pasted-")) << pasted;
  EXPECT_EQ(pasted.extension(), ".png");

  const auto composer = window->bounds("home-composer");
  ASSERT_TRUE(composer);
  window->drop_files({composer->origin.x + 40, composer->origin.y + 20}, {other.string(), dir.string()});
  window->draw();
  ASSERT_EQ(page().attachments(), (std::vector<fs::path>{own, pasted, other}));  // the folder is left out
  EXPECT_EQ(state::HomePrefs::load(prefs).attachments, page().attachments());

  EXPECT_TRUE(window->find("home-view-1"));  // the image as a thumbnail
  EXPECT_FALSE(window->find("home-view-0"));
  // Its ring reaches 4 beyond the 64 square on every side.
  const auto thumb = window->bounds("home-view-1");
  const auto ring = window->bounds("home-attachment-ring-1");
  ASSERT_TRUE(thumb && ring);
  EXPECT_FLOAT_EQ(thumb->size.width, 64);
  EXPECT_FLOAT_EQ(ring->origin.x, thumb->origin.x - 4);
  EXPECT_FLOAT_EQ(ring->origin.y, thumb->origin.y - 4);
  EXPECT_FLOAT_EQ(ring->size.width, 72);
  EXPECT_FLOAT_EQ(ring->size.height, 72);
  EXPECT_TRUE(window->find_text("TXT \u00b7 5 B"));
  EXPECT_TRUE(window->find_text("PDF \u00b7 2 KB"));
  EXPECT_TRUE(window->find("home-clear"));
  (void)window->save_png(VASDEL_BINARY_DIR "/views-home-attachments.png");
  h.show_theme(*window, records::ThemeMode::Kind::Light);
  (void)window->save_png(VASDEL_BINARY_DIR "/views-home-attachments-light.png");

  // The thumbnail opens the preview; its remove badge takes the pasted copy with it (once no
  // undo can bring the card back).
  ASSERT_TRUE(window->click("home-view-1"));
  window->draw();
  EXPECT_TRUE(window->find("image-viewer-box"));
  EXPECT_TRUE(window->find("image-viewer-title"));
  window->key("escape");
  window->draw();
  ASSERT_TRUE(window->click("home-unattach-1"));
  window->draw();
  EXPECT_FALSE(window->find("image-viewer-box")) << "the badge over the thumbnail keeps its click";
  EXPECT_EQ(page().attachments(), (std::vector<fs::path>{own, other}));
  EXPECT_TRUE(fs::exists(pasted)) << "kept while Undo can still bring the card back";
  ASSERT_TRUE(window->click("home-unattach-0"));
  EXPECT_FALSE(fs::exists(pasted)) << "gone once the next removal leaves no undo for it";
  EXPECT_TRUE(fs::exists(own));  // the user's own file stays

  paste(png_item());
  ASSERT_EQ(page().attachments().size(), 2u);
  const fs::path second = page().attachments()[1];
  window->draw();
  ASSERT_TRUE(window->click("home-clear"));
  EXPECT_TRUE(page().attachments().empty());
  // The copy stays while an undo could bring it back; typing again lets it go.
  EXPECT_TRUE(fs::exists(second));
  ASSERT_TRUE(window->click("home-prompt"));
  window->type("x");
  EXPECT_FALSE(fs::exists(second));
  EXPECT_TRUE(fs::exists(other));
}

// The bin then Undo in the prompt brings the whole draft back, its files with its text, a pasted
// image's copy included; a draft of files alone comes back without any older text.
TEST_F(HomeComposerTest, UndoAfterTheBinBringsBackTheFilesWithTheText) {
  const fs::path notes = dir / "notes.txt";
  { std::ofstream(notes) << "notes!"; }
  open();
  struct Case {
    const char* name;
    const char* text;  // typed before the bin
  };
  for (const Case& c : {Case{"text and files", "please read this"}, Case{"files alone", ""}}) {
    SCOPED_TRACE(c.name);
    // Older text, typed and deleted: an undo must not bring it back in place of the draft.
    ASSERT_TRUE(window->click("home-prompt"));
    window->type("older");
    view->read(h.app()).composer().update(h.app(), [](ui::kit::InputState& st, auto& cx) { st.set_text("", cx); });
    window->drop_files(window->bounds("home-composer")->center(), {notes.string()});
    paste(png_item());
    ASSERT_EQ(page().attachments().size(), 2u);
    const auto draft = page().attachments();
    if (*c.text) window->type(c.text);
    window->draw();
    ASSERT_TRUE(window->click("home-clear"));
    window->draw();
    EXPECT_TRUE(page().attachments().empty());
    EXPECT_EQ(composer_text(), "");
    window->key("ctrl-z");
    window->draw();
    EXPECT_EQ(page().attachments(), draft);
    EXPECT_EQ(composer_text(), c.text);
    EXPECT_TRUE(fs::exists(draft[1])) << "the pasted image's copy is still there to send";
    EXPECT_TRUE(window->find("home-view-1"));
    EXPECT_EQ(state::HomePrefs::load(prefs).attachments, draft);
    // Cleared again for the next case, for good this time.
    ASSERT_TRUE(window->click("home-clear"));
    window->type("y");
    view->read(h.app()).composer().update(h.app(), [](ui::kit::InputState& st, auto& cx) { st.set_text("", cx); });
    EXPECT_FALSE(fs::exists(draft[1]));
  }
}

// A card taken off with its × comes back where it stood with Ctrl+Z, the typed text untouched; the
// next Ctrl+Z is the prompt's own again. Typing after the × lets the card go for good.
TEST_F(HomeComposerTest, UndoAfterACardsCrossBringsTheCardBackAndKeepsTheText) {
  const auto [notes, data] = write_notes_and_data();
  open();
  ASSERT_TRUE(window->click("home-prompt"));
  window->drop_files(window->bounds("home-composer")->center(), {notes.string(), data.string()});
  window->type("please read these");
  window->draw();
  ASSERT_EQ(page().attachments(), (std::vector<fs::path>{notes, data}));

  for (const char* cross : {"home-unattach-0", "home-unattach-1"}) {
    SCOPED_TRACE(cross);
    ASSERT_TRUE(window->click(cross));
    window->draw();
    ASSERT_EQ(page().attachments().size(), 1u);
    window->key("ctrl-z");
    window->draw();
    EXPECT_EQ(page().attachments(), (std::vector<fs::path>{notes, data}));
    EXPECT_EQ(composer_text(), "please read these");
    EXPECT_EQ(state::HomePrefs::load(prefs).attachments, page().attachments());
  }
  // Nothing more of the cards to take back: the prompt's undo has the text's steps again.
  window->key("ctrl-z");
  window->draw();
  EXPECT_NE(composer_text(), "please read these");
  EXPECT_EQ(page().attachments().size(), 2u);

  view->read(h.app()).composer().update(h.app(), [](ui::kit::InputState& st, auto& cx) { st.set_text("", cx); });
  window->type("again");
  window->draw();
  ASSERT_TRUE(window->click("home-unattach-1"));
  window->type("!");
  window->key("ctrl-z");
  window->draw();
  EXPECT_EQ(page().attachments(), std::vector<fs::path>{notes}) << "typed over: the card stays gone";

  // A pasted image's card brought back still has its picture: the copy is our only one.
  view->read(h.app()).composer().update(h.app(), [](ui::kit::InputState& st, auto& cx) { st.set_text("", cx); });
  paste(png_item());
  ASSERT_EQ(page().attachments().size(), 2u);
  const fs::path pasted = page().attachments()[1];
  ASSERT_TRUE(window->click("home-unattach-1"));
  window->draw();
  window->key("ctrl-z");
  window->draw();
  ASSERT_EQ(page().attachments(), (std::vector<fs::path>{notes, pasted}));
  EXPECT_TRUE(fs::exists(pasted)) << "the card came back without its image";
}

// Ctrl+Z right after pasting an image takes the pasted card away (its copy with it) and keeps the
// typed text and the dropped cards; once typing follows the paste, Ctrl+Z is the typing's again.
TEST_F(HomeComposerTest, UndoAfterAPasteTakesThePastedCardAndKeepsTheText) {
  const auto [notes, data] = write_notes_and_data();
  open();
  ASSERT_TRUE(window->click("home-prompt"));
  window->type("please read these");
  window->drop_files(window->bounds("home-composer")->center(), {notes.string(), data.string()});
  paste(png_item());
  ASSERT_EQ(page().attachments().size(), 3u);
  const fs::path pasted = page().attachments()[2];

  window->key("ctrl-z");
  window->draw();
  EXPECT_EQ(composer_text(), "please read these");
  EXPECT_EQ(page().attachments(), (std::vector<fs::path>{notes, data}));
  EXPECT_FALSE(window->find("home-view-2"));
  EXPECT_FALSE(fs::exists(pasted)) << "no card names the pasted copy any more";
  EXPECT_EQ(state::HomePrefs::load(prefs).attachments, page().attachments());
  // The paste is undone once; the next Ctrl+Z is the prompt's own.
  window->key("ctrl-z");
  window->draw();
  EXPECT_NE(composer_text(), "please read these");
  EXPECT_EQ(page().attachments(), (std::vector<fs::path>{notes, data}));

  // Typed after the paste: Ctrl+Z takes the typing, the pasted card stays.
  view->read(h.app()).composer().update(h.app(), [](ui::kit::InputState& st, auto& cx) { st.set_text("", cx); });
  paste(png_item());
  ASSERT_EQ(page().attachments().size(), 3u);
  const fs::path second = page().attachments()[2];
  window->type("!");
  window->key("ctrl-z");
  window->draw();
  EXPECT_EQ(composer_text(), "");
  EXPECT_EQ(page().attachments(), (std::vector<fs::path>{notes, data, second}));
  EXPECT_TRUE(fs::exists(second));
}

// A press in the composer's frame but off its prompt (the padding where removed chips stood, the
// room above the bottom bar) puts the keyboard in the prompt, so the letters typed next land there.
TEST_F(HomeComposerTest, APressInTheFrameOffThePromptTypesIntoThePrompt) {
  open();
  struct Case {
    const char* where;
    std::function<ui::Point(ui::Bounds, ui::Bounds)> at;  // the frame's and the prompt's bounds
  };
  const std::vector<Case> cases = {
      {"the top padding", [](ui::Bounds f, ui::Bounds) { return ui::Point{f.center().x, f.top() + 3}; }},
      {"the left padding", [](ui::Bounds f, ui::Bounds p) { return ui::Point{f.left() + 4, p.center().y}; }},
      {"under the prompt", [](ui::Bounds f, ui::Bounds p) { return ui::Point{f.center().x, p.bottom() + 2}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    view->read(h.app()).composer().update(h.app(), [](ui::kit::InputState& st, auto& cx) { st.set_text("", cx); });
    window->click(ui::Point{2, 2});  // the keyboard leaves the prompt
    window->draw();
    const auto frame = *window->bounds("home-composer");
    const auto prompt = *window->bounds("home-prompt");
    const auto point = c.at(frame, prompt);
    ASSERT_FALSE(prompt.contains(point)) << "the press is off the prompt";
    window->click(point);
    window->draw();
    window->type("Please summarise");
    window->draw();
    EXPECT_EQ(composer_text(), "Please summarise");
  }
}

constexpr std::string_view kChatOptions = R"({"defaultTool": "claude", "providers": [
    {"tool": "claude", "name": "Claude", "available": true, "models": [], "efforts": [], "chat": {"modes": []}},
    {"tool": "aider", "name": "Aider", "available": true, "models": [], "modelInput": "free"}],
  "seats": []})";

// The Terminal/Chat switch shows for an agent that offers chat and keeps the choice; the start
// button is off for a blank composer; the studio asks ("Ask") only once the host's agents are in.
TEST_F(HomeComposerTest, TheStartButtonsModeSwitchAndTheStudiosAsk) {
  std::atomic<bool> answer_options = true;
  h.host.route("GET", "/api/agent-options", [&](const Request&) {
    return answer_options ? Response::json(std::string(kChatOptions)) : Response::error(503, "starting up");
  });
  open();
  ASSERT_TRUE(h.run_until([&] { return page().agent_options().has_value(); }));
  window->draw();
  ASSERT_TRUE(window->find("home-view-Chat"));
  EXPECT_TRUE(window->find_text("Start agent"));
  EXPECT_FALSE(window->find("home-clear"));
  ASSERT_TRUE(window->click("home-view-Chat"));
  EXPECT_EQ(page().agent_pick()->mode, "chat");
  EXPECT_EQ(state::HomePrefs::load(prefs).agent->mode, "chat");
  window->draw();
  ASSERT_TRUE(window->click("home-view-Terminal"));
  EXPECT_EQ(page().agent_pick()->mode, std::nullopt);
  window->draw();
  (void)window->save_png(VASDEL_BINARY_DIR "/views-home-composer-chooser.png");

  // An agent without chat: no switch.
  state::AgentPick aider;
  aider.tool = "aider";
  aider.follows_default = false;
  view->update(h.app(), [&](home::HomePage& p, auto& cx) { p.store_agent_pick(aider, cx); });
  window->draw();
  EXPECT_FALSE(window->find("home-view-Chat"));
  EXPECT_TRUE(window->find("home-agent-picker"));

  // The studio: no space button, no chooser, "Ask", refused while the host has not named its
  // agents (here it answers with an error).
  const auto was = state::page_prefs::exchange_app_mode(records::AppMode::Studio);
  answer_options = false;
  std::vector<views::page_event::StartTab> starts;
  {
    auto [w2, v2] = h.open<home::HomePage>([&](auto& cx) { return home::HomePage(views::host_api(cx.app()), prefs, cx); },
                                           {1000, 800});
    views_test::PageEventRecorder heard(h.app(), v2, [&](const views::PageEvent& e) {
      if (auto* start = std::get_if<views::page_event::StartTab>(&e.event)) starts.push_back(*start);
    });
    v2.read(h.app()).composer().update(h.app(), [](ui::kit::InputState& st, auto& cx) { st.set_text("hello", cx); });
    w2.draw();
    EXPECT_TRUE(w2.find_text("Ask"));
    EXPECT_FALSE(w2.find("home-space-picker"));
    EXPECT_FALSE(w2.find("home-agent-picker"));
    v2.update(h.app(), [&](home::HomePage& p, auto& cx) { p.start_from_composer(w2.window(), cx); });
    ASSERT_TRUE(h.run_until_started_work_done());
    EXPECT_TRUE(starts.empty());
    // The guard was let go: once the host answers, the next ask goes out as a chat.
    v2.update(h.app(), [&](home::HomePage& p, auto& cx) {
      auto catalog = json::read<records::AgentOptionsCatalog>(kChatOptions);
      ASSERT_TRUE(catalog);
      p.store_agent_options(std::move(*catalog), cx);
      p.start_from_composer(w2.window(), cx);
    });
    ASSERT_TRUE(h.run_until([&] { return !starts.empty(); }));
    EXPECT_EQ(starts[0].space, std::nullopt);
    ASSERT_TRUE(starts[0].launch_options);
    EXPECT_EQ(json::write_compact(*starts[0].launch_options), R"({"mode":"chat"})");
  }
  (void)state::page_prefs::exchange_app_mode(was);
}

// Agent choices the host could not give are said where the switch and the pickers would be,
// with Retry; the typed text stays, and the choices come once the host answers.
TEST_F(HomeComposerTest, AgentChoicesThatFailAreSaidWithRetryAndTheTypedTextStays) {
  std::atomic<bool> fail = true;
  h.host.route("GET", "/api/agent-options", [&](const Request&) {
    return fail ? Response::error(503, "Service unavailable") : Response::json(std::string(kChatOptions));
  });
  open();
  const auto drawn = [&](const std::string& id) {
    return h.run_until([&] {
      window->draw();
      return window->find(id).has_value();
    });
  };
  ASSERT_TRUE(drawn("home-choices-failed"));
  EXPECT_TRUE(window->find_text("Could not load the agent choices: the host ran into an error (Service unavailable)."));
  EXPECT_FALSE(window->find("home-view-Chat"));
  EXPECT_FALSE(window->find("home-agent-picker"));
  ASSERT_TRUE(window->click("home-prompt"));
  window->draw();
  window->type("fix the login");
  window->draw();
  (void)window->save_png(VASDEL_BINARY_DIR "/views-home-composer-choices-failed.png");
  fail = false;
  ASSERT_TRUE(window->click("home-choices-failed-retry"));
  ASSERT_TRUE(drawn("home-agent-picker"));
  EXPECT_TRUE(window->find("home-view-Chat"));
  EXPECT_FALSE(window->find("home-choices-failed"));
  EXPECT_EQ(composer_text(), "fix the login");
}

}  // namespace
