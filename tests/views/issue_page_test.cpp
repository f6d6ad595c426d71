// The issue page's properties: what each menu offers (dates across the year's end, the parent
// candidates, label groups), the panel as drawn, and what a choice sends to the host.
#include <gtest/gtest.h>

#include <mutex>

#include "json/json.hpp"
#include "theme/theme.hpp"
#include "ui/kit/keys.hpp"
#include "ui/kit/root.hpp"
#include "views/host_session.hpp"
#include "views/pages/issue/issue_menus.hpp"
#include "views/pages/issue/issue_page.hpp"
#include "view_harness.hpp"

namespace {

using namespace std::chrono;
using namespace views::pages::issue;
using records::IssueEntry;
using records::IssueStatus;

// Separators read as "-", so one comparison checks the rows, their order and where the menu is
// divided.
std::vector<std::string> labels_of(const std::vector<views::menu::MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.is_separator() ? "-" : e.label);
  return out;
}

TEST(IssueMenus, DueDatesReadAndShowAcrossTheYearsEnd) {
  // From the last day of 2026 even one day ahead changes day, month and year: 1 gives 2027-01-01
  // and 7 gives 2027-01-07.
  const Day eve{year{2026}, December, day{31}};
  EXPECT_EQ(day_text(eve, 1), "2027-01-01");
  EXPECT_EQ(day_text(eve, 7), "2027-01-07");
  const auto entries = due_entries(eve, false, {}, {});
  EXPECT_EQ(labels_of(entries), (std::vector<std::string>{"Today", "Tomorrow", "Next week", "Custom\u2026"}));
  EXPECT_EQ(entries[0].detail, "Dec 31");
  EXPECT_EQ(entries[1].detail, "Jan 1");
  EXPECT_EQ(entries[2].detail, "Jan 7");
  // The flag tells whether there is a date to clear; only with it does the menu end in Clear.
  EXPECT_EQ(labels_of(due_entries(eve, true, {}, {})).back(), "Clear");

  struct Shown {
    const char* stored;
    const char* shown;
  };
  // A stored date may lack its leading zeros and still reads as a day. Text that is no date, month
  // 13 included, is shown as it stands rather than hidden.
  for (const auto& c : {Shown{"2025-03-07", "Mar 7"}, Shown{"2025-3-7", "Mar 7"}, Shown{"2025-12-31", "Dec 31"},
                        Shown{"2025-13-01", "2025-13-01"}, Shown{"next week", "next week"}})
    EXPECT_EQ(short_due_date(c.stored), c.shown) << c.stored;

  struct Typed {
    const char* text;
    std::optional<std::string> day;  // none with `ok`: cleared
    bool ok;
  };
  // The input is trimmed and written back with two-digit months and days, so 2026-3-7 becomes
  // 2026-03-07. Blank text is a valid answer that clears the date, while 2026-02-30 has the right
  // form but names no day and is refused.
  for (const auto& c : {Typed{" 2026-12-01 ", "2026-12-01", true}, Typed{"2026-3-7", "2026-03-07", true},
                        Typed{"", std::nullopt, true}, Typed{"   ", std::nullopt, true},
                        Typed{"01.12.2026", std::nullopt, false}, Typed{"2026-02-30", std::nullopt, false},
                        Typed{"2026-13-01", std::nullopt, false}, Typed{"tomorrow", std::nullopt, false}}) {
    const auto read = read_due_date_input(c.text);
    // This must stop the test on a mismatch: below, the value is read only when there is one and
    // the error only when there is none, and reading the wrong one is undefined.
    ASSERT_EQ(read.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(*read, c.day) << c.text;
    } else {
      EXPECT_EQ(read.error().message(), kDueDateError) << c.text;
    }
  }
}

// The defaults make an open issue of w1 with no parent, which is a valid parent candidate; each
// case below changes just what should rule it out.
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

// Descendants are found whatever their order: "grandchild" stands before "child", so one pass from
// the front that knew only "self" would let it through. Having a parent does not rule an issue
// out, as "under-open" shows; only a place under the issue itself does.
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

  // Of 41 issues "self" is left out and the first 30 others are kept in list order, n0 to n29.
  std::vector<IssueEntry> many = {issue("self")};
  for (int i = 0; i < 40; ++i) many.push_back(issue("n" + std::to_string(i)));
  const auto capped = parent_candidates(many[0], many);
  ASSERT_EQ(capped.size(), kMaxParentCandidates);
  EXPECT_EQ(capped.back().id, "n29");
}

