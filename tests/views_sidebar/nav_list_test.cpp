// The navigation list at the top of the spaces tab: the issues row's dot and count, a click that
// opens its page or, with Ctrl held, opens it in a new app tab (the footer's settings button too);
// and the tab pins, which follow the lists also while the settings show.
#include <gtest/gtest.h>

#include "views_sidebar/sidebar_listener.hpp"
#include "views/sidebar/detail/nav_marks.hpp"
#include "views/sidebar/sidebar.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using views::sidebar::Sidebar;
using Listener = views_test::SidebarListener;

records::IssueEntry issue(records::IssueStatus status, std::string created_by = "owner",
                          std::optional<std::int64_t> reviewed_at = std::nullopt) {
  records::IssueEntry e;
  e.status = status;
  e.created_by = std::move(created_by);
  e.reviewed_at = reviewed_at;
  return e;
}

TEST(SidebarNavList, TheIssuesRowCountsOpenIssuesAndLightsForAnAgentsUnreviewedOne) {
  using S = records::IssueStatus;
  using Groups = std::vector<std::pair<std::string, std::vector<records::IssueEntry>>>;
  struct Case {
    const char* name;
    Groups groups;
    views::sidebar::IssuesRowMarks marks;
  };
  const Case cases[] = {
      {"nothing listed", {}, {false, 0}},
      {"to do and under way count, the rest not",
       {{"w1", {issue(S::Todo), issue(S::InProgress), issue(S::Backlog), issue(S::InReview), issue(S::Done)}}},
       {false, 2}},
      {"every workspace counts", {{"w1", {issue(S::Todo)}}, {"w2", {issue(S::Todo), issue(S::InProgress)}}}, {false, 3}},
      {"an agent's issue nobody reviewed", {{"w1", {issue(S::Backlog, "agent:claude")}}}, {true, 0}},
      {"reviewed", {{"w1", {issue(S::Todo, "agent:claude", 1700000000)}}}, {false, 1}},
      {"done", {{"w1", {issue(S::Done, "agent:claude")}}}, {false, 0}},
      {"canceled", {{"w1", {issue(S::Canceled, "agent:claude")}}}, {false, 0}},
      {"the owner's, or the program's", {{"w1", {issue(S::Todo, "owner"), issue(S::Todo, "system")}}}, {false, 2}},
      {"an agent word without its colon", {{"w1", {issue(S::Todo, "agent")}}}, {false, 1}},
  };
  for (const auto& c : cases) {
    const auto listed = views::sidebar::flatten_issue_groups(c.groups);
    EXPECT_EQ(views::sidebar::issues_row_marks(&listed.issues), c.marks) << c.name;
  }
  EXPECT_EQ(views::sidebar::issues_row_marks(nullptr), (views::sidebar::IssuesRowMarks{false, 0}));
}

std::string issue_json(const char* id, const char* status, const char* created_by, bool reviewed) {
  return std::string(R"({"id": ")") + id + R"(", "identifier": "ACM-)" + id + R"(", "workspaceId": "w1", "number": 1,
    "title": "An issue", "status": ")" + status + R"(", "priority": "none", "labelIds": [], "links": [], "position": 0,
    "createdBy": ")" + created_by + R"(", "createdAt": 1, "updatedAt": 1)" + (reviewed ? R"(, "reviewedAt": 2})" : "}");
}

class SidebarNavListView : public ::testing::Test {
 protected:
  void open(const std::string& issues) {
    EXPECT_TRUE(h.host.seed(R"({
      "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
      "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
        {"id": "a", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 1, "customIcon": false,
         "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0},
         "tabs": [{"id": "t1", "spaceId": "a", "number": 1, "label": "build", "panes": [],
                   "layout": {"kind": "pane", "paneId": "p1"}}]}]}},
      "issues": {"w1": [)" + issues + "]}}"));
    auto opened = h.open<Sidebar>(
        [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); });
    window.emplace(opened.first);
    view = opened.second;
    listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(view, cx); });
    EXPECT_TRUE(h.run_until([&] { return sidebar().has_space_listing() && sidebar().issues != nullptr; }));
    window->draw();
  }
  const Sidebar& sidebar() { return view.read(h.app()); }
  std::vector<views::sidebar::SidebarEvent>& events() {
    return listener.update(h.app(), [](Listener& l, auto&) -> std::vector<views::sidebar::SidebarEvent>& { return l.events; });
  }
  // The text shown inside the element with this id.
  bool shows_in(const std::string& id, const std::string& text) {
    const auto box = window->bounds(id);
    for (const auto& e : window->all())
      if (box && e.text == text && box->contains(e.bounds.center())) return true;
    return false;
  }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Sidebar> view;
  ui::View<Listener> listener;
};

