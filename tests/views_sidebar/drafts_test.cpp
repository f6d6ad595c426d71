// Draft spaces in the sidebar: the host dropping one is announced once; keeping one or folding it
// into the space its folder already is reaches the host and is never announced as closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "json/json.hpp"
#include "ui/kit/root.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views/sidebar/workspace_loop.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using views::sidebar::Sidebar;

// A space's done count is its conversations that finished unseen with their terminal open; the
// rest of its idle and done agents count as idle.
TEST(SpaceDoneCounts, OnlyFinishedUnseenConversationsWithATerminalCount) {
  // The space starts with three idle agents, enough to cover the two conversations below that
  // count as done. Folding moves those two out of idle rather than adding to the total, so 3 idle
  // becomes 2 done and 1 idle.
  records::SpaceListing listing;
  records::SpaceSummary space;
  space.id = "s1";
  space.agents.idle = 3;
  listing.ungrouped.push_back(space);
  // Every conversation made here is idle with its one step finished, so the cases differ just in
  // whether it was seen, whether its terminal is open and what it waits for.
  auto conversation = [](std::string id, bool seen, bool terminal, std::optional<records::WaitingKind> waiting) {
    records::ConversationSummary c;
    c.id = std::move(id), c.space_id = "s1", c.activity = records::AgentActivity::Idle;
    c.steps = {{"A", true, false}};
    c.seen = seen, c.terminal_open = terminal;
    if (waiting) c.waiting = records::AgentWaiting{*waiting, "make", std::nullopt, 0};
    return c;
  };
  // Two of the five count: "done", which waits for nothing, and "queued", since a queued wait does
  // not hold a finished conversation back. "waits-other" still wants an answer, "closed" has no
  // terminal and "seen" was already looked at.
  const std::vector<records::ConversationSummary> conversations = {
      conversation("done", false, true, std::nullopt),
      conversation("waits-other", false, true, records::WaitingKind::Other),
      conversation("closed", false, false, std::nullopt),
      conversation("seen", true, true, std::nullopt),
      conversation("queued", false, true, records::WaitingKind::Queued),
  };
  // The listing is passed by pointer and changed in place, which is why the counts are read from
  // it afterwards. The result is true here, where the fold altered the space's counts.
  EXPECT_TRUE(views::sidebar::fold_done_counts({&listing}, conversations));
  EXPECT_EQ(listing.ungrouped[0].agents.done, 2u);
  EXPECT_EQ(listing.ungrouped[0].agents.idle, 1u);
}

