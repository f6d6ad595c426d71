// The issues page in the harness over the fake host: rows and groups as handed over, the views
// and their counts, the search with the host's hits, the filter chips, the menus' changes, the
// board's drops, saved views, the keys, and what the user sees when the host refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "json/json.hpp"
#include "state/page_prefs.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/host_session.hpp"
#include "views/pages/issues/issues_keys.hpp"
#include "views/pages/issues/issues_page.hpp"
#include "support/answer_gate.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace issues_page_test {

namespace {

using namespace std::chrono;
using namespace views::pages::issues;
using records::IssueEntry;
using records::IssueStatus;

constexpr const char* kHost = R"({
  "issue-labels": {"w1": [
    {"id": "bug", "workspaceId": "w1", "name": "bug", "color": "#d73a4a", "isGroup": false},
    {"id": "api", "workspaceId": "w1", "name": "api", "color": "#0e8a16", "isGroup": false}]},
  "issues": {"w1": []}
})";

std::int64_t now() {
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

IssueEntry make(std::string id, std::string title, IssueStatus status, double position = 0) {
  IssueEntry e;
  e.id = id;
  e.identifier = "ACM-" + id;
  e.number = static_cast<std::uint64_t>(std::stoi(id));
  e.workspace_id = "w1";
  e.title = std::move(title);
  e.status = status;
  e.position = position;
  e.created_by = "owner";
  e.created_at = now() - 86'400'000LL * 5;
  e.updated_at = now() - 3'600'000LL * std::stoi(id);
  return e;
}

std::vector<IssueEntry> sample() {
  auto a = make("1", "Login fails on slow networks", IssueStatus::Todo, 1);
  a.priority = records::IssuePriority::High;
  a.label_ids = {"bug", "gone"};
  a.links = {records::IssueLink::Pr{"s1", 128, "https://github.com/acme/api/pull/128"}};
  auto b = make("2", "Rate limit the search endpoint", IssueStatus::Todo, 2);
  b.label_ids = {"api"};
  auto c = make("3", "Write the release notes", IssueStatus::InProgress, 1);
  c.created_by = "agent:claude";
  auto d = make("4", "Retire the old dashboard", IssueStatus::Backlog, 1);
  auto e = make("5", "Split the login page", IssueStatus::Done, 1);
  return {a, b, c, d, e};
}

// The issues as the root view hands them over: one shared list, none while not loaded.
std::shared_ptr<const std::vector<IssueEntry>> listed(std::optional<std::vector<IssueEntry>> issues) {
  return issues ? std::make_shared<const std::vector<IssueEntry>>(std::move(*issues)) : nullptr;
}

class IssuesPageTest : public ::testing::Test {
 protected:
  void open(std::string view = "active", ui::Size size = {1100, 720}) {
    ui::kit::init(h.app());
    ASSERT_TRUE(h.host.seed(kHost));
    auto rooted = h.open_in_root<IssuesPage>(
        [&](IssuesPage::Cx& cx) { return IssuesPage(view, views::host_api(h.app()), std::nullopt, cx); },
        size);
    page = rooted.view;
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    events.clear();  // a page opened again is heard afresh
    heard.emplace(h.app(), ui::AnyView(page), events);
  }
  void hand_over(std::optional<std::vector<IssueEntry>> issues = sample()) {
    page.update(h.app(), [&](IssuesPage& p, IssuesPage::Cx& cx) {
      p.set_workspace_views("w1", {}, cx);
      p.update_data({"w1"}, listed(std::move(issues)), {{"s1", "api"}}, std::nullopt, cx);
    });
    ASSERT_TRUE(h.run_until([&] { return !p().labels().empty(); }));
    draw();
  }
  const IssuesPage& p() { return page.read(h.app()); }
  // The host takes changes and moves but has not answered them yet: what is shown is the change
  // as made here (a refusal would put it back).
  void hold_changes() {
    h.host.route("PATCH", "/api/issues/{id}", [](const test_support::Request&) { return test_support::Response::hang(); });
    h.host.route("POST", "/api/issues/{id}/move", [](const test_support::Request&) { return test_support::Response::hang(); });
  }
  template <typename F>
  void act(F f) {
    page.update(h.app(), [&](IssuesPage& pg, IssuesPage::Cx& cx) { f(pg, cx); });
    draw();
  }
  ui::harness::TestWindow& w() { return *window; }
  // Runs what is already posted (not what waits on a timer or the host), then draws.
  void draw() {
    h.t.run_until_idle(milliseconds(0));
    w().draw();
  }
  bool shows(const std::string& id) {
    return h.run_until_shown(w(), id);
  }
  void click(const std::string& id) {
    ASSERT_TRUE(shows(id)) << id;
    ASSERT_TRUE(w().click(id)) << id;
    draw();
  }
  bool shows_text_starting(const std::string& prefix) {
    return h.run_until([&] {
      w().draw();
      for (const auto& e : w().all())
        if (e.text.starts_with(prefix)) return true;
      return false;
    });
  }
  template <typename E>
  std::vector<E> events_of() {
    std::vector<E> out;
    for (const auto& e : events)
      if (const auto* x = std::get_if<E>(&e.event)) out.push_back(*x);
    return out;
  }
  std::vector<test_support::SeenRequest> seen(std::string_view prefix) {
    std::vector<test_support::SeenRequest> out;
    for (auto& r : h.host.seen_requests())
      if ((r.method + " " + r.target).starts_with(prefix)) out.push_back(r);
    return out;
  }
  void save(const std::string& name) {
    draw();
    h.save_both_themes(w(), VASDEL_BINARY_DIR "/views-issues-" + name);
  }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<IssuesPage> page;
  std::optional<ui::View<ui::kit::Root>> root;
  std::vector<views::PageEvent> events;
  std::optional<views_test::PageEventRecorder> heard;
};

TEST_F(IssuesPageTest, BeforeTheHandOverNothingShowsThenTheActiveViewGroupsByStatus) {
  open("nope");
  draw();
  EXPECT_TRUE(w().find_text("Active"));
  EXPECT_FALSE(w().find("issues-empty"));
  EXPECT_FALSE(w().find("issues-scroll"));
  // Until the list comes the page says it is coming, and why when it does not.
  EXPECT_TRUE(w().find("issues-loading"));
  page.update(h.app(), [](IssuesPage& shown, IssuesPage::Cx& cx) {
    shown.set_issues_failure(std::string("the host's answer is larger than 32\u00a0MiB"), cx);
  });
  draw();
  EXPECT_TRUE(w().find_text("Could not load the issues: the host's answer is larger than 32\u00a0MiB."));
  EXPECT_TRUE(w().find("load-failed-retry"));
  EXPECT_FALSE(w().find("issues-loading"));
  hand_over();
  EXPECT_FALSE(w().find("load-failed")) << "a list shown replaces the failure";
  // The unknown id shows "Active": todo and in progress, in the status order.
  ASSERT_TRUE(shows("issues-group-status:in_progress"));
  ASSERT_TRUE(shows("issues-group-status:todo"));
  EXPECT_FALSE(w().find("issues-group-status:backlog"));
  EXPECT_LT(w().bounds("issues-group-status:in_progress")->origin.y, w().bounds("issues-group-status:todo")->origin.y);
  // Priority first (high before none), then the newer update.
  const auto row1 = w().bounds("issue-row-status:todo/1");
  const auto row2 = w().bounds("issue-row-status:todo/2");
  ASSERT_TRUE(row1 && row2);
  EXPECT_LT(row1->origin.y, row2->origin.y);
  EXPECT_EQ(row1->size.height, 44);
  EXPECT_TRUE(w().find_text("#128"));
  EXPECT_TRUE(w().find_text("Not reviewed"));
  EXPECT_TRUE(w().find_text("bug"));  // the known label only
  EXPECT_TRUE(w().find("issues-new-todo"));
  // The views' counts: Active 3, Backlog 1, All 5.
  EXPECT_TRUE(w().find_text("3"));
  save("list");
  // A click on a row opens the issue; one on its status button opens the menu instead.
  click("issue-row-status:todo/2");
  ASSERT_EQ(events_of<views::page_event::Open>().size(), 1u);
  click("issue-status-status:todo/1");
  EXPECT_TRUE(p().menu_slot().has_value());
  EXPECT_EQ(events_of<views::page_event::Open>().size(), 1u);
}

// In a narrow window a row's title keeps a readable start and its dates stay whole: the marks
// between them give way, each one whole, from the title's side.
// The root view may hand its data over as often as it likes: the same issues, spaces and names
// again (in a new list) change nothing and repaint nothing; any difference replaces all three.
TEST_F(IssuesPageTest, HandingOverTheSameDataAgainRepaintsNothing) {
  open();
  const auto issues = sample();
  hand_over(issues);
  std::size_t repaints = 0;
  auto counted = h.app().add_observer(page.id(), [&](ui::App&) { ++repaints; });
  const auto* held = p().issues();
  const auto give = [&](std::vector<IssueEntry> issues, std::vector<std::pair<std::string, std::string>> spaces) {
    page.update(h.app(), [&](IssuesPage& pg, IssuesPage::Cx& cx) {
      pg.update_data({"w1"}, listed(std::move(issues)), std::move(spaces), std::nullopt, cx);
    });
  };
  give(issues, {{"s1", "api"}});
  EXPECT_EQ(repaints, 0u);
  EXPECT_EQ(p().issues(), held) << "an equal list is dropped";
  auto changed = issues;
  changed[1].title = "Rate limit every endpoint";
  give(changed, {{"s1", "api"}});
  EXPECT_EQ(repaints, 1u);
  ASSERT_TRUE(p().issues());
  EXPECT_EQ((*p().issues())[1].title, "Rate limit every endpoint");
  give(changed, {{"s1", "api server"}});
  EXPECT_EQ(repaints, 2u) << "other spaces replace the data too";
}

TEST_F(IssuesPageTest, ANarrowRowKeepsItsTitleAndDatesAndDropsWholeMarks) {
  open("active", {400, 720});
  auto issues = sample();
  issues[0].title = "Login fails on slow networks when the proxy retries twice";
  issues[0].links.push_back(records::IssueLink::Branch{"s1", "fix/login-timeout-on-slow-networks"});
  issues[0].due_date = "2026-01-15";
  hand_over(issues);
  ASSERT_TRUE(shows("issue-row-status:todo/1"));
  const auto row = *w().bounds("issue-row-status:todo/1");
  const auto updated = w().bounds("issue-created-status:todo/1");
  ASSERT_TRUE(updated);
  EXPECT_LE(updated->origin.x + updated->size.width, row.origin.x + row.size.width);
  const auto inside_row = [&](const ui::Bounds& b) {
    return b.origin.y >= row.origin.y && b.origin.y + b.size.height <= row.origin.y + row.size.height;
  };
  bool title = false;
  for (const auto& e : w().all()) {
    if (e.text.starts_with("Login fails")) {
      title = true;
      EXPECT_GE(e.bounds.size.width, 96) << "the title is more than its ellipsis";
    }
    // A mark either stands whole on the row's line or has gone off it, never cut at the edge.
    if ((e.text == "bug" || e.text == "#128") && inside_row(e.bounds)) {
      EXPECT_GE(e.bounds.origin.x, row.origin.x) << e.text;
      EXPECT_LE(e.bounds.origin.x + e.bounds.size.width, updated->origin.x) << e.text << " reaches into the dates";
    }
  }
  EXPECT_TRUE(title);
}

// A narrow row keeps its title readable beside the "Not reviewed" badge: the badge is one of the
// marks that give way whole before the title is cut to its least, and wherever the row has room
// for it, it stands whole inside the marks' box and takes little more than its own width.
TEST_F(IssuesPageTest, TheNotReviewedBadgeGivesWayBeforeTheTitle) {
  open("active", {760, 600});
  const std::string title = "Write the release notes for the spring version of the desktop app";
  const std::string key = "status:in_progress/3";
  struct Seen {
    float title = 0;
    std::optional<ui::Bounds> badge, marks;
  };
  const auto look_at = [&](bool by_agent, float width) {
    auto issues = sample();
    issues[2].title = title;
    issues[2].created_by = by_agent ? "agent:claude" : "owner";
    hand_over(issues);
    w().resize({width, 600});
    draw();
    draw();
    Seen seen;
    for (const auto& e : w().all())
      if (e.text == title) seen.title = e.bounds.size.width;
    seen.badge = w().bounds("issue-unreviewed-" + key);
    seen.marks = w().bounds("issue-marks-" + key);
    return seen;
  };
  bool shown = false, gone = false;
  for (float width = 420; width <= 1100; width += 20) {
    SCOPED_TRACE(width);
    const Seen plain = look_at(false, width);
    const Seen marked = look_at(true, width);
    ASSERT_GT(plain.title, 0);
    ASSERT_TRUE(marked.badge && marked.marks);
    const bool on_line = marked.badge->top() < marked.marks->bottom() - 0.5f;
    if (!on_line) {
      gone = true;
      EXPECT_GE(marked.title, plain.title - 0.5f) << "a badge out of sight takes the title's room";
      continue;
    }
    shown = true;
    EXPECT_GE(marked.badge->left(), marked.marks->left() - 0.5f) << "the badge is cut";
    EXPECT_LE(marked.badge->right(), marked.marks->right() + 0.5f) << "the badge is cut";
    EXPECT_GE(marked.title, plain.title - marked.badge->size.width - 16) << "the title gave more than the badge's room";
  }
  EXPECT_TRUE(shown && gone) << "the widths tried reach both sides";
}

// A narrow row's marks give way whole, and the room they leave is the title's: a cut title reaches
// the first mark still shown, or the dates, with no blank room between.
TEST_F(IssuesPageTest, ACutTitleTakesTheRoomOfTheMarksThatGaveWay) {
  open("active", {1100, 720});
  const std::string title = "Show build times on the dashboard of every space, newest first";
  const std::string key = "status:todo/1";
  auto issues = sample();
  issues[0].title = title;
  issues[0].created_by = "agent:claude";
  issues[0].links.push_back(records::IssueLink::Branch{"s1", "feat/build-times"});
  issues[0].due_date = "2026-01-15";
  hand_over(issues);
  ASSERT_TRUE(shows("issue-row-" + key));
  const auto title_box = [&]() -> std::optional<ui::Bounds> {
    for (const auto& e : w().all())
      if (e.text == title) return e.bounds;
    return std::nullopt;
  };
  w().resize({3000, 720});
  draw();
  draw();
  ASSERT_TRUE(title_box());
  const float whole = title_box()->size.width;
  const std::vector<std::string> mark_ids = {"issue-unreviewed-", "issue-branch-", "issue-pr-"};
  bool cut = false, dropped = false;
  for (float width = 560; width <= 1400; width += 20) {
    SCOPED_TRACE(width);
    w().resize({width, 720});
    draw();
    draw();
    const auto shown = title_box();
    const auto marks = w().bounds("issue-marks-" + key);
    const auto dates = w().bounds("issue-created-" + key);
    ASSERT_TRUE(shown && marks && dates);
    // What the title meets first on its right: the first mark still on the line, else the dates.
    float next = dates->left();
    for (const auto& id : mark_ids) {
      const auto b = w().bounds(id + key);
      ASSERT_TRUE(b) << id;
      if (b->top() >= marks->bottom() - 0.5f) {
        dropped = true;
        continue;
      }
      next = std::min(next, b->left());
    }
    if (const auto label = w().find_text("bug"); label && label->bounds.top() < marks->bottom() - 0.5f)
      next = std::min(next, label->bounds.left());
    // The dates follow the marks at the marks' own gap, not the row's wider one.
    EXPECT_NEAR(dates->left() - marks->right(), 6, 0.5f) << "blank room between the marks and the dates";
    if (shown->size.width >= whole - 0.5f) continue;
    cut = true;
    // The row's gap after the title, nothing more, whether a mark or the dates come next.
    EXPECT_LE(next - shown->right(), 12 + 0.5f) << "a cut title leaves blank room before what follows it";
  }
  EXPECT_TRUE(cut && dropped) << "the widths tried reach both sides";
}

// The marks' box clips what pokes past it, so a request chip squeezed below its own width read
// "#10(" and a branch chip a lone icon with a sliver: at every width each chip stands inside the
// box, the number whole and the branch with the first letters of its name, or has gone to the
// box's unseen line.
TEST_F(IssuesPageTest, LinkChipsAreWholeOrGoneAtEveryWidth) {
  struct Case {
    const char* what;
    records::IssueLink link;
    const char* chip;
    const char* text;
    float least;  // how much of the text shows at the least; 0: all of it
  };
  const Case cases[] = {
      {"request", records::IssueLink::Pr{"s1", 1024, "https://github.com/acme/api/pull/1024"}, "issue-pr-", "#1024", 0},
      {"branch", records::IssueLink::Branch{"s1", "fix/login-timeout-on-slow-networks"}, "issue-branch-",
       "fix/login-timeout-on-slow-networks", 20},
  };
  open("active", {760, 720});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto issues = sample();
    issues[0].title = "Refactor the checkout flow so retries never charge a card twice";
    issues[0].links = {c.link};
    hand_over(issues);
    const std::string key = "status:todo/1";
    ASSERT_TRUE(shows("issue-row-" + key));
    bool shown = false, gone = false;
    for (float width = 380; width <= 760; width += 4) {
      SCOPED_TRACE(width);
      w().resize({width, 720});
      draw();
      draw();
      const auto marks = w().bounds("issue-marks-" + key);
      const auto chip = w().bounds(c.chip + key);
      ASSERT_TRUE(marks && chip);
      if (chip->top() >= marks->bottom() - 0.5f) {
        gone = true;
        continue;
      }
      shown = true;
      EXPECT_GE(chip->left(), marks->left() - 0.5f);
      EXPECT_LE(chip->right(), marks->right() + 0.5f);
      const auto text = w().find_text(c.text);
      ASSERT_TRUE(text);
      EXPECT_GE(text->bounds.left(), chip->left() - 0.5f);
      EXPECT_LE(text->bounds.right(), chip->right() + 0.5f) << "the text runs past its chip";
      if (c.least > 0) {
        EXPECT_GE(text->bounds.size.width, c.least) << "the name is cut to nothing";
      }
    }
    EXPECT_TRUE(shown && gone) << "the widths tried reach both sides";
  }
}

