// The issue page's properties: what each menu offers (dates across the year's end, the parent
// candidates, label groups), the panel as drawn, and what a choice sends to the host.
#include <gtest/gtest.h>

#include "ui/testing.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <future>
#include <thread>
#include <tuple>

#include <mutex>

#include "api/client_documents.hpp"
#include "api/client_issues.hpp"
#include "api/client_spaces.hpp"

#include "json/json.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/change_counters.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/drafts.hpp"
#include "views/host_session.hpp"
#include "views/menu/page_link.hpp"
#include "views/pages/issue/issue_menus.hpp"
#include "views/pages/issue/issue_page.hpp"
#include "views/pages/issue/issue_rules.hpp"
#include "views/rich_text/rich_text_keys.hpp"
#include "views/model/text/line_breaks.hpp"
#include "state/changes/changes.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views/issues/issues_order.hpp"

namespace issue_page_test {

namespace {

using namespace std::chrono;
using namespace views::pages::issue;
using records::IssueEntry;
using records::IssueStatus;

std::vector<std::string> labels_of(const std::vector<views::menu::MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.is_separator() ? "-" : e.label);
  return out;
}

TEST(IssueMenus, DueDatesReadAndShowAcrossTheYearsEnd) {
  const Day eve{year{2026}, December, day{31}};
  EXPECT_EQ(day_text(eve, 1), "2027-01-01");
  EXPECT_EQ(day_text(eve, 7), "2027-01-07");
  const auto entries = due_entries(eve, false, {}, {});
  EXPECT_EQ(labels_of(entries), (std::vector<std::string>{"Today", "Tomorrow", "Next week", "Custom\u2026"}));
  EXPECT_EQ(entries[0].detail, "Dec 31");
  EXPECT_EQ(entries[1].detail, "Jan 1");
  EXPECT_EQ(entries[2].detail, "Jan 7");
  EXPECT_EQ(labels_of(due_entries(eve, true, {}, {})).back(), "Clear");

  struct Shown {
    const char* stored;
    const char* shown;
  };
  // The month must be 1 to 12; the day any 32-bit number, the calendar unchecked.
  for (const auto& c : {Shown{"2025-03-07", "Mar 7"}, Shown{"2025-3-7", "Mar 7"}, Shown{"2025-12-31", "Dec 31"},
                        Shown{"2025-13-01", "2025-13-01"}, Shown{"next week", "next week"},
                        Shown{"2026-02-30", "Feb 30"}, Shown{"2026-+2-+5", "Feb 5"}, Shown{"2026-+-05", "2026-+-05"},
                        Shown{"2026-03-0000000007", "Mar 7"}, Shown{"2026-03-4294967295", "Mar 4294967295"},
                        Shown{"2026-03-4294967296", "2026-03-4294967296"}, Shown{"2026-03-07-extra", "Mar 7"},
                        Shown{"2026-03", "2026-03"}})
    EXPECT_EQ(format_due_date(c.stored), c.shown) << c.stored;

  struct Typed {
    const char* text;
    std::optional<std::string> day;  // none with `ok`: cleared
    bool ok;
  };
  for (const auto& c : {Typed{" 2026-12-01 ", "2026-12-01", true}, Typed{"2026-3-7", "2026-03-07", true},
                        Typed{"\u00a02026-12-01\u3000", "2026-12-01", true}, Typed{"2028-02-29", "2028-02-29", true},
                        Typed{"", std::nullopt, true}, Typed{"   ", std::nullopt, true},
                        Typed{"01.12.2026", std::nullopt, false}, Typed{"01-12-2026", std::nullopt, false},
                        Typed{"2026-02-30", std::nullopt, false}, Typed{"2027-02-29", std::nullopt, false},
                        Typed{"2026-13-01", std::nullopt, false}, Typed{"tomorrow", std::nullopt, false}}) {
    const auto read = parse_due_date(c.text);
    ASSERT_EQ(read.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(*read, c.day) << c.text;
    } else {
      EXPECT_EQ(read.error().message(), kDueDateError) << c.text;
    }
  }
}

IssueEntry issue(std::string id, std::string workspace = "w1", IssueStatus status = IssueStatus::Todo,
                 std::optional<std::string> parent = std::nullopt) {
  IssueEntry e;
  e.id = id;
  e.identifier = "ACM-" + id;
  e.workspace_id = std::move(workspace);
  e.status = status;
  e.parent_id = std::move(parent);
  return e;
}

TEST(IssueMenus, ParentCandidatesLeaveOutTheIssueItsDescendantsClosedAndForeignOnes) {
  std::vector<IssueEntry> list = {issue("self"),
                                  issue("grandchild", "w1", IssueStatus::Todo, "child"),  // before its parent
                                  issue("child", "w1", IssueStatus::Todo, "self"),
                                  issue("done", "w1", IssueStatus::Done),
                                  issue("canceled", "w1", IssueStatus::Canceled),
                                  issue("elsewhere", "w2"),
                                  issue("open-a"),
                                  issue("under-open", "w1", IssueStatus::Backlog, "open-a")};
  std::vector<std::string> ids;
  for (const auto& c : parent_candidates(list[0], list)) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"open-a", "under-open"}));

  std::vector<IssueEntry> many = {issue("self")};
  for (int i = 0; i < 40; ++i) many.push_back(issue("n" + std::to_string(i)));
  const auto capped = parent_candidates(many[0], many);
  ASSERT_EQ(capped.size(), kMaxParentCandidates);
  EXPECT_EQ(capped.back().id, "n29");
}

// Typing in the parent menu searches the whole list: an issue past the first 30 open ones can
// be found by its identifier or a word of its title, and the issues that may never become the
// parent stay out whatever is typed.
TEST(IssueMenus, ATypedQueryReachesEveryIssueThatMayBecomeTheParent) {
  std::vector<IssueEntry> list = {issue("self")};
  for (int i = 1; i <= 40; ++i) {
    list.push_back(issue(std::to_string(i)));
    list.back().title = "Open task " + std::to_string(i);
  }
  list[35].title = "Rework the Login flow";
  for (auto [id, workspace, status, parent] :
       {std::tuple{"child", "w1", IssueStatus::Todo, "self"}, std::tuple{"done", "w1", IssueStatus::Done, ""},
        std::tuple{"canceled", "w1", IssueStatus::Canceled, ""}, std::tuple{"elsewhere", "w2", IssueStatus::Todo, ""}}) {
    list.push_back(issue(id, workspace, status, *parent ? std::optional<std::string>(parent) : std::nullopt));
    list.back().title = "Rework the Login flow";
  }
  const auto ids = [&](std::string_view query) {
    std::vector<std::string> out;
    for (const auto& c : find_parent_candidates(list[0], list, query)) out.push_back(c.id);
    return out;
  };
  std::vector<std::string> first30;
  for (const auto& c : parent_candidates(list[0], list)) first30.push_back(c.id);
  ASSERT_EQ(first30.size(), kMaxParentCandidates);

  struct Case {
    std::string_view query;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"", first30},                                    // as the menu opens
      {"ACM-35", {"35"}},                               // past the first 30, by its identifier
      {"acm-35", {"35"}},                               // case aside
      {"login", {"35"}},                                // by its title; the closed, foreign and descendant ones stay out
      {"ACM-self", {}},                                 // never the issue itself
      {"ACM-child", {}},
      {"ACM-done", {}},
      {"ACM-elsewhere", {}},
      {"no such issue", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(c.query), c.expected) << "query: " << c.query;
  // A broad query still gives at most 30, in list order.
  const auto broad = ids("ACM-");
  EXPECT_EQ(broad, first30);
}

// The link menu lists the workspace's first 40 documents that are not folders (an untitled one as
// "Untitled") and the spaces in tree order, a worktree right after its parent, a draft too, never
// the brain.
TEST(IssueMenus, LinkMenuListsTheWorkspacesDocumentsAndItsSpacesInTreeOrder) {
  std::vector<records::DocumentEntry> docs;
  const auto doc = [](std::string id, std::string workspace, std::string title,
                      records::DocumentKind kind = records::DocumentKind::Document) {
    records::DocumentEntry d;
    d.id = std::move(id);
    d.workspace_id = std::move(workspace);
    d.title = std::move(title);
    d.kind = kind;
    return d;
  };
  docs.push_back(doc("folder", "w1", "Plans", records::DocumentKind::Folder));
  docs.push_back(doc("foreign", "w2", "Elsewhere"));
  docs.push_back(doc("blank", "w1", ""));
  for (int i = 0; i < 99; ++i) docs.push_back(doc("d" + std::to_string(i), "w1", "Doc " + std::to_string(i)));
  records::SpaceSummary brain, api, worktree, web, draft;
  brain.id = "brain";
  brain.name = "Notes";
  brain.kind = records::SpaceKind::Brain;
  api.id = "api";
  api.name = "api";
  worktree.id = "api-fix";
  worktree.name = "login-fix";
  worktree.kind = records::SpaceKind::Worktree;
  api.children.push_back(worktree);
  web.id = "web";
  web.name = "web";
  draft.id = "d-new";
  draft.name = "New space";
  draft.draft = records::DraftInfo{};
  std::vector<records::IssueLink> chosen;
  const auto entries = link_entries("w1", docs, {brain, api, web, draft}, {}, [](ui::Window&, ui::App&) {},
                                    [&](records::IssueLink l, std::vector<records::IssueLink>, ui::Window&, ui::App&) { chosen.push_back(std::move(l)); });
  ASSERT_EQ(entries.size(), 3u);
  const auto& documents = entries[1].children;
  ASSERT_EQ(documents.size(), kMaxLinkDocuments);
  EXPECT_EQ(documents.front().label, "Untitled");
  EXPECT_EQ(documents.back().label, "Doc 38");
  std::vector<std::string> spaces;
  for (const auto& e : entries[2].children) spaces.push_back(e.label);
  EXPECT_EQ(spaces, (std::vector<std::string>{"api", "login-fix", "web", "New space"}));
  const auto none = link_entries("w3", docs, {brain}, {}, [](ui::Window&, ui::App&) {},
                                 [](records::IssueLink, std::vector<records::IssueLink>, ui::Window&, ui::App&) {});
  ASSERT_EQ(none[1].children.size(), 1u);
  EXPECT_EQ(none[1].children[0].label, "No documents yet");
  EXPECT_EQ(none[2].children[0].label, "No spaces yet");
}

TEST(IssueMenus, LabelsComeUngroupedFirstThenByGroupAndNewLabelsTakeThePaletteInTurn) {
  const std::vector<records::IssueLabel> labels = {
      {"bug", "w1", "bug", "#d73a4a", false, std::nullopt},
      {"area", "w1", "Area", "#0e8a16", true, std::nullopt},
      {"empty", "w1", "Empty group", "#0e8a16", true, std::nullopt},
      {"api", "w1", "api", "#0e8a16", false, "area"},
  };
  ui::harness::TestApp t;
  const auto entries = label_entries(t.app(), labels, {"api"}, {}, {});
  EXPECT_EQ(labels_of(entries),
            (std::vector<std::string>{"bug", "-", "Area", "api", "-", "Empty group", "-", "New label\u2026"}));
  EXPECT_TRUE(entries[2].heading);
  EXPECT_EQ(entries[0].check_state, views::menu::Check::Unchecked);
  EXPECT_EQ(entries[3].check_state, views::menu::Check::Checked);
}

TEST(IssueMenus, StatusAndPriorityMenusListTheirValuesInOrderWithTheCurrentOneChecked) {
  ui::harness::TestApp t;
  const auto statuses = views::issues::build_status_menu_entries(t.app(), IssueStatus::InReview, {});
  EXPECT_EQ(labels_of(statuses), (std::vector<std::string>{"Backlog", "Todo", "In progress", "In review", "Done", "Canceled"}));
  EXPECT_EQ(statuses[3].check_state, views::menu::Check::Checked);
  EXPECT_EQ(statuses[0].check_state, views::menu::Check::Unchecked);
  EXPECT_EQ(labels_of(views::issues::build_priority_menu_entries(t.app(), records::IssuePriority::None, {})),
            (std::vector<std::string>{"No priority", "Urgent", "High", "Medium", "Low"}));
  // The per-entry step takes the values it is given, in the order given.
  const std::array<records::IssuePriority, 2> some{records::IssuePriority::Low, records::IssuePriority::Urgent};
  const auto entries = views::issues::fill_priority_menu(t.app(), some, records::IssuePriority::Urgent, {});
  EXPECT_EQ(labels_of(entries), (std::vector<std::string>{"Low", "Urgent"}));
  EXPECT_EQ(entries[0].check_state, views::menu::Check::Unchecked);
  EXPECT_EQ(entries[1].check_state, views::menu::Check::Checked);
  ASSERT_TRUE(entries[1].icon.has_value());
  const auto* icon = std::get_if<views::menu::MenuIcon::Colored>(&entries[1].icon->kind);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->name, "priority-urgent");
}