// A new list of the same conversations counts again only the spaces where a conversation that
// finished unseen with its terminal open came or went, and there gives what a whole fold of the
// new list gives, conversations coming or going too. Made ready on the background pool beside the
// list held, the new list brings the same counts, and picks the open conversations of the spaces
// shown as a whole pick of the new list does.
TEST(SpaceDoneCounts, ANewListCountsAgainOnlyTheSpacesWhereAFinishedAgentCameOrWent) {
  // The done flag picks idle or working. The step is finished either way, so a working
  // conversation becomes a finished one by its activity alone, which several cases below rely on.
  const auto make = [](std::string id, std::string space, bool done) {
    records::ConversationSummary c;
    c.id = std::move(id), c.space_id = std::move(space), c.terminal_open = true;
    c.activity = done ? records::AgentActivity::Idle : records::AgentActivity::Working;
    c.steps = {{"A", true, false}};
    return c;
  };
  // Both spaces begin with a done count of one: s1 has "a" finished and "b" working, s2 has "c"
  // working and "d" finished. The cases reach these four by position, so their order matters.
  const std::vector<records::ConversationSummary> before = {make("a", "s1", true), make("b", "s1", false),
                                                            make("c", "s2", false), make("d", "s2", true)};
  using Change = void (*)(std::vector<records::ConversationSummary>&);
  using Counts = std::map<std::string, std::uint32_t, std::less<>>;
  // An expected map holds the new whole count of a space, not the difference, and an empty map
  // says that no space needs counting again. A space that loses its last finished conversation is
  // listed with 0, since leaving it out would keep its old count. Insertions at the front shift
  // every later entry, so comparing the lists position by position would report changes that did
  // not happen.
  const struct {
    const char* what;
    Change change;
    std::optional<Counts> counted;
  } cases[] = {
      {"nothing", [](auto&) {}, Counts{}},
      {"a working agent goes idle with a step left", [](auto& l) {
         // Going idle is not enough to be finished: the step is still open, so the conversation
         // does not count and s1 stays at one.
         l[1].activity = records::AgentActivity::Idle;
         l[1].steps = {{"A", false, false}};
       }, Counts{}},
      {"a working agent moves space", [](auto& l) { l[2].space_id = "s1"; }, Counts{}},
      {"a title changes", [](auto& l) { l[0].title = "renamed"; }, Counts{}},
      {"a working agent finishes unseen", [](auto& l) { l[1].activity = records::AgentActivity::Idle; },
       Counts{{"s1", 2}}},
      {"a finished agent starts again", [](auto& l) { l[0].activity = records::AgentActivity::Working; },
       Counts{{"s1", 0}}},
      {"a finished agent is seen", [](auto& l) { l[3].seen = true; }, Counts{{"s2", 0}}},
      {"a finished agent's terminal closes", [](auto& l) { l[0].terminal_open = false; }, Counts{{"s1", 0}}},
      {"a finished agent moves space", [](auto& l) { l[0].space_id = "s2"; }, Counts{{"s1", 0}, {"s2", 2}}},
      {"a working conversation more", [](auto& l) { l.insert(l.begin(), l[1]); }, Counts{}},
      {"a working conversation fewer", [](auto& l) { l.erase(l.begin() + 2); }, Counts{}},
      {"a finished conversation more", [](auto& l) { l.insert(l.begin(), l[0]); }, Counts{{"s1", 2}}},
      {"a finished conversation fewer", [](auto& l) { l.pop_back(); }, Counts{{"s2", 0}}},
      {"one finished conversation more in a space of none",
       [](auto& l) {
         // The copy keeps the id "a" and differs from it just by its space. s3 had no conversation
         // before, so its count has to appear from nothing as 1, while s1 keeps its own.
         l.push_back(l[0]);
         l.back().space_id = "s3";
       },
       Counts{{"s3", 1}}},
      {"a finished conversation goes and another of its space finishes",
       [](auto& l) {
         // After the erase, index 0 is "b", which now finishes in the same space. The count of s1
         // is 1 before and after, yet s1 is still listed, because which conversation is finished
         // there changed.
         l.erase(l.begin());
         l[0].activity = records::AgentActivity::Idle;
       },
       Counts{{"s1", 1}}},
      {"a finished conversation goes and a working one moves space", [](auto& l) {
         // Removing "d" takes s2 from 1 to 0. The conversation at index 1 is "b", still working,
         // so its move from s1 to s2 adds nothing to either count and s1 is not listed.
         l.pop_back();
         l[1].space_id = "s2";
       }, Counts{{"s2", 0}}},
  };
  // Two listings are needed per case and folding changes them in place, so each starts from a
  // fresh one. Two idle agents per space cover the highest count in the cases, which is 2.
  const auto listing_of = [] {
    records::SpaceListing listing;
    for (const char* id : {"s1", "s2", "s3"}) {
      records::SpaceSummary space;
      space.id = id;
      space.agents.idle = 2;
      listing.ungrouped.push_back(space);
    }
    return listing;
  };
  // This is what the background pool compares against: the list held, its marks of finished unseen
  // conversations and the spaces shown. The marks must come from the same list, or the comparison
  // would start from the wrong counts.
  const auto held = std::make_shared<const std::vector<records::ConversationSummary>>(before);
  const auto held_marks = std::make_shared<const std::vector<std::uint8_t>>(views::sidebar::done_unseen_marks(before));
  // s3 is left out on purpose: the conversation added there has an open terminal and changes a
  // count, but must not be among those picked for showing.
  const auto shown_spaces = std::make_shared<const std::unordered_set<std::string>>(std::unordered_set<std::string>{"s1", "s2"});
  for (const auto& c : cases) {
    // Each case changes its own copy of the starting list, so no change carries over into the next
    // case.
    auto after = before;
    c.change(after);
    const auto counted = views::sidebar::changed_done_counts(before, after);
    ASSERT_EQ(counted, c.counted) << c.what;
    const auto prepared = views::sidebar::prepare_conversations(after, {held, held_marks, shown_spaces});
    // Equality of the whole lists decides this, so a new title makes the list differ even though
    // no count does. The other results are checked just for a list that differs.
    EXPECT_EQ(prepared.same_as_base, after == before) << c.what;
    if (!prepared.same_as_base) {
      EXPECT_TRUE(prepared.done_compared) << c.what;
      EXPECT_EQ(prepared.changed_done, c.counted) << c.what;
      // Comparing shared pointers compares addresses: the result must name the very set it was
      // picked for, not an equal copy.
      EXPECT_EQ(prepared.shown_for, shown_spaces) << c.what;
      // The picks are pointers into the prepared list itself, so this comparison checks the order
      // and that they refer to that list's own elements rather than to copies.
      std::vector<const records::ConversationSummary*> picked;
      for (const auto& conversation : *prepared.list)
        if (conversation.terminal_open && shown_spaces->contains(conversation.space_id)) picked.push_back(&conversation);
      EXPECT_EQ(prepared.shown, picked) << c.what;
    }
    if (!counted) continue;
    // One listing takes the old counts and then the recounted spaces on top; the other is folded
    // once from the new list. With a second finished conversation in s1, the first goes from 1
    // done and 1 idle to 2 and 0, which the second reaches directly. A refold that took from idle
    // without giving back the old count would differ here.
    records::SpaceListing refolded = listing_of();
    records::SpaceListing whole = listing_of();
    views::sidebar::fold_done_counts({&refolded}, before);
    views::sidebar::refold_done_counts({&refolded}, *counted);
    views::sidebar::fold_done_counts({&whole}, after);
    for (std::size_t i = 0; i < whole.ungrouped.size(); ++i) {
      EXPECT_EQ(refolded.ungrouped[i].agents.done, whole.ungrouped[i].agents.done) << c.what << " " << i;
      EXPECT_EQ(refolded.ungrouped[i].agents.idle, whole.ungrouped[i].agents.idle) << c.what << " " << i;
    }
  }
}