// A group header turns over what its section reads, and each view keeps its own groups' states.
TEST_F(IssuesPageTest, GroupHeadersFoldTheirGroupInTheirOwnView) {
  open();
  hand_over();
  const std::string key = "issues.active.todo";
  click("issues-group-status:todo");
  EXPECT_EQ(p().sections().open.at(key), false);
  EXPECT_FALSE(w().find("issue-row-status:todo/1"));
  click("issues-group-status:todo");
  EXPECT_EQ(p().sections().open.at(key), true);
  ASSERT_TRUE(shows("issue-row-status:todo/1"));
  // The same group in another view starts open and folds on its own.
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view("all", cx); });
  ASSERT_TRUE(shows("issue-row-status:todo/1"));
  click("issues-group-status:todo");
  EXPECT_EQ(p().sections().open.at("issues.all.todo"), false);
  EXPECT_EQ(p().sections().open.at(key), true);
}

// A frame that changes nothing takes the rows as they were grouped (the page can hold hundreds of
// thousands of issues); every change they are made from groups them again, and a period rule
// over the dates groups them again as the time moves on.
TEST_F(IssuesPageTest, FramesKeepTheGroupedRowsUntilWhatTheyAreMadeFromChanges) {
  open("all");
  hand_over();
  const auto kept = p().grouped(now());
  w().window().repaint();
  draw();
  EXPECT_EQ(p().grouped(now()), kept);
  // The same labels answered again (the watcher asks every minute) group nothing anew.
  const auto asked = seen("GET /api/issue-labels").size();
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.load_labels("w1", cx); });
  ASSERT_TRUE(h.run_until([&] { return seen("GET /api/issue-labels").size() > asked; }));
  ASSERT_TRUE(h.run_until_started_work_done());
  draw();
  EXPECT_EQ(p().grouped(now()), kept);
  // The test host has none of these issues and would refuse the status change, putting it back
  // before its row may be looked for.
  hold_changes();
  struct Case {
    const char* what;
    std::function<void(IssuesPage&, IssuesPage::Cx&)> change;
    std::string row;  // shown once the change is drawn
  };
  ui::Window& win = w().window();
  const Case cases[] = {
      {"a status changed", [&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_issue_status("2", IssueStatus::InReview, win, cx); },
       "issue-row-status:in_review/2"},
      {"new issues handed over",
       [](IssuesPage& pg, IssuesPage::Cx& cx) {
         auto issues = sample();
         issues.push_back(make("6", "Cache the avatars", IssueStatus::Todo, 3));
         pg.update_data({"w1"}, listed(std::move(issues)), {{"s1", "api"}}, std::nullopt, cx);
       },
       "issue-row-status:todo/6"},
      {"another grouping", [](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_grouping(state::issue_view::IssueGrouping::Priority, cx); },
       "issue-row-priority:high/1"},
      {"a search", [](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_search_text("release", cx); },
       "issue-row-priority:none/3"},
  };
  for (const auto& c : cases) {
    const auto before = p().grouped(now());
    act(c.change);
    EXPECT_NE(p().grouped(now()), before) << c.what;
    EXPECT_TRUE(shows(c.row)) << c.what;
  }

  // Issue 1 was updated an hour ago: a day later it leaves "updated in the past day".
  act([](IssuesPage& pg, IssuesPage::Cx& cx) {
    pg.set_search_text("", cx);
    pg.toggle_filter_value(state::issue_view::IssueFilterField::Updated, "day", cx);
  });
  const auto listed = [&](std::int64_t at) {
    for (const auto& g : p().grouped(at)->groups)
      for (const auto& r : g.rows)
        if (r.issue->id == "1") return true;
    return false;
  };
  const std::int64_t updated = p().issues()->front().updated_at;
  EXPECT_TRUE(listed(updated + kDayMs - 1'000));
  EXPECT_FALSE(listed(updated + kDayMs + 120'000));
  EXPECT_TRUE(listed(updated + kDayMs - 61'000));
}

// More issues than a frame groups, all in one status, their ids from `first` on.
std::vector<IssueEntry> many(int first, IssueStatus status) {
  std::vector<IssueEntry> out;
  for (std::size_t i = 0; i <= IssuesPage::kIssuesGroupedAtOnce; ++i) {
    const int id = first + static_cast<int>(i);
    out.push_back(make(std::to_string(id), "Issue " + std::to_string(id), status, static_cast<double>(i)));
  }
  return out;
}

// Many issues are grouped on another thread: the frame they land in shows the loading rows, and
// their rows follow; a change of the view meanwhile keeps the rows shown until the new ones are in,
// and the keys and the views' counts work over what is shown.
TEST_F(IssuesPageTest, ManyIssuesShowTheLoadingRowsUntilTheirGroupsAreMade) {
  open("all");
  auto issues = many(1, IssueStatus::Todo);
  issues.front().status = IssueStatus::InProgress;
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) {
    pg.set_workspace_views("w1", {}, cx);
    pg.update_data({"w1"}, listed(std::move(issues)), {{"s1", "api"}}, std::nullopt, cx);
  });
  EXPECT_TRUE(w().find("issues-loading")) << "the frame the issues land in groups none of them";
  EXPECT_FALSE(w().find("issues-empty"));
  ASSERT_TRUE(shows("issues-group-status:in_progress"));
  EXPECT_TRUE(w().find("issues-group-status:todo"));
  EXPECT_FALSE(w().find("issues-loading"));
  const std::string all_count = std::to_string(IssuesPage::kIssuesGroupedAtOnce + 1);
  EXPECT_TRUE(h.run_until_text_shown(w(), all_count)) << "the All view's count";

  // Another grouping: the status groups stay until the priority ones are made.
  const auto shown = p().shown_groups();
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_grouping(state::issue_view::IssueGrouping::Priority, cx); });
  EXPECT_EQ(p().shown_groups(), shown);
  EXPECT_TRUE(w().find("issues-group-status:todo"));
  ASSERT_TRUE(shows("issues-group-priority:none"));
  EXPECT_FALSE(w().find("issues-group-status:todo"));

  // The keys move over the rows shown; a search narrows them to its one match.
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.move_selection(true, cx); });
  ASSERT_TRUE(p().selected_row_key());
  EXPECT_EQ(group_key_of_row(*p().selected_row_key()), "none");
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_search_text("Issue 1999", cx); });
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !p().groups_pending() && p().selectable_rows().size() == 1; }));
  EXPECT_EQ(p().selectable_rows()[0].issue_id, "1999");
}