constexpr const char* kHost = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "api", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
     "git": {"branch": "main", "repoName": "api", "isRoot": true, "linkedWorktree": false},
     "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}},
  "issue-details": {"i2": {"content": "Steps:\n\n- open the app\n",
    "comments": [{"id": "c1", "issueId": "i2", "author": "agent:x", "content": "Seen it **twice**.", "createdAt": 1765500000000},
                 {"id": "c2", "issueId": "i2", "author": "owner", "content": "Same here.", "createdAt": 1765600000000}],
    "activity": [{"id": "a1", "issueId": "i2", "actor": "owner", "type": "created", "at": 1765000000000},
                 {"id": "a2", "issueId": "i2", "actor": "owner", "type": "content", "at": 1765100000000},
                 {"id": "a3", "issueId": "i2", "actor": "system", "type": "status", "from": "backlog", "to": "todo",
                  "at": 1765500000000}]}},
  "issue-labels": {"w1": [
    {"id": "bug", "workspaceId": "w1", "name": "bug", "color": "#d73a4a", "isGroup": false},
    {"id": "area", "workspaceId": "w1", "name": "Area", "color": "#0e8a16", "isGroup": true},
    {"id": "area-api", "workspaceId": "w1", "name": "api", "color": "#0e8a16", "isGroup": false, "groupId": "area"}]},
  "documents": {"w1": [{"id": "d1", "workspaceId": "w1", "kind": "document", "title": "Roadmap", "links": [],
    "position": 1, "createdAt": 1, "updatedAt": 1}]},
  "issues": {"w1": [
    {"id": "i1", "identifier": "ACM-14000000000001", "workspaceId": "w1", "number": 1, "title": "Ship the login fix",
     "status": "in_progress", "priority": "none", "labelIds": [], "links": [], "position": 1, "createdBy": "owner",
     "createdAt": 1765000000000, "updatedAt": 1765900000000},
    {"id": "i2", "identifier": "ACM-2", "workspaceId": "w1", "number": 2, "title": "Login fails on slow networks",
     "status": "todo", "priority": "high", "labelIds": ["bug", "gone", "area-api"], "parentId": "i1",
     "links": [{"kind": "document", "id": "d1"}, {"kind": "url", "url": "https://example.com/trace"}],
     "dueDate": "2027-01-15", "position": 2, "createdBy": "agent:x", "reviewedAt": 1765000000000,
     "createdAt": 1765000000000, "updatedAt": 1765900000000},
    {"id": "i3", "identifier": "ACM-3", "workspaceId": "w1", "number": 3, "title": "Drop the old retry",
     "status": "canceled", "priority": "none", "labelIds": [], "parentId": "i2", "links": [], "position": 3,
     "createdBy": "agent:claude", "createdAt": 1765000000000, "updatedAt": 1765900000000},
    {"id": "i4", "identifier": "ACM-4000000000004", "workspaceId": "w1", "number": 4, "title": "Retry with backoff",
     "status": "todo", "priority": "none", "labelIds": [], "parentId": "i2", "links": [], "position": 4,
     "createdBy": "owner", "createdAt": 1765000000000, "updatedAt": 1765900000000}]}
})";

// The page beside its properties, as the window shows them in its context column.
struct PageWithProperties {
  static constexpr std::string_view kTypeName = "PageWithProperties";
  ui::AnyView page;
  std::optional<ui::AnyView> properties;
  float properties_width = 300;
  ui::AnyElement render(ui::Window&, ui::Context<PageWithProperties>&) {
    auto row = ui::div().size_full().flex_row().child(ui::div().flex_1().min_w(ui::px(0)).h_full().flex_col().child(page));
    if (properties) row = std::move(row).child(ui::div().w(ui::px(properties_width)).h_full().flex_none().overflow_y_scroll().child(*properties));
    return row;
  }
};

class IssuePageTest : public ::testing::Test {
 protected:
  // How wide `open` makes the column of the page's properties.
  float properties_width = 300;
  // The page of `id` alone in the window's root, neither drawn nor waited for.
  void open_page_only(std::string id) {
    ui::kit::init(h.app());
    ASSERT_TRUE(h.host.seed(kHost));
    auto rooted = h.open_in_root<IssuePage>(
        [&](ui::Window& win, ui::Context<IssuePage>& cx) { return IssuePage(views::host_api(h.app()), id, win, cx); }, {1000, 720});
    page = rooted.view;
    root = rooted.root;
    window.emplace(std::move(rooted.window));
  }
  // Opens issue "i2" with a description of about 30,000 characters, taller than the window.
  void open_long_issue() {
    std::string paragraph;
    for (int i = 0; paragraph.size() < 30000; ++i) paragraph += "The request " + std::to_string(i) + " is retried with backoff. ";
    std::string seed = kHost;
    const std::string steps = R"("content": "Steps:\n\n- open the app\n")";
    seed.replace(seed.find(steps), steps.size(), R"("content": ")" + paragraph + R"(")");
    open("i2", seed.c_str());
  }
  void open(std::string id, const char* seed = kHost, bool wait_for_answer = true) {
    ui::kit::init(h.app());  // the inputs' keys
    ASSERT_TRUE(h.host.seed(seed));
    window.emplace(h.t.open_any({1000, 720}, [&](ui::Window& win, ui::App& app) {
      page = app.new_view<IssuePage>([&](ui::Context<IssuePage>& cx) { return IssuePage(views::host_api(app), id, win, cx); });
      auto properties = views::pages::issue::properties_view_of(ui::AnyView(page), app);
      EXPECT_TRUE(properties) << "an issue page offers its properties to the context column";
      auto shown = app.new_view<PageWithProperties>([&](auto&) {
        return PageWithProperties{ui::AnyView(page), properties, properties_width};
      });
      root = ui::kit::make_root(win, app, ui::AnyView(shown));
      return ui::AnyView(*root);
    }));
    events.clear();  // a page opened again is heard afresh
    heard.emplace(h.app(), ui::AnyView(page), events);
    hand_lists();
    if (!wait_for_answer) return;
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return p().load_state() != IssueLoadState::Loading;
    }));
    draw();
  }
  // What the root view hands the page: the workspace's lists as the host has them.
  void hand_lists() {
    const auto api = views::host_api(h.app());
    auto issues = api::client::list_issues(api, "w1");
    auto documents = api::client::list_documents(api, "w1");
    auto spaces = api::client::list_spaces(api, "w1");
    page.update(h.app(), [&](IssuePage& pg, IssuePage::Cx& cx) {
      pg.set_context(std::make_shared<const std::vector<records::IssueEntry>>(issues ? *issues : std::vector<records::IssueEntry>{}),
                     documents ? *documents : std::vector<records::DocumentEntry>{},
                     spaces ? *spaces : records::SpaceListing{}, cx);
    });
  }
  void focus_title() {
    h.app().update_in(p().title_input(), &w().window(), [&](ui::kit::InputState& s, auto& scx) {
      s.move_to(s.text().size(), false, scx);
      s.focus(w().window(), scx);
    });
    // What is typed next goes where the keyboard is: the title, once it has taken it.
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return h.app().read(p().title_input()).focus_handle().is_focused(w().window());
    }));
  }
  // Types into block `i` of `editor` (its end), in one burst as fast as the keys come.
  void type_in_block(const ui::View<views::block_editor::BlockEditor>& editor, std::size_t i, std::string_view text) {
    // Drawn first: a block gets its field when the editor first draws it after a load.
    w().draw();
    const auto field = h.app().read(editor).blocks()[i].field;
    h.app().update_in(field, &w().window(), [&](views::rich_text::RichField& f, auto& fcx) {
      f.focus_at(f.text().size(), w().window(), fcx);
    });
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return h.app().read(field).focus_handle().is_focused(w().window());
    }));
    w().type(text);
  }
  std::vector<std::string> bodies_of(std::string_view method, std::string_view target) {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method == method && r.target == target) out.push_back(r.body);
    return out;
  }
  // From now on the host refuses every change of an issue.
  // The page goes with its window, as when the user leaves it; waits until it is released.
  void close_page() {
    const auto gone = page.downgrade();
    heard.reset();
    page = {};
    root.reset();
    h.app().close_window(w().handle());
    window.reset();
    ASSERT_TRUE(h.run_until([&] { return gone.is_released(); }));
  }
  void refuse_changes() {
    h.host.route("PATCH", "/api/issues/{id}",
                 [](const test_support::Request&) { return test_support::Response::error(500, "disk full"); });
  }
  const IssuePage& p() { return page.read(h.app()); }
  // Opens issue "i2" with room for its comment box and sends `text` as a comment that the host
  // takes and never answers.
  void send_unanswered_comment(std::string_view text) {
    open("i2");
    w().resize({1000, 1400});
    h.host.route("POST", "/api/issues/{id}/comments", [](const test_support::Request&) { return test_support::Response::hang(); });
    const auto before = bodies_of("POST", "/api/issues/i2/comments").size();
    type_in_block(p().comment_editor(), 0, text);
    click("issue-comment");
    ASSERT_TRUE(h.run_until([&] { return bodies_of("POST", "/api/issues/i2/comments").size() > before; }));
  }
  ui::harness::TestWindow& w() { return *window; }
  // Runs what is already posted (not what waits on a timer or the host), then draws.
  void draw() {
    h.t.run_until_idle(milliseconds(0));
    w().draw();
  }
  void click(const std::string& id) {
    ASSERT_TRUE(h.run_until_shown(w(), id)) << id;
    views_test::let_menu_dismissal_pass(h.app());
    ASSERT_TRUE(w().click(id)) << id;
    draw();
  }
  bool shows_text_starting(const std::string& prefix) {
    for (const auto& e : w().all())
      if (e.text.starts_with(prefix)) return true;
    return false;
  }
  // The bodies of the changes the host received, in order.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method == "PATCH" && r.target.starts_with("/api/issues/")) out.push_back(r.body);
    return out;
  }
  bool sent_count(std::size_t n) {
    return h.run_until([&] { return sent().size() >= n; });
  }
  void save(const std::string& name) {
    draw();
    h.save_both_themes(w(), VASDEL_BINARY_DIR "/views-issue-" + name);
  }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<IssuePage> page;
  std::optional<ui::View<ui::kit::Root>> root;
  std::vector<views::PageEvent> events;
  std::optional<views_test::PageEventRecorder> heard;
};

TEST_F(IssuePageTest, ThePanelShowsTheIssuesPropertiesAndTheirMenusSendOneMemberEach) {
  open("i2");
  ASSERT_EQ(p().load_state(), IssueLoadState::Loaded);
  ASSERT_TRUE(w().find("issue-properties"));
  ASSERT_TRUE(h.run_until([&] { return !p().labels().empty(); }));  // fetched after the issue
  draw();
  EXPECT_EQ(h.app().read(p().title_input()).text(), "Login fails on slow networks");
  EXPECT_TRUE(w().find_text("Todo"));
  EXPECT_TRUE(w().find_text("High"));
  // Known labels in the issue's order; an id the workspace does not know is left out.
  EXPECT_TRUE(w().find("issue-label-bug"));
  EXPECT_TRUE(w().find("issue-label-area-api"));
  EXPECT_LT(w().bounds("issue-label-bug")->origin.x, w().bounds("issue-label-area-api")->origin.x);
  EXPECT_TRUE(w().find_text("Jan 15"));
  // The parent's identifier, longer than its room: cut on one line beside its status icon, never
  // wrapped under it; the chip as tall as the status, clear of the remove button.
  EXPECT_TRUE(shows_text_starting("ACM-1400"));
  EXPECT_EQ(w().bounds("issue-parent")->size.height, w().bounds("issue-status")->size.height);
  EXPECT_LE(w().bounds("issue-parent")->origin.x + w().bounds("issue-parent")->size.width,
            w().bounds("issue-parent-remove")->origin.x);
  EXPECT_TRUE(w().find_text("Roadmap"));
  EXPECT_TRUE(w().find_text("Archive issue"));
  EXPECT_TRUE(shows_text_starting("Created by an agent \u00b7 "));
  // Each value is a property trigger: at least one 28 px row, its text muted until pointed at.
  const auto colors = theme::get_or_build_current(h.app());
  for (const char* id : {"issue-status", "issue-priority", "issue-labels", "issue-due"}) {
    const auto trigger = w().find(id);
    ASSERT_TRUE(trigger) << id;
    EXPECT_GE(trigger->bounds.size.height, 28) << id;
    ASSERT_TRUE(trigger->style->text) << id;
    EXPECT_EQ(trigger->style->text->color, theme::to_ui(colors->fg_muted())) << id;
    EXPECT_EQ(trigger->style->text->font_size, ui::px(13)) << id;
  }
  save("properties");

  // The menu opens under its button.
  click("issue-priority");
  ASSERT_TRUE(w().find("menu-row-Urgent"));
  // Under the button, kept inside the window at its right edge.
  const auto row = *w().bounds("menu-row-Urgent");
  const auto button = *w().bounds("issue-priority");
  EXPECT_GT(row.origin.y, button.origin.y + button.size.height);
  EXPECT_LE(row.origin.x + row.size.width, 1000 - 8);
  save("priority-menu");
  click("menu-row-Urgent");
  ASSERT_TRUE(sent_count(1));
  EXPECT_EQ(sent()[0], R"({"priority":"urgent"})");
  EXPECT_EQ(p().issue()->priority, records::IssuePriority::Urgent);  // shown before the host answers
  EXPECT_TRUE(w().find_text("Urgent"));
  // The choice closed the menu: the page holds none and draws none.
  EXPECT_FALSE(p().menu_slot().has_value());
  EXPECT_FALSE(w().find("menu-row-High"));

  click("issue-labels");
  click("menu-row-bug");  // on: it goes
  ASSERT_TRUE(sent_count(2)) << testing::PrintToString(sent()) << p().labels().size();
  EXPECT_EQ(sent()[1], R"({"labelIds":["gone","area-api"]})");

  click("issue-parent-remove");
  ASSERT_TRUE(sent_count(3));
  EXPECT_EQ(sent()[2], R"({"parentId":null})");
  // An earlier change's answer may show its record until this one's answer is in.
  EXPECT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Set parent").has_value();
  }));
  // A value not set yet reads quieter than a set one.
  ASSERT_TRUE(w().find("issue-parent"));
  EXPECT_EQ(w().find("issue-parent")->style->text->color, theme::to_ui(colors->fg_subtle()));

  click("issue-due");
  click("menu-row-Clear");
  ASSERT_TRUE(sent_count(4));
  EXPECT_EQ(sent()[3], R"({"dueDate":null})");
  EXPECT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Set due date").has_value();
  }));
  EXPECT_TRUE(h.run_until([&] { return p().pending_patches() == 0; }));

  // Each change went to the root view as the changed issue, before the host answered it.
  std::vector<IssueEntry> changed;
  for (const auto& e : events)
    if (const auto* c = std::get_if<views::page_event::IssueChanged>(&e.event)) changed.push_back(c->entry);
  const auto seen = [&](auto pred) { return std::any_of(changed.begin(), changed.end(), pred); };
  EXPECT_TRUE(seen([](const IssueEntry& e) { return e.priority == records::IssuePriority::Urgent; }));
  EXPECT_TRUE(seen([](const IssueEntry& e) { return e.label_ids == std::vector<std::string>{"gone", "area-api"}; }));
  EXPECT_TRUE(seen([](const IssueEntry& e) { return !e.parent_id; }));
  EXPECT_TRUE(seen([](const IssueEntry& e) { return !e.due_date; }));
}