TEST(DraftClosedText, NamesTheFolderOfThePath) {
  // Both slashes separate folders, even mixed in one path, and a trailing one is skipped, so
  // "/home/dana/" gives "dana". Where no folder name is left, as with a root or a path ending in
  // "..", the whole path is shown instead.
  const struct {
    std::string_view path;
    std::string_view text;
  } cases[] = {
      {"/home/dana/drafts/demo", "Draft space closed (demo)"},
      {R"(C:\work\demo)", "Draft space closed (demo)"},
      {"C:/work\\mixed", "Draft space closed (mixed)"},
      {"scratch", "Draft space closed (scratch)"},
      {"/home/dana/", "Draft space closed (dana)"},
      {"/", "Draft space closed (/)"},
      {R"(C:\)", R"(Draft space closed (C:\))"},
      {"/home/dana/..", "Draft space closed (/home/dana/..)"},
  };
  for (const auto& c : cases) EXPECT_EQ(views::sidebar::draft_closed_text(c.path), c.text) << c.path;
}

// The three drafts differ in what can be done with them. d1 and d2 stand in folders of their own,
// while d3 has the path of the listed space api and names it as its existing space, so it can be
// folded into it. The doubled backslashes are JSON escapes: d1's path is read as C:\work\demo.
constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 4}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "api", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
     "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}},
    {"id": "d1", "kind": "folder", "name": "Draft", "path": "C:\\work\\demo", "tabCount": 0, "customIcon": false,
     "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0}, "draft": {"followsName": true}},
    {"id": "d2", "kind": "folder", "name": "Draft", "path": "/home/dana/drafts/notes", "tabCount": 0,
     "customIcon": false, "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0},
     "draft": {"followsName": true}},
    {"id": "d3", "kind": "folder", "name": "Draft", "path": "/src/api", "tabCount": 0, "customIcon": false,
     "children": [], "agents": {"working": 0, "idle": 0, "blocked": 0},
     "draft": {"followsName": true, "existingSpaceId": "api"}}]}}})";

// What the sidebar asked for, as its events said.
struct Heard {
  // Opening a space can arrive as either of two events, and both end in the same list, so the
  // tests check what was opened and in which order, whichever event said it. A page that is not a
  // space's is ignored.
  void hear(const views::sidebar::SidebarEvent& e) {
    if (const auto* c = std::get_if<views::sidebar::event::DraftSpaceClosed>(&e.event))
      closed.push_back(c->path);
    if (const auto* open = std::get_if<views::sidebar::event::OpenSpace>(&e.event))
      opened.push_back(open->space.id);
    if (const auto* page = std::get_if<views::sidebar::event::OpenPage>(&e.event))
      if (const auto* space = std::get_if<views::page_location::Space>(&page->location)) opened.push_back(space->space);
  }
  // Paths rather than ids, in the order the announcements came.
  std::vector<std::string> closed;
  std::vector<std::string> opened;
};