// While many issues are grouped anew, the columns shown keep the headings of the grouping they
// were made by (never the new grouping's words over the old cards); the new headings come with
// the new columns. Each step starts from the grouping the one before it chose.
struct Regrouping {
  state::issue_view::IssueGrouping to;
  std::vector<std::string> before;  // the headings of the grouping left
  std::vector<std::string> after;   // those of the grouping chosen
};
const std::vector<std::string> kStatusHeadings = {"Todo", "In progress"};
const std::vector<std::string> kSpaceHeadings = {"api", "No space"};
const std::vector<std::string> kPriorityHeadings = {"High", "No priority"};
const Regrouping kRegroupings[] = {
    {state::issue_view::IssueGrouping::Space, kStatusHeadings, kSpaceHeadings},
    {state::issue_view::IssueGrouping::Priority, kSpaceHeadings, kPriorityHeadings},
    {state::issue_view::IssueGrouping::Status, kPriorityHeadings, kStatusHeadings},
};

TEST_F(IssuesPageTest, ManyIssuesRegroupedKeepTheOldHeadingsOverTheOldColumns) {
  open("all");
  auto issues = many(1, IssueStatus::Todo);
  issues.front().status = IssueStatus::InProgress;
  issues.front().priority = records::IssuePriority::High;
  issues.front().links = {records::IssueLink::Pr{"s1", 128, "https://github.com/acme/api/pull/128"}};
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) {
    pg.set_workspace_views("w1", {}, cx);
    pg.set_layout(IssueLayout::Board, cx);
    pg.update_data({"w1"}, listed(std::move(issues)), {{"s1", "api"}}, std::nullopt, cx);
  });
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !p().groups_pending(); }));
  const auto headings_shown = [&](const std::vector<std::string>& titles, bool shown) {
    for (const auto& t : titles) EXPECT_EQ(w().find_text(t).has_value(), shown) << t;
  };
  headings_shown(kStatusHeadings, true);
  for (const auto& c : kRegroupings) {
    SCOPED_TRACE(std::string(state::issue_view::grouping_label(c.to)));
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_grouping(c.to, cx); });
    ASSERT_TRUE(p().groups_pending()) << "the new columns are still being made";
    headings_shown(c.before, true);
    headings_shown(c.after, false);
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !p().groups_pending(); }));
    headings_shown(c.after, true);
    headings_shown(c.before, false);
  }
}

// Another view tab opens at the start of its list, not at the place the last one was scrolled
// to, whether its rows are made in the frame or on another thread.
class IssuesViewTabTest : public IssuesPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(IssuesViewTabTest, AnotherViewOpensAtTheStartOfItsList) {
  const bool many_issues = GetParam();
  open("active");
  std::vector<IssueEntry> issues = many_issues ? many(1, IssueStatus::Todo) : std::vector<IssueEntry>{};
  for (int i = 0; i < 120; ++i)
    issues.push_back(make(std::to_string(9001 + i), "Issue", i % 2 ? IssueStatus::Backlog : IssueStatus::Todo));
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) {
    pg.set_workspace_views("w1", {}, cx);
    pg.update_data({"w1"}, listed(std::move(issues)), {{"s1", "api"}}, std::nullopt, cx);
  });
  ASSERT_TRUE(shows("issues-group-status:todo"));
  const auto list = w().bounds("issues-scroll");
  ASSERT_TRUE(list);
  w().scroll_pixels({list->origin.x + 100, list->origin.y + 100}, {0, -4000});
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !w().find("issues-group-status:todo"); }));
  struct Tab {
    const char* view;
    const char* first_heading;
  };
  for (const Tab& t : {Tab{"backlog", "issues-group-status:backlog"}, Tab{"all", "issues-group-status:todo"}}) {
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view(t.view, cx); });
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !p().groups_pending(); })) << t.view;
    EXPECT_TRUE(w().find(t.first_heading)) << t.view;
  }
}

INSTANTIATE_TEST_SUITE_P(FewAndMany, IssuesViewTabTest, ::testing::Bool());

// A card dropped on the board while many issues are grouped anew lands on the column it was
// dropped on: the columns shown are still those of the grouping left, and their keys are read by
// it, so the change or move is made and sent as usual.
using Grouping = state::issue_view::IssueGrouping;
using Ordering = state::issue_view::IssueOrdering;
struct DropWhileRegrouping {
  Grouping from, to;
  Ordering ordering;
  std::string issue, column;
  std::optional<std::string> before;
  std::string request, body;
};
const DropWhileRegrouping kDropsWhileRegrouping[] = {
    {Grouping::Status, Grouping::Priority, Ordering::Priority, "5", "in_progress", std::nullopt, "PATCH /api/issues/5",
     R"({"status":"in_progress"})"},
    {Grouping::Priority, Grouping::Space, Ordering::Priority, "6", "high", std::nullopt, "PATCH /api/issues/6",
     R"({"priority":"high"})"},
    {Grouping::Status, Grouping::Label, Ordering::Manual, "7", "todo", std::string("3"), "POST /api/issues/7/move",
     R"({"beforeId":"3","status":"todo"})"},
};

TEST_F(IssuesPageTest, ACardDroppedWhileManyIssuesAreRegroupedIsMovedWhereItWasDropped) {
  open("all");
  hold_changes();
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) {
    pg.set_workspace_views("w1", {}, cx);
    pg.set_layout(IssueLayout::Board, cx);
    pg.update_data({"w1"}, listed(many(1, IssueStatus::Todo)), {{"s1", "api"}}, std::nullopt, cx);
  });
  ui::Window& win = w().window();
  for (const auto& c : kDropsWhileRegrouping) {
    SCOPED_TRACE(c.request);
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) {
      pg.set_grouping(c.from, cx);
      pg.set_ordering(c.ordering, cx);
    });
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !p().groups_pending(); }));
    ASSERT_EQ(p().shown_groups()->grouping, c.from);
    // The new grouping is asked for, and the card dropped on a column of the one on screen.
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) {
      pg.set_grouping(c.to, cx);
      pg.drop_on_group(c.issue, c.column, c.before, win, cx);
    });
    ASSERT_TRUE(h.run_until([&] { return !seen(c.request).empty(); }));
    EXPECT_EQ(seen(c.request)[0].body, c.body);
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !p().groups_pending(); }));
    EXPECT_EQ(p().shown_groups()->grouping, c.to);
  }
  const auto& issues = *p().issues();
  EXPECT_EQ(issues.at(4).status, IssueStatus::InProgress);
  EXPECT_EQ(issues.at(5).priority, records::IssuePriority::High);
  EXPECT_EQ(issues.at(6).position, 1.5);
}

// What comes while many issues are still being grouped wins over them: their groups, made from
// a list the page no longer holds, are never shown.
struct Arrival {
  const char* what;
  std::function<void(IssuesPage&, ui::Window&, IssuesPage::Cx&)> arrive;
  std::string shown;          // the element that says the arrival is on the page
  bool first_groups_go = true;  // whether the first list's todo group goes with it
};
const Arrival kArrivals[] = {
    {"a newer list", [](IssuesPage& pg, ui::Window&, IssuesPage::Cx& cx) {
       pg.update_data({"w1"}, listed(many(5001, IssueStatus::InProgress)), {{"s1", "api"}}, std::nullopt, cx);
     }, "issues-group-status:in_progress"},
    {"an empty list", [](IssuesPage& pg, ui::Window&, IssuesPage::Cx& cx) {
       pg.update_data({"w1"}, listed(std::vector<IssueEntry>{}), {{"s1", "api"}}, std::nullopt, cx);
     }, "issues-empty"},
    {"no list, and why", [](IssuesPage& pg, ui::Window&, IssuesPage::Cx& cx) {
       pg.update_data({"w1"}, listed(std::nullopt), {{"s1", "api"}}, std::nullopt, cx);
       pg.set_issues_failure(std::string("the host refused the request"), cx);
     }, "load-failed-retry"},
    // The change is made while another thread may still read the issues: it is not lost.
    {"a status changed here", [](IssuesPage& pg, ui::Window& w, IssuesPage::Cx& cx) {
       pg.set_issue_status("1", IssueStatus::InReview, w, cx);
     }, "issue-row-status:in_review/1", false},
};

class IssuesArrivalTest : public IssuesPageTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(IssuesArrivalTest, WhatArrivesWhileManyIssuesAreGroupedWinsOverThem) {
  const Arrival& c = kArrivals[GetParam()];
  SCOPED_TRACE(c.what);
  open("all");
  // The host takes the change and answers with the issue as changed.
  auto taken = many(1, IssueStatus::Todo).front();
  taken.status = IssueStatus::InReview;
  h.host.route("PATCH", "/api/issues/{id}", [answer = json::write_compact(taken)](const test_support::Request&) {
    return test_support::Response::json(answer);
  });
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) {
    pg.set_workspace_views("w1", {}, cx);
    pg.update_data({"w1"}, listed(many(1, IssueStatus::Todo)), {{"s1", "api"}}, std::nullopt, cx);
  });
  ASSERT_TRUE(p().groups_pending());
  // The run over the first list ends with its groups handed back, after what arrives now.
  h.update_in_window(w(), page, [&](IssuesPage& pg, ui::Window& win, IssuesPage::Cx& cx) { c.arrive(pg, win, cx); });
  ASSERT_TRUE(h.run_until_started_work_done());
  const auto& shown = p().shown_groups();
  const bool first_taken = shown && std::ranges::any_of(shown->groups, [](const IssueGroup& g) {
    return g.key == "todo" && !g.rows.empty();
  });
  EXPECT_FALSE(c.first_groups_go && first_taken) << "groups made from what the page no longer holds";
  bool first_drawn = false;
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    first_drawn |= w().find("issues-group-status:todo").has_value();
    return w().find(c.shown).has_value();
  }));
  EXPECT_FALSE(c.first_groups_go && first_drawn);
  EXPECT_FALSE(w().find("issues-loading"));
}