TEST(IssueMenus, LabelsComeUngroupedFirstThenByGroupAndNewLabelsTakeThePaletteInTurn) {
  const std::vector<records::IssueLabel> labels = {
      {"bug", "w1", "bug", "#d73a4a", false, std::nullopt},
      {"area", "w1", "Area", "#0e8a16", true, std::nullopt},
      {"empty", "w1", "Empty group", "#0e8a16", true, std::nullopt},
      {"api", "w1", "api", "#0e8a16", false, "area"},
  };
  // The second argument holds the chosen label ids. Each group starts with a separator and a
  // heading row, even a group with no labels, so the heading "Area" is at index 2 and its label
  // "api" at 3.
  const auto entries = label_entries(labels, {"api"}, {}, {});
  EXPECT_EQ(labels_of(entries),
            (std::vector<std::string>{"bug", "-", "Area", "api", "-", "Empty group", "-", "New label\u2026"}));
  EXPECT_TRUE(entries[2].label_row);
  EXPECT_EQ(entries[0].checked, views::menu::Check::Unchecked);
  EXPECT_EQ(entries[3].checked, views::menu::Check::Checked);

  // The number wraps around the palette: 8 gives the first colour again and 9 the one after it.
  EXPECT_EQ(new_label_color(0), "#eb5757");
  EXPECT_EQ(new_label_color(8), "#eb5757");
  EXPECT_EQ(new_label_color(9), "#f2994a");
}

// The tests lean on details of i2: its label "gone" is in no label list, its parent is i1, its
// links name d1 and a URL, and its creator is an agent. No issue has the id "nope".
constexpr const char* kHost = R"({
  "workspaces": [{"id": "w1", "name": "Acme", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "api", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
     "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}}]}},
  "issue-labels": {"w1": [
    {"id": "bug", "workspaceId": "w1", "name": "bug", "color": "#d73a4a", "isGroup": false},
    {"id": "area", "workspaceId": "w1", "name": "Area", "color": "#0e8a16", "isGroup": true},
    {"id": "area-api", "workspaceId": "w1", "name": "api", "color": "#0e8a16", "isGroup": false, "groupId": "area"}]},
  "documents": {"w1": [{"id": "d1", "workspaceId": "w1", "kind": "document", "title": "Roadmap", "links": [],
    "position": 1, "createdAt": 1, "updatedAt": 1}]},
  "issues": {"w1": [
    {"id": "i1", "identifier": "ACM-1", "workspaceId": "w1", "number": 1, "title": "Ship the login fix",
     "status": "in_progress", "priority": "none", "labelIds": [], "links": [], "position": 1, "createdBy": "owner",
     "createdAt": 1765000000000, "updatedAt": 1765900000000},
    {"id": "i2", "identifier": "ACM-2", "workspaceId": "w1", "number": 2, "title": "Login fails on slow networks",
     "status": "todo", "priority": "high", "labelIds": ["bug", "gone", "area-api"], "parentId": "i1",
     "links": [{"kind": "document", "id": "d1"}, {"kind": "url", "url": "https://example.com/trace"}],
     "dueDate": "2027-01-15", "position": 2, "createdBy": "agent:x", "createdAt": 1765000000000,
     "updatedAt": 1765900000000}]}
})";

// Stands in for the root view: it subscribes to the page and keeps its events in the order they
// come, so a test can ask for the last one or count a kind.
struct Listener {
  static constexpr std::string_view kTypeName = "IssuePageListener";
  Listener(const ui::AnyView& page, ui::Context<Listener>& cx)
      : sub(cx.template subscribe_any<views::PageEvent>(
            page, [](Listener& l, const views::PageEvent& e, ui::Context<Listener>&) { l.events.push_back(e); })) {}
  ui::AnyElement render(ui::Window&, ui::Context<Listener>&) { return ui::div(); }
  std::vector<views::PageEvent> events;
  // Declared after `events`, so it is destroyed first and the list outlives the subscription that
  // fills it.
  ui::Subscription sub;
};