// Gives every test a sidebar on workspace w1 that has already listed the seed's four spaces, with
// its events recorded. The tests then change the host's records or its routes and watch what the
// sidebar does.
class SidebarDrafts : public ::testing::Test {
 protected:
  SidebarDrafts() {
    // The host is filled before the sidebar opens, so that the first listing it gets is the seed.
    EXPECT_TRUE(h.host.seed(kSeed));
    auto [w, v] = h.open<Sidebar>([&](ui::Context<Sidebar>& cx) {
      return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx);
    });
    opened.emplace(Opened{w, v});
    heard_events = {};
    // The recorder is attached before the event loop is run for the listing, so anything announced
    // wrongly while it loads is heard as well.
    heard.emplace(h.app(), v, [this](const views::sidebar::SidebarEvent& e) { heard_events.hear(e); });
    EXPECT_TRUE(h.run_until([&] { return sidebar().has_space_listing(); }));
  }
  // The view is read anew at each call, so a wait that calls this sees the current state and not
  // the one from when the wait began.
  const Sidebar& sidebar() { return opened->view.read(h.app()); }
  const Heard& events() { return heard_events; }
  // The pointer comes over the draft's row first, as a hand does: the row then makes room at its
  // right end for its buttons, and its choice stands where the click goes.
  bool click_draft_choice(const std::string& id) {
    // The first draw brings the row's bounds up to date, and a missing row gives false instead of
    // a click somewhere else. The second draw lays the row out as hovered; without it the click
    // would go by where the choice stood before.
    auto& w = opened->window;
    w.draw();
    const auto row = w.bounds("row." + id);
    if (!row) return false;
    w.mouse_move({row->left() + 8, row->center().y});
    w.draw();
    return w.click("draft-offer-" + id);
  }
  void refresh() {
    opened->view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.refresh(cx); });
  }
  // The host forgets the spaces given, as when their drafts are closed elsewhere.
  void host_drops(const std::vector<std::string>& ids) {
    // This changes the host's records alone, and just for w1; the tests call refresh() to make the
    // sidebar notice. A failed ASSERT here leaves this helper, not the test that called it.
    auto text = h.host.records_text("spaces");
    ASSERT_TRUE(text);
    auto all = json::read<std::map<std::string, records::SpaceListing>>(*text);
    ASSERT_TRUE(all);
    std::erase_if(all->at("w1").ungrouped, [&](const auto& s) { return std::ranges::count(ids, s.id) > 0; });
    h.host.set_records("spaces", json::write_compact(*all));
  }

  struct Opened {
    ui::harness::TestWindow window;
    ui::View<Sidebar> view;
  };
  // Members are destroyed in reverse order, so the recorder goes first, then the events it writes
  // to, then the window and view, and the harness whose app they use goes last. Keep this order
  // when adding members.
  views_test::ViewHarness h;
  std::optional<Opened> opened;
  Heard heard_events;
  std::optional<test_support::EventRecorder<views::sidebar::SidebarEvent>> heard;
};

TEST_F(SidebarDrafts, DraftsTheHostDropsAreAnnouncedOnceInPathOrder) {
  // The listing has d1 before d2, but "/" sorts before "C", so d2's path must be announced first.
  // That tells path order apart from listing order.
  host_drops({"d2", "d1"});
  refresh();
  ASSERT_TRUE(h.run_until([&] { return events().closed.size() >= 2; }));
  EXPECT_EQ(events().closed, (std::vector<std::string>{"/home/dana/drafts/notes", R"(C:\work\demo)"}));
  EXPECT_FALSE(sidebar().find_space("d1"));
  // The next pass has nothing more to say.
  const auto passes = h.requests_to("GET /api/spaces");
  refresh();
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces") > passes; }));
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_EQ(events().closed.size(), 2u);
}

// A workspace the user leaves keeps its drafts on the host: they are not listed in the next one,
// but they were not closed, and coming back lists them again, unannounced both ways.
TEST_F(SidebarDrafts, LeavingAWorkspaceAnnouncesNoneOfItsDraftsClosed) {
  h.host.set_records("workspaces", R"([{"id": "w1", "name": "Main", "spaceCount": 4},
                                       {"id": "w2", "name": "Side", "spaceCount": 1}])");
  auto text = h.host.records_text("spaces");
  ASSERT_TRUE(text);
  auto all = json::read<std::map<std::string, records::SpaceListing>>(*text);
  ASSERT_TRUE(all);
  records::SpaceListing side;
  // The second workspace gets a copy of the api space under the id "web". It has no drafts, so
  // every draft of w1 vanishes from the listing on the switch, just as it would if the host had
  // dropped them.
  side.ungrouped.push_back(all->at("w1").ungrouped.front());
  side.ungrouped.back().id = "web";
  (*all)["w2"] = side;
  h.host.set_records("spaces", json::write_compact(*all));
  for (const char* to : {"w2", "w1"}) {
    SCOPED_TRACE(to);
    opened->view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { s.switch_workspace(to, cx); });
    // The current workspace and a space found just in its listing are both awaited, since the
    // switch alone does not show that the new listing has arrived.
    ASSERT_TRUE(h.run_until([&] {
      return sidebar().current_workspace() == std::optional<std::string>(to) &&
             sidebar().find_space(std::string(to) == "w2" ? "web" : "d1");
    }));
  }
  ASSERT_TRUE(h.run_until_step_done());
  // The first path is read just when the expectation fails, which is when the list has an entry.
  EXPECT_TRUE(events().closed.empty()) << events().closed.front();
}