INSTANTIATE_TEST_SUITE_P(Arrivals, IssuesArrivalTest, ::testing::Range<std::size_t>(0, std::size(kArrivals)));

TEST_F(IssuesPageTest, AStatusChangeIsShownAndAnnouncedAtOnceThenSentAlone) {
  open();
  hold_changes();
  hand_over();
  click("issue-status-status:todo/2");
  click("menu-row-In review");
  ASSERT_TRUE(h.run_until([&] { return !seen("PATCH /api/issues/2").empty(); }));
  EXPECT_EQ(seen("PATCH /api/issues/2")[0].body, R"({"status":"in_review"})");
  ASSERT_TRUE(shows("issue-row-status:in_review/2"));
  ASSERT_FALSE(events_of<views::page_event::IssueChanged>().empty());
  EXPECT_EQ(events_of<views::page_event::IssueChanged>()[0].entry.status, IssueStatus::InReview);
  // The same status again sends nothing.
  const auto sent = h.host.seen_requests().size();
  ui::Window& win = w().window();
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_issue_status("2", IssueStatus::InReview, win, cx); });
  EXPECT_EQ(h.host.seen_requests().size(), sent);
}

// A change of an issue the page does not list (a hand-over left it out meanwhile) is not announced
// before the host answers, and is sent all the same; the host's answer is then announced.
TEST_F(IssuesPageTest, AChangeOfAnIssueNotListedIsSentButNotAnnouncedFirst) {
  open();
  hold_changes();
  hand_over();
  const auto before = events_of<views::page_event::IssueChanged>().size();
  records::IssuePatch patch;
  patch.status = IssueStatus::Done;
  IssueEntry gone = p().issues()->at(0);
  gone.id = "99";
  ui::Window& win = w().window();
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.commit_issue_patch("99", patch, gone, win, cx); });
  EXPECT_EQ(events_of<views::page_event::IssueChanged>().size(), before);
  EXPECT_TRUE(h.run_until([&] { return !seen("PATCH /api/issues/99").empty(); }));
}

// The issues handed over are the sidebar's own list: a change made on the page shows there and
// leaves the sidebar's list as the host gave it until the host's answer comes back through it.
// Many issues are copied for it on another thread, the change standing over them meanwhile.
TEST_F(IssuesPageTest, AChangeHereLeavesTheListHandedOverAlone) {
  open();
  hold_changes();
  struct Case {
    const char* what;
    std::vector<IssueEntry> given;
  };
  const Case cases[] = {{"a few", sample()}, {"many", many(1, IssueStatus::Todo)}};
  ui::Window& win = w().window();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto handed = listed(c.given);
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) {
      pg.set_workspace_views("w1", {}, cx);
      pg.update_data({"w1"}, handed, {{"s1", "api"}}, std::nullopt, cx);
    });
    ASSERT_TRUE(h.run_until([&] { return !p().labels().empty() && !p().groups_pending(); }));
    ASSERT_EQ(p().issues(), handed.get());
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) {
      pg.set_issue_status("2", IssueStatus::InReview, win, cx);
      pg.set_issue_priority("2", records::IssuePriority::Urgent, win, cx);
    });
    const auto changed = [&] {
      const auto* issues = p().issues();
      const auto two = std::ranges::find(*issues, std::string("2"), &IssueEntry::id);
      return two != issues->end() && two->status == IssueStatus::InReview && two->priority == records::IssuePriority::Urgent;
    };
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return changed() && !p().groups_pending(); }));
    EXPECT_NE(p().issues(), handed.get());
    EXPECT_EQ(*handed, c.given);
    EXPECT_EQ(std::ranges::count(*p().issues(), IssueStatus(IssueStatus::InReview), &IssueEntry::status), 1);
  }
}

TEST_F(IssuesPageTest, ARefusedChangeGoesBackAndSaysWhy) {
  open();
  hand_over();
  const auto was = p().issues()->at(1).priority;
  struct Case {
    test_support::Response answer;
    const char* shown;
    records::IssuePriority priority;
  };
  const Case cases[] = {
      {test_support::Response::error(409, "the issue is locked"), "Issue change not saved: the issue is locked",
       records::IssuePriority::Urgent},
      {test_support::Response::json("{\"id\": 7"), "Issue change not saved: the host's answer could not be read.",
       records::IssuePriority::Low},
      {test_support::Response::error(503, "overloaded"), "Issue change not saved: the host ran into an error (overloaded).",
       records::IssuePriority::High},
  };
  for (const auto& c : cases) {
    h.host.route("PATCH", "/api/issues/{id}", [answer = c.answer](const test_support::Request&) { return answer; });
    ui::Window& win = w().window();
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_issue_priority("2", c.priority, win, cx); });
    EXPECT_TRUE(shows_text_starting(c.shown)) << c.shown;
    // The host kept the old priority: so does the page, and so is its holder told.
    EXPECT_EQ(p().issues()->at(1).priority, was) << c.shown;
    ASSERT_FALSE(events_of<views::page_event::IssueChanged>().empty());
    EXPECT_EQ(events_of<views::page_event::IssueChanged>().back().entry.priority, was) << c.shown;
    EXPECT_NE(was, c.priority);
  }
  // A card dropped on another column goes back to its own when the host refuses the move.
  h.host.route("PATCH", "/api/issues/{id}", [](const test_support::Request&) {
    return test_support::Response::error(500, "denied");
  });
  ui::Window& win = w().window();
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.drop_on_group("2", "in_progress", std::nullopt, win, cx); });
  ASSERT_TRUE(shows_text_starting("Issue change not saved: the host ran into an error (denied)."));
  EXPECT_EQ(p().issues()->at(1).status, IssueStatus::Todo);
  EXPECT_EQ(events_of<views::page_event::IssueChanged>().back().entry.status, IssueStatus::Todo);
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return static_cast<bool>(w().find("issue-row-status:todo/2")); }));
  EXPECT_FALSE(w().find("issue-row-status:in_progress/2"));
  // A search the host fails adds no hits; the local match still shows, under why the host's
  // search could not be made (the match is not all there may be), with Retry, which once the host
  // answers leaves the rows alone.
  const auto refuse_search = [&] {
    h.host.route("GET", "/api/issues/search", [](const test_support::Request&) {
      return test_support::Response::error(500, "index broken");
    });
  };
  refuse_search();
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_search_text("rate", cx); });
  ASSERT_TRUE(h.run_until([&] { return !seen("GET /api/issues/search").empty(); }));
  ASSERT_TRUE(shows_text_starting("Could not search the issues: the host ran into an error (index broken). "
                                  "The issues shown match by their titles only."));
  EXPECT_TRUE(w().find("issue-row-status:todo/2"));
  EXPECT_TRUE(p().search_hits().empty());
  h.host.route("GET", "/api/issues/search", [](const test_support::Request&) { return test_support::Response::json("[]"); });
  const auto asked_first = seen("GET /api/issues/search").size();
  click("issues-search-retry");
  ASSERT_TRUE(h.run_until([&] { return seen("GET /api/issues/search").size() > asked_first; }));
  ASSERT_TRUE(h.run_until_started_work_done());
  draw();
  EXPECT_FALSE(w().find("issues-search-failed"));
  EXPECT_TRUE(w().find("issue-row-status:todo/2"));
  refuse_search();
  // With nothing matching here, the page says the search could not be made, not that nothing
  // matched; Retry asks again, and once the host answers the empty result is told as such.
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_search_text("backoff", cx); });
  ASSERT_TRUE(shows_text_starting("Could not search the issues"));
  EXPECT_TRUE(w().find_text("The host ran into an error (index broken)."));
  EXPECT_FALSE(w().find_text("No issues found"));
  h.host.route("GET", "/api/issues/search", [](const test_support::Request&) { return test_support::Response::json("[]"); });
  const auto asked = seen("GET /api/issues/search").size();
  click("issues-search-retry");
  ASSERT_TRUE(h.run_until([&] { return seen("GET /api/issues/search").size() > asked; }));
  ASSERT_TRUE(shows_text_starting("No issues found"));
  EXPECT_FALSE(w().find_text("Could not search the issues"));
}

// Until the host has answered a search that nothing here matches, the page shows the rows coming:
// an empty result says nothing yet, and "No issues found" waits for the host's own.
TEST_F(IssuesPageTest, ASearchTheHostIsStillMakingIsNotCalledEmpty) {
  open();
  hand_over();
  test_support::AnswerGate gate;
  h.host.route("GET", "/api/issues/search", [held = gate.state()](const test_support::Request&) {
    test_support::AnswerGate::wait(*held);
    return test_support::Response::json("[]");
  });
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_search_text("backoff", cx); });
  ASSERT_TRUE(h.run_until([&] { return !seen("GET /api/issues/search").empty(); }));
  EXPECT_TRUE(shows("issues-loading"));
  EXPECT_FALSE(w().find_text("No issues found"));
  gate.release();
  ASSERT_TRUE(shows_text_starting("No issues found"));
  EXPECT_FALSE(w().find("issues-loading"));
  // A match among the titles shows at once, the host's search on its way or not.
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_search_text("rate", cx); });
  EXPECT_TRUE(shows("issue-row-status:todo/2"));
}

TEST_F(IssuesPageTest, SearchFiltersAtOnceAndAsksTheHostFromTwoCharacters) {
  open("all");
  hand_over();
  // One character asks nothing, now or once typing rests.
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_search_text("l", cx); });
  EXPECT_FALSE(p().search_started());
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_TRUE(seen("GET /api/issues/search").empty());
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_search_text(" login ", cx); });
  ASSERT_TRUE(h.run_until([&] { return !seen("GET /api/issues/search").empty(); }));
  EXPECT_EQ(seen("GET /api/issues/search")[0].target, "/api/issues/search?workspace=w1&q=login");
  ASSERT_TRUE(shows("issue-row-status:todo/1"));
  EXPECT_FALSE(w().find("issue-row-status:todo/2"));
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_search_text("zzz", cx); });
  ASSERT_TRUE(shows("issues-empty"));
  EXPECT_TRUE(w().find_text("No issues found"));
  EXPECT_FALSE(w().find("issues-empty-new"));

  // A word only the host knows, from an issue's description: nothing matches here, so the rows are
  // shown coming until the issue the host found joins the list.
  h.host.set_records("issues", R"({"w1": [{"id": "2", "identifier": "ACM-2", "title": "Rate limit the search endpoint"}]})");
  h.host.set_records("issue-details", R"({"2": {"content": "Use a token bucket per client.", "comments": [], "activity": []}})");
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_search_text("bucket", cx); });
  EXPECT_TRUE(w().find("issues-loading"));
  EXPECT_FALSE(w().find("issues-empty"));
  ASSERT_TRUE(shows("issue-row-status:todo/2"));
  EXPECT_EQ(p().search_hits(), (std::unordered_set<std::string>{"2"}));
  EXPECT_FALSE(w().find("issue-row-status:todo/1"));
}

// A rule's values are named one by one, in order: a loaded parent by its identifier, labels by
// their name, what the page does not hold by the field's fallback.
TEST_F(IssuesPageTest, FilterValuesAreNamedOneByOne) {
  open("all");
  hand_over();
  using state::issue_view::IssueFilterRule;
  struct Case {
    IssueFilterField field;
    std::vector<std::string> values, texts;
  };
  for (const auto& c : {Case{IssueFilterField::Parent, {"none", "2", "99"}, {"No parent", "ACM-2", "An issue"}},
                        Case{IssueFilterField::Label, {"bug", "none", "gone"}, {"bug", "No label", "A label"}},
                        Case{IssueFilterField::Status, {"todo", "done", "Urgent"}, {"Todo", "Done", "Urgent"}}}) {
    IssueFilterRule rule;
    rule.field = c.field;
    rule.values = c.values;
    EXPECT_EQ(p().describe_filter_values(rule), c.texts);
  }
}