// In a workspace of more open issues than the parent menu lists, what is typed while it is open
// narrows it to the matching issues of the whole list, and Backspace widens it again.
TEST_F(IssuePageTest, TypingInTheParentMenuFindsAnIssuePastTheFirstThirty) {
  std::string seed = kHost;
  std::string more;
  for (int i = 1; i <= 35; ++i) {
    const std::string n = std::to_string(i);
    more += R"(, {"id": "n)" + n + R"(", "identifier": "ACM-)" + std::to_string(1000 + i) +
            R"(", "workspaceId": "w1", "number": )" + std::to_string(100 + i) + R"(, "title": "Task )" + n +
            R"(", "status": "todo", "priority": "none", "labelIds": [], "links": [], "position": )" +
            std::to_string(100 + i) + R"(, "createdBy": "owner", "createdAt": 1765000000000, "updatedAt": 1765900000000})";
  }
  // After the seed's last issue, inside the workspace's issue list.
  seed.insert(seed.rfind("]}"), more);
  open("i1", seed.c_str());
  ASSERT_EQ(p().load_state(), IssueLoadState::Loaded);
  // As it opens: the first 30 open issues (the issue's own sub-issues left out), no more.
  click("issue-parent");
  ASSERT_TRUE(w().find("menu-row-ACM-1030 Task 30"));
  EXPECT_FALSE(w().find("menu-row-ACM-1031 Task 31"));
  w().type("acm-1035");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("menu-row-ACM-1035 Task 35").has_value();
  }));
  EXPECT_FALSE(w().find("menu-row-ACM-1030 Task 30"));
  // Backspace takes the last character back: "acm-103" matches 1030 to 1035 again.
  ASSERT_TRUE(w().key("backspace"));
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("menu-row-ACM-1030 Task 30").has_value();
  }));
  w().type("4");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("menu-row-ACM-1034 Task 34").has_value() && !w().find("menu-row-ACM-1030 Task 30");
  }));
  click("menu-row-ACM-1034 Task 34");
  ASSERT_TRUE(sent_count(1));
  EXPECT_EQ(sent()[0], R"({"parentId":"n34"})");
}

// A chip's close button takes its own label off, found by its place in the issue's list (an id
// the workspace does not know sits between the shown chips), and opens no menu.
TEST_F(IssuePageTest, ALabelChipsCloseButtonTakesThatLabelOff) {
  open("i2");
  ASSERT_TRUE(h.run_until([&] { return !p().labels().empty(); }));
  click("issue-label-remove-area-api");
  ASSERT_TRUE(sent_count(1));
  EXPECT_EQ(sent()[0], R"({"labelIds":["bug","gone"]})");
  EXPECT_FALSE(w().find("menu-row-bug"));
  EXPECT_FALSE(w().find("issue-label-area-api"));
  click("issue-label-remove-bug");
  ASSERT_TRUE(sent_count(2));
  EXPECT_EQ(sent()[1], R"({"labelIds":["gone"]})");
}

// Labels the host could not send are not labels the issue lacks: the row does not offer to add
// one, the menu says why above its choices, and its Retry brings the chips once the host answers.
TEST_F(IssuePageTest, LabelsThatFailedToLoadSayWhyAndRetryBringsThem) {
  ASSERT_EQ(h.host.set_faults("GET /api/issue-labels*=status:500:Database is locked"), "");
  open("i2");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Labels could not be loaded").has_value();
  }));
  EXPECT_FALSE(w().find_text("Add label"));
  click("issue-labels");
  EXPECT_TRUE(w().find_text("Could not load the labels: the host ran into an error (Database is locked)."));
  ASSERT_TRUE(w().find("menu-row-New label\u2026")) << "a new label can still be made";

  ASSERT_EQ(h.host.set_faults(""), "");
  click("menu-row-Retry");
  ASSERT_TRUE(h.run_until_shown(w(), "issue-label-bug"));
  EXPECT_FALSE(w().find_text("Labels could not be loaded"));
  click("issue-labels");
  EXPECT_FALSE(w().find_text("Retry"));
  EXPECT_TRUE(w().find("menu-row-bug"));
}

// The due date's words are shown whole, set or not, and its clock stands beside them, never alone
// above them: on one line where the column has room, and where it has not (228 leaves the value
// 108, as the window's context column does at its first width) the words wrap beside the clock
// rather than being cut.
TEST_F(IssuePageTest, TheDueDateShowsItsWordsWholeBesideItsClock) {
  struct Case {
    float width;
    const char* id;
    bool one_line;
  };
  const Case cases[] = {{360, "i3", true}, {228, "i3", false}, {228, "i2", true}};
  std::optional<float> whole_width;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.width)) + " " + c.id);
    properties_width = c.width;
    open(c.id);
    ASSERT_TRUE(h.run_until_shown(w(), "issue-due-text"));
    draw();
    const auto due = w().bounds("issue-due");
    const auto words = w().bounds("issue-due-text");
    const auto status = w().bounds("issue-status");
    ASSERT_TRUE(due && words && status);
    std::optional<ui::Bounds> clock;
    for (const auto& e : w().all())
      if (e.text.empty() && e.id.empty() && due->contains(e.bounds.center()) && e.bounds.right() <= words->left() &&
          e.bounds.size.width > 0 && e.bounds.size.width < 20)
        clock = e.bounds;
    ASSERT_TRUE(clock) << "the clock before the words";
    EXPECT_GE(clock->center().y, words->top()) << "the clock beside the words, not above them";
    EXPECT_LE(clock->center().y, words->bottom());
    EXPECT_LE(words->right(), due->right()) << "the words inside their button";
    if (c.one_line) {
      EXPECT_EQ(due->size.height, status->size.height) << "one line, as tall as the status";
      if (std::string(c.id) == "i3") whole_width = words->size.width;
    } else {
      ASSERT_TRUE(whole_width);
      EXPECT_LT(words->size.width, *whole_width) << "the column is narrower than the words";
      EXPECT_GT(due->size.height, status->size.height) << "so they wrap, whole, beside the clock";
    }
  }
}

TEST_F(IssuePageTest, TheDuePromptRefusesOtherFormsAndArchivingLeavesForTheActiveIssues) {
  open("i2");
  click("issue-due");
  click("menu-row-Custom\u2026");
  ASSERT_TRUE(w().find("prompt-input"));
  EXPECT_TRUE(w().find_text("A day as YYYY-MM-DD; empty clears it."));
  w().key("ctrl-a");
  w().type("31.12.2026");
  click("prompt-submit");
  ASSERT_TRUE(h.run_until([&] { return w().find_text(std::string(kDueDateError)).has_value(); }));
  EXPECT_TRUE(sent().empty());
  click("prompt-cancel");

  const auto opens = [&] {
    std::size_t n = 0;
    for (const auto& e : events)
      if (const auto* open = std::get_if<views::page_event::Open>(&e.event))
        n += open->location == views::PageLocation(views::page_location::Issues{"active"});
    return n;
  };
  click("issue-archive");
  ASSERT_TRUE(sent_count(1));
  EXPECT_EQ(sent()[0], R"({"archived":true})");
  EXPECT_EQ(opens(), 1u) << "archiving leaves for the active issues";
  EXPECT_TRUE(p().issue()->archived_at.has_value());
  EXPECT_TRUE(w().find_text("Restore issue"));
  click("issue-archive");  // restoring stays
  ASSERT_TRUE(sent_count(2));
  EXPECT_EQ(sent()[1], R"({"archived":false})");
  EXPECT_EQ(opens(), 1u);
  EXPECT_TRUE(h.run_until([&] { return p().pending_patches() == 0 && !p().issue()->archived_at; }));
}

TEST_F(IssuePageTest, ARefusedChangeIsReportedAndTheHostsValueComesBack) {
  open("i2");
  refuse_changes();
  click("issue-priority");
  click("menu-row-Low");
  ASSERT_TRUE(sent_count(1));
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return shows_text_starting("Issue change not saved");
  }));
  // The reload brings the stored priority back.
  ASSERT_TRUE(h.run_until([&] { return p().issue()->priority == records::IssuePriority::High; }));
}

// A change the host holds is not shown as done: the header says "Saving…" for as long as the
// host keeps it, and once the host gives up the header keeps saying it was not saved after the
// value went back and the notice left; the next change starts afresh.
TEST_F(IssuePageTest, AnUnansweredChangeShowsAsSavingAndItsFailureStaysSaid) {
  open("i2");
  h.host.route("PATCH", "/api/issues/{id}", [](const test_support::Request&) { return test_support::Response::hang(); });
  click("issue-priority");
  click("menu-row-Low");
  ASSERT_TRUE(sent_count(1));
  draw();
  EXPECT_TRUE(w().find("issue-save-state").has_value());
  EXPECT_TRUE(w().find_text("Saving\u2026"));

  h.host.drop_unanswered();
  ASSERT_TRUE(h.run_until([&] { return p().pending_patches() == 0 && p().issue()->priority == records::IssuePriority::High; }));
  draw();
  EXPECT_TRUE(shows_text_starting("Not saved: ")) << "the header tells of the change that went back";
  EXPECT_FALSE(w().find_text("Saving\u2026"));

  click("issue-priority");
  click("menu-row-Urgent");
  ASSERT_TRUE(sent_count(2));
  draw();
  EXPECT_FALSE(shows_text_starting("Not saved: ")) << "a new change is on its way";
  EXPECT_TRUE(w().find_text("Saving\u2026"));
  h.host.drop_unanswered();
}

// A change whose answer could not be read is told by what the host holds, as the reload after it
// shows: one the host made reads as made, with no word of a failure beside it; one it did not make,
// or one the reload cannot tell of, is said not saved, in the notice and in the header.
TEST_F(IssuePageTest, AChangeWhoseAnswerCouldNotBeReadIsToldByWhatTheHostHolds) {
  struct Case {
    const char* name;
    const char* faults;
    bool taken;  // the host stores the change before its answer breaks
    records::IssuePriority shown;
    bool failure_said;
  };
  const Case cases[] = {
      {"taken, answer cut", "PATCH /api/issues/*=truncated", true, records::IssuePriority::Low, false},
      {"taken, and the reload fails", "PATCH /api/issues/*=truncated,GET /api/issues/*=status:500", true,
       records::IssuePriority::Low, true},
      // Last: the route stays once set.
      {"not taken, answer unreadable", "", false, records::IssuePriority::High, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open("i2");
    ASSERT_EQ(p().issue()->priority, records::IssuePriority::High);
    if (!c.taken)
      h.host.route("PATCH", "/api/issues/{id}", [](const test_support::Request&) { return test_support::Response::json("{\"id\": "); });
    ASSERT_EQ(h.host.set_faults(c.faults), "");
    click("issue-priority");
    click("menu-row-Low");
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return p().pending_patches() == 0 && !w().find_text("Saving\u2026") && p().issue()->priority == c.shown;
    }));
    draw();
    EXPECT_EQ(w().find_text("Issue change not saved: the host's answer could not be read.").has_value(), c.failure_said);
    EXPECT_EQ(w().find_text("Not saved: the host's answer could not be read").has_value(), c.failure_said);
    ASSERT_EQ(h.host.set_faults(""), "");
  }
}