class IssuePageTest : public ::testing::Test {
 protected:
  // Seeds the host and sets the route before the page exists, then waits for loading to end,
  // whether the issue was found or not. A failed ASSERT in here ends only this call, not the test,
  // so tests that need the issue check the load state themselves.
  void open(std::string id) {
    ui::kit::init(h.app());  // the inputs' keys
    ASSERT_TRUE(h.host.seed(kHost));
    // The host records each change and answers with the issue, or refuses while `refuse` is set.
    h.host.route("PATCH", "/api/issues/{id}", [this](const test_support::Request& r) {
      std::lock_guard lock(mutex);
      // Kept before the refusal is decided, so a refused change counts as sent too. The answer is
      // the same i2 with priority high whatever was asked, so a new value seen on the page does
      // not come from it.
      patches.push_back(r.body);
      if (refuse) return test_support::Response::error(500, "disk full");
      return test_support::Response::json(R"({"id": "i2", "identifier": "ACM-2", "workspaceId": "w1", "number": 2,
        "title": "t", "status": "todo", "priority": "high", "labelIds": [], "links": [], "position": 2,
        "createdBy": "owner", "createdAt": 1, "updatedAt": 1})");
    });
    window.emplace(h.t.open_any({1000, 720}, [&](ui::Window& win, ui::App& app) {
      page = app.new_view<IssuePage>([&](ui::Context<IssuePage>& cx) { return IssuePage(views::host_api(app), id, cx); });
      root = ui::kit::make_root(win, app, ui::AnyView(page));
      return ui::AnyView(*root);
    }));
    // `page` is set while the window opens, so the listener can only be made after that.
    listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(ui::AnyView(page), cx); });
    ASSERT_TRUE(h.run_until([&] { return p().load_state() != IssueLoadState::Loading; }));
    draw();
  }
  // This and w() may be used only after open(), which sets the page and the window.
  const IssuePage& p() { return page.read(h.app()); }
  ui::harness::TestWindow& w() { return *window; }
  void draw() {
    h.t.run_for(milliseconds(100));
    w().draw();
  }
  // Draws again at each try, because a row or button brought up by the click before is found only
  // once a frame holds it.
  void click(const std::string& id) {
    ASSERT_TRUE(h.run_until([&] {
      w().draw();
      return w().find(id).has_value();
    })) << id;
    ASSERT_TRUE(w().click(id)) << id;
    draw();
  }
  // For texts whose end the tests leave open, such as what follows the creator or the reason a
  // change was not saved.
  bool shows_text_starting(const std::string& prefix) {
    for (const auto& e : w().all())
      if (e.text.starts_with(prefix)) return true;
    return false;
  }
  // Returns a copy made under the lock, so the caller can go through it while the route handler
  // adds more.
  std::vector<std::string> sent() {
    std::lock_guard lock(mutex);
    return patches;
  }
  // Waits for at least `n` bodies since the page was opened, not since the last call: a test's
  // second change waits for 2 and is read at index 1.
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
  ui::View<Listener> listener;
  // Guards `patches`, which the route handler fills and sent() copies.
  std::mutex mutex;
  std::vector<std::string> patches;
  bool refuse = false;
};

