// The request rows of the sidebar's pull requests tab over the fake host: the row's number when
// it has no title, its buttons and menu by what it links to, and the detail rows an opened row
// lists (failing checks, reviews, the agents on it, the issues that link it), what it drags as,
// the counts of what needs the user, and the chords typed in the sidebar's menus.
#include <gtest/gtest.h>

#include <chrono>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/menu/page_link.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views_sidebar/sidebar_listener.hpp"

namespace pull_rows_view_test {

namespace {

using views::sidebar::Sidebar;

std::string seed(bool second_clone = false) {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const std::string at = std::to_string(now - 60'000);
  return R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 1, "customIcon": false,
     "agents": {"working": 1, "idle": 0, "blocked": 0},
     "children": [{"id": "s1a", "kind": "worktree", "name": "login-fix", "path": "/src/api/.wt/login-fix", "tabCount": 0,
                   "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0},
                   "git": {"branch": "fix/login", "repoName": "api", "isRoot": false, "linkedWorktree": true}}]})" +
         std::string(second_clone ? R"(,
    {"id": "s2", "kind": "folder", "name": "api-copy", "path": "/src/api-copy", "tabCount": 0, "customIcon": false,
     "agents": {"working": 0, "idle": 0, "blocked": 0}, "children": []})" : "") + R"(]}},
  "conversations": [
    {"id": "c1", "seat": "claude", "agentSessionId": "sess-1", "spaceId": "s1", "title": "Fix the login",
     "activity": "working", "terminalOpen": true, "lastActivityAt": 1, "steps": [],
     "tab": {"id": "t1", "number": 1, "label": "login agent", "labelSource": "name", "pane": 1}},
    {"id": "c2", "seat": "codex", "agentSessionId": "sess-2", "spaceId": "s1a", "title": "Review it",
     "activity": "idle", "terminalOpen": true, "lastActivityAt": 1, "steps": [{"text": "Read", "done": true}]}],
  "pull-requests": {"w1": [{"spaceId": "s1", "refreshedAt": )" + at + R"(, "forge": "github", "pullRequests": [
    {"number": 42, "title": "", "url": "https://github.com/acme/api/pull/42", "status": "open", "branch": "fix/login",
     "baseBranch": "main", "updatedAt": )" + at + R"(, "mine": true, "reviewRequested": false, "checks": "failing",
     "reviewDecision": "changes-requested", "conversationId": "c1",
     "checkCounts": {"passed": 3, "failed": 1, "pending": 0},
     "checkout": {"spaceId": "s1a", "name": "login-fix"},
     "failingChecks": [{"name": "lint", "url": "https://github.com/acme/api/actions/runs/123456/job/7"}],
     "reviews": [{"author": "bo", "verdict": "commented"}, {"author": "ana", "verdict": "changes-requested"}]},
    {"number": 43, "title": "Docs", "url": "https://gitlab.com/acme/api/-/merge_requests/43", "status": "open",
     "branch": "", "baseBranch": "main", "updatedAt": )" + at + R"(, "mine": true, "reviewRequested": false}]},
    )" + std::string(second_clone ? R"({"spaceId": "s2", "forge": "github", "pullRequests": [
    {"number": 42, "title": "", "url": "https://github.com/acme/api/pull/42", "status": "open", "branch": "fix/login",
     "baseBranch": "main", "updatedAt": 1, "mine": true, "reviewRequested": false, "checks": "failing",
     "checkCounts": {"passed": 0, "failed": 1, "pending": 0},
     "failingChecks": [{"name": "lint", "url": "https://github.com/acme/api/actions/runs/99/job/1"}],
     "reviews": [{"author": "bo", "verdict": "commented"}]}]},
    )" : "") + R"({"spaceId": "s-gone", "refreshedAt": )" + at + R"(, "forge": "github", "pullRequests": [
    {"number": 9, "title": "Elsewhere", "url": "https://github.com/acme/gone/pull/9", "status": "open", "branch": "x",
     "baseBranch": "main", "updatedAt": )" + at + R"(, "mine": false, "reviewRequested": true}]}]}
})";
}

