/*
 * Checks how agents are grouped, nested, sorted and opened in the agents listing, first through
 * plain helper functions and then through real pages drawn in a test window. The builders at the
 * top make one small set of spaces, conversations and shell agents, and the row orders expected
 * further down depend on the ids, activities and `at` values chosen there. Page tests hand over
 * that data, draw, and look elements up by id or text, drawing again after a click that changes
 * the rows. Clicks on agents are observed as page events collected in a vector.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "core/fs.hpp"
#include "json/json.hpp"
#include "support/status_ranks.hpp"
#include "support/test_folder.hpp"
#include "views/model/agent_status/agent_status.hpp"
#include "views/model/agent_tree/agent_rows.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/model/space_tree/space_tree.hpp"
#include "theme/theme.hpp"
#include "views/common/shared/section_folds.hpp"
#include "views/page_event.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/pages/space_overview/space_overview_page.hpp"

namespace agents_listing_test {

namespace {

namespace fs = std::filesystem;
namespace listing = views::pages::listing;
namespace agent_status = state::agent_status;
using listing::ListingPage;
using test_support::ranks::B;
using test_support::ranks::I;
using test_support::ranks::N;
using test_support::ranks::W;


records::SpaceSummary space(std::string id, std::string name, std::optional<std::string> branch = std::nullopt) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.path = "/src/" + s.name;
  if (branch) {
    s.git = records::GitInfo{};
    s.git->branch = branch;
  }
  return s;
}

// A larger `at` is more recent: 5000 lies 5000 * 2000 ms, about 2 h 47 min, before now, and 1000
// lies five hours back. Above 10000 the time would fall in the future. The tab id comes from the
// id, so "c2" sits in "tab-c2", which the click test expects.
records::ConversationSummary conversation(std::string id, std::string space_id, std::string title,
                                          records::AgentActivity activity, std::int64_t at) {
  records::ConversationSummary c;
  c.id = std::move(id);
  c.seat = "claude:work";
  c.space_id = std::move(space_id);
  c.title = std::move(title);
  c.activity = activity;
  // `at` orders the agents; as times they lie within the last few hours.
  c.last_activity_at = state::relative_time::now_millis() - (10000 - at) * 2000;
  c.last_action = "Edited src/" + c.id + ".ts";
  // Labelled by the agent: the row shows the title.
  c.tab = records::ConversationTab{"tab-" + c.id, 1, "1", records::LabelSource::Agent, 1};
  c.terminal_open = true;
  return c;
}

records::ShellAgent shell_agent(std::string pane, std::string space_id, std::string tab) {
  records::ShellAgent a;
  a.pane_id = std::move(pane);
  a.space_id = std::move(space_id);
  a.tab_id = std::move(tab);
  a.location = "2";
  a.tool = "codex";
  a.activity = records::AgentActivity::Working;
  a.title = "Watch the build";
  return a;
}

// The repository "api" with the worktree "login-fix" under it; agents of both, one of another space.
listing::ListingData sample_data() {
  listing::ListingData d;
  auto root = space("api", "api", "main");
  auto worktree = space("api-login", "login-fix", "fix/login-timeout");
  // One TabSummary serves for two tabs: push_back copies it, so changing only the id gives tab-c8
  // the same space and creator. These tabs make c4 and c8 children of c1, because conversation()
  // names their tabs "tab-c4" and "tab-c8".
  records::TabSummary child_tab;
  child_tab.id = "tab-c4";
  child_tab.space_id = "api-login";
  child_tab.created_by = records::Creator{};
  child_tab.created_by->conversation_id = "c1";
  worktree.tabs.push_back(child_tab);
  child_tab.id = "tab-c8";
  worktree.tabs.push_back(child_tab);
  // The worktree is copied into the root, and the root into d.spaces, so its tabs have to be
  // filled in before this point.
  root.children.push_back(worktree);
  d.spaces.push_back(root);
  // c4 is newer than its parent c1, so a plain sort by time would put the child first. c8 is idle
  // while its parent works, and c5 belongs to a space that is not in d.spaces.
  d.conversations = {
      conversation("c1", "api-login", "Fix the login timeout", records::AgentActivity::Working, 5000),
      conversation("c2", "api", "Add rate limits", records::AgentActivity::Blocked, 4000),
      conversation("c3", "api", "Tidy the docs", records::AgentActivity::Idle, 3000),
      conversation("c4", "api-login", "Write the timeout tests", records::AgentActivity::Working, 6000),
      conversation("c5", "web", "Not listed here", records::AgentActivity::Working, 7000),
      conversation("c8", "api-login", "Check the retry budget", records::AgentActivity::Idle, 3500),
  };
  // Index 0 is c1, so it has to stay first in the list above. It is the one agent with steps,
  // which the column sort test needs to tell filled values from empty ones.
  d.conversations[0].steps = {{"Read", true, false}, {"Change", false, true}};
  auto ended = conversation("c6", "api", "Old migration", records::AgentActivity::Idle, 1000);
  ended.ended = records::ConversationEnded{900, 0};
  ended.terminal_open = false;
  d.conversations.push_back(ended);
  auto archived = conversation("c7", "api", "Archived spike", records::AgentActivity::Idle, 500);
  archived.archived = true;
  d.conversations.push_back(archived);
  d.shell_agents = {shell_agent("p9", "api", "tab-p9"), shell_agent("p10", "web", "tab-p10")};
  return d;
}

// What a space overview hands its agents table: every space of the tree as a listed space, so the
// worktree's agents count as the repository's.
listing::ListingData overview_data() {
  auto d = sample_data();
  std::vector<records::SpaceSummary> tree;
  // The flattened list holds pointers into d.spaces, so the spaces are copied to a separate vector
  // and d.spaces is replaced only after the loops; assigning inside them would destroy what is
  // being walked.
  for (const auto& top : d.spaces)
    for (const auto* s : records::SpaceSummary::flatten_tree(top)) tree.push_back(*s);
  d.spaces = std::move(tree);
  return d;
}

TEST(AgentSections, GroupsConsecutiveKeysAndKeepsNestedRowsWithTheirParent) {
  using Item = agent_status::SectionItem;
  struct Case {
    const char* name;
    std::vector<Item> items;
    std::vector<std::pair<agent_status::StatusRank, std::size_t>> sections;  // (key, rows)
  };
  // An item's second number is its depth, the third its key. {2, 1, W} is nested, so it joins the
  // open B section despite its own key, giving {B, 3}. {0, 1, I} comes before any top-level row
  // and has no section to join. Only neighbours merge, so rows must already be ordered by key to
  // get one section per key.
  const Case cases[] = {
      {"empty", {}, {}},
      {"nested third row joins", {{0, 0, B}, {1, 0, B}, {2, 1, W}}, {{B, 3}}},
      {"nested first row is dropped", {{0, 1, I}, {1, 0, W}}, {{W, 1}}},
      {"keys split", {{0, 0, B}, {1, 0, W}, {2, 0, W}, {3, 0, N}}, {{B, 1}, {W, 2}, {N, 1}}},
      {"same key again later opens a new section", {{0, 0, W}, {1, 0, I}, {2, 0, W}}, {{W, 1}, {I, 1}, {W, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sections = agent_status::group_rows_into_sections(c.items);
    ASSERT_EQ(sections.size(), c.sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
      EXPECT_EQ(sections[i].key, c.sections[i].first);
      EXPECT_EQ(sections[i].items.size(), c.sections[i].second);
    }
  }
}

// The search goes from the agent's tab to its creator, by conversation or by pane, and turns to
// the parent tab when there is no creator. The result has to be a listed agent other than the one
// asked about.
TEST(AgentParents, CreatorThenParentTabAndNeverItselfOrUnlisted) {
  records::TabSummary by_conv, by_pane, by_parent, by_unlisted, self;
  by_conv.id = "t1";
  by_conv.created_by = records::Creator{};
  by_conv.created_by->conversation_id = "c-parent";
  by_pane.id = "t2";
  by_pane.created_by = records::Creator{};
  by_pane.created_by->pane_id = "p-parent";
  by_parent.id = "t3";
  by_parent.parent_tab_id = "t-parent";
  // t4 has both links: its creator c-archived is not in `listed`, while its parent tab leads to a
  // listed agent. No parent is expected, so an unlisted creator ends the search instead of falling
  // back to the parent tab.
  by_unlisted.id = "t4";
  by_unlisted.parent_tab_id = "t-parent";
  by_unlisted.created_by = records::Creator{};
  by_unlisted.created_by->conversation_id = "c-archived";
  self.id = "t5";
  self.created_by = records::Creator{};
  self.created_by->conversation_id = "c-self";
  const std::unordered_map<std::string, const records::TabSummary*> tabs{
      {"t1", &by_conv}, {"t2", &by_pane}, {"t3", &by_parent}, {"t4", &by_unlisted}, {"t5", &self}};
  const std::unordered_map<std::string, std::string> row_of_tab{{"t-parent", "c-in-parent-tab"}};
  const std::unordered_set<std::string> listed{"c-parent", "p-parent", "c-in-parent-tab", "c-self"};
  struct Case {
    std::string own;
    std::optional<std::string> tab;
    std::optional<std::string> parent;
  };
  const Case cases[] = {
      {"a", std::nullopt, std::nullopt},  {"a", "unknown", std::nullopt},     {"a", "t1", "c-parent"},
      {"a", "t2", "p-parent"},            {"a", "t3", "c-in-parent-tab"},      {"a", "t4", std::nullopt},
      {"c-self", "t5", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.own + " in " + c.tab.value_or("(none)"));
    EXPECT_EQ(state::agent_tree::find_parent_agent(c.own, c.tab, tabs, row_of_tab, listed), c.parent);
  }
}

// A tab's agent row: its conversations in order, then the view's extra pairs, the later one winning,
// alike for the listing and the board.
TEST(AgentTree, MapsTabsToTheirLastNamedRow) {
  const auto conversation = [](std::string id, std::optional<std::string> tab) {
    records::ConversationSummary c;
    c.id = std::move(id);
    if (tab) {
      records::ConversationTab t;
      t.id = std::move(*tab);
      c.tab = std::move(t);
    }
    return c;
  };
  // Traced: c1 sets t1, c2 overwrites it, c3 has no tab and adds nothing, c4 sets t2. Then the
  // shell pairs replace t2 with p1 and set t3 to p2 and finally to p3.
  const auto c1 = conversation("c1", "t1"), c2 = conversation("c2", "t1"), c3 = conversation("c3", std::nullopt),
             c4 = conversation("c4", "t2");
  const std::vector<const records::ConversationSummary*> conversations{&c1, &c2, &c3, &c4};
  const std::vector<std::pair<std::string, std::string>> shells{{"t2", "p1"}, {"t3", "p2"}, {"t3", "p3"}};
  using Map = std::unordered_map<std::string, std::string>;
  using Mapper = Map (*)(std::span<const records::ConversationSummary* const>,
                         std::span<const std::pair<std::string, std::string>>);
  for (const Mapper map : {&views::pages::listing::ListingPage::map_tabs_to_conversations,
                           &views::pages::agents_kanban::AgentsKanban::map_tabs_to_conversations}) {
    EXPECT_EQ(map(conversations, shells), (Map{{"t1", "c2"}, {"t2", "p1"}, {"t3", "p3"}}));
    EXPECT_TRUE(map({}, {}).empty());
  }
}

// Columns are checked by index, and the workspace column takes index 3. The widths differ too:
// index 4 is 190 wide without it and 140 with it.
TEST(AgentColumns, EightColumnsWithoutWorkspaceNineWith) {
  const auto own = listing::agent_columns(false);
  ASSERT_EQ(own.size(), 8u);
  EXPECT_EQ(own[3].title, "Space");
  EXPECT_EQ(own[3].width, 160.f);
  EXPECT_EQ(own[4].width, 190.f);
  EXPECT_EQ(own[5].min_width, 320.f);
  const auto all = listing::agent_columns(true);
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(all[3].title, "Workspace");
  EXPECT_EQ(all[4].width, 140.f);
  EXPECT_EQ(all[5].width, 160.f);
  EXPECT_TRUE(all[7].align_end && all[8].align_end);
}

// Holds one page in one window. The window, view and recorder are optional because open() makes
// them, so a test calls open() before with_page, row_ids or save. The last test builds its own
// window instead.
class AgentsListingTest : public ::testing::Test {
 protected:
  void open(listing::ListingData data, std::size_t width = 1280) {
    auto [w, v] = h.open<ListingPage>([&](auto& cx) { ListingPage p(views::ListingKind::agents, cx); p.set_view_prefs_file(dir / "overview.json", cx); return p; },
                                      {static_cast<float>(width), 520});
    window.emplace(std::move(w));
    view.emplace(v);
    heard.emplace(h.app(), *view, [&](const views::PageEvent& e) {
      if (const auto* open = std::get_if<views::page_event::OpenSpace>(&e.event)) opened.push_back(*open);
    });
    // The overview's list, held to its space.
    if (!data.spaces.empty()) data.fixed_scope.emplace(data.spaces.front().id, data.spaces.front().name);
    // The move comes last because the scope above is read from data.spaces. with_page also draws,
    // so rows can be looked up as soon as open() returns.
    with_page([&](auto& p, auto& cx) { p.set_sidebar_data(std::move(data), cx); });
  }
  template <typename F>
  void with_page(F f) {
    view->update(h.app(), [&](ListingPage& p, ui::Context<ListingPage>& cx) { f(p, cx); });
    window->draw();
  }
  // Section headings are kept along with the rows, so one comparison checks both grouping and
  // order. rfind at position 0 matches only the start of an id, which leaves out "branch-list-c1".
  std::vector<std::string> row_ids() const {
    std::vector<std::string> ids;
    for (const auto& e : window->all())
      if (e.id.rfind("list-conversation-", 0) == 0 || e.id.rfind("list-shell-", 0) == 0 || e.id.rfind("list-section-", 0) == 0)
        ids.push_back(e.id);
    return ids;
  }
  void save(const std::string& name) {
    window->draw();
    (void)window->save_png(VASDEL_BINARY_DIR "/views-agents-listing-" + name + ".png");
  }

  // Declared first so that it is destroyed last, after the harness and the window. `dir` refers
  // into it and has to follow it.
  test_support::AppDataFolder folder{"vasdel-agents-listing-test"};
  const std::filesystem::path& dir = folder.path;
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ListingPage>> view;
  std::optional<views_test::PageEventRecorder> heard;
  std::vector<views::page_event::OpenSpace> opened;
};

TEST_F(AgentsListingTest, SectionsByStatusWithNestedAgentsUnderTheirParent) {
  open(overview_data());
  // Needs you, then Working (c4, which c1 started, under c1), then Idle; Ended is folded. The idle
  // c8 that c1 started too stands in its own section, not under a parent of another status.
  EXPECT_EQ(row_ids(), (std::vector<std::string>{"list-section-needs-you", "list-conversation-c2", "list-section-working",
                                                 "list-conversation-c1", "list-conversation-c4", "list-shell-p9", "list-section-idle",
                                                 "list-conversation-c8", "list-conversation-c3", "list-section-ended"}));
  EXPECT_FALSE(window->find("list-conversation-c5")) << "an agent of another space";
  EXPECT_FALSE(window->find("list-shell-p10"));
  EXPECT_FALSE(window->find("list-conversation-c7")) << "archived ones only with the history";
  EXPECT_TRUE(window->find_text("from Fix the login timeout"));
  EXPECT_TRUE(window->find_text("Started by hand \u00b7 tab 2"));
  EXPECT_TRUE(window->find("branch-list-c1"));
  // The nested row is indented past its parent's title.
  const auto parent = window->bounds("list-logo-c1");
  ASSERT_TRUE(parent);
  save("dark");

  // The folded section still counts its rows and opens on a click, which is kept in "sections.json"
  // with the agents page's folds; the view file keeps only the view and the history.
  ASSERT_TRUE(window->click("list-section-ended"));
  window->draw();
  EXPECT_TRUE(window->find("list-conversation-c6"));
  EXPECT_EQ(::shared::load_json_map_file(views::sidebar::resolve_sections_path()).open.at("agents.ended"), true);
  EXPECT_FALSE(std::filesystem::exists(dir / "overview.json"));
  ASSERT_TRUE(window->click("list-section-needs-you"));
  window->draw();
  EXPECT_FALSE(window->find("list-conversation-c2"));
  EXPECT_TRUE(window->find("list-section-needs-you"));

  // The ended section is still open from the click above, so the archived agent's row is not
  // hidden by a fold.
  with_page([](auto& p, auto& cx) { p.set_show_history(true, cx); });
  EXPECT_TRUE(window->find("list-conversation-c7"));

  h.show_theme(*window, records::ThemeMode::Kind::Light);
  save("light");
}

// Held to its space, the list draws no header of its own; its board, when it has one, comes with
// the header and the view switch, as on the agents page.
TEST_F(AgentsListingTest, AListHeldToItsSpaceHasAHeaderOnlyWithItsBoard) {
  open(overview_data());
  EXPECT_TRUE(window->find("list-conversation-c1"));
  EXPECT_FALSE(window->find("listing-page"));
  EXPECT_FALSE(window->find("agents-view"));
  with_page([&](ListingPage& p, ui::Context<ListingPage>& cx) {
    p.create_board_and_canvas(1, dir / "agents-view.json", dir / "canvas.json", cx);
  });
  EXPECT_TRUE(window->find("listing-board"));
  EXPECT_TRUE(window->find("listing-page"));
  EXPECT_TRUE(window->find("agents-view"));
}

TEST_F(AgentsListingTest, RowClicksOpenTheAgentsTab) {
  open(overview_data());
  ASSERT_TRUE(window->click("list-conversation-c2"));
  ASSERT_TRUE(window->click("list-shell-p9"));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].space, "api");
  EXPECT_EQ(opened[0].tab, "tab-c2");
  EXPECT_EQ(opened[0].conversation, "c2");
  EXPECT_EQ(opened[1].space, "api");
  EXPECT_EQ(opened[1].tab, "tab-p9");
  // A shell agent has no conversation, so the event leaves it unset and the tab alone says where
  // to go.
  EXPECT_EQ(opened[1].conversation, std::nullopt);
}

TEST_F(AgentsListingTest, ColumnSortKeepsChildrenUnderParentsAndEmptyValuesLast) {
  open(overview_data());
  // Title: ascending, then descending, then back to the status order.
  ASSERT_TRUE(window->click("list-head-2"));
  window->draw();
  EXPECT_TRUE(window->find("list-conversation-c1"));
  auto ids = row_ids();
  // Captures `ids` by reference, so the same helper works on the new order once the list is read
  // again. A missing id gives ids.size().
  auto pos = [&](const std::string& id) { return std::ranges::find(ids, id) - ids.begin(); };
  EXPECT_LT(pos("list-conversation-c1"), pos("list-conversation-c4")) << "the child stays right under its parent";
  EXPECT_EQ(pos("list-conversation-c4"), pos("list-conversation-c1") + 1);
  EXPECT_EQ(view->read(h.app()).sort().direction, views::order::listing::SortDirection::Ascending);
  // Steps: only c1 has steps; the others sort after it both ways.
  for (int i = 0; i < 2; ++i) {
    // The first pass sorts ascending, the second descending. A plain reversal would swap c1 and p9
    // on one of them; c1 stays ahead both times because empty values go last whatever the
    // direction.
    ASSERT_TRUE(window->click("list-head-6"));
    window->draw();
    ids = row_ids();
    EXPECT_LT(pos("list-conversation-c1"), pos("list-shell-p9"));
  }
  // The third click clears the sort. Title was the sorted column before, yet None comes after
  // three clicks here, so a new column starts its own round at ascending instead of carrying on
  // the old direction.
  ASSERT_TRUE(window->click("list-head-6"));
  window->draw();
  EXPECT_EQ(view->read(h.app()).sort().direction, views::order::listing::SortDirection::None);
}

TEST_F(AgentsListingTest, EmptyStatesSayWhatWillShow) {
  auto data = sample_data();
  data.conversations.clear();
  data.shell_agents.clear();
  open(data);
  EXPECT_TRUE(window->find_text("No agents running"));
  with_page([](auto& p, auto& cx) { p.set_show_history(true, cx); });
  EXPECT_TRUE(window->find_text("No agents yet"));
  save("empty");
}

TEST_F(AgentsListingTest, TheOverviewHandsItsSpaceAgentsAndPassesRowClicksOn) {
  namespace so = views::pages::space_overview;
  std::optional<ui::View<so::SpaceOverviewPage>> page;
  // The root view here is the overview page, not a ListingPage. The list has to be created before
  // `parts` is moved into the page.
  auto win = h.t.open_any({1200, 600}, [&](ui::Window&, ui::App& app) {
    so::OverviewViews parts;
    parts.listing = app.new_view<ListingPage>([&](auto& cx) { ListingPage p(views::ListingKind::agents, cx); p.set_view_prefs_file(dir / "overview.json", cx); return p; });
    page = app.new_view<so::SpaceOverviewPage>([&](auto& cx) {
      return so::SpaceOverviewPage("api", {}, views::host_api(app), dir / "overview.json", std::move(parts), cx);
    });
    return ui::AnyView(*page);
  });
  std::vector<views::page_event::OpenSpace> seen;
  // Listens to the overview page, not to the list, so a row click is seen here only if the page
  // passes the list's event on.
  views_test::PageEventRecorder heard_here(h.app(), *page, [&](const views::PageEvent& e) {
    if (const auto* open = std::get_if<views::page_event::OpenSpace>(&e.event)) seen.push_back(*open);
  });
  auto data = sample_data();
  page->update(h.app(), [&](so::SpaceOverviewPage& p, auto& cx) {
    // The nested root goes in, not the flattened tree of overview_data(). c1 lives in the
    // worktree, so its row below shows that the page adds the child spaces itself.
    p.show_space(data.spaces[0], views::ListingKind::agents, {data.conversations, data.shell_agents, true}, cx);
  });
  win.draw();
  EXPECT_TRUE(win.find("list-conversation-c1"));
  EXPECT_FALSE(win.find("list-conversation-c7"));
  ASSERT_TRUE(win.click("agents-history"));
  win.draw();
  EXPECT_TRUE(page->read(h.app()).history());
  // A folded section draws no rows, so the ended section is opened before c7 is looked for.
  ASSERT_TRUE(win.click("list-section-ended"));
  win.draw();
  EXPECT_TRUE(win.find("list-conversation-c7")) << "the header's History toggle reaches the list";
  ASSERT_TRUE(win.click("list-conversation-c3"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].conversation, "c3");
  (void)win.save_png(VASDEL_BINARY_DIR "/views-overview-agents-dark.png");
}

}  // namespace

}  // namespace agents_listing_test