TEST_F(IssuesPageTest, FilterChipsEditTheWorkingStateAndTheViewCanBeSavedAndDeleted) {
  open("all");
  hand_over();
  act([](IssuesPage& pg, IssuesPage::Cx& cx) {
    pg.toggle_filter_value(state::issue_view::IssueFilterField::Status, "todo", cx);
    pg.toggle_filter_value(state::issue_view::IssueFilterField::Status, "done", cx);
  });
  ASSERT_TRUE(shows("issues-chip-values-0"));
  EXPECT_TRUE(w().find_text("is any of"));
  EXPECT_TRUE(w().find_text("Todo, Done"));
  // Each segment holds its text 6 px in from either side.
  const auto op = w().find("issues-chip-op-0"), op_text = w().find_text("is any of");
  ASSERT_TRUE(op && op_text);
  EXPECT_NEAR(op_text->bounds.left() - op->bounds.left(), 6.0f, 0.5f);
  EXPECT_NEAR(op->bounds.right() - op_text->bounds.right(), 7.0f, 0.5f) << "6 px and the 1 px line";
  EXPECT_TRUE(w().find("issues-reset"));
  EXPECT_FALSE(w().find("issues-update"));  // a built-in view
  EXPECT_TRUE(w().find_text("2 issues hidden by filters"));
  save("filters");
  click("issues-chip-op-0");
  EXPECT_TRUE(w().find_text("is not"));
  ASSERT_FALSE(events_of<views::page_event::IssueViewsChanged>().empty());
  EXPECT_EQ(events_of<views::page_event::IssueViewsChanged>().back().key, "w1");

  act([](IssuesPage& pg, IssuesPage::Cx& cx) { ASSERT_TRUE(pg.submit_new_view("  Not   done  ", 1234, cx)); });
  ASSERT_EQ(p().views().saved.size(), 1u);
  EXPECT_EQ(p().views().saved[0].id, "v1234");
  EXPECT_EQ(p().views().saved[0].name, "Not done");
  EXPECT_FALSE(p().views().states.contains("all"));
  const auto opened = events_of<views::page_event::Open>();
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.back().location, views::PageLocation(views::page_location::Issues{"v1234"}));
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view("v1234", cx); });
  ASSERT_TRUE(shows("issues-view-not-done"));
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { EXPECT_FALSE(pg.submit_new_view("   ", 99, cx)); });
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.remove_saved_view("v1234", cx); });
  EXPECT_TRUE(p().views().saved.empty());
  EXPECT_EQ(events_of<views::page_event::Open>().back().location,
            views::PageLocation(views::page_location::Issues{"active"}));
}

std::vector<std::string> labels_of(const std::vector<views::menu::MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.is_separator() ? "-" : e.label);
  return out;
}

TEST_F(IssuesPageTest, TheViewMenusOfferWhatTheViewsStateAllows) {
  open("all");
  hand_over();
  using V = std::vector<std::string>;
  std::vector<views::menu::MenuEntry> entries;
  auto menu_of = [&](const std::string& id) {
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) {
      entries = pg.view_action_entries(state::issue_view::resolve_current_view(pg.views(), id), cx);
    });
    return labels_of(entries);
  };
  EXPECT_EQ(menu_of("all"), V{});
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_ordering(state::issue_view::IssueOrdering::Title, cx); });
  EXPECT_EQ(p().current_state().direction, state::issue_view::SortDirection::Ascending);
  EXPECT_EQ(menu_of("all"), V{"Reset view"});
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_direction(state::issue_view::SortDirection::Descending, cx); });
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_ordering(state::issue_view::IssueOrdering::Title, cx); });
  EXPECT_EQ(p().current_state().direction, state::issue_view::SortDirection::Ascending);
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { ASSERT_TRUE(pg.submit_new_view("Mine", 5, cx)); });
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view("v5", cx); });
  EXPECT_EQ(p().current_state().ordering, state::issue_view::IssueOrdering::Title);
  EXPECT_EQ(menu_of("v5"), (V{"Rename view\u2026", "-", "Delete view"}));
  // An edit of the saved view makes it modified: its menu offers the update and the reset, and
  // the update makes the edit its own.
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.toggle_property(IssueProperty::Agent, cx); });
  ASSERT_TRUE(shows("issues-update"));
  EXPECT_EQ(menu_of("v5"), (V{"Rename view\u2026", "Update view", "Reset view", "-", "Delete view"}));
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.update_view("v5", cx); });
  EXPECT_EQ(menu_of("v5"), (V{"Rename view\u2026", "-", "Delete view"}));
  EXPECT_FALSE(w().find("issues-update"));
  const auto& props = p().views().saved[0].state.properties;
  EXPECT_NE(std::ranges::find(props, IssueProperty::Agent), props.end());
  EXPECT_TRUE(p().views().states.empty());
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { EXPECT_TRUE(pg.submit_rename("v5", "  Mine  again ", cx)); });
  EXPECT_EQ(p().views().saved[0].name, "Mine again");
  // A rename of a view deleted meanwhile changes nothing but still hands the views on; a blank
  // name hands nothing on.
  struct Rename {
    const char* id;
    const char* typed;
    bool renamed;
    std::size_t events;
  };
  for (const Rename& r : {Rename{"v404", "Gone", false, 1}, Rename{"v5", "   ", false, 0}}) {
    SCOPED_TRACE(r.id);
    const auto before = events_of<views::page_event::IssueViewsChanged>().size();
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) { EXPECT_EQ(pg.submit_rename(r.id, r.typed, cx), r.renamed); });
    EXPECT_EQ(events_of<views::page_event::IssueViewsChanged>().size() - before, r.events);
    ASSERT_EQ(p().views().saved.size(), 1u);
    EXPECT_EQ(p().views().saved[0].name, "Mine again");
  }

  // A second click on "Display" closes its menu and opens nothing; the next one opens it again at
  // once, as the press that closed it counted for that one click only.
  click("issues-display");
  ASSERT_TRUE(p().menu_slot().has_value());
  click("issues-display");
  EXPECT_FALSE(p().menu_slot().has_value());
  click("issues-display");
  EXPECT_TRUE(p().menu_slot().has_value());

  // The options menu leaves out "Workspace" without workspace names, and "Branch" in studio mode.
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) { entries = pg.render_view_menu(cx); });
  EXPECT_EQ(labels_of(entries), (V{"Grouping", "Ordering", "-", "Show sub-issues", "Show empty groups", "Properties", "-",
                                   "Save as new view\u2026", "Rename view\u2026", "-", "Delete view"}));
  EXPECT_EQ(labels_of(entries[0].children),
            (V{"Status", "Priority", "Label", "Parent issue", "Space", "No grouping"}));
  EXPECT_EQ(labels_of(entries[5].children), (V{"Priority", "ID", "Status", "Labels", "Agent", "Branch", "Pull request",
                                               "Due date", "Created", "Updated"}));
  // A property's mark follows the view while the menu stays open.
  const auto& agent = entries[5].children[4];
  ASSERT_TRUE(agent.state_query);
  EXPECT_TRUE((*agent.state_query)(w().window()).checked);
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.toggle_property(IssueProperty::Agent, cx); });
  EXPECT_FALSE((*agent.state_query)(w().window()).checked);
  EXPECT_TRUE((*entries[5].children[0].state_query)(w().window()).checked);
  // So do the two toggles.
  ASSERT_TRUE(entries[3].state_query && entries[4].state_query);
  const bool subs = (*entries[3].state_query)(w().window()).checked;
  EXPECT_FALSE((*entries[4].state_query)(w().window()).checked);
  act([](IssuesPage& pg, IssuesPage::Cx& cx) {
    pg.toggle_show_sub_issues(cx);
    pg.toggle_show_empty_groups(cx);
  });
  EXPECT_NE((*entries[3].state_query)(w().window()).checked, subs);
  EXPECT_TRUE((*entries[4].state_query)(w().window()).checked);
  // The open menu draws them as switches that follow the view.
  ASSERT_TRUE(p().menu_slot().has_value());
  draw();
  EXPECT_TRUE(w().find("menu-switch-on-Show empty groups"));
  EXPECT_TRUE(w().find(std::string(subs ? "menu-switch-off-" : "menu-switch-on-") + "Show sub-issues"));
  EXPECT_FALSE(w().find("menu-switch-off-Show empty groups"));

  // Choosing a grouping, an ordering or a direction hands that one to the page.
  using state::issue_view::IssueGrouping, state::issue_view::IssueOrdering, state::issue_view::SortDirection;
  const auto choose = [&](const views::menu::MenuEntry& entry) {
    ASSERT_TRUE(entry.on_click) << entry.label;
    (*entry.on_click)(w().window(), h.app());
  };
  const auto& ordering = entries[1].children;
  choose(entries[0].children[1]);
  EXPECT_EQ(p().current_state().grouping, IssueGrouping::Priority);
  choose(ordering[2]);
  EXPECT_EQ(p().current_state().ordering, IssueOrdering::Created);
  choose(ordering[ordering.size() - 1]);
  EXPECT_EQ(p().current_state().direction, SortDirection::Descending);
  choose(ordering[ordering.size() - 2]);
  EXPECT_EQ(p().current_state().direction, SortDirection::Ascending);
}

// The space field's menu: "No space" with no icon first, then each listed space with the space icon.
TEST_F(IssuesPageTest, SpaceValueMenuListsNoSpaceThenTheSpaces) {
  using state::issue_view::IssueFilterField;
  using views::menu::MenuIcon;
  open("all");
  hand_over();
  std::vector<views::menu::MenuEntry> entries;
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) { entries = pg.build_filter_value_menu(IssueFilterField::Space, cx); });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "No space");
  EXPECT_FALSE(entries[0].icon);
  EXPECT_EQ(entries[1].label, "api");
  const auto* icon = entries[1].icon ? std::get_if<MenuIcon::Named>(&entries[1].icon->kind) : nullptr;
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->name, "space");
}

// Labels the host could not send at the first load: the label filter says so with Retry above its
// choices (a workspace without labels would look the same otherwise), and Retry's answer takes the
// line away.
TEST_F(IssuesPageTest, LabelsThatCouldNotBeReadAreSaidInTheLabelFilterWithRetry) {
  using state::issue_view::IssueFilterField;
  open("all");
  ASSERT_EQ(h.host.set_faults("GET /api/issue-labels=not-json"), "");
  page.update(h.app(), [&](IssuesPage& p, IssuesPage::Cx& cx) {
    p.set_workspace_views("w1", {}, cx);
    p.update_data({"w1"}, listed(sample()), {{"s1", "api"}}, std::nullopt, cx);
  });
  ASSERT_TRUE(h.run_until([&] { return !p().label_failures().empty(); }));
  std::vector<views::menu::MenuEntry> entries;
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) { entries = pg.build_filter_value_menu(IssueFilterField::Label, cx); });
  ASSERT_GE(entries.size(), 4u);
  EXPECT_EQ(entries[0].label, "Could not load the labels: the host's answer could not be read.");
  EXPECT_TRUE(entries[0].heading);
  EXPECT_EQ(entries[1].label, "Retry");
  EXPECT_TRUE(entries[2].is_separator());
  EXPECT_EQ(entries[3].label, "No label");

  ASSERT_EQ(h.host.set_faults(""), "");
  ASSERT_TRUE(entries[1].on_click);
  entries[1].on_click->operator()(w().window(), h.app());
  ASSERT_TRUE(h.run_until([&] { return p().label_failures().empty() && !p().labels().empty(); }));
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) { entries = pg.build_filter_value_menu(IssueFilterField::Label, cx); });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].label, "No label");
  EXPECT_EQ(entries[1].label, "api");
  EXPECT_EQ(entries[2].label, "bug");
}