class PullRows : public views_test::SidebarTest {
 protected:
  // The sidebar over the seeded host, in a window whose root shows its dialogs.
  void open_window(bool second_clone = false) {
    EXPECT_TRUE(h.host.seed(seed(second_clone)));
    open_sidebar({300, 800});
  }
  void open(bool second_clone = false) {
    open_window(second_clone);
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return sidebar().has_space_listing() && sidebar().pull_request_groups.loaded() &&
             !sidebar().conversations().empty();
    }));
    click("tab-PRs");
    ASSERT_TRUE(until_shown(second_clone ? std::string(kRow) + "|s2" : std::string(kRow)));
  }
  bool until_shown(const std::string& id) {
    return h.run_until([&] { return shows(id); }, std::chrono::seconds(5));
  }
  void click(const std::string& id, ui::MouseButton button = ui::MouseButton::Left) {
    ASSERT_TRUE(until_shown(id)) << id;
    w().click(w().bounds(id)->center(), button);
    w().draw();
  }
  std::string text_of(const std::string& id) { return views_test::text_within(w(), id); }

  static constexpr const char* kRow = "tree-row.pr-row.https://github.com/acme/api/pull/42";
  static constexpr const char* kCaret = "caret.open:pulls.pr.https://github.com/acme/api/pull/42";
};

TEST_F(PullRows, ARowWithoutTitleShowsItsNumberAndItsStates) {
  open();
  // No title: the number stands for it; a GitLab address takes "!".
  EXPECT_TRUE(text_of(kRow).starts_with("#42")) << text_of(kRow);
  EXPECT_NE(text_of(kRow).find("1 \u2715"), std::string::npos);  // one failing check
  EXPECT_TRUE(shows("tree-row.pr-row.https://gitlab.com/acme/api/-/merge_requests/43"));
  EXPECT_EQ(text_of("tree-row.pr-row.https://gitlab.com/acme/api/-/merge_requests/43").find("Docs"), 0u);
  // Closed by default: no caret until the pointer is over the row.
  EXPECT_FALSE(shows(kCaret));
  w().mouse_move(w().bounds(kRow)->center());
  ASSERT_TRUE(until_shown(kCaret));
  EXPECT_EQ(text_of(kRow).find("1 \u2715"), std::string::npos);  // the buttons take the states' place
  h.save_both_themes(w(), VASDEL_BINARY_DIR "/views-running-pull-row-hover");
}

TEST_F(PullRows, AnOpenedRowListsWhatItLinksInOrder) {
  open();
  w().mouse_move(w().bounds(kRow)->center());
  click(kCaret);
  const std::string url = "https://github.com/acme/api/pull/42";
  ASSERT_TRUE(until_shown("tree-row.pr-detail." + url + ".0"));
  EXPECT_EQ(text_of("tree-row.pr-detail." + url + ".0"), "lintfailing");
  EXPECT_EQ(text_of("tree-row.pr-detail." + url + ".1"), "anachanges requested");  // changes requested first
  EXPECT_EQ(text_of("tree-row.pr-detail." + url + ".2"), "bocommented");
  EXPECT_EQ(text_of("tree-row.pr-detail." + url + ".3"), "login agentopened it");
  // The agent in the space the request is checked out in, on its head branch.
  EXPECT_EQ(text_of("tree-row.pr-detail." + url + ".4"), "Review it");
  EXPECT_FALSE(shows("tree-row.pr-detail." + url + ".5"));
  EXPECT_TRUE(shows("glyph.pr-detail." + url + ".3"));
  h.save_both_themes(w(), VASDEL_BINARY_DIR "/views-running-pull-row-open");
  // It stays open without the pointer, and closes from its caret.
  w().mouse_move({5, 790});
  EXPECT_TRUE(until_shown("tree-row.pr-detail." + url + ".0"));
  click(kCaret);
  EXPECT_TRUE(h.run_until([&] { return !shows("tree-row.pr-detail." + url + ".0"); }, std::chrono::seconds(5)));
}