TEST_F(SidebarDrafts, KeptAndFoldedDraftsReachTheHostAndAreNotAnnounced) {
  auto& w = opened->window;
  w.draw();
  ASSERT_TRUE(click_draft_choice("d2"));  // "Keep"
  // The space must be present before its draft is looked at, and stays under the same id: keeping
  // it clears the draft and leaves an ordinary space.
  ASSERT_TRUE(h.run_until([&] { return sidebar().find_space("d2") && !sidebar().find_space("d2")->draft; }));
  w.draw();
  ASSERT_TRUE(click_draft_choice("d3"));  // "Open existing": folded into api
  // Two openings are awaited, d2 from the first click and the fold's own. The fold opens api, the
  // space that remains, and never d3.
  ASSERT_TRUE(h.run_until([&] { return !sidebar().find_space("d3") && events().opened.size() >= 2; }));
  EXPECT_EQ(h.requests_to("POST /api/spaces/d2/keep"), 1u);
  EXPECT_EQ(h.requests_to("POST /api/spaces/d3/draft/adopt"), 1u);
  EXPECT_TRUE(events().closed.empty());
  EXPECT_EQ(events().opened, (std::vector<std::string>{"d2", "api"}));
  const auto store = h.host.records_text("spaces");
  ASSERT_TRUE(store);
  // The quotes make the search match the whole id. The draft must be gone from the host's records
  // too, not merely from the sidebar's listing.
  EXPECT_EQ(store->find("\"d3\""), std::string::npos);
}

// The host may keep a draft as a space of another id: that space's page is what opens, and its
// leaving the listing later is no closed draft.
TEST_F(SidebarDrafts, AKeptDraftOpensTheSpaceTheHostAnswered) {
  // The route answers d1 whichever space is asked about, so clicking d2 and opening d1 shows that
  // the id comes from the answer and not from the row.
  h.host.route("POST", "/api/spaces/{id}/keep",
               [](const test_support::Request&) { return test_support::Response::json(R"({"id": "d1"})"); });
  ASSERT_TRUE(click_draft_choice("d2"));
  ASSERT_TRUE(h.run_until([&] { return !events().opened.empty(); }));
  EXPECT_EQ(events().opened, (std::vector<std::string>{"d1"}));
  // The answered id is the one remembered as known; the clicked one must not be, as the host kept
  // no space under it.
  EXPECT_TRUE(opened->view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>&) {
    return s.known_space_ids().contains("d1") && !s.known_space_ids().contains("d2");
  }));
}

TEST_F(SidebarDrafts, RefusedKeepShowsItsNoticeAndOpensNothing) {
  h.host.route("POST", "/api/spaces/{id}/keep",
               [](const test_support::Request&) { return test_support::Response::error(409, "the folder is gone"); });
  // The notice is read from a root around the view, which the fixture does not make. The draw
  // after it lays the view out inside that root before the click looks for the row.
  auto root = ui::kit::make_root(opened->window.window(), h.app(), ui::AnyView(opened->view));
  opened->window.draw();
  ASSERT_TRUE(click_draft_choice("d1"));
  ASSERT_TRUE(h.run_until([&] { return !root.read(h.app()).notifications().empty(); }));
  // The message joins a fixed start with the host's own reason, so the user sees why the draft was
  // not kept.
  EXPECT_EQ(root.read(h.app()).notifications()[0].message, "Not kept: the folder is gone");
  EXPECT_TRUE(events().opened.empty());
  EXPECT_TRUE(sidebar().find_space("d1")->draft.has_value());
  // A refusal leaves nothing remembered: d1 is still a draft, and no id was noted as a kept space.
  EXPECT_TRUE(opened->view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>&) { return s.known_space_ids().empty(); }));
}

}  // namespace