TEST_F(SidebarNavListView, TheIssuesRowShowsItsDotAndCountAtItsRightEnd) {
  open(issue_json("1", "todo", "agent:claude", false) + ", " + issue_json("2", "in_progress", "owner", false) + ", " +
       issue_json("3", "done", "owner", false));
  const auto row = window->bounds("issues");
  const auto dot = window->bounds("issues-agent-dot");
  const auto count = window->bounds("issues-open-count");
  ASSERT_TRUE(row && dot && count);
  EXPECT_TRUE(shows_in("issues-open-count", "2"));
  EXPECT_FLOAT_EQ(dot->size.width, 6);
  EXPECT_FLOAT_EQ(dot->size.height, 6);
  // Both sit in the row, after its label, the count last near the row's right end.
  EXPECT_TRUE(row->contains(dot->center()) && row->contains(count->center()));
  EXPECT_LT(dot->right(), count->left());
  EXPECT_GT(count->right(), row->right() - 20);
  EXPECT_LT(window->find_text("Issues")->bounds.right(), dot->left());
  (void)window->save_png(VASDEL_BINARY_DIR "/views-sidebar-nav-issues.png");

  // Counted again after a change made here: the agent's issue reviewed, the one under way done.
  auto reviewed = sidebar().issues->issues[0];
  reviewed.reviewed_at = 5;
  auto finished = sidebar().issues->issues[1];
  finished.status = records::IssueStatus::Done;
  view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.upsert_issue(reviewed, cx);
    s.upsert_issue(finished, cx);
  });
  window->draw();
  EXPECT_FALSE(window->find("issues-agent-dot"));
  EXPECT_TRUE(shows_in("issues-open-count", "1"));
}

TEST_F(SidebarNavListView, AReviewedIssueListsNoDotAndNoOpenIssueNoCount) {
  open(issue_json("1", "backlog", "agent:claude", true) + ", " + issue_json("2", "canceled", "agent:claude", false));
  ASSERT_TRUE(window->find("issues"));
  EXPECT_FALSE(window->find("issues-agent-dot"));
  EXPECT_FALSE(window->find("issues-open-count"));
}

TEST_F(SidebarNavListView, ACtrlClickOpensTheRowsPageInANewTabAndKeepsTheSelection) {
  open("");
  struct Case {
    const char* row;
    views::PageLocation page;
  };
  const Case cases[] = {
      {"home", views::page_location::Home{}},
      {"issues", views::page_location::Issues{"active"}},
      {"pipeline", views::page_location::Pipeline{}},
      // The footer's settings button leads to a page the same way (last: the settings' own
      // navigation then takes the sidebar).
      {"app-settings", views::page_location::AppSettings{views::AppSettingsSection::general}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const auto b = window->bounds(c.row);
    ASSERT_TRUE(b);
    events().clear();
    const auto before = sidebar().shown_location();
    window->click(b->center(), ui::MouseButton::Left, core::Modifiers{.control = true});
    ASSERT_TRUE(h.run_until([&] { return !events().empty(); }));
    ASSERT_EQ(events().size(), 1u);
    const auto* tab = std::get_if<views::sidebar::event::OpenPageInNewTab>(&events()[0].event);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->location, c.page);
    EXPECT_EQ(sidebar().shown_location(), before);

    // Without Ctrl it opens where it is, and the row is the selected one.
    events().clear();
    ASSERT_TRUE(window->click(c.row));
    ASSERT_TRUE(h.run_until([&] { return !events().empty(); }));
    const auto* here = std::get_if<views::sidebar::event::OpenPage>(&events()[0].event);
    ASSERT_TRUE(here);
    EXPECT_EQ(here->location, c.page);
    EXPECT_EQ(sidebar().shown_location(), std::optional<views::PageLocation>(c.page));
  }
}

TEST_F(SidebarNavListView, TabPinsFollowTheListsWhileTheSettingsShow) {
  open("");
  // The folded spaces keep two pins: one of a tab that is listed, one of a tab that is gone.
  records::Folds folds;
  folds.collapsed = {"section.spaces"};
  folds.tab_pins["section.spaces"] = {records::Pin{"a", "t1"}, records::Pin{"a", "t-closed"}};
  view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
    s.apply_folds(folds, cx);
    s.set_shown_location(views::page_location::AppSettings{views::AppSettingsSection::general}, cx);
  });
  events().clear();
  window->draw();
  ASSERT_TRUE(window->find("settings-back"));  // the settings' own navigation is drawn
  ASSERT_TRUE(h.run_until([&] { return !events().empty(); }));
  EXPECT_TRUE(std::holds_alternative<views::sidebar::event::FoldsChanged>(events().back().event));
  EXPECT_EQ(sidebar().folds().tab_pins.at("section.spaces"), (std::vector<records::Pin>{records::Pin{"a", "t1"}}));
  // The next frame, nothing changed, tells nothing.
  events().clear();
  view.update(h.app(), [](Sidebar&, ui::Context<Sidebar>& cx) { cx.notify(); });
  window->draw();
  // A step deferred after that frame runs after anything the frame deferred.
  bool flushed = false;
  view.update(h.app(), [&](Sidebar&, ui::Context<Sidebar>& cx) { cx.defer([&](Sidebar&, auto&) { flushed = true; }); });
  ASSERT_TRUE(h.run_until([&] { return flushed; }));
  EXPECT_TRUE(events().empty());
}

}  // namespace