// Each option of a filter field becomes one entry marked by its look; a parent's label shows whole
// in its tooltip; the created and updated periods are checked as the view stood when the menu was
// built, the other fields as it stands when the menu draws.
TEST_F(IssuesPageTest, FilterOptionsBecomeEntriesMarkedAndCheckedByTheirField) {
  using state::issue_view::IssueFilterField;
  using views::menu::MenuIcon;
  open("all");
  hand_over();
  const ui::Hsla swatch{0.5f, 0.5f, 0.5f, 1};
  std::vector<views::menu::MenuEntry> looks, parents;
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) {
    looks = IssuesPage::build_filter_option_entries(
        {{"todo", "Todo", 0, 1}, {"high", "High", 1, 2}, {"bug", "bug", 2, 0, swatch}, {"owner", "You", 3, 0, {}, "user"},
         {"none", "No space"}},
        IssueFilterField::Space, cx.weak_view(), pg.current_state(), cx.app());
    parents = IssuesPage::build_filter_option_entries({{"none", "No parent"}, {"i1", "ENG-1 Fix the login form"}},
                                                      IssueFilterField::Parent, cx.weak_view(), pg.current_state(),
                                                      cx.app());
  });
  ASSERT_EQ(looks.size(), 5u);
  const auto* todo = looks[0].icon ? std::get_if<MenuIcon::Colored>(&looks[0].icon->kind) : nullptr;
  ASSERT_TRUE(todo);
  EXPECT_EQ(todo->name, "issue-todo");
  const auto* high = looks[1].icon ? std::get_if<MenuIcon::Colored>(&looks[1].icon->kind) : nullptr;
  ASSERT_TRUE(high);
  EXPECT_EQ(high->name, "priority-high");
  const auto* dot = looks[2].icon ? std::get_if<MenuIcon::Dot>(&looks[2].icon->kind) : nullptr;
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->color, swatch);
  const auto* user = looks[3].icon ? std::get_if<MenuIcon::Named>(&looks[3].icon->kind) : nullptr;
  ASSERT_TRUE(user);
  EXPECT_EQ(user->name, "user");
  EXPECT_FALSE(looks[4].icon);
  EXPECT_FALSE(parents[0].tooltip);
  EXPECT_EQ(parents[1].tooltip, "ENG-1 Fix the login form");
  EXPECT_FALSE(looks[0].tooltip);

  for (const auto field : {IssueFilterField::Created, IssueFilterField::Space}) {
    SCOPED_TRACE(static_cast<int>(field));
    const bool fixed = field == IssueFilterField::Created;
    const std::string key = fixed ? "week" : "s1";
    std::vector<views::menu::MenuEntry> entries;
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) {
      entries = IssuesPage::build_filter_option_entries({{key, "The option"}}, field, cx.weak_view(), pg.current_state(),
                                                        cx.app());
    });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].check_state, views::menu::Check::Unchecked);
    // The click toggles the key in the field's filter.
    entries[0].on_click->operator()(w().window(), h.app());
    draw();
    EXPECT_EQ(p().filter_values_for_field(field), std::vector<std::string>{key});
    EXPECT_EQ(entries[0].state_query != nullptr, !fixed);
    if (!fixed) {
      EXPECT_TRUE((*entries[0].state_query)(w().window()).checked);
    }
  }
}

// The menus' check marks read the live page: a view without stored settings shows every
// property but the agent, sub-issues and no empty groups; of two rules of one kind only the first
// rule's values are marked, also in the date submenus that are checked once; a page that is gone
// marks nothing.
TEST_F(IssuesPageTest, CheckMarksReadTheLivePageAndTheFirstRuleOfAKind) {
  using state::issue_view::IssueFilterField;
  using state::issue_view::IssueFilterRule;
  open("all");
  hand_over();
  const auto weak = page.downgrade();
  auto& app = h.app();
  for (std::uint8_t code = 0; code <= 9; ++code)
    EXPECT_EQ(IssuesPage::is_property_shown(weak, static_cast<IssueProperty>(code), app), code != 4) << int(code);
  EXPECT_TRUE(IssuesPage::shows_sub_issues(weak, app));
  EXPECT_FALSE(IssuesPage::shows_empty_groups(weak, app));
  EXPECT_FALSE(IssuesPage::has_filter_rule(weak, IssueFilterField::Space, app));

  act([](IssuesPage& pg, IssuesPage::Cx& cx) {
    auto s = pg.current_state();
    s.filters = {IssueFilterRule{{"week"}, false, IssueFilterField::Created},
                 IssueFilterRule{{"month"}, false, IssueFilterField::Created},
                 IssueFilterRule{{"s1"}, false, IssueFilterField::Space},
                 IssueFilterRule{{"s2"}, false, IssueFilterField::Space}};
    pg.store_state(std::move(s), cx);
  });
  EXPECT_TRUE(IssuesPage::has_filter_rule(weak, IssueFilterField::Space, app));
  EXPECT_TRUE(IssuesPage::is_filter_value_selected(weak, IssueFilterField::Space, "s1", app));
  EXPECT_FALSE(IssuesPage::is_filter_value_selected(weak, IssueFilterField::Space, "s2", app));
  EXPECT_FALSE(IssuesPage::is_filter_value_selected(weak, IssueFilterField::Space, "S1", app));
  for (const auto field : {IssueFilterField::Created, IssueFilterField::Space}) {
    SCOPED_TRACE(static_cast<int>(field));
    const bool dates = field == IssueFilterField::Created;
    std::vector<views::menu::MenuEntry> entries;
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) {
      entries = IssuesPage::build_filter_option_entries(
          {{dates ? "week" : "s1", "First"}, {dates ? "month" : "s2", "Second"}}, field, cx.weak_view(),
          pg.current_state(), cx.app());
    });
    ASSERT_EQ(entries.size(), 2u);
    const auto checked = [&](const views::menu::MenuEntry& e) {
      return e.state_query ? (*e.state_query)(w().window()).checked : e.check_state == views::menu::Check::Checked;
    };
    EXPECT_TRUE(checked(entries[0]));
    EXPECT_FALSE(checked(entries[1]));
  }

  // A page that is released answers no to every test.
  std::optional<ui::WeakView<IssuesPage>> gone;
  {
    auto other = app.new_view<IssuesPage>(
        [&](IssuesPage::Cx& cx) { return IssuesPage("all", views::host_api(app), std::nullopt, cx); });
    gone = other.downgrade();
  }
  ASSERT_TRUE(h.run_until([&] { return !gone->upgrade(); }));
  EXPECT_FALSE(IssuesPage::is_property_shown(*gone, IssueProperty::Priority, app));
  EXPECT_FALSE(IssuesPage::shows_sub_issues(*gone, app));
  EXPECT_FALSE(IssuesPage::has_filter_rule(*gone, IssueFilterField::Space, app));
  EXPECT_FALSE(IssuesPage::is_filter_value_selected(*gone, IssueFilterField::Space, "s1", app));
}

TEST_F(IssuesPageTest, TheBoardMovesCardsUnderManualOrderingAndReportsARefusal) {
  open("all");
  hand_over();
  act([](IssuesPage& pg, IssuesPage::Cx& cx) {
    pg.set_layout(state::issue_view::IssueLayout::Board, cx);
    pg.set_ordering(state::issue_view::IssueOrdering::Manual, cx);
  });
  ASSERT_TRUE(shows("issues-board"));
  ASSERT_TRUE(shows("issue-card-status:todo/2"));
  EXPECT_TRUE(w().find("issues-column-frame-status:in_progress"));
  // Every card spans its column inside the list's 6 px padding, whatever its title's length.
  const auto todo = w().bounds("issues-column-frame-status:todo");
  ASSERT_TRUE(todo);
  EXPECT_FLOAT_EQ(todo->size.width, 300);
  for (const char* key : {"status:todo/1", "status:todo/2", "status:in_progress/3"}) {
    const auto card = w().bounds(std::string("issue-card-") + key);
    ASSERT_TRUE(card) << key;
    EXPECT_NEAR(card->size.width, 300 - 2 - 12, 0.5) << key;
  }
  save("board");
  // The host takes the first move and answers with the issue where it was dropped.
  auto moved = sample().at(2);
  moved.status = IssueStatus::Todo;
  moved.position = 0;
  h.host.route("POST", "/api/issues/{id}/move", [answer = json::write_compact(moved)](const test_support::Request&) {
    return test_support::Response::json(answer);
  });
  // Dropped on the first card of "todo" (position 1): one before it.
  ui::Window& win = w().window();
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.drop_on_group("3", "todo", std::string("1"), win, cx); });
  ASSERT_TRUE(h.run_until([&] { return !seen("POST /api/issues/3/move").empty(); }));
  EXPECT_EQ(seen("POST /api/issues/3/move")[0].body, R"({"beforeId":"1","status":"todo"})");
  EXPECT_EQ(p().issues()->at(2).position, 0);
  EXPECT_EQ(p().issues()->at(2).status, IssueStatus::Todo);
  // On its own card: nothing.
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.drop_on_group("3", "todo", std::string("3"), win, cx); });
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(seen("POST /api/issues/3/move").size(), 1u);
  // A refused move says so.
  h.host.route("POST", "/api/issues/{id}/move", [](const test_support::Request&) {
    return test_support::Response::error(500, "boom");
  });
  act([&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.drop_on_group("4", "done", std::nullopt, win, cx); });
  ASSERT_TRUE(shows_text_starting("Issue move not saved: the host ran into an error (boom)."));
  // The host has it where it was: so does the board.
  EXPECT_EQ(p().issues()->at(3).status, IssueStatus::Backlog);
  EXPECT_EQ(p().issues()->at(3).position, 1);
  EXPECT_EQ(events_of<views::page_event::IssueChanged>().back().entry.status, IssueStatus::Backlog);
}