// In a narrow page the header's save note gives way before the crumbs: the issue's identifier
// stays as wide beside a failure as without one, and the failure is cut with "…" instead.
TEST_F(IssuePageTest, ANarrowHeaderCutsTheSaveNoteBeforeTheIdentifier) {
  open("i2");
  const std::string crumb = "crumb-1-" + p().issue()->identifier;
  const std::vector<float> widths = {640, 760, 900};
  std::vector<float> alone;
  for (float width : widths) {
    w().resize({width, 720});
    draw();
    draw();
    const auto b = w().bounds(crumb);
    ASSERT_TRUE(b) << width;
    alone.push_back(b->size.width);
  }
  h.host.route("PATCH", "/api/issues/{id}", [](const test_support::Request&) { return test_support::Response::hang(); });
  click("issue-priority");
  click("menu-row-Low");
  ASSERT_TRUE(sent_count(1));
  h.host.drop_unanswered();
  ASSERT_TRUE(h.run_until([&] { return p().pending_patches() == 0; }));
  ASSERT_TRUE(shows_text_starting("Not saved: "));
  for (std::size_t i = 0; i < widths.size(); ++i) {
    SCOPED_TRACE(widths[i]);
    w().resize({widths[i], 720});
    draw();
    draw();
    const auto b = w().bounds(crumb);
    ASSERT_TRUE(b);
    EXPECT_GE(b->size.width, alone[i] - 0.5f) << "the save note squeezes the identifier";
    const auto note = w().bounds("issue-save-state");
    ASSERT_TRUE(note);
    EXPECT_GE(note->left(), b->right()) << "the note overlaps the crumbs";
  }
}

// "Open together": each linked request without an error opens once, in the answer's order,
// through the window's page opener (a tab of its own each), not one page over another.
TEST_F(IssuePageTest, OpenTogetherOpensEachLinkedRequestOnce) {
  h.host.route("GET", "/api/pull-requests/set", [](const test_support::Request&) {
    return test_support::Response::json(R"({"repositories": [
      {"repositoryId": "acme/api", "label": "acme/api", "pullRequests": [
        {"spaceId": "s1", "number": 7, "title": "A", "url": "u", "status": "open", "headBranch": "a", "baseBranch": "main"},
        {"spaceId": "s1", "number": 8, "title": "B", "url": "u", "status": "open", "headBranch": "b", "baseBranch": "main",
         "error": "the forge no longer has this request"}]},
      {"repositoryId": "acme/infra", "label": "acme/infra", "pullRequests": [
        {"spaceId": "s2", "number": 3, "title": "C", "url": "u", "status": "open", "headBranch": "c", "baseBranch": "main"},
        {"spaceId": "s1", "number": 7, "title": "A", "url": "u", "status": "open", "headBranch": "a", "baseBranch": "main"}]}]})");
  });
  open("i1");
  std::vector<records::SavedPage> opened;
  views::page_link::register_page_opener(w().window(), [&](records::SavedPage page, ui::Window&, ui::App&) {
    opened.push_back(std::move(page));
  });
  page.update(h.app(), [&](IssuePage& pg, IssuePage::Cx& cx) { pg.open_links_together(cx); });
  ASSERT_TRUE(h.run_until([&] { return opened.size() >= 2; }));
  h.run_until_idle();
  EXPECT_EQ(opened, (std::vector<records::SavedPage>{records::saved_page::PullRequest{"s1", 7},
                                                     records::saved_page::PullRequest{"s2", 3}}));
}

// "Open together" whose listing fails opens nothing and says so in a notice, whatever the failure.
TEST_F(IssuePageTest, OpenTogetherWhoseListingFailsSaysSo) {
  struct Case {
    const char* what;
    test_support::Response answer;
    const char* notice;
  };
  const Case cases[] = {
      {"a refusal", test_support::Response::error(409, "the forge is unreachable"),
       "Could not open the requests: the forge is unreachable"},
      {"a host that is starting", test_support::Response::error(503, "starting"), "Could not open the requests: "},
      {"an answer that is no list", test_support::Response::text("<html>proxy</html>"), "Could not open the requests: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    h.host.route("GET", "/api/pull-requests/set",
                 [answer = c.answer](const test_support::Request&) { return answer; });
    open("i1");
    std::vector<records::SavedPage> opened;
    views::page_link::register_page_opener(w().window(), [&](records::SavedPage page, ui::Window&, ui::App&) {
      opened.push_back(std::move(page));
    });
    page.update(h.app(), [&](IssuePage& pg, IssuePage::Cx& cx) { pg.open_links_together(cx); });
    EXPECT_TRUE(h.run_until([&] {
      w().draw();
      return shows_text_starting(c.notice);
    }));
    EXPECT_TRUE(opened.empty());
  }
}

// Without a loaded issue the properties column stays empty, coming, failed and missing alike: the
// page body beside it says which, and holds the one Retry.
TEST_F(IssuePageTest, ThePropertiesColumnStaysEmptyUntilTheIssueIsLoaded) {
  open("i2");
  ASSERT_TRUE(w().find("issue-properties"));
  struct Case {
    const char* name;
    const char* faults;
    const char* issue;
    IssueLoadState state;
    const char* body;  // what the page body shows instead
  };
  const Case cases[] = {
      {"coming", "GET /api/issues/*=held", "i2", IssueLoadState::Loading, "issue-loading"},
      {"failed", "GET /api/issues/*=status:500", "i2", IssueLoadState::Failed, "issue-failed"},
      {"missing", "", "nope", IssueLoadState::Missing, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(h.host.set_faults(c.faults), "");
    open(c.issue, kHost, false);
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return p().load_state() == c.state && (*c.body == 0 || w().find(c.body));
    }));
    EXPECT_FALSE(w().find("issue-properties"));
    // The column is the window's right 300 pixels: nothing in it says anything, and the panel's
    // empty box still spans its whole width.
    bool full_width_box = false;
    for (const auto& e : w().all()) {
      if (e.bounds.left() >= 700 && !e.text.empty()) ADD_FAILURE() << "the column shows \"" << e.text << "\"";
      if (e.bounds.left() >= 700 && e.style && e.style->width == ui::relative(1)) full_width_box = true;
    }
    EXPECT_TRUE(full_width_box);
    ASSERT_EQ(h.host.set_faults(""), "");
    (void)h.host.release_held();
  }
}

TEST_F(IssuePageTest, AnUnknownIssueSaysSoAndThePanelStaysEmpty) {
  open("nope");
  EXPECT_EQ(p().load_state(), IssueLoadState::Missing);
  EXPECT_TRUE(w().find_text("This issue does not exist."));
  EXPECT_FALSE(w().find("issue-properties"));
}


// A host that does not answer the issue gets the notice at the page's top left, its Retry under
// it, and Retry asks again.
TEST_F(IssuePageTest, AFailedLoadSaysSoAndRetryAsksAgain) {
  h.host.route("GET", "/api/issues/{id}",
               [](const test_support::Request&) { return test_support::Response::error(503, "starting up"); });
  open("i2");
  EXPECT_EQ(p().load_state(), IssueLoadState::Failed);
  const auto line = w().find_text("Could not load this issue: the host ran into an error (starting up).");
  const auto retry = w().bounds("load-failed-retry");
  ASSERT_TRUE(line && retry);
  EXPECT_FLOAT_EQ(retry->origin.x, line->bounds.origin.x);
  EXPECT_LT(line->bounds.origin.y, retry->origin.y);
  // Under the title the list gave, in the issue's own column, centred in a wide page.
  w().resize(ui::Size{1600, 720});
  w().draw();
  {
    const auto said = w().find_text("Could not load this issue: the host ran into an error (starting up).");
    const auto title = w().find_text("Login fails on slow networks");
    const auto column = w().bounds("issue-failed");
    const auto page_box = w().bounds("issue-page");
    ASSERT_TRUE(said && title && column && page_box);
    EXPECT_LT(title->bounds.bottom(), said->bounds.top());
    EXPECT_NEAR(column->center().x, page_box->center().x, 1.0f);
    EXPECT_LE(column->size.width, 760.5f);
    EXPECT_NEAR(said->bounds.left(), column->left() + 32 + 10, 0.5f) << "the words start where the issue's title does";
    EXPECT_TRUE(w().find("crumb-1-ACM-2")) << "the header keeps its crumbs";
  }
  const auto before = h.requests_to("GET /api/issues/i2");
  click("load-failed-retry");
  EXPECT_TRUE(h.run_until([&] {
    w().draw();
    return h.requests_to("GET /api/issues/i2") > before;
  }));
  // The failed load again leaves the page's one Retry.
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return p().load_state() == IssueLoadState::Failed && w().find("load-failed-retry");
  }));
  std::size_t retries = 0;
  for (const auto& e : w().all())
    if (e.id.ends_with("-retry")) ++retries;
  EXPECT_EQ(retries, 1u) << "one Retry for one failed load";
}

// An answer on its way shows the page's placeholder lines, not a blank page; one cut short says
// the host's answer could not be read.
TEST_F(IssuePageTest, ASlowAnswerShowsTheIssueComingAndACutOneSaysSo) {
  test_support::Response cut;
  cut.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 300\r\n\r\n{\"issue\": {\"id\": \"i2\"";
  h.host.route("GET", "/api/issues/{id}", [cut](const test_support::Request&) { return cut; });
  ASSERT_NO_FATAL_FAILURE(open_page_only("i2"));
  // The first frame asked; the answer cannot have been taken before the loop runs again.
  w().draw();
  EXPECT_TRUE(w().find("issue-loading"));
  EXPECT_EQ(p().load_state(), IssueLoadState::Loading);
  // In a narrow window the lines end inside the page.
  w().resize(ui::Size{420, 720});
  w().draw();
  if (const auto box = w().bounds("issue-loading"); box && p().load_state() == IssueLoadState::Loading)
    for (const auto& e : w().all()) {
      if (e.bounds.top() > box->top() && e.bounds.bottom() < box->bottom() && e.bounds.size.height < 20) {
        EXPECT_LE(e.bounds.right(), box->right() + 0.5f) << "a line runs past the page's edge";
      }
    }
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return p().load_state() == IssueLoadState::Failed;
  }));
  EXPECT_TRUE(w().find_text("Could not load this issue: the host's answer could not be read."));
  EXPECT_FALSE(w().find("issue-loading"));
}

// While the issue comes the page stands in the issue's own column: the title the list gave where
// the title will be, the lines under it; the issue then takes that place, nothing moving.
TEST_F(IssuePageTest, TheIssueComesWhereItsStandInStood) {
  ASSERT_NO_FATAL_FAILURE(open("i2", kHost, false));
  // The first frame asked; the answer cannot have been taken before the loop runs again.
  w().draw();
  ASSERT_EQ(p().load_state(), IssueLoadState::Loading);
  const auto loading = w().bounds("issue-loading");
  const auto standin = w().bounds("title-standin");
  const auto page_box = w().bounds("issue-page");
  ASSERT_TRUE(loading && standin && page_box);
  EXPECT_TRUE(w().find_text("Login fails on slow networks"));
  EXPECT_NEAR(loading->center().x, page_box->center().x, 1.0f);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return p().load_state() == IssueLoadState::Loaded && w().find("issue-title");
  }));
  const auto title = w().bounds("issue-title");
  ASSERT_TRUE(title);
  EXPECT_NEAR(title->left(), standin->left(), 0.5f);
  EXPECT_NEAR(title->top(), standin->top(), 0.5f);
}

// A host that holds the issue's answer: the refreshes meanwhile ask nothing more (a new request
// would drop the one waiting, and the page would never learn that it failed), and once the host
// gives up the failure shows with its Retry.
TEST_F(IssuePageTest, RefreshesWhileTheFirstAnswerWaitsAskNothingMore) {
  std::atomic<bool> release{false};
  h.host.route("GET", "/api/issues/{id}", [&](const test_support::Request&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return test_support::Response::error(503, "starting up");
  });
  ASSERT_NO_FATAL_FAILURE(open_page_only("i2"));
  w().draw();
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/issues/i2") == 1; }));
  using views::change_counters::asleep_since;
  ASSERT_TRUE(h.run_until([&] { return asleep_since(0) > 0; })) << "the refresh loop never waited";
  for (int i = 0; i < 3; ++i) {
    const std::size_t armed = asleep_since(0);
    const auto mark = views::change_counters::sleep_mark();
    state::changes::bump(state::changes::ChangeTopic::issues);
    // Every wait, the page's refresh loop among them, has looked since the bump and waits again.
    ASSERT_TRUE(h.run_until([&] { return asleep_since(mark) >= armed; }));
    w().draw();
  }
  EXPECT_EQ(h.requests_to("GET /api/issues/i2"), 1u);
  EXPECT_EQ(p().load_state(), IssueLoadState::Loading);
  release = true;
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return p().load_state() == IssueLoadState::Failed;
  }));
  EXPECT_TRUE(w().find("load-failed-retry"));
  // A refresh that had asked again would have reached the host by the time the answer failed.
  EXPECT_EQ(h.requests_to("GET /api/issues/i2"), 1u);
}