TEST_F(PullRows, TheMenuOffersBothWaysInWhileTheButtonsOfferOne) {
  open();
  click(kRow, ui::MouseButton::Right);
  const char* entries[] = {"menu-row-Open login-fix", "menu-row-Open login agent", "menu-row-Open in browser",
                           "menu-row-Copy link", "menu-row-Copy branch name"};
  float last = -1;
  for (const char* e : entries) {
    ASSERT_TRUE(until_shown(e)) << e;
    EXPECT_GT(w().bounds(e)->top(), last) << e;
    last = w().bounds(e)->top();
  }
  (void)w().key("escape");
  // The buttons: browser, the checkout (not the agent, since it has one), the link.
  w().mouse_move(w().bounds(kRow)->center());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(until_shown(std::string(kRow) + ".action." + std::to_string(i))) << i;
  EXPECT_FALSE(shows(std::string(kRow) + ".action.3"));
}

TEST_F(PullRows, ARowDragsAsItsRequestsPage) {
  open();
  const auto row = *w().bounds(kRow);
  const ui::Point from{row.left() + 40, row.center().y};
  w().mouse_move(from);
  w().mouse_down(from);
  w().mouse_move({from.x + 40, from.y + 30}, ui::MouseButton::Left);
  ASSERT_TRUE(w().window().has_active_drag());
  const auto* drag = w().window().active_drag<views::menu::PageDrag>();
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->page, records::SavedPage{(records::saved_page::PullRequest{"s1", 42})});
  EXPECT_EQ(drag->title, "#42");
  w().mouse_up({from.x + 40, from.y + 30});
  EXPECT_FALSE(w().window().has_active_drag());
  EXPECT_EQ(sidebar().shown_location(), views::PageLocation(views::page_location::Home{}));  // a drag is no click
}

// Two clones of one repository list its requests alike: each row opens the request in its own
// space, and hovering or opening one leaves the other as it is.
TEST_F(PullRows, TwoSpacesListingOneRequestKeepTheirRowsApart) {
  open(true);
  const std::string other = std::string(kRow) + "|s2";
  const std::string first = std::string(kRow) + "|s1";
  ASSERT_TRUE(until_shown(other));
  ASSERT_TRUE(shows(first));
  click(other);
  EXPECT_EQ(sidebar().shown_location(), views::PageLocation(views::page_location::PullRequest{"s2", 42}));
  click(first);
  EXPECT_EQ(sidebar().shown_location(), views::PageLocation(views::page_location::PullRequest{"s1", 42}));
  // Only the row under the pointer offers its buttons and caret.
  w().mouse_move(w().bounds(first)->center());
  ASSERT_TRUE(until_shown("caret.open:pulls.pr.https://github.com/acme/api/pull/42|s1"));
  EXPECT_NE(text_of(other).find("1 \u2715"), std::string::npos);
}

// The opened rows of one request listed by two spaces: each detail row is its own, so a click
// on one opens the request in the space that lists it (with one id for both, the click on the
// second space's row reached the first's).
TEST_F(PullRows, TwoSpacesListingOneRequestKeepTheirDetailRowsApart) {
  open(true);
  const std::string url = "https://github.com/acme/api/pull/42";
  for (const char* space : {"s1", "s2"}) {
    const std::string row = std::string(kRow) + "|" + space;
    w().mouse_move(w().bounds(row)->center());
    click(std::string(kCaret) + "|" + space);
  }
  const std::string first = "tree-row.pr-detail." + url + "|s1.1";
  const std::string other = "tree-row.pr-detail." + url + "|s2.1";
  ASSERT_TRUE(until_shown(first));
  ASSERT_TRUE(until_shown(other));
  EXPECT_EQ(text_of(other), "bocommented");
  click(other);
  EXPECT_EQ(sidebar().shown_location(), views::PageLocation(views::page_location::PullRequest{"s2", 42}));
  click(first);
  EXPECT_EQ(sidebar().shown_location(), views::PageLocation(views::page_location::PullRequest{"s1", 42}));
}