// The kit's bars move the list down and the board sideways: a press at the far end of each track
// brings the content there.
TEST_F(IssuesPageTest, TheListAndTheBoardScrollThroughTheirBars) {
  open("all", {700, 420});
  std::vector<IssueEntry> many;
  for (int i = 1; i <= 30; ++i) many.push_back(make(std::to_string(i), "Issue number " + std::to_string(i), IssueStatus::Todo, i));
  many.push_back(make("31", "Retire the old dashboard", IssueStatus::Backlog, 1));
  many.push_back(make("32", "Split the login page", IssueStatus::Done, 1));
  hand_over(many);
  ASSERT_TRUE(shows("issues-scroll-scrollbar"));
  const auto list = w().bounds("issues-scroll");
  const auto bar = w().bounds("issues-scroll-scrollbar");
  ASSERT_TRUE(list && bar);
  EXPECT_EQ(bar->right(), list->right());
  EXPECT_EQ(bar->size.height, list->size.height);
  ASSERT_TRUE(w().find("issues-group-status:todo"));
  EXPECT_FALSE(w().find("issues-group-status:done"));
  const ui::Point list_end{bar->left() + bar->size.width / 2, bar->bottom() - 1};
  w().mouse_down(list_end);
  w().mouse_up(list_end);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return !w().find("issues-group-status:todo") && w().find("issues-group-status:done");
  }));

  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_layout(state::issue_view::IssueLayout::Board, cx); });
  ASSERT_TRUE(shows("issues-board-scrollbar"));
  // A column of thirty cards carries its own bar: a press at its foot shows the cards below.
  ASSERT_TRUE(shows("issues-column-scrollbar-status:todo"));
  const auto column = w().bounds("issues-column-scroll-status:todo");
  const auto vbar = w().bounds("issues-column-scrollbar-status:todo");
  ASSERT_TRUE(column && vbar);
  EXPECT_EQ(vbar->right(), column->right());
  std::set<std::string> in_sight;
  for (int i = 1; i <= 30; ++i)
    if (w().find("issue-card-status:todo/" + std::to_string(i))) in_sight.insert(std::to_string(i));
  ASSERT_FALSE(in_sight.empty());
  ASSERT_LT(in_sight.size(), 30u);
  const ui::Point column_end{vbar->left() + vbar->size.width / 2, vbar->bottom() - 1};
  w().mouse_down(column_end);
  w().mouse_up(column_end);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    for (int i = 1; i <= 30; ++i)
      if (!in_sight.count(std::to_string(i)) && w().find("issue-card-status:todo/" + std::to_string(i))) return true;
    return false;
  }));
  const auto board = w().bounds("issues-board");
  const auto hbar = w().bounds("issues-board-scrollbar");
  const auto first = w().bounds("issues-column-frame-status:backlog");
  ASSERT_TRUE(board && hbar && first);
  EXPECT_EQ(hbar->bottom(), board->bottom());
  EXPECT_EQ(hbar->size.width, board->size.width);
  const ui::Point board_end{hbar->right() - 1, hbar->top() + hbar->size.height / 2};
  w().mouse_down(board_end);
  w().mouse_up(board_end);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    const auto moved = w().bounds("issues-column-frame-status:backlog");
    return moved && moved->left() < first->left() - 200;
  }));
  save("board-scrolled");
  // And the wheel reaches a column's last card, however tall the cards are.
  const auto todo = w().bounds("issues-column-scroll-status:todo");
  ASSERT_TRUE(todo);
  ASSERT_TRUE(h.run_until([&] {
    w().scroll_pixels(todo->center(), {0, -400});
    w().draw();
    return w().find("issue-card-status:todo/30").has_value();
  }));
}

// The priority and status menus open 8 below the press, and for a keyboard press 8 below the
// button itself, wherever the pointer happens to be.
TEST_F(IssuesPageTest, TheRowMenusOpenUnderThePressOrUnderTheButtonForAKey) {
  open();
  hand_over();
  ui::Window& win = w().window();
  for (const bool priority : {true, false}) {
    SCOPED_TRACE(priority ? "priority" : "status");
    const std::string id = std::string(priority ? "issue-priority-" : "issue-status-") + "status:todo/1";
    ASSERT_TRUE(shows(id));
    const auto button = *w().bounds(id);
    const ui::Point press{button.left() + 5, button.top() + 7};
    w().click(press);
    draw();
    ASSERT_TRUE(p().menu_slot().has_value());
    EXPECT_EQ(p().menu_slot()->position, (ui::Point{press.x, press.y + 8}));
    ASSERT_TRUE(w().key("escape"));
    ASSERT_TRUE(h.run_until([&] { return !p().menu_slot().has_value(); }));

    w().mouse_move({20, 20});
    views_test::let_menu_dismissal_pass(h.app());
    const ui::Point corner = button.bottom_left();
    const ui::ClickEvent key{ui::MouseDownEvent{ui::MouseButton::Left, corner, {}, 1, false},
                             ui::MouseUpEvent{ui::MouseButton::Left, corner, {}, 1}, true};
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.open_issue_menu("1", priority, key, win, cx); });
    ASSERT_TRUE(p().menu_slot().has_value());
    EXPECT_EQ(p().menu_slot()->position, (ui::Point{button.left(), button.bottom() + 8}));
    ASSERT_TRUE(w().key("escape"));
    ASSERT_TRUE(h.run_until([&] { return !p().menu_slot().has_value(); }));
  }
}

TEST_F(IssuesPageTest, KeysMoveWithoutWrappingAndOpenTheSelectedIssue) {
  open();
  hand_over();
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.move_selection(false, cx); });
  const auto rows = p().selectable_rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(p().selected_row_key(), rows.back().key);
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.move_selection(true, cx); });
  EXPECT_EQ(p().selected_row_key(), rows.back().key);
  act([](IssuesPage& pg, IssuesPage::Cx& cx) {
    for (int i = 0; i < 4; ++i) pg.move_selection(false, cx);
  });
  EXPECT_EQ(p().selected_row_key(), rows.front().key);
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.open_selected_issue(cx); });
  ASSERT_FALSE(events_of<views::page_event::Open>().empty());
  EXPECT_EQ(events_of<views::page_event::Open>().back().location,
            views::PageLocation(views::page_location::Issue{std::string(rows.front().issue_id)}));
}

// The keys go through the rows of the open groups: a group closed in the list leaves its rows out
// of them, and on the board every group's rows count.
TEST_F(IssuesPageTest, TheKeysSkipTheRowsOfAClosedGroupInTheListOnly) {
  open();
  hand_over();
  auto keys = [&] {
    std::vector<std::string> out;
    for (const auto& r : p().selectable_rows()) out.emplace_back(r.key);
    return out;
  };
  const auto all = keys();
  const auto todo = std::ranges::count_if(all, [](const std::string& k) { return k.starts_with("status:todo/"); });
  ASSERT_GT(todo, 0);
  ASSERT_LT(static_cast<std::size_t>(todo), all.size());
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.toggle_group(pg.group_section_key("todo"), cx); });
  ASSERT_FALSE(p().is_group_open("todo"));
  const auto listed = keys();
  EXPECT_EQ(listed.size(), all.size() - static_cast<std::size_t>(todo));
  EXPECT_TRUE(std::ranges::none_of(listed, [](const std::string& k) { return k.starts_with("status:todo/"); }));
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_layout(state::issue_view::IssueLayout::Board, cx); });
  EXPECT_EQ(keys(), all);
}

TEST_F(IssuesPageTest, TheListKeysWorkOnThePageButNotInTheSearchField) {
  views::app::bind_app_keys(h.app());
  open();
  hand_over();
  const auto rows = p().selectable_rows();
  ASSERT_TRUE(w().key("j"));
  draw();
  EXPECT_EQ(p().selected_row_key(), rows.front().key);
  ASSERT_TRUE(w().key("down"));
  draw();
  EXPECT_EQ(p().selected_row_key(), rows[1].key);
  ASSERT_TRUE(w().key("enter"));
  draw();
  ASSERT_FALSE(events_of<views::page_event::Open>().empty());
  EXPECT_EQ(events_of<views::page_event::Open>().back().location,
            views::PageLocation(views::page_location::Issue{std::string(rows[1].issue_id)}));
  // "/" opens the search; "j" is then typed, and escape closes it and gives the keys back.
  ASSERT_TRUE(w().key("/"));
  draw();
  ASSERT_TRUE(p().search_open());
  w().type("j");
  draw();
  EXPECT_EQ(p().search_text(), "j");
  EXPECT_EQ(p().selected_row_key(), rows[1].key);
  ASSERT_TRUE(w().key("escape"));
  draw();
  EXPECT_FALSE(p().search_open());
  EXPECT_EQ(p().search_text(), "");
  ASSERT_TRUE(w().key("k"));
  draw();
  EXPECT_EQ(p().selected_row_key(), rows.front().key);
  // The same while the window is not reported active (a display without a window manager still
  // delivers its keys): escape hands them back to the list all the same.
  w().set_active(false);
  ASSERT_TRUE(w().key("/"));
  draw();
  ASSERT_TRUE(p().search_open());
  ASSERT_TRUE(w().key("escape"));
  draw();
  EXPECT_FALSE(p().search_open());
  EXPECT_TRUE(p().focus_handle().is_focused(w().window())) << "the page holds the keys, not the window's root";
  ASSERT_TRUE(w().key("j"));
  draw();
  EXPECT_EQ(p().selected_row_key(), rows[1].key);
}

// In a narrow window the views that do not fit are reached by scrolling the control (a plain
// wheel moves it sideways); none is cut off for good.
TEST_F(IssuesPageTest, ViewsThatDoNotFitScrollIntoSight) {
  open("active", {440, 600});
  hand_over();
  ASSERT_TRUE(shows("issues-views-row"));
  const auto row = *w().bounds("issues-views-row");
  ASSERT_TRUE(w().bounds("issues-view-with-agents"));
  EXPECT_GT(w().bounds("issues-view-with-agents")->right(), row.right()) << "the last view starts out of sight";
  save("views-narrow");
  const ui::Point at{row.origin.x + 20, row.origin.y + row.size.height / 2};
  for (int i = 0; i < 20 && w().bounds("issues-view-with-agents")->right() > row.right(); ++i) {
    w().mouse_move(at);
    w().scroll_lines(at, {0, -3});
    draw();
  }
  EXPECT_LE(w().bounds("issues-view-with-agents")->right(), row.right());
  EXPECT_GT(w().bounds("issues-view-with-agents")->origin.x, row.origin.x);
  save("views-narrow-scrolled");
}

// The built-in views, in their order along the row, by id and by their pill's element id.
const std::vector<std::pair<std::string, std::string>> kViewPills = {
    {"active", "issues-view-active"}, {"backlog", "issues-view-backlog"}, {"all", "issues-view-all"},
    {"review", "issues-view-not-reviewed"}, {"agents", "issues-view-with-agents"}};

std::vector<std::string> view_pills() {
  std::vector<std::string> out;
  for (const auto& [view, pill] : kViewPills) out.push_back(pill);
  return out;
}

// The views area clips what its row cannot show: a view its edge cuts is drawn up to the edge,
// at rest and wherever the wheel leaves the row, and the views in sight are drawn.
TEST_F(IssuesPageTest, TheViewsRowDrawsACutViewUpToItsEdge) {
  open("active", {440, 600});
  hand_over();
  ASSERT_TRUE(h.run_until([&] { draw(); return w().find("issues-views-list").has_value(); }));
  const auto row = *w().bounds("issues-views-row");
  const std::vector<std::string> pills = view_pills();
  // How many distinct colours the part of a pill inside the row shows.
  const auto colours_within = [&](const ui::Bounds& pill) {
    const auto px = w().pixels();
    std::vector<ui::Rgba> seen;
    const int x0 = int(std::ceil(std::max(pill.left(), row.left()))), x1 = int(std::min(pill.right(), row.right()));
    for (int y = int(std::ceil(pill.top())); y < int(pill.bottom()); ++y)
      for (int x = x0; x < x1; ++x) {
        const ui::Rgba c = px.at(x, y);
        if (std::none_of(seen.begin(), seen.end(), [&](const ui::Rgba& s) { return s == c; })) seen.push_back(c);
      }
    return seen.size();
  };
  const ui::Point at{row.origin.x + 20, row.origin.y + row.size.height / 2};
  std::size_t cut_seen = 0;
  for (int step = 0; step < 8; ++step) {
    SCOPED_TRACE(step);
    draw();
    for (const auto& id : pills) {
      const auto pill = w().bounds(id);
      ASSERT_TRUE(pill) << id;
      // A sliver may hold only the pill's padding: only a good part in sight shows its name.
      const float inside = std::min(pill->right(), row.right()) - std::max(pill->left(), row.left());
      if (inside < 24) continue;
      const bool cut = pill->left() < row.left() - 0.5f || pill->right() > row.right() + 0.5f;
      if (cut) ++cut_seen;
      EXPECT_GT(colours_within(*pill), 1u) << id << (cut ? " is cut by the row's edge but not drawn up to it" : " is in sight but not drawn");
    }
    w().mouse_move(at);
    w().scroll_lines(at, {0, -1});
  }
  EXPECT_GT(cut_seen, 0u) << "the row never cut a view: the window is too wide for this test";
  save("views-clipped");
}