// A host that takes the request for the issue and keeps it: after a while the page says it is
// still waiting, above the stand-in lines, instead of showing them alone for as long as the
// request's time lasts; an answer that comes takes the line away with the stand-in.
TEST_F(IssuePageTest, AnIssueTheHostKeepsIsSaidToBeAwaitedStill) {
  std::atomic<bool> release{false};
  h.host.route("GET", "/api/issues/{id}", [&](const test_support::Request& r) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return test_support::Response::error(503, "starting up " + r.target);
  });
  ASSERT_NO_FATAL_FAILURE(open_page_only("i2"));
  w().draw();
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/issues/i2") == 1; }));
  EXPECT_FALSE(w().find("issue-waiting")) << "said at once, before the host had a while";
  ASSERT_TRUE(h.run_until_shown(w(), "issue-waiting"));
  EXPECT_TRUE(w().find_text("Still waiting for the host to send this issue\u2026"));
  EXPECT_TRUE(w().find("issue-loading"));
  release = true;
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return p().load_state() == IssueLoadState::Failed;
  }));
  EXPECT_FALSE(w().find("issue-waiting"));
}

// A host that keeps not answering: once the failure shows, a refresh asks again but leaves the
// failure and its Retry shown while it waits, instead of showing the issue coming for as long as
// the host takes to fail again; the Retry alone shows it coming, and asks nothing more while a
// request waits.
TEST_F(IssuePageTest, ARefreshAfterAFailureKeepsItShownUntilItsOwnAnswer) {
  std::atomic<int> asked{0}, released{0};
  h.host.route("GET", "/api/issues/{id}", [&](const test_support::Request&) {
    const int n = ++asked;
    while (released < n) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return test_support::Response::error(503, "starting up");
  });
  ASSERT_NO_FATAL_FAILURE(open_page_only("i2"));
  w().draw();
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/issues/i2") == 1; }));
  released = 1;
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return p().load_state() == IssueLoadState::Failed;
  }));
  using views::change_counters::asleep_since;
  ASSERT_TRUE(h.run_until([&] { return asleep_since(0) > 0; })) << "the refresh loop never waited";
  state::changes::bump(state::changes::ChangeTopic::issues);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/issues/i2") == 2; }));
  w().draw();
  EXPECT_EQ(p().load_state(), IssueLoadState::Failed);
  EXPECT_TRUE(w().find("load-failed-retry"));
  EXPECT_FALSE(w().find("issue-loading"));

  click("load-failed-retry");
  w().draw();
  EXPECT_EQ(p().load_state(), IssueLoadState::Loading);
  EXPECT_TRUE(w().find("issue-loading"));
  released = 2;
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return p().load_state() == IssueLoadState::Failed;
  }));
  EXPECT_EQ(h.requests_to("GET /api/issues/i2"), 2u);
  released = 100;
}

// A refresh the host is slow to answer, overtaken by a change and the reload after it: the older
// answer, coming once the change's own count of unanswered saves is back at none, would bring the
// old value back and tell the lists of it; with the reload after it failing, the page would keep
// showing it although the host holds the change.
TEST_F(IssuePageTest, AnOlderLoadAnsweringLateLeavesTheChangeMadeSinceShown) {
  open("i2");
  ASSERT_EQ(p().issue()->priority, records::IssuePriority::High);
  const auto asked = h.requests_to("GET /api/issues/i2");
  ASSERT_EQ(h.host.set_faults("GET /api/issues/i2=held"), "");
  state::changes::bump(state::changes::ChangeTopic::issues);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/issues/i2") > asked; })) << "the refresh never asked";
  ASSERT_EQ(h.host.set_faults("GET /api/issues/i2=status:500"), "");
  click("issue-priority");
  click("menu-row-Low");
  ASSERT_TRUE(sent_count(1));
  ASSERT_TRUE(h.run_until([&] { return p().pending_patches() == 0; }));
  events.clear();

  ASSERT_EQ(h.host.release_held(), 1u);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/issues/i2") > asked + 1; })) << "the change was not followed by a reload";
  ASSERT_TRUE(h.run_until_started_work_done());
  draw();
  EXPECT_EQ(p().issue()->priority, records::IssuePriority::Low) << "the older answer brought the old priority back";
  for (const auto& e : events) {
    if (const auto* changed = std::get_if<views::page_event::IssueChanged>(&e.event)) {
      EXPECT_EQ(changed->entry.priority, records::IssuePriority::Low) << "the lists were told of the old priority";
    }
  }
  ASSERT_EQ(h.host.set_faults(""), "");
}

TEST_F(IssuePageTest, ADueShortcutSetsTheDayCountedFromTheDayOfTheChoice) {
  open("i2");
  click("issue-due");
  click("menu-row-Tomorrow");
  ASSERT_TRUE(sent_count(1));
  EXPECT_EQ(sent()[0], "{\"dueDate\":\"" + day_text(local_today(), 1) + "\"}");
}

// A description typed on past the window's bottom scrolls the page after the caret.
TEST_F(IssuePageTest, ALongDescriptionKeepsTheCaretInSightAsItGrows) {
  views::app::bind_app_keys(h.app());  // the editor's Enter
  open("i2");
  const auto& editor = p().description_editor();
  type_in_block(editor, 1, " twice");
  draw();
  const auto scroll = w().bounds("issue-scroll");
  ASSERT_TRUE(scroll);
  for (int i = 0; i < 24; ++i) {
    ASSERT_TRUE(w().key("enter"));
    w().type("step " + std::to_string(i));
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      const auto caret = h.app().read(editor).caret_in_frame(w().window());
      return caret && caret->top() >= scroll->top() && caret->bottom() <= scroll->bottom();
    })) << "step " << i;
  }
  EXPECT_NE(h.app().read(editor).export_markdown(h.app()).find("- step 23\n"), std::string::npos);
}

TEST_F(IssuePageTest, TitleAndDescriptionSaveThemselvesOnceTheTypingStops) {
  open("i2");
  EXPECT_EQ(h.app().read(p().description_editor()).export_markdown(h.app()), "Steps:\n\n- open the app\n");
  focus_title();
  w().type(" now");
  EXPECT_EQ(p().save_state().kind, SaveState::Kind::Saving);
  draw();
  EXPECT_TRUE(w().find_text("Saving\u2026"));
  ASSERT_TRUE(h.run_until([&] { return sent().size() == 1 && p().save_state().kind == SaveState::Kind::Idle; }));
  EXPECT_EQ(sent()[0], R"({"title":"Login fails on slow networks now"})") << "one save for the run of typing";
  EXPECT_EQ(p().saved_title(), "Login fails on slow networks now");

  type_in_block(p().description_editor(), 1, " twice");
  ASSERT_TRUE(h.run_until([&] { return sent().size() == 2 && p().save_state().kind == SaveState::Kind::Idle; }));
  EXPECT_EQ(sent()[1], R"({"content":"Steps:\n\n- open the app twice\n"})") << "only the part that changed";
  EXPECT_NE(h.host.records_text("issue-details").value_or("").find("open the app twice"), std::string::npos);

  // Clearing the title sends nothing: a title is never saved blank.
  h.app().update_in(p().title_input(), &w().window(), [&](ui::kit::InputState& st, auto& scx) { st.set_text("", scx); });
  h.update_in_window(w(), page, [](IssuePage& pg, ui::Window& win, IssuePage::Cx& cx) { pg.schedule_save(win, cx); });
  ASSERT_TRUE(h.run_until([&] { return p().save_state().kind == SaveState::Kind::Idle; }));
  EXPECT_EQ(sent().size(), 2u);
  save("edited");
}

// Escape ends the editing of a description block: the block lets the keyboard go and the
// editor has no block in editing any more; another Escape then changes nothing.
TEST_F(IssuePageTest, EscapeEndsTheEditingOfTheDescription) {
  open("i2");
  type_in_block(p().description_editor(), 1, "");
  const auto field = h.app().read(p().description_editor()).blocks()[1].field;
  ASSERT_TRUE(h.app().read(p().description_editor()).focused_field().has_value());
  (void)w().key("escape");
  draw();
  EXPECT_FALSE(h.app().read(p().description_editor()).focused_field().has_value());
  EXPECT_FALSE(h.app().read(field).focus_handle().is_focused(w().window()));
  (void)w().key("escape");
  draw();
  EXPECT_FALSE(h.app().read(field).focus_handle().is_focused(w().window()));
}

TEST_F(IssuePageTest, LineBreaksPastedIntoTheTitleBecomeSpaces) {
  open("i2");
  focus_title();
  h.app().clipboard().write_text("\r\nnow\nand then\n");
  ASSERT_TRUE(w().key("ctrl-v"));
  ASSERT_TRUE(h.run_until([&] { return sent().size() == 1 && p().save_state().kind == SaveState::Kind::Idle; }));
  EXPECT_EQ(h.app().read(p().title_input()).text(), "Login fails on slow networks now and then");
  EXPECT_EQ(h.app().read(p().title_input()).cursor(), h.app().read(p().title_input()).text().size());
  EXPECT_EQ(sent()[0], R"({"title":"Login fails on slow networks now and then"})");
}

TEST_F(IssuePageTest, ClosingThePageRightAfterTypingSendsWhatWasTyped) {
  open("i2");
  focus_title();
  w().type("!");
  type_in_block(p().description_editor(), 0, " More");
  // Gone before the autosave's 400 ms: the release sends both texts.
  const auto issues_before = state::changes::current_count(state::changes::ChangeTopic::issues);
  heard.reset();
  h.app().close_window(w().handle());
  window.reset();
  root.reset();
  page = {};
  ASSERT_TRUE(h.run_until([&] { return !sent().empty(); }));
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0], R"({"title":"Login fails on slow networks!","content":"Steps: More\n\n- open the app\n"})");
  // Saved with no page left to tell: the lists of issues are told to read the new title.
  EXPECT_TRUE(h.run_until([&] { return state::changes::current_count(state::changes::ChangeTopic::issues) != issues_before; }));
}

// The refresh loop belongs to the window that shows the page: once that window is closed a change
// of the issues wakes it for the last time, and it asks the host for nothing, even while someone
// still holds the page.
TEST_F(IssuePageTest, ClosingThePagesWindowEndsItsRefreshLoop) {
  open("i2");
  using views::change_counters::asleep_since;
  ASSERT_TRUE(h.run_until([&] { return asleep_since(0) > 0; })) << "the refresh loop never waited";
  const auto asked = h.requests_to("GET /api/issues/i2");
  heard.reset();
  root.reset();
  h.app().close_window(w().handle());
  window.reset();
  state::changes::bump(state::changes::ChangeTopic::issues);
  EXPECT_TRUE(h.run_until([&] { return asleep_since(0) == 0; })) << "the loop went on waiting";
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(h.requests_to("GET /api/issues/i2"), asked);
  EXPECT_FALSE(page.downgrade().is_released()) << "the test holds the page";
}

// The autosave runs in the window the typing was in: once that window is closed, the armed save
// comes to nothing (the page's release saves what it holds instead).
TEST_F(IssuePageTest, ClosingThePagesWindowDropsItsArmedAutosave) {
  open("i2");
  focus_title();
  w().type(" now");
  ASSERT_TRUE(p().autosave_armed());
  heard.reset();
  root.reset();
  h.app().close_window(w().handle());
  window.reset();
  ASSERT_TRUE(h.run_until([&] { return !p().autosave_armed(); })) << "the armed save never ran out";
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(h.requests_to("PATCH"), 0u);
  EXPECT_FALSE(page.downgrade().is_released()) << "the test holds the page";
}

// Typing a comment redraws the page and nothing more: the issue's autosave never starts from it.
TEST_F(IssuePageTest, TypingACommentSchedulesNoSaveOfTheIssue) {
  open("i2");
  type_in_block(p().comment_editor(), 0, "Half a thought");
  draw();
  EXPECT_EQ(h.app().read(p().comment_editor()).export_markdown(h.app()), "Half a thought\n");
  EXPECT_EQ(p().save_state().kind, SaveState::Kind::Idle);
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(h.requests_to("PATCH"), 0u);
}

TEST_F(IssuePageTest, AFailedAutosaveSaysSoInTheHeaderAndKeepsTheText) {
  open("i2");
  refuse_changes();
  focus_title();
  w().type(" x");
  ASSERT_TRUE(h.run_until([&] { return p().save_state().kind == SaveState::Kind::Failed; }));
  draw();
  EXPECT_TRUE(shows_text_starting("Not saved: "));
  EXPECT_FALSE(shows_text_starting("Issue change not saved")) << "no notification for the autosave";
  EXPECT_EQ(h.app().read(p().title_input()).text(), "Login fails on slow networks x");
  EXPECT_EQ(p().saved_title(), "Login fails on slow networks");
  save("not-saved");
}