TEST_F(IssuePageTest, ThePanelShowsTheIssuesPropertiesAndTheirMenusSendOneMemberEach) {
  open("i2");
  ASSERT_EQ(p().load_state(), IssueLoadState::Loaded);
  ASSERT_TRUE(w().find("issue-properties"));
  EXPECT_TRUE(w().find_text("Login fails on slow networks"));
  EXPECT_TRUE(w().find_text("Todo"));
  EXPECT_TRUE(w().find_text("High"));
  // Known labels in the issue's order; an id the workspace does not know is left out.
  EXPECT_TRUE(w().find("issue-label-bug"));
  EXPECT_TRUE(w().find("issue-label-area-api"));
  // The order follows the issue's labelIds from left to right; "gone", between the two, leaves no
  // chip.
  EXPECT_LT(w().bounds("issue-label-bug")->origin.x, w().bounds("issue-label-area-api")->origin.x);
  EXPECT_TRUE(w().find_text("Jan 15"));
  EXPECT_TRUE(w().find_text("ACM-1"));  // the parent's identifier
  EXPECT_TRUE(w().find_text("Roadmap"));
  EXPECT_TRUE(w().find_text("Archive issue"));
  EXPECT_TRUE(shows_text_starting("Created by an agent \u00b7 "));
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
  // The whole body is compared, so a change that sent other members along would fail here.
  EXPECT_EQ(sent()[0], R"({"priority":"urgent"})");
  EXPECT_EQ(p().issue()->priority, records::IssuePriority::Urgent);  // shown before the host answers
  EXPECT_TRUE(w().find_text("Urgent"));

  click("issue-labels");
  click("menu-row-bug");  // on: it goes
  ASSERT_TRUE(sent_count(2));
  // The id the panel does not show is still sent: taking "bug" from bug, gone and area-api leaves
  // gone and area-api, so removing one label does not drop an unknown one.
  EXPECT_EQ(sent()[1], R"({"labelIds":["gone","area-api"]})");

  click("issue-parent-remove");
  ASSERT_TRUE(sent_count(3));
  // The member is there with null, which clears the parent; left out, it would not tell the host
  // of any change.
  EXPECT_EQ(sent()[2], R"({"parentId":null})");
  EXPECT_TRUE(w().find_text("Set parent"));

  click("issue-due");
  click("menu-row-Clear");
  ASSERT_TRUE(sent_count(4));
  EXPECT_EQ(sent()[3], R"({"dueDate":null})");
  EXPECT_TRUE(w().find_text("Set due date"));
  EXPECT_EQ(p().pending_changes(), 0u);

  // Each change went to the root view as the changed issue.
  std::size_t changed = 0;
  // Each match adds 1, and events of other kinds may stand between them. The four are the
  // priority, the label, the parent and the due date.
  for (const auto& e : listener.read(h.app()).events) changed += std::holds_alternative<views::page_event::IssueChanged>(e.event);
  EXPECT_EQ(changed, 4u);
}

TEST_F(IssuePageTest, TheDuePromptRefusesOtherFormsAndArchivingLeavesForTheActiveIssues) {
  open("i2");
  click("issue-due");
  click("menu-row-Custom\u2026");
  ASSERT_TRUE(w().find("prompt-input"));
  EXPECT_TRUE(w().find_text("A day as YYYY-MM-DD; empty clears it."));
  // Selects what the input holds, so the typed text replaces it instead of being added to it.
  w().key("ctrl-a");
  w().type("31.12.2026");
  click("prompt-submit");
  ASSERT_TRUE(h.run_until([&] { return w().find_text(std::string(kDueDateError)).has_value(); }));
  // The refusal happens in the prompt, before any request, and the prompt stays open with the
  // message; that is why it has to be cancelled next.
  EXPECT_TRUE(sent().empty());
  click("prompt-cancel");

  click("issue-archive");
  ASSERT_TRUE(sent_count(1));
  EXPECT_EQ(sent()[0], R"({"archived":true})");
  const auto& events = listener.read(h.app()).events;
  ASSERT_FALSE(events.empty());
  // Archiving must end with the move to the active issues, so Open is looked for as the last
  // event.
  const auto* open = std::get_if<views::page_event::Open>(&events.back().event);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->location, views::PageLocation(views::page_location::Issues{"active"}));
  EXPECT_TRUE(p().issue()->archived_at.has_value());
  EXPECT_TRUE(w().find_text("Restore issue"));
  click("issue-archive");  // restoring stays
  ASSERT_TRUE(sent_count(2));
  // After a restore the last event is the change itself, with no Open after it, so the page stays
  // where it is.
  EXPECT_EQ(sent()[1], R"({"archived":false})");
  EXPECT_TRUE(std::holds_alternative<views::page_event::IssueChanged>(listener.read(h.app()).events.back().event));
}

TEST_F(IssuePageTest, ARefusedChangeIsReportedAndTheHostsValueComesBack) {
  open("i2");
  // Set only after the page has loaded. The route then answers 500, so the seeded priority, high,
  // is never changed on the host and is what a reload finds.
  refuse = true;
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

TEST_F(IssuePageTest, AnUnknownIssueSaysSoAndThePanelStaysEmpty) {
  // The wait in open() ends here with Missing instead of Loaded, and the page shows its message in
  // place of the properties.
  open("nope");
  EXPECT_EQ(p().load_state(), IssueLoadState::Missing);
  EXPECT_TRUE(w().find_text("This issue does not exist."));
  EXPECT_FALSE(w().find("issue-properties"));
}

}  // namespace