// The views row takes the whole views area, wherever the current view has moved it: it runs up
// to the button that lists the views (the toolbar's gap between them). With room for every view
// there is no such button.
TEST_F(IssuesPageTest, TheViewsRowTakesTheWholeViewsArea) {
  open("active", {440, 600});
  hand_over();
  struct Case {
    float width;
    std::string view;
    bool all_fit;
  };
  for (const Case& c : {Case{440, "active", false}, Case{440, "review", false}, Case{440, "agents", false},
                        Case{560, "backlog", false}, Case{1400, "all", true}}) {
    SCOPED_TRACE(c.view + " at " + std::to_string(int(c.width)));
    w().resize(ui::Size{c.width, 600});
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view(c.view, cx); });
    ASSERT_TRUE(h.run_until([&] {
      draw();
      return w().find("issues-views-list").has_value() != c.all_fit;
    }));
    const auto row = w().bounds("issues-views-row");
    ASSERT_TRUE(row);
    if (c.all_fit) {
      EXPECT_LE(w().bounds("issues-view-with-agents")->right(), row->right() + 0.5f) << "every view shows";
    } else {
      const auto list = w().bounds("issues-views-list");
      ASSERT_TRUE(list);
      const float gap = list->left() - row->right();
      EXPECT_GE(gap, -0.5f);
      EXPECT_LE(gap, 8.5f) << "the row stops short of its area";
    }
  }
  save("views-end");
}

// A row too narrow for its views has a button beside it that lists every view with the count its
// pill shows; the view chosen there, or from a pill cut at the row's edge, is brought whole into
// sight. A row that has room for every view has no such button.
TEST_F(IssuesPageTest, EveryViewIsAClickAwayInANarrowWindow) {
  open("active", {440, 600});
  hand_over();
  ASSERT_TRUE(h.run_until([&] { draw(); return w().find("issues-views-list").has_value(); }));
  click("issues-views-list");
  ASSERT_TRUE(shows("menu-row-With agents"));
  for (const char* name : {"Active", "Backlog", "All", "Not reviewed"}) EXPECT_TRUE(w().find(std::string("menu-row-") + name)) << name;
  save("views-list");
  click("menu-row-With agents");
  ASSERT_FALSE(events_of<views::page_event::Open>().empty());
  EXPECT_EQ(events_of<views::page_event::Open>().back().location, views::PageLocation(views::page_location::Issues{"agents"}));
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view("agents", cx); });
  draw();
  draw();
  const auto row = *w().bounds("issues-views-row");
  const auto shown = *w().bounds("issues-view-with-agents");
  EXPECT_LE(shown.right(), row.right() + 0.5f) << "the view chosen is whole in sight";
  EXPECT_GE(shown.origin.x, row.origin.x - 0.5f);
  // A pill cut at the row's left edge, once chosen, is whole in sight too.
  ASSERT_LT(w().bounds("issues-view-active")->origin.x, row.origin.x);
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view("active", cx); });
  draw();
  draw();
  EXPECT_GE(w().bounds("issues-view-active")->origin.x, row.origin.x - 0.5f);

  w().resize(ui::Size{1400, 600});
  ASSERT_TRUE(h.run_until([&] { draw(); return !w().find("issues-views-list"); })) << "no list where every pill shows";
}

// A view chosen along a narrow row, on and back again, is brought whole into sight with a whole
// view at the row's left edge: the row never starts with the empty track of a view cut there, at
// its end either, where the blank goes after the last view.
TEST_F(IssuesPageTest, AViewChosenAlongANarrowRowLeavesAWholeViewAtItsStart) {
  open("active", {440, 600});
  hand_over();
  ASSERT_TRUE(h.run_until([&] { draw(); return w().find("issues-views-list").has_value(); }));
  const auto& views = kViewPills;
  std::vector<std::size_t> walk = {1, 2, 3, 4, 3, 2, 1, 0};
  for (const std::size_t i : walk) {
    const auto& [view, pill] = views[i];
    SCOPED_TRACE(view);
    act([view](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view(view, cx); });
    draw();
    draw();
    const auto row = *w().bounds("issues-views-row");
    const auto shown = *w().bounds(pill);
    EXPECT_GE(shown.left(), row.left() - 0.5f) << "the view chosen is cut at the start";
    EXPECT_LE(shown.right(), row.right() + 0.5f) << "the view chosen is cut at the end";
    for (const auto& other : views) {
      const auto at = *w().bounds(other.second);
      if (at.right() > row.left() + 0.5f) {
        EXPECT_GE(at.left(), row.left() - 0.5f) << other.second << " is cut by the row's start";
        break;
      }
    }
  }
}

// A view chosen in a narrow row comes to rest whole in sight; the last one stands among the views
// before it, the row ending with it, never alone before an empty track.
TEST_F(IssuesPageTest, AViewChosenInANarrowRowComesToRestAmongItsNeighbours) {
  open("active", {440, 600});
  hand_over();
  for (float width = 400; width <= 760; width += 20)
    for (const auto& [view, pill] : kViewPills) {
      SCOPED_TRACE(view + " at " + std::to_string(int(width)));
      w().resize(ui::Size{width, 600});
      act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view("active", cx); });
      act([&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view(view, cx); });
      // The row comes to rest (it does not go back and forth between two places).
      std::optional<ui::Bounds> last;
      ASSERT_TRUE(h.run_until([&] {
        draw();
        const auto now = w().bounds(pill);
        const bool still = now && last && std::abs(now->left() - last->left()) < 0.5f;
        last = now;
        return still;
      }));
      if (!w().find("issues-views-list")) continue;  // every view fits
      const auto row = *w().bounds("issues-views-row");
      const auto shown = *w().bounds(pill);
      ASSERT_GE(shown.left(), row.left() - 0.5f);
      ASSERT_LE(shown.right(), row.right() + 0.5f);
      if (view != "agents") continue;
      const float blank = row.right() - shown.right();
      // The view just before the first one whole in sight: the blank after the chosen view is
      // narrower than the part of it out of sight, else it would have stood whole there.
      for (std::size_t i = kViewPills.size(); i-- > 0;) {
        const auto at = *w().bounds(kViewPills[i].second);
        if (at.left() >= row.left() - 0.5f) continue;
        EXPECT_LT(blank, row.left() - at.left()) << kViewPills[i].second << " could stand whole where the row is empty";
        break;
      }
    }
}

// As narrow as the page gets beside the sidebar, an open search leaves the views room to show the
// current one whole, a saved view chosen last among them too.
TEST_F(IssuesPageTest, AnOpenSearchLeavesTheCurrentViewInSightInANarrowPage) {
  open("active", {495, 600});
  hand_over();
  click("issues-search");
  ASSERT_TRUE(p().search_open());
  for (const auto& [view, pill] : {std::pair{"active", "issues-view-active"}, std::pair{"agents", "issues-view-with-agents"}}) {
    SCOPED_TRACE(view);
    act([view](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view(view, cx); });
    draw();
    draw();
    const auto row = w().bounds("issues-views-row");
    const auto shown = w().bounds(pill);
    const auto search = w().bounds("issues-search-field");
    const auto display = w().bounds("issues-display");
    ASSERT_TRUE(row && shown && search && display);
    EXPECT_GE(shown->left(), row->left() - 0.5f);
    EXPECT_LE(shown->right(), row->right() + 0.5f) << "the current view whole beside the search";
    EXPECT_LE(display->right(), 495.5f) << "the toolbar's buttons stay in the page";
  }
  save("views-narrow-search");
}

// The view chosen before the search opens stays whole in sight when the search takes its room.
TEST_F(IssuesPageTest, OpeningTheSearchKeepsTheCurrentViewInSight) {
  open("active", {495, 600});
  hand_over();
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view("agents", cx); });
  draw();
  draw();
  click("issues-search");
  ASSERT_TRUE(p().search_open());
  ASSERT_TRUE(h.run_until([&] {
    draw();
    const auto row = w().bounds("issues-views-row");
    const auto shown = w().bounds("issues-view-with-agents");
    return row && shown && shown->left() >= row->left() - 0.5f && shown->right() <= row->right() + 0.5f;
  })) << "the current view whole beside the search";
}

// A view saved with the search open lands last in the row: its name shows whole, from the row's
// start when more views lie to its left; a name longer than the row keeps its start in sight.
TEST_F(IssuesPageTest, AViewSavedWithTheSearchOpenShowsItsNameWhole) {
  open("active", {495, 600});
  hand_over();
  click("issues-search");
  ASSERT_TRUE(p().search_open());
  for (const auto& [name, fits] : {std::pair<std::string, bool>{"Webhook work", true}, {"Login timeouts on slow networks", false}}) {
    SCOPED_TRACE(name);
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) { ASSERT_TRUE(pg.submit_new_view(name, now(), cx)); });
    // The page asks to be shown on the new view; the app then shows it there.
    const auto opened = events_of<views::page_event::Open>();
    ASSERT_FALSE(opened.empty());
    const auto* to = std::get_if<views::page_location::Issues>(&opened.back().location);
    ASSERT_TRUE(to);
    act([&](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view(to->view, cx); });
    draw();
    draw();
    const auto row = w().bounds("issues-views-row");
    const auto search = w().bounds("issues-search-field");
    const auto display = w().bounds("issues-display");
    ASSERT_TRUE(row && search && display);
    // The pill's label as drawn in the row (the same words elsewhere, such as the menus, do not count).
    const auto in_row = [&](const std::string& text) -> std::optional<ui::harness::FoundElement> {
      for (const auto& e : w().all())
        if (e.text == text && (e.culled || (e.bounds.top() >= row->top() && e.bounds.bottom() <= row->bottom())))
          return e;
      return std::nullopt;
    };
    const auto first = in_row("Active");
    const auto shown = in_row(name);
    ASSERT_TRUE(first && shown);
    // Views hidden to its left leave no empty track at the row's start: the view starts there.
    EXPECT_GE(shown->bounds.left(), row->left() - 0.5f) << "the name starts before the row";
    if (fits) {
      EXPECT_LE(shown->bounds.right(), row->right() + 0.5f) << "the name runs past the row";
    }
    EXPECT_LE(display->right(), 495.5f) << "the toolbar's buttons stay in the page";
  }
  save("views-saved-narrow-search");
}

TEST_F(IssuesPageTest, EmptyViewsSayWhatBelongsThereInTheStudioWordsToo) {
  open("active", {700, 600});
  hand_over(std::vector<IssueEntry>{});
  ASSERT_TRUE(shows("issues-empty-new"));
  EXPECT_TRUE(w().find("issues-empty-backlog"));
  EXPECT_TRUE(w().find_text("No active issues"));
  save("empty-narrow");
  act([](IssuesPage& pg, IssuesPage::Cx& cx) { pg.set_current_view("review", cx); });
  ASSERT_TRUE(shows_text_starting("All caught up"));
  EXPECT_FALSE(w().find("issues-empty-new"));
}

}  // namespace

}  // namespace issues_page_test