// However narrow the page, a refused title says why in full somewhere on it (the header's note
// is cut there), and it stops saying so once a save goes out again.
TEST_F(IssuePageTest, ARefusedTitleSaysWhyInFullInANarrowPage) {
  open("i2");
  refuse_changes();
  focus_title();
  w().type(" refused");
  ASSERT_TRUE(h.run_until([&] { return p().save_state().kind == SaveState::Kind::Failed; }));
  const std::string said = "Not saved: " + p().save_state().message;
  // Whole on one line in a wide page: the note's own width and height.
  w().resize({1600, 720});
  draw();
  draw();
  float width = 0, height = 0;
  for (const auto& e : w().find_all_text(said)) {
    width = std::max(width, e.bounds.size.width);
    height = std::max(height, e.bounds.size.height);
  }
  ASSERT_GT(width, 0.0f);
  for (float narrow : {760.0f, 640.0f}) {
    SCOPED_TRACE(narrow);
    w().resize({narrow, 600});
    draw();
    draw();
    const auto shown = w().find_all_text(said);
    EXPECT_TRUE(std::ranges::any_of(shown, [&](const ui::harness::FoundElement& e) {
      const bool whole = e.bounds.size.width >= width - 0.5f || e.bounds.size.height >= 2 * height - 0.5f;
      return whole && !e.culled && e.bounds.left() >= 0 && e.bounds.right() <= narrow;
    })) << "the reason is cut wherever it stands";
  }
  focus_title();
  w().type("!");
  draw();
  EXPECT_FALSE(w().find("issue-save-failure").has_value()) << "a new save is on its way";
}

TEST_F(IssuePageTest, ARefreshNeverOverwritesTheTitleBeingTyped) {
  open("i2");
  focus_title();
  // Someone else renames the issue; the host says issues changed.
  const std::string renamed = std::string(h.host.records_text("issues").value())
                                  .replace(h.host.records_text("issues")->find("Login fails on slow networks"),
                                           28, "Login fails on every network");
  h.host.set_records("issues", renamed);
  const auto gets = h.requests_to("GET /api/issues/i2");
  state::changes::bump(state::changes::ChangeTopic::issues);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/issues/i2") > gets; }));
  ASSERT_TRUE(h.run_until([&] { return p().issue()->title == "Login fails on every network"; }));
  EXPECT_EQ(h.app().read(p().title_input()).text(), "Login fails on slow networks") << "the focused input keeps its text";
  EXPECT_EQ(p().saved_title(), "Login fails on slow networks");
  // Once the input lets go, the next refresh takes the host's title.
  page.update(h.app(), [&](IssuePage&, IssuePage::Cx&) {});
  h.app().update_in(page, &w().window(), [&](IssuePage&, IssuePage::Cx&) {});
  w().click("issue-activity");
  state::changes::bump(state::changes::ChangeTopic::issues);
  ASSERT_TRUE(h.run_until([&] { return h.app().read(p().title_input()).text() == "Login fails on every network"; }));
}

// While the writing assistant's prompt is open on the description, a refresh leaves the
// description alone: the prompt's answer is to go into the text it was opened on.
TEST_F(IssuePageTest, ARefreshLeavesTheDescriptionAloneWhileTheWritingAssistantIsOpen) {
  open("i2");
  const std::string original = "Steps:\n\n- open the app\n";
  ASSERT_TRUE(h.run_until([&] { return h.app().read(p().description_editor()).export_markdown(h.app()) == original; }));
  h.app().update_in(p().description_editor(), &w().window(), [&](views::block_editor::BlockEditor& e, auto& ecx) {
    e.open_ai_prompt(0, w().window(), ecx);
  });
  ASSERT_TRUE(h.app().read(p().description_editor()).ai_prompt().has_value());
  ASSERT_FALSE(h.app().read(p().description_editor()).focused_field().has_value());
  std::string details(h.host.records_text("issue-details").value());
  details.replace(details.find("- open the app"), 14, "- open the app on 3G");
  h.host.set_records("issue-details", details);
  const auto gets = h.requests_to("GET /api/issues/i2");
  state::changes::bump(state::changes::ChangeTopic::issues);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/issues/i2") > gets; }));
  // The open prompt keeps the page busy: what is waited for is the answer's fetch and its handling.
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_EQ(h.app().read(p().description_editor()).export_markdown(h.app()), original);
  EXPECT_TRUE(h.app().read(p().description_editor()).ai_prompt().has_value());
}

// A description taller than the window scrolls the page: the timeline under it comes into sight.
TEST_F(IssuePageTest, APageTallerThanTheWindowScrollsToItsTimeline) {
  open_long_issue();
  const auto activity = w().bounds("issue-activity");
  ASSERT_TRUE(activity);
  ASSERT_GT(activity->top(), 720.0f) << "the description fills the window";
  w().scroll_pixels({350, 400}, {0, -1e6f});
  draw();
  const auto scrolled = w().bounds("issue-activity");
  ASSERT_TRUE(scrolled);
  EXPECT_LE(scrolled->bottom(), 720.5f);
  EXPECT_GE(scrolled->top(), 0.0f);
}

// The long page shows the kit's scrollbar along its right edge, and dragging its thumb to the
// bottom brings the timeline into sight.
TEST_F(IssuePageTest, ALongPageHasAScrollbarThatDragsItToItsTimeline) {
  open_long_issue();
  const auto box = w().bounds("issue-scroll");
  const auto bar = w().bounds("issue-scroll-scrollbar");
  ASSERT_TRUE(box);
  ASSERT_TRUE(bar) << "the long issue shows its scrollbar";
  EXPECT_NEAR(bar->right(), box->right(), 0.5);
  EXPECT_NEAR(bar->top(), box->top(), 0.5);
  EXPECT_NEAR(bar->bottom(), box->bottom(), 0.5);
  ASSERT_GT(w().bounds("issue-activity")->top(), box->bottom()) << "the timeline starts out of sight";
  const float x = bar->center().x;
  w().drag({x, bar->top() + 2}, {x, bar->bottom() + 200});
  ASSERT_TRUE(h.run_until([&] {
    draw();
    const auto activity = w().bounds("issue-activity");
    return activity && activity->bottom() <= box->bottom() + 0.5f;
  })) << "the timeline came into sight";
}

TEST_F(IssuePageTest, TheTimelineShowsActivityAndCommentsInTimeOrderAndTheSubIssues) {
  open("i2");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("sub-issue-i3").has_value();
  }));
  EXPECT_TRUE(w().find_text("1/2")) << "one of two sub-issues is closed";
  EXPECT_TRUE(w().find("sub-issue-i4"));
  // A sub-issue row keeps 10 px on its side, then the 14 px status icon and an 8 px gap.
  const auto sub_row = w().bounds("sub-issue-i3");
  const auto sub_identifiers = w().find_all_text("ACM-3");
  ASSERT_TRUE(sub_row);
  ASSERT_TRUE(std::ranges::any_of(sub_identifiers, [&](const auto& t) { return sub_row->contains(t.bounds.center()); }));
  for (const auto& t : sub_identifiers) {
    if (sub_row->contains(t.bounds.center())) {
      EXPECT_FLOAT_EQ(t.bounds.left() - sub_row->left(), 10 + 14 + 10);
    }
  }
  EXPECT_GE(sub_row->size.height, 36.0f);
  // A long identifier widens its column on one line, and the title starts after it.
  const auto long_row = w().bounds("sub-issue-i4");
  const auto long_id = w().find_text("ACM-4000000000004");
  const auto long_title = w().find_text("Retry with backoff");
  ASSERT_TRUE(long_row && long_id && long_title);
  ASSERT_TRUE(long_row->contains(long_id->bounds.center()));
  EXPECT_LE(long_id->bounds.right(), long_title->bounds.left());
  EXPECT_NEAR(long_id->bounds.size.height, sub_identifiers.front().bounds.size.height, 0.5f) << "on one line";
  EXPECT_GE(long_row->size.height, 36.0f);
  const auto y = [&](const std::string& id) { return w().bounds(id)->origin.y; };
  // Created, then the two comments and the status change by time; the description edit is not shown.
  EXPECT_TRUE(w().find("issue-activity-0"));
  EXPECT_FALSE(w().find("issue-activity-1"));
  EXPECT_LT(y("issue-activity-0"), y("issue-comment-card-c1"));
  EXPECT_LT(y("issue-activity-2"), y("issue-comment-card-c1")) << "an activity before a comment of the same time";
  EXPECT_LT(y("issue-comment-card-c1"), y("issue-comment-card-c2"));
  // A comment's text is keyed by its id and its length, so an edited one is drawn afresh.
  EXPECT_TRUE(w().find("issue-comment-c1-" + std::to_string(std::string_view("Seen it **twice**.").size())));
  EXPECT_TRUE(w().find_text("An agent"));
  EXPECT_TRUE(w().find_text("You"));
  EXPECT_TRUE(w().find_text("vasdel"));
  EXPECT_TRUE(shows_text_starting("moved it from Backlog to Todo \u00b7 "));
  // Actions: an agent can be started; no conversation link, so no "Move to In progress".
  EXPECT_TRUE(w().find("issue-start-agent"));
  EXPECT_FALSE(w().find("issue-move-in-progress"));
  // The link rows: the label takes the row's width, the remove button keeps its own.
  for (const char* id : {"issue-link-open-0", "issue-link-open-1"}) {
    EXPECT_EQ(w().bounds(id)->size.height, 28.0f) << id;
    EXPECT_GT(w().bounds(id)->size.width, 200.0f) << id;
  }
  EXPECT_TRUE(w().find_text("Roadmap"));
  EXPECT_TRUE(w().find_text("example.com/trace"));
  // A sub-issue is asked for in the issue's workspace under the issue, with no status preset.
  ASSERT_TRUE(w().click("sub-issue-add"));
  h.run_until_idle();
  const views::page_event::NewIssue* asked = nullptr;
  for (const auto& e : events)
    if (const auto* n = std::get_if<views::page_event::NewIssue>(&e.event)) asked = n;
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->workspace, "w1");
  EXPECT_EQ(asked->parent, "i2");
  EXPECT_EQ(asked->status, 255) << "no status: the form starts on its own default";
  save("timeline");
  w().resize({640, 720});
  save("narrow");
}

// The issue's column has one left edge: the title, the description's text, the sub-issues'
// heading and card, the activity's heading and rule and the comment box start on one line.
TEST_F(IssuePageTest, TheColumnStartsEveryPartOnOneEdge) {
  open("i2");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("sub-issue-i3").has_value();
  }));
  // The title's and the description's text start where their fields do.
  const auto title = w().bounds("issue-title-input");
  std::optional<ui::Bounds> first_block;
  for (const auto& e : w().all())
    if (!first_block && e.id.starts_with("block-") && !e.id.starts_with("block-editor")) first_block = e.bounds;
  const auto subs = w().find_text("Sub-issues");
  const auto activity = w().find_text("Activity");
  ASSERT_TRUE(title && first_block && subs && activity);
  struct Edge {
    const char* what;
    std::optional<ui::Bounds> box;
  };
  const Edge edges[] = {
      {"description", first_block},
      {"sub-issues heading", subs->bounds},
      {"activity heading", activity->bounds},
      {"activity rule", w().bounds("issue-activity")},
      {"comment box", w().bounds("issue-comment-box")},
  };
  for (const auto& e : edges) {
    ASSERT_TRUE(e.box) << e.what;
    EXPECT_NEAR(e.box->left(), title->left(), 0.5f) << e.what;
  }
}

TEST_F(IssuePageTest, ACommentShowsAtOnceAndAFailedOneComesBackIntoTheBox) {
  open("i2");
  w().resize({1000, 1400});  // the whole timeline in sight
  type_in_block(p().comment_editor(), 0, "  Looks right  ");
  draw();
  EXPECT_EQ(p().save_state().kind, SaveState::Kind::Idle) << "typing a comment schedules no autosave";
  click("issue-comment");
  ASSERT_TRUE(h.run_until([&] { return !bodies_of("POST", "/api/issues/i2/comments").empty(); }));
  EXPECT_EQ(bodies_of("POST", "/api/issues/i2/comments")[0], R"({"content":"Looks right"})");
  EXPECT_EQ(h.app().read(p().comment_editor()).export_markdown(h.app()), "");
  ASSERT_TRUE(h.run_until([&] { return p().detail()->comments.size() == 3 && !p().detail()->comments[2].id.starts_with("pending-"); }))
      << "the reload brings the host's comment in place of the pending one";

  h.host.route("POST", "/api/issues/{id}/comments",
               [](const test_support::Request&) { return test_support::Response::error(503, "busy"); });
  type_in_block(p().comment_editor(), 0, "Second");
  page.update(h.app(), [](IssuePage& pg, IssuePage::Cx& cx) { pg.send_comment(cx); });
  EXPECT_TRUE(p().detail()->comments.back().id.starts_with("pending-"));
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return shows_text_starting("Comment not sent: ");
  }));
  EXPECT_EQ(h.app().read(p().comment_editor()).export_markdown(h.app()), "Second\n");
  for (const auto& c : p().detail()->comments) EXPECT_FALSE(c.id.starts_with("pending-"));
  // The refused comment is kept on this computer until the host takes it.
  const auto* kept = views::drafts::Drafts::find(h.app(), "comment:i2");
  ASSERT_TRUE(kept && kept->field("body"));
  EXPECT_EQ(*kept->field("body"), "Second");
}

