/*
 * Checks the app's tab set as a value in memory and the session's trip through its file. The tab
 * tests build a set by hand, run one operation at a time and compare the result in a short written
 * form. The session tests save to a temporary directory, load the file back and compare by
 * equality. Where equality can't show a rule, such as the order of keys or a key left out, they
 * search the raw text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "state/app_tabs.hpp"
#include "state/session.hpp"
#include "state_test_support.hpp"

namespace {

using records::SavedPage;
using state::AppTab;
using state::AppTabs;
using state::Session;
using state_test::TempDir;

// Each tab has the same workspace and page and no name, so the id and the pin are all that tell
// two of them apart.
AppTab tab(std::string id, bool pinned = false) {
  AppTab t;
  t.id = std::move(id);
  t.location.workspace = "general";
  t.location.page = SavedPage::Home{};
  t.pinned = pinned;
  return t;
}

// Writes a pinned tab with a star after its id, so one comparison checks both order and pins: a
// pinned A before a loose B gives "A*", "B".
std::vector<std::string> ids(const AppTabs& tabs) {
  std::vector<std::string> out;
  for (const auto& t : tabs.tabs) out.push_back(t.id + (t.pinned ? "*" : ""));
  return out;
}

using V = std::vector<std::string>;

// The second argument is the pin state the caller believes the tab has. When it differs from the
// real one, or the id is unknown, the call returns false, so a repeated request can't flip the pin
// back.
TEST(AppTabs, Pin) {
  AppTabs tabs;
  tabs.tabs = {tab("A", true), tab("B", true), tab("C")};
  EXPECT_TRUE(tabs.toggle_pinned("C", false));
  EXPECT_EQ(ids(tabs), (V{"A*", "B*", "C*"}));
  EXPECT_FALSE(tabs.toggle_pinned("C", false));  // already pinned
  EXPECT_FALSE(tabs.toggle_pinned("nope", false));

  // An unpinned tab goes just behind the tabs still pinned. A leaves index 0 and lands between B
  // and C, which keeps the pinned tabs in front.
  tabs.tabs = {tab("A", true), tab("B", true), tab("C")};
  EXPECT_TRUE(tabs.toggle_pinned("A", true));
  EXPECT_EQ(ids(tabs), (V{"B*", "A", "C"}));
}

TEST(AppTabs, CloseAndReopen) {
  AppTabs tabs;
  tabs.tabs = {tab("A", true), tab("B"), tab("C")};
  tabs.active = "C";
  EXPECT_TRUE(tabs.close("C"));
  // C was active and last, so its left neighbour takes over.
  EXPECT_EQ(tabs.active, "B");
  EXPECT_TRUE(tabs.close("A"));
  EXPECT_FALSE(tabs.close("B"));  // the last open tab stays
  // The tab closed last comes back first. It returns to its old index with its pin and becomes
  // active: A goes to 0 ahead of B, then C to 2.
  EXPECT_TRUE(tabs.reopen_last_closed());
  EXPECT_EQ(ids(tabs), (V{"A*", "B"}));
  EXPECT_EQ(tabs.active, "A");
  EXPECT_TRUE(tabs.reopen_last_closed());
  EXPECT_EQ(ids(tabs), (V{"A*", "B", "C"}));
  EXPECT_FALSE(tabs.reopen_last_closed());

  // The closed list is empty here, as the failed reopen above shows. After 25 closes the oldest
  // entries have gone from the front: x0 to x4 are dropped and x5 to x24 stay.
  for (int i = 0; i < 25; ++i) {
    tabs.tabs.push_back(tab("x" + std::to_string(i)));
    ASSERT_TRUE(tabs.close("x" + std::to_string(i)));
  }
  EXPECT_EQ(tabs.closed.size(), state::kMaxClosedAppTabs);
  EXPECT_EQ(tabs.closed.front().tab.id, "x5");
}

TEST(AppTabs, NormaliseLoadedSet) {
  AppTabs tabs;
  // The tab without an id is dropped, and so is the second A. The first A wins, so the later one's
  // pin is lost and only B leads.
  tabs.tabs = {tab("A"), tab(""), tab("B", true), tab("A", true), tab("C")};
  tabs.tabs[4].name = "  ";
  tabs.tabs[0].name = " mine ";
  // An active id that no tab has falls back to the first tab after the pinned ones have moved up,
  // hence B and not A.
  tabs.active = "gone";
  for (int i = 0; i < 22; ++i) tabs.closed.push_back({tab("c" + std::to_string(i)), 0});
  tabs.normalise();
  EXPECT_EQ(ids(tabs), (V{"B*", "A", "C"}));
  EXPECT_EQ(tabs.tabs[1].name, "mine");
  EXPECT_EQ(tabs.tabs[2].name, std::nullopt);
  EXPECT_EQ(tabs.active, "B");
  ASSERT_EQ(tabs.closed.size(), 20u);
  EXPECT_EQ(tabs.closed.front().tab.id, "c2");

  // Only the first 50 stay, before the pinned lead: a pinned 55th goes with the rest.
  AppTabs many;
  for (int i = 1; i <= 60; ++i) many.tabs.push_back(tab("t" + std::to_string(i), i == 55 || i == 7));
  many.normalise();
  ASSERT_EQ(many.tabs.size(), 50u);
  EXPECT_EQ(many.tabs[0].id, "t7");
  // t7 moves up from index 6, which shifts t1 to t6 down by one and leaves t8 to t50 where they
  // were.
  EXPECT_EQ(many.tabs[1].id, "t1");
  EXPECT_EQ(many.tabs[49].id, "t50");
  EXPECT_FALSE(std::ranges::any_of(many.tabs, [](const auto& t) { return t.id == "t55"; }));
}

TEST(SessionFile, WrittenForm) {
  Session s;
  s.workspace = "w1";
  // Empty pages and folds are still written, the indent is two spaces and no newline ends the
  // text.
  EXPECT_EQ(s.to_text(), "{\n  \"workspace\": \"w1\",\n  \"pages\": {},\n  \"folds\": {}\n}");

  // An app tab set holding only an "active" id is not written.
  s.app_tabs.active = "t";
  EXPECT_EQ(s.to_text().find("app_tabs"), std::string::npos);

  records::Folds folds;
  // "b" goes in before "a", yet "a" must be written first, and its empty list is kept as [].
  folds.tab_pins["b"] = {{"s", "t"}};
  folds.tab_pins["a"] = {};
  s.folds["w1"] = folds;
  const std::string text = s.to_text();
  EXPECT_LT(text.find("\"a\": []"), text.find("\"b\": ["));

  s.app_tabs.tabs = {tab("A")};
  s.app_tabs.tabs[0].name = "named";
  const std::string with_tabs = s.to_text();
  EXPECT_LT(with_tabs.find("\"pinned\": false"), with_tabs.find("\"name\": \"named\""));
  s.app_tabs.tabs[0].name.reset();
  // A tab without a name has no "name" key at all, while "pinned" is written even when false.
  EXPECT_EQ(s.to_text().find("\"name\""), std::string::npos);
}

TEST(SessionFile, RoundTripAndFailures) {
  TempDir dir;
  const auto path = dir / "vasdel-desktop.json";
  EXPECT_EQ(Session::load(path), Session{});  // first start: no file

  Session s;
  s.workspace = "general";
  s.pages["general"] = SavedPage::Issue{"i1"};
  s.muted_agents = {"a1"};
  s.app_tabs.tabs = {tab("A", true)};
  s.app_tabs.active = "A";
  records::closed_entry::Tab closed;
  closed.label = "Build";
  json::Object body;
  // "spaceId" goes in before "id", against alphabetical order, so the check on the text below
  // shows that a closed tab's body keeps its own key order. That check looks for the id with its
  // value because app tabs have an "id" key too.
  body.insert("spaceId", "s1");
  body.insert("id", "t9");
  closed.closed = json::Value(std::move(body));
  s.closed_tabs.push_back(closed);
  ASSERT_TRUE(s.save_to(path));
  EXPECT_EQ(Session::load(path), s);
  EXPECT_LT(state_test::get(path).find("spaceId"), state_test::get(path).find("\"id\": \"t9\""));
  EXPECT_FALSE(std::filesystem::exists(dir / "vasdel-desktop.json.tmp"));

  struct Case {
    const char* text;
    bool is_default;
  };
  // True means the result equals a fresh Session, which an unusable text and a plain empty object
  // both give. In the first case unknown keys don't stop the workspace from loading.
  const Case cases[] = {
      {"{\"workspace\": \"w\", \"sidebar_width\": 300, \"zoom_percent\": 110}", false},
      {"[]", true},
      {"[null]", true},
      {"{\"app_tabs\": {\"tabs\": [{\"id\": \"A\"}]}}", true},  // a tab without "location"
      {"{\"closed_tabs\": [{\"kind\": \"folder\", \"label\": \"x\"}]}", true},
      {"{} x", true},
      {"{}\n", true},
      {"", true},
  };
  for (const auto& c : cases) {
    state_test::put(path, c.text);
    EXPECT_EQ(Session::load(path) == Session{}, c.is_default) << c.text;
  }
  // Unknown keys are not carried along: loading and saving removes them from the file.
  state_test::put(path, "{\"workspace\": \"w\", \"sidebar_width\": 300}");
  ASSERT_TRUE(Session::load(path).save_to(path));
  EXPECT_EQ(state_test::get(path).find("sidebar_width"), std::string::npos);
}

TEST(SessionFile, IssueViewsKeptPerWorkspace) {
  TempDir dir;
  const auto path = dir / "s.json";
  Session s;
  // A workspace with nothing stored gives the default views.
  EXPECT_EQ(s.issue_views_of("w"), state::issue_view::IssueViews{});
  state::issue_view::IssueViews views;
  views.saved.push_back({"v1", "Mine", state::issue_view::IssueViewState::standard_default()});
  s.set_issue_views("w", views);
  ASSERT_TRUE(s.save_to(path));
  const Session back = Session::load(path);
  EXPECT_EQ(back.issue_views_of("w"), views);
  EXPECT_NE(state_test::get(path).find("\"issue_views\""), std::string::npos);

  // What the file held goes back out as the issues page reads it: a saved view that takes a
  // built-in view's id is dropped, and the value is written whole in the current version.
  state_test::put(path, R"({"issue_views": {"w": {"version": 2, "saved": [{"id": "active", "name": "Taken", "state": {}}]}}})");
  ASSERT_TRUE(Session::load(path).save_to(path));
  const std::string text = state_test::get(path);
  EXPECT_EQ(text.find("Taken"), std::string::npos) << text;
  // The input had no "states" key, so its presence shows that the whole value was written.
  EXPECT_NE(text.find("\"states\""), std::string::npos) << text;
}

// The result tells whether anything changed, and two issue pages with different ids count as
// different. Setting a page also makes its workspace the current one, while the other workspace
// keeps its page.
TEST(SessionFile, SetWorkspacePage) {
  Session s;
  EXPECT_TRUE(s.set_workspace_page("w", SavedPage::Home{}));
  EXPECT_FALSE(s.set_workspace_page("w", SavedPage::Home{}));
  EXPECT_TRUE(s.set_workspace_page("w", SavedPage::Issue{"1"}));
  EXPECT_TRUE(s.set_workspace_page("w", SavedPage::Issue{"2"}));
  EXPECT_TRUE(s.set_workspace_page("v", SavedPage::Issue{"2"}));
  EXPECT_EQ(s.workspace, "v");
  EXPECT_EQ(s.pages.size(), 2u);
}

// What the issues page stored comes back through the file as it was: each view's ordering, its
// direction (also one that is not the ordering's own), its properties and its switches, for the
// saved views and for the working states over them and over a built-in view.
TEST(SessionFile, IssueViewsKeepOrderingDirectionAndPropertiesThroughTheFile) {
  namespace iv = state::issue_view;
  TempDir dir;
  const auto path = dir / "s.json";
  auto saved = iv::IssueViewState::standard_default();
  saved.ordering = iv::IssueOrdering::Manual;
  saved.direction = iv::SortDirection::Ascending;
  saved.properties = {iv::IssueProperty::Agent, iv::IssueProperty::Updated};
  saved.layout = iv::IssueLayout::Board;
  // The working state shares the id "v2" with the saved view but differs in ordering, direction,
  // properties and sub-issues, so mixing up the two would show.
  auto working = saved;
  working.ordering = iv::IssueOrdering::Title;
  working.direction = iv::SortDirection::Descending;  // title's own is ascending
  working.properties = {iv::IssueProperty::Priority, iv::IssueProperty::Branch, iv::IssueProperty::Created};
  working.show_sub_issues = false;
  auto built_in = iv::IssueViewState::standard_default();
  built_in.ordering = iv::IssueOrdering::Created;
  built_in.direction = iv::SortDirection::Ascending;
  // An empty list must come back empty and not be filled with the default properties.
  built_in.properties = {};
  iv::IssueViews views;
  views.saved.push_back({"v2", "Second", saved});
  views.saved.push_back({"v1", "First", iv::IssueViewState::standard_default()});
  views.states.insert_or_assign("v2", working);
  views.states.insert_or_assign("active", built_in);
  Session s;
  s.set_issue_views("w", views);
  ASSERT_TRUE(s.save_to(path));
  const auto back = Session::load(path).issue_views_of("w");
  ASSERT_EQ(back.saved.size(), 2u);
  EXPECT_EQ(back.saved[0].id, "v2") << "the saved views keep their order";
  EXPECT_EQ(back.saved[0].state, saved);
  // Asserted first because at() throws on a missing key.
  ASSERT_TRUE(back.states.contains("v2") && back.states.contains("active"));
  EXPECT_EQ(back.states.at("v2"), working);
  EXPECT_EQ(back.states.at("active"), built_in);
  EXPECT_EQ(back, views);
  // Written again from what was read, the file says the same.
  const std::string first = state_test::get(path);
  ASSERT_TRUE(Session::load(path).save_to(path));
  EXPECT_EQ(state_test::get(path), first);
}

}  // namespace