TEST_F(PullRows, CountsWhatNeedsTheUserInTheListedSpaces) {
  open();
  // #42 has failing checks (rank 1), !43 waits (rank 3); #9's space is not listed.
  EXPECT_EQ(sidebar().count_pull_requests_by_rank(), (std::array<std::size_t, 6>{0, 1, 0, 1, 0, 0}));
  EXPECT_EQ(sidebar().describe_pull_request_needs(), "1 failing");
  EXPECT_EQ(text_of("tab-page-Pull requests"), "Pull requests1");

  const auto& known = sidebar().conversations().front();
  EXPECT_TRUE(sidebar().linked_pull_request_states(known).empty());
  auto linked = known;
  linked.pull_requests = {{"https://github.com/acme/api/pull/42", 42}, {"https://github.com/acme/api/pull/7", 7}};
  const auto states = sidebar().linked_pull_request_states(linked);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].url, "https://github.com/acme/api/pull/42");
  EXPECT_EQ(states[1].state, "OPEN");  // one the lists do not hold
}

TEST_F(PullRows, CountsAreNoneUntilTheRequestsLoad) {
  h.host.route("GET", "/api/pull-requests", [](const test_support::Request&) { return test_support::Response::error(500, "forge down"); });
  open_window();
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return sidebar().pull_request_groups.error() != nullptr;
  }));
  EXPECT_EQ(sidebar().count_pull_requests_by_rank(), std::nullopt);
  EXPECT_EQ(sidebar().describe_pull_request_needs(), std::nullopt);
}

TEST_F(PullRows, ChordsTypedInTheWorkspaceMenuRunItsEntries) {
  views::app::bind_app_keys(h.app());
  open();
  // A menu without those chords: nothing happens.
  click(kRow, ui::MouseButton::Right);
  ASSERT_TRUE(until_shown("menu-row-Copy link"));
  (void)w().key("g");
  (void)w().key("s");  // a chord runs as its keys are dispatched: nothing to wait for
  EXPECT_TRUE(shows("menu-row-Copy link"));
  EXPECT_EQ(sidebar().shown_location(), views::PageLocation(views::page_location::Home{}));
  (void)w().key("escape");
  // The workspace menu's "Switch workspace" shows "o w": typed, its submenu opens.
  ASSERT_TRUE(w().click("workspace-switcher"));
  ASSERT_TRUE(until_shown("menu-row-Switch workspace"));
  (void)w().key("o");
  (void)w().key("w");
  ASSERT_TRUE(until_shown("menu-row-Create workspace\u2026"));
  w().mouse_down({5, 790});
  w().mouse_up({5, 790});
  ASSERT_TRUE(h.run_until([&] { return !shows("menu-row-Switch workspace"); }, std::chrono::seconds(5)));
  // Its "Settings" shows "g s": typed, it runs.
  views_test::let_menu_dismissal_pass(h.app());
  ASSERT_TRUE(w().click("workspace-switcher"));
  ASSERT_TRUE(until_shown("menu-row-Settings"));
  (void)w().key("g");
  (void)w().key("s");
  ASSERT_TRUE(h.run_until([&] { return sidebar().shown_location() != views::PageLocation(views::page_location::Home{}); }, std::chrono::seconds(5)));
  EXPECT_EQ(*sidebar().shown_location(), views::PageLocation(views::page_location::Settings{"w1"}));
  EXPECT_TRUE(h.run_until([&] { return !shows("menu-row-Settings"); }, std::chrono::seconds(5)));
}

}  // namespace

}  // namespace pull_rows_view_test