// In a window lower than the page, a comment posted from the box at its foot pushes the box down
// by the new comment's height: the page follows, and the box stays in sight for the next one.
TEST_F(IssuePageTest, ThePageFollowsTheCommentBoxDownAfterAPost) {
  open("i2");
  w().resize({1000, 600});
  draw();
  const auto viewport = w().bounds("issue-scroll");
  ASSERT_TRUE(viewport);
  w().scroll_pixels(viewport->center(), {0, -5000});
  draw();
  type_in_block(p().comment_editor(), 0, "A comment long enough to take a few lines of the page once it shows in the timeline "
                                         "above the box, where it pushes the box down by its own height.");
  page.update(h.app(), [](IssuePage& pg, IssuePage::Cx& cx) { pg.send_comment(cx); });
  ASSERT_TRUE(h.run_until([&] {
    draw();
    const auto box = w().bounds("issue-comment-box");
    return box && p().detail()->comments.size() == 3 && box->bottom() <= viewport->bottom() + 1.f;
  })) << "the comment box went below the page's edge";
}

// "Comment" on an empty box sends nothing and puts the keyboard in the box, as does a press in
// the box's blank row under its text: what is typed next is the comment, not the window's one-key
// shortcuts ("c" opens a new issue).
TEST_F(IssuePageTest, CommentOnAnEmptyBoxSendsNothingAndTheNextKeysGoIntoTheBox) {
  struct Case {
    const char* name;
    bool on_button;  // else the blank left end of the box's lower row
  };
  open("i2");
  w().resize({1000, 1400});
  for (const Case c : {Case{"Comment pressed", true}, Case{"the box's blank row pressed", false}}) {
    SCOPED_TRACE(c.name);
    w().window().blur();
    draw();
    const auto field = h.app().read(p().comment_editor()).blocks()[0].field;
    ASSERT_FALSE(h.app().read(field).focus_handle().is_focused(w().window()));
    if (c.on_button) {
      click("issue-comment");
    } else {
      const auto row = w().bounds("issue-comment-footer");
      ASSERT_TRUE(row);
      w().click(ui::Point{row->origin.x + 8, row->center().y});
      draw();
    }
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return h.app().read(field).focus_handle().is_focused(w().window());
    })) << "the empty box takes the keyboard";
    w().type("can you look");
    draw();
    EXPECT_EQ(h.app().read(p().comment_editor()).export_markdown(h.app()), "can you look\n");
    EXPECT_TRUE(bodies_of("POST", "/api/issues/i2/comments").empty());
    EXPECT_EQ(p().detail()->comments.size(), 2u) << "no pending comment was added";
    h.app().update_in(p().comment_editor(), &w().window(),
                      [&](views::block_editor::BlockEditor& e, auto& ecx) { e.set_markdown("", w().window(), ecx); });
  }
}

// A comment the host fails says why in the user's words: the host's own reason for a refusal it
// explained, that it refused or ran into an error otherwise, and never that a host which answered
// did not; the text is back in the box each time.
TEST_F(IssuePageTest, AFailedCommentSaysWhyInTheUsersWords) {
  struct Case {
    const char* name;
    test_support::Response answer;
    const char* said;
  };
  const Case cases[] = {
      {"a refusal the host explained", test_support::Response::error(403, "the issue is locked"),
       "Comment not sent: the issue is locked"},
      {"a refusal without words", test_support::Response::error(422, ""), "Comment not sent: the host refused the request."},
      {"an error of the host's", test_support::Response::error(503, "busy"), "Comment not sent: the host ran into an error (busy)."},
      {"an error of the host's without words", test_support::Response::text("Internal Server Error", 500),
       "Comment not sent: the host ran into an error."},
      {"an answer that does not read", test_support::Response::json("{\"id\": "),
       "Comment not sent: the host's answer could not be read."},
  };
  open("i2");
  w().resize({1000, 1400});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.host.route("POST", "/api/issues/{id}/comments", [answer = c.answer](const test_support::Request&) { return answer; });
    type_in_block(p().comment_editor(), 0, c.name);
    page.update(h.app(), [](IssuePage& pg, IssuePage::Cx& cx) { pg.send_comment(cx); });
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return w().find_text(c.said).has_value();
    }));
    EXPECT_EQ(h.app().read(p().comment_editor()).export_markdown(h.app()), std::string(c.name) + "\n");
    EXPECT_FALSE(shows_text_starting("Comment not sent: the server did not answer"));
    // The next case starts from an empty box.
    h.app().update_in(p().comment_editor(), &w().window(),
                      [&](views::block_editor::BlockEditor& e, auto& ecx) { e.set_markdown("", w().window(), ecx); });
  }
}

// After Comment (the button or Ctrl+Enter) the keyboard stays in the emptied box, so the next
// letters are the next comment and never the window's one-key shortcuts ("c" opens a new issue).
// When the post then fails, its text comes back before what was typed meanwhile, after a blank
// line: neither is lost, the kept draft holds both, and the keyboard is still in the box.
TEST_F(IssuePageTest, TheKeyboardStaysInTheCommentBoxAndAFailedCommentKeepsWhatWasTypedSince) {
  struct Case {
    const char* name;
    bool on_button;  // else Ctrl+Enter
  };
  auto box_has_keyboard = [&] {
    const auto& editor = h.app().read(p().comment_editor());
    return std::ranges::any_of(editor.blocks(), [&](const auto& b) {
      return b.field && h.app().read(b.field).focus_handle().is_focused(w().window());
    });
  };
  views::rich_text::bind_rich_field_keys(h.app());  // Ctrl+Enter
  for (const Case c : {Case{"Comment pressed", true}, Case{"Ctrl+Enter", false}}) {
    SCOPED_TRACE(c.name);
    views::drafts::Drafts::confirm(h.app(), "comment:i2");
    open("i2");
    w().resize({1000, 1400});
    h.host.route("POST", "/api/issues/{id}/comments", [](const test_support::Request&) { return test_support::Response::hang(); });
    const auto before = bodies_of("POST", "/api/issues/i2/comments").size();
    type_in_block(p().comment_editor(), 0, "First one");
    if (c.on_button) click("issue-comment");
    else ASSERT_TRUE(w().key("ctrl-enter"));
    ASSERT_TRUE(h.run_until([&] { return bodies_of("POST", "/api/issues/i2/comments").size() > before; }));
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return box_has_keyboard();
    })) << "the emptied box keeps the keyboard";
    w().type("cat then more");
    draw();
    EXPECT_EQ(h.app().read(p().comment_editor()).export_markdown(h.app()), "cat then more\n");

    h.host.drop_unanswered();
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return shows_text_starting("Comment not sent: ");
    }));
    EXPECT_EQ(h.app().read(p().comment_editor()).export_markdown(h.app()), "First one\n\ncat then more\n");
    const auto* kept = views::drafts::Drafts::find(h.app(), "comment:i2");
    ASSERT_TRUE(kept && kept->field("body"));
    EXPECT_EQ(*kept->field("body"), "First one\n\ncat then more");
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return box_has_keyboard();
    })) << "the box that got the text back keeps the keyboard";
    w().type("!");
    draw();
    EXPECT_EQ(h.app().read(p().comment_editor()).export_markdown(h.app()), "First one\n\ncat then more!\n");
  }
}

// A comment the host has not answered yet says it is being sent, never that it was posted, also
// after the issue loads again meanwhile (the user came back to it); when the host gives up on it,
// it is not sent and its text is back in the box.
TEST_F(IssuePageTest, AnUnansweredCommentShowsAsSendingUntilTheHostGivesUp) {
  send_unanswered_comment("Still there?");
  draw();
  EXPECT_TRUE(w().find("issue-comment-sending").has_value());
  EXPECT_TRUE(w().find_text("\u00b7 Sending\u2026"));
  EXPECT_FALSE(w().find_text("\u00b7 now"));

  const auto gets = h.requests_to("GET /api/issues/i2");
  h.begin_step();  // the post the host holds is not waited for
  state::changes::bump(state::changes::ChangeTopic::issues);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/issues/i2") > gets; }));
  ASSERT_TRUE(h.run_until_step_drawn(w()));
  EXPECT_TRUE(w().find("issue-comment-sending").has_value()) << "a reload keeps the comment on its way";
  EXPECT_TRUE(w().find_text("Still there?"));

  h.host.drop_unanswered();
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return shows_text_starting("Comment not sent: ");
  }));
  EXPECT_FALSE(w().find("issue-comment-sending").has_value());
  EXPECT_EQ(h.app().read(p().comment_editor()).export_markdown(h.app()), "Still there?\n");
  // The notice leaves after a moment; beside the box, the text given back still says why it is
  // there, until it is sent again.
  const auto beside = views_test::text_within(w(), "issue-comment-failure");
  EXPECT_TRUE(beside.starts_with("Comment not sent: ")) << beside;
  h.host.route("POST", "/api/issues/{id}/comments", [](const test_support::Request&) { return test_support::Response::hang(); });
  page.update(h.app(), [](IssuePage& pg, IssuePage::Cx& cx) { pg.send_comment(cx); });
  draw();
  EXPECT_FALSE(w().find("issue-comment-failure").has_value());
}

// A comment sent from a page the user left before the host answered is not lost: a new page of
// the issue has it back in the comment box, unless the host shows it among the comments by then
// (only its answer went missing), when the box is empty and the kept text goes. Only the user's
// own comment made since it was sent is taken for it: the same words earlier or by someone else
// neither empty the box nor end the "Sending…" of the page it was sent from.
TEST_F(IssuePageTest, ACommentLeftOnItsWayIsBackInTheBoxWhenTheIssueOpensAgain) {
  struct Case {
    const char* name;
    const char* author;         // of the host's comment of the same words
    std::int64_t made_after_ms;  // its time, from the moment the text was sent
    bool host_took_it;
  };
  const Case cases[] = {
      {"never answered", nullptr, 0, false},
      {"taken, answer lost", "owner", 1'000, true},
      {"the user's older comment of the same words", "owner", -3'600'000, false},
      {"someone else's comment of the same words since", "agent-7", 1'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    views::drafts::Drafts::confirm(h.app(), "comment:i2");
    const auto at = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    send_unanswered_comment("Still there?");
    if (c.author) {
      std::string details(h.host.records_text("issue-details").value());
      details.insert(details.find('[', details.find("\"comments\"")) + 1,
                     std::string(R"({"id": "c9", "issueId": "i2", "author": ")") + c.author +
                         R"(", "content": "Still there?", "createdAt": )" + std::to_string(at + c.made_after_ms) + "}, ");
      h.host.set_records("issue-details", details);
    }
    {
      // The page it was sent from loads the issue again while the host holds the post.
      const auto gets = h.requests_to("GET /api/issues/i2");
      h.begin_step();
      state::changes::bump(state::changes::ChangeTopic::issues);
      // The pages of the cases before may ask too: with the host's comment, this page has it.
      ASSERT_TRUE(h.run_until([&] {
        if (h.requests_to("GET /api/issues/i2") <= gets) return false;
        return !c.author || std::ranges::any_of(p().detail()->comments, [](const auto& m) { return m.id == "c9"; });
      }));
      ASSERT_TRUE(h.run_until_step_drawn(w()));
      EXPECT_EQ(w().find("issue-comment-sending").has_value(), !c.host_took_it);
    }
    // Left for the list and opened again: a new page of the same issue.
    auto [w2, p2] = h.open<IssuePage>([&](ui::Window& win, auto& cx) { return IssuePage(views::host_api(h.app()), "i2", win, cx); }, {1000, 720});
    ASSERT_TRUE(h.run_until([&] {
      w2.draw();
      return p2.read(h.app()).detail().has_value();
    }));
    EXPECT_EQ(h.app().read(p2.read(h.app()).comment_editor()).export_markdown(h.app()), c.host_took_it ? "" : "Still there?\n");
    EXPECT_EQ(views::drafts::Drafts::find(h.app(), "comment:i2") == nullptr, c.host_took_it);
    // The post's connection drops: the page it was sent from tells what the host's list shows.
    h.host.drop_unanswered();
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return shows_text_starting(c.host_took_it ? "Comment posted: " : "Comment not sent: ");
    }));
    EXPECT_EQ(h.app().read(p().comment_editor()).export_markdown(h.app()), c.host_took_it ? "" : "Still there?\n");
    EXPECT_FALSE(w().find("issue-comment-sending").has_value());
  }
}

// A comment the host stored though its answer broke on the way shows as posted, once, with the
// box left empty and a plain word of what happened, rather than back in the box to be posted twice.
TEST_F(IssuePageTest, ACommentTheHostTookWhoseAnswerBrokeIsToldAsPosted) {
  open("i2");
  w().resize({1000, 1400});
  // The host stores the comment, then its answer breaks on the way.
  h.host.route("POST", "/api/issues/{id}/comments", [this](const test_support::Request&) {
    const auto at = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::string details(h.host.records_text("issue-details").value());
    details.insert(details.find('[', details.find("\"comments\"")) + 1,
                   R"({"id": "c9", "issueId": "i2", "author": "owner", "content": "Taken once", "createdAt": )" +
                       std::to_string(at) + "}, ");
    h.host.set_records("issue-details", details);
    return test_support::Response::json("{\"id\": ");
  });
  type_in_block(p().comment_editor(), 0, "Taken once");
  click("issue-comment");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return shows_text_starting("Comment posted: ");
  }));
  EXPECT_FALSE(shows_text_starting("Comment not sent"));
  EXPECT_EQ(h.app().read(p().comment_editor()).export_markdown(h.app()), "");
  std::size_t shown = 0;
  for (const auto& c : p().detail()->comments) {
    EXPECT_FALSE(c.id.starts_with("pending-"));
    if (c.content == "Taken once") ++shown;
  }
  EXPECT_EQ(shown, 1u);
  EXPECT_EQ(views::drafts::Drafts::find(h.app(), "comment:i2"), nullptr);
}

// A title typed just before the page goes is sent on the way out; what the host does not take
// stays on this computer for the next time the issue opens, and what it takes is not kept.
TEST_F(IssuePageTest, ATitleTypedAsThePageGoesIsSentAndKeptUntilTheHostTakesIt) {
  for (const bool refused : {false, true}) {  // the refusal stays once routed
    SCOPED_TRACE(refused ? "refused" : "taken");
    views::drafts::Drafts::confirm(h.app(), "issue:i2");
    open("i2");
    if (refused) refuse_changes();
    const auto patches = h.requests_to("PATCH /api/issues/i2");
    focus_title();
    w().type(" now");
    // Gone before its save was due.
    close_page();
    ASSERT_TRUE(h.run_until([&] { return h.requests_to("PATCH /api/issues/i2") == patches + 1; }));
    if (!refused) {
      EXPECT_TRUE(h.run_until([&] { return views::drafts::Drafts::find(h.app(), "issue:i2") == nullptr; }));
      continue;
    }
    ASSERT_TRUE(h.run_until_started_work_done());
    const auto* kept = views::drafts::Drafts::find(h.app(), "issue:i2");
    ASSERT_TRUE(kept && kept->field("title"));
    EXPECT_EQ(*kept->field("title"), "Login fails on slow networks now");
  }
}

// A description typed as the page goes, to a host that takes the change and never answers: the
// issue opened again has the text back and says it is not saved, rather than "Saving…" for ever.
TEST_F(IssuePageTest, ADescriptionLeftWithAHostThatNeverAnswersIsSaidNotSavedOnReturn) {
  views::drafts::Drafts::confirm(h.app(), "issue:i2");
  open("i2");
  h.host.route("PATCH", "/api/issues/{id}", [](const test_support::Request&) { return test_support::Response::hang(); });
  type_in_block(p().description_editor(), 0, " UNSENT1");
  close_page();
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("PATCH /api/issues/i2") >= 1; }));

  open("i2");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return h.app().read(p().description_editor()).export_markdown(h.app()).find("UNSENT1") != std::string::npos;
  }));
  draw();
  EXPECT_TRUE(p().restored_draft());
  EXPECT_EQ(views_test::text_within(w(), "issue-save-state"), "Not saved: the host has not confirmed it yet");
  h.host.drop_unanswered();
}

// A title the host refuses stays on this computer; the next start opens the issue with it, says
// so, sends nothing until asked and never shows it as saved; "Save now" sends it.
TEST_F(IssuePageTest, ARefusedTitleIsKeptAndOfferedAgainAfterARestart) {
  open("i2");
  h.host.route("PATCH", "/api/issues/{id}", [](const test_support::Request&) { return test_support::Response::error(500, "disk full"); });
  focus_title();
  w().type(" now");
  ASSERT_TRUE(h.run_until([&] { return p().save_state().kind == SaveState::Kind::Failed; }));
  const auto* kept = views::drafts::Drafts::find(h.app(), "issue:i2");
  ASSERT_TRUE(kept && kept->field("title"));
  EXPECT_EQ(*kept->field("title"), "Login fails on slow networks now");
  views::drafts::Drafts::flush(h.app());

  views_test::ViewHarness next;
  views::drafts::Drafts::use_file(next.app(), h.drafts_file);
  ui::kit::init(next.app());
  ASSERT_TRUE(next.host.seed(kHost));
  auto [w2, p2] = next.open<IssuePage>([&](ui::Window& win, auto& cx) { return IssuePage(views::host_api(next.app()), "i2", win, cx); }, {1000, 720});
  ASSERT_TRUE(next.run_until([&] {
    w2.draw();
    return p2.read(next.app()).restored_draft();
  }));
  EXPECT_EQ(next.app().read(p2.read(next.app()).title_input()).text(), "Login fails on slow networks now");
  EXPECT_TRUE(w2.find("draft-restored").has_value());
  EXPECT_EQ(next.requests_to("PATCH"), 0u);
  ASSERT_TRUE(w2.click("draft-save"));
  ASSERT_TRUE(next.run_until([&] {
    w2.draw();
    return next.requests_to("PATCH /api/issues/i2") == 1 && p2.read(next.app()).save_state().kind == SaveState::Kind::Idle;
  }));
  ASSERT_TRUE(next.run_until([&] { return views::drafts::Drafts::find(next.app(), "issue:i2") == nullptr; }));
}

TEST_F(IssuePageTest, AnIssueAnAgentMadeIsMarkedReviewedOncePerPage) {
  open("i3");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/issues/i3/review") == 1; }));
  ASSERT_TRUE(h.run_until([&] { return p().issue()->reviewed_at.has_value(); }));
  // The mark loads the issue again, with no change announced by the host.
  ASSERT_TRUE(h.run_until([&] {
    draw();
    return h.requests_to("GET /api/issues/i3") >= 2;
  }));
  const auto gets = h.requests_to("GET /api/issues/i3");
  h.host.route("POST", "/api/issues/{id}/review", [](const test_support::Request&) { return test_support::Response::empty(); });
  h.host.set_records("issues", std::string(h.host.records_text("issues").value()));
  state::changes::bump(state::changes::ChangeTopic::issues);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/issues/i3") > gets; }));
  draw();
  EXPECT_EQ(h.requests_to("POST /api/issues/i3/review"), 1u);
  // i2 was reviewed already: no mark.
}

TEST_F(IssuePageTest, StartAgentOpensTheFormAndTheStartedAgentIsAskedFor) {
  open("i2");
  click("issue-start-agent");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("start-repo-api").has_value();
  }));
  EXPECT_TRUE(w().find_text("Start an agent on ACM-2"));
  EXPECT_FALSE(w().find_text("Account")) << "the page offers no accounts";
  save("start-form");
  click("start-agent");
  ASSERT_TRUE(h.run_until([&] { return !bodies_of("POST", "/api/issues/i2/start").empty(); }));
  const std::string body = bodies_of("POST", "/api/issues/i2/start")[0];
  EXPECT_TRUE(body.starts_with(R"({"spaceId":"api","branch":")")) << body;
  EXPECT_EQ(body.find("agent"), std::string::npos);
  // The branch made from the title has no worktree yet: the agent's tab opens in the one the
  // host made for it under the repository.
  std::string opened;
  ASSERT_TRUE(h.run_until([&] {
    for (const auto& e : events)
      if (const auto* o = std::get_if<views::page_event::OpenSpace>(&e.event); o && o->tab) opened = o->space;
    return !opened.empty();
  }));
  const auto sent = json::parse(body);
  ASSERT_TRUE(sent) << body;
  const auto listing = api::client::list_spaces(views::host_api(h.app()), "w1");
  ASSERT_TRUE(listing && listing->ungrouped.size() == 1 && listing->ungrouped[0].children.size() == 1);
  const auto& worktree = listing->ungrouped[0].children[0];
  EXPECT_EQ(opened, worktree.id);
  ASSERT_TRUE(worktree.git);
  EXPECT_EQ(worktree.git->branch, std::optional<std::string>(sent->find("branch")->as_string()));
}

TEST(IssueRules, TitleLineBreaksFoldIntoSpaces) {
  using views::text::FoldedLine;
  struct Case {
    std::string text;
    std::size_t cursor;
    std::optional<FoldedLine> folded;
  };
  const std::vector<Case> cases = {
      {"a\nb", 3, FoldedLine{"a b", 3}},
      {"a\r\n\r\nb", 5, FoldedLine{"a b", 2}},
      {"\nabc", 0, FoldedLine{"abc", 0}},
      {"abc\n", 4, FoldedLine{"abc", 3}},
      {"a \nb", 4, FoldedLine{"a b", 3}},
      {"a\n b", 1, FoldedLine{"a b", 1}},
      {"ab\ncd", 3, FoldedLine{"ab cd", 3}},  // right after the break
      {"ab\r\ncd", 3, FoldedLine{"ab cd", 3}},  // inside the run
      {"ab\ncd", 5, FoldedLine{"ab cd", 5}},
      {"plain title", 4, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(views::text::fold_line_breaks(c.text, c.cursor), c.folded) << c.text;
}

TEST(IssueRules, LinkLabelsTimelineAndPatches) {
  records::DocumentEntry doc;
  doc.id = "d1";
  doc.title = "Roadmap";
  records::SpaceListing tree;
  records::GroupListing group;
  group.id = "g1";
  group.name = "Backend";
  records::SpaceSummary api, nested;
  api.id = "s1";
  api.name = "api";
  nested.id = "s2";
  nested.name = "api-worktree";
  api.children.push_back(nested);
  group.spaces.push_back(api);
  tree.groups.push_back(group);
  using L = records::IssueLink;
  struct Case {
    L link;
    bool studio;
    LinkLabel label;
  };
  const std::vector<Case> cases = {
      {L::Document{"d1"}, false, {"document", "Roadmap"}},
      {L::Document{"gone"}, false, {"document", "A deleted document"}},
      {L::Group{"g1"}, false, {"space", "Backend"}},
      {L::Group{"nope"}, false, {"space", "group"}},
      {L::Space{"s2"}, false, {"space", "api-worktree"}},
      {L::Space{"nope"}, false, {"space", "space"}},
      {L::Conversation{"c"}, false, {"terminal", "Agent conversation"}},
      {L::Branch{"s1", "fix/login"}, false, {"branch", "fix/login"}},
      {L::Pr{"s1", 12, "https://github.com/a/b/pull/12"}, false, {"pull-request", "Pull request #12"}},
      {L::Pr{"s1", 7, "https://gitlab.example.com/a/b/-/merge_requests/7"}, false, {"pull-request", "Merge request !7"}},
      {L::Pr{"s1", 7, "https://gitlab.example.com/a/b/-/merge_requests/7"}, true, {"pull-request", "Update to review !7"}},
      {L::Url{"https://http://example.com/x", std::nullopt}, false, {"link", "example.com/x"}},
      {L::Url{"https://", std::nullopt}, false, {"link", ""}},
      {L::Url{"https://example.com", std::string()}, false, {"link", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(link_label(c.link, {doc}, tree, c.studio), c.label) << c.label.text;

  // Who did it: the user, the program, or else an agent, whatever word the host gives.
  struct Who {
    const char* word;
    const char* actor;    // heading an activity or a comment
    const char* creator;  // in "Created by …"
  };
  for (const auto& [word, actor, creator] : std::vector<Who>{{"owner", "You", "you"},
                                                             {"system", "vasdel", "vasdel"},
                                                             {"agent:claude", "An agent", "an agent"},
                                                             {"", "An agent", "an agent"},
                                                             {"dana", "An agent", "an agent"},
                                                             {"Owner", "An agent", "an agent"}}) {
    EXPECT_EQ(actor_name(word), actor) << word;
    EXPECT_EQ(creator_name(word), creator) << word;
  }

  // Title and description: each only when it differs from the saved one.
  EXPECT_EQ(json::write_compact(text_patch("a", "b", "a", "b")), "{}");
  EXPECT_EQ(json::write_compact(text_patch("A", "b", "a", "b")), R"({"title":"A"})");
  EXPECT_EQ(json::write_compact(text_patch("A", "B", "a", "b")), R"({"title":"A","content":"B"})");

  IssueEntry agent = issue("x");
  agent.created_by = "agent:claude";
  EXPECT_TRUE(wants_review_mark(agent));
  agent.reviewed_at = 1;
  EXPECT_FALSE(wants_review_mark(agent));
  agent.created_by = "agent";
  agent.reviewed_at.reset();
  EXPECT_FALSE(wants_review_mark(agent));

  const std::vector<IssueEntry> listed = {issue("i7")};
  EXPECT_EQ(shown_identifier("acm-i7", listed), "ACM-i7");
  EXPECT_EQ(shown_identifier("i7", listed), "ACM-i7");
  EXPECT_EQ(shown_identifier("other", listed), "other");

  EXPECT_TRUE(opens_links_together({L::Branch{"s", "b"}, L::Pr{"s", 1, "u"}}));
  EXPECT_FALSE(opens_links_together({L::Url{"u", std::nullopt}, L::Url{"v", std::nullopt}, L::Document{"d"}}));

  records::PullRequestSet set;
  records::PullRequestSetRepository a, b;
  records::PullRequestSetEntry one, failed;
  one.space_id = "s1";
  one.number = 4;
  failed.space_id = "s1";
  failed.number = 5;
  failed.error = "gone";
  a.pull_requests = {one, failed};
  auto other = one;
  other.space_id = "s2";
  b.pull_requests = {one, other};
  set.repositories = {a, b};
  using Page = records::saved_page::PullRequest;
  EXPECT_EQ(views::pages::issue::IssuePage::collect_pull_request_pages(set), (std::vector<Page>{{"s1", 4}, {"s2", 4}}));
  EXPECT_TRUE(views::pages::issue::IssuePage::collect_pull_request_pages({}).empty());
}

}  // namespace

}  // namespace issue_page_test
