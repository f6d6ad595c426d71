/*
 * Tests the actions behind the sidebar's rows at two levels. Plain tests call free functions and
 * static Sidebar functions with hand-made records and compare the result, or the exact requests a
 * fake host received. The SidebarRowActions fixture seeds that host, opens a sidebar in a window,
 * and then drives menus, dialogs and drops through act() and shows(). Replies arrive while the
 * harness runs its loop, so the tests wait with run_until before they read state that a reply
 * changes. Request strings are compared whole, so a changed path, JSON key or key order fails
 * here.
 */
#include "views/sidebar/detail/row_actions.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "json/json.hpp"
#include "ui/kit/root.hpp"
#include "views/common/last_action/tab_rename.hpp"
#include "views/file_view/file_drafts.hpp"
#include "views/sidebar/detail/tab_section.hpp"
#include "views/sidebar/drag_payload.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views_sidebar/sidebar_listener.hpp"

namespace row_actions_test {

namespace {

using namespace std::chrono_literals;
using test_support::Request;
using test_support::Response;
using views::sidebar::Sidebar;
namespace sb = views::sidebar;

// Builds the host's reply to a tab start. The conversationId on the pane is the only difference
// between the two forms, and it decides whether a chat prompt can go to a conversation or has to
// be typed into the tab.
std::string tab_json(bool with_conversation) {
  return std::string(R"({"id": "t9", "spaceId": "s1", "number": 3, "label": "3", "layout": {"kind": "pane", "paneId": "p9"},
    "panes": [{"id": "p9", "number": 1, "label": "1")") +
         (with_conversation ? R"(, "conversationId": "c9")" : "") + "}]}";
}

// The host's side of a tab start: what it was sent, in order ("METHOD path body").
struct StartHost {
  // The handlers capture this, so the object has to stay in place for as long as the host may
  // answer. failing_input counts from 1 and picks the typed input that gets a 409; the default 0
  // matches none.
  explicit StartHost(test_support::FakeHost& host, bool with_conversation, int failing_input = 0) {
    host.route("POST", "/api/spaces/{id}/tabs", [this, with_conversation](const Request& r) {
      log(r);
      return Response::json(tab_json(with_conversation));
    });
    host.route("POST", "/api/conversations/{id}/chat/messages", [this](const Request& r) {
      log(r);
      return Response::empty();
    });
    host.route("POST", "/api/tabs/{id}/input", [this, failing_input](const Request& r) {
      // The request is logged before it is refused, so a failed input still appears in sent. Its
      // number includes itself: the first input gives 1, which is why 0 can stand for no failure.
      const int n = log(r);
      if (n == failing_input) return Response::error(409, "the terminal is gone");
      return Response::empty();
    });
  }
  // Records one request and returns how many inputs have been logged up to now. The count is taken
  // from the whole log, so tab creations and chat messages give no number of their own: after one
  // creation and two inputs it returns 2.
  int log(const Request& r) {
    // Held over both the append and the count, so two requests handled at the same time cannot get
    // the same number.
    std::lock_guard lock(mutex);
    sent.push_back(r.method + " " + r.path + " " + r.body);
    int inputs = 0;
    for (const auto& s : sent) inputs += s.find("/input") != std::string::npos ? 1 : 0;
    return inputs;
  }
  std::mutex mutex;
  std::vector<std::string> sent;
};

// Covers the two ways a start prompt can travel. With a chat launch and a conversation on the new
// pane it is one message with attachments; otherwise each image path is typed without submitting,
// and the text goes last and submits the whole.
TEST(SidebarTabStart, ThePromptGoesAsAChatMessageOrTypedIntoTheTab) {
  const auto chat = json::parse(R"({"mode": "chat"})");
  struct Case {
    const char* name;
    bool chat;
    bool conversation;
    // No prompt at all and a prompt of blanks are separate inputs with the same result: only the
    // tab is created.
    std::optional<sb::TabStartPrompt> prompt;
    int failing_input;
    std::vector<std::string> sent;
    // The new tab's id when the start succeeds, or a part of the error message when it fails.
    std::string outcome;
    int pauses;  // one after each image typed
  };
  const std::string create_chat = R"(POST /api/spaces/s1/tabs {"kind":"agent","agent":{"mode":"chat"}})";
  const std::string create = R"(POST /api/spaces/s1/tabs {"kind":"agent"})";
  // In the failing case the tab is created, "1" is typed and followed by a pause, and "2" is
  // refused. Neither "3" nor the text "go" is sent, and one pause is counted because the refused
  // image gets none. Generated text follows the number of images: "image" for one, "images" for
  // two.
  const std::vector<Case> cases = {
      {"chat: trimmed text, no attachments", true, true, sb::TabStartPrompt{"  fix it \n", {}}, 0,
       {create_chat, R"(POST /api/conversations/c9/chat/messages {"text":"fix it","attachments":[]})"}, "t9", 0},
      {"chat: blank text and one image", true, true, sb::TabStartPrompt{" ", {"/tmp/a/shot.png"}}, 0,
       {create_chat, R"(POST /api/conversations/c9/chat/messages {"text":"Look at the attached image.","attachments":[{"kind":"image","path":"/tmp/a/shot.png","name":"shot.png"}]})"},
       "t9", 0},
      {"chat without a conversation: typed", true, false, sb::TabStartPrompt{" fix it ", {}}, 0,
       {create_chat, R"(POST /api/tabs/t9/input {"text":"fix it","submit":true})"}, "t9", 0},
      {"typed: two images then the generated text", false, true, sb::TabStartPrompt{"", {"a.png", "b/c.png"}}, 0,
       {create, R"(POST /api/tabs/t9/input {"text":"a.png","submit":false})",
        R"(POST /api/tabs/t9/input {"text":"b/c.png","submit":false})",
        R"(POST /api/tabs/t9/input {"text":"Look at the attached images.","submit":true})"},
       "t9", 2},
      {"typed: the second image fails, nothing more is sent", false, true, sb::TabStartPrompt{"go", {"1", "2", "3"}}, 2,
       {create, R"(POST /api/tabs/t9/input {"text":"1","submit":false})", R"(POST /api/tabs/t9/input {"text":"2","submit":false})"},
       "the terminal is gone", 1},
      {"a blank prompt sends nothing", false, true, sb::TabStartPrompt{"  ", {}}, 0, {create}, "t9", 0},
      {"no prompt", true, true, std::nullopt, 0, {create_chat}, "t9", 0},
  };
  for (const auto& c : cases) {
    // A new harness for each case, so the log and the input count start empty and no route is left
    // from the case before.
    views_test::ViewHarness h;
    StartHost host(h.host, c.conversation, c.failing_input);
    int pauses = 0;
    // Without a launch the creation body has no "agent" key; with one, the parsed value is passed
    // on inside it.
    const std::optional<json::Value> launch = c.chat ? std::optional(*chat) : std::nullopt;
    // The last argument is the wait between typed images. Counting the calls in its place keeps
    // the test quick and shows where the waits fall.
    auto tab = sb::Sidebar::post_tab_with_prompt(views::host_api(h.app()), "s1", launch, sb::launches_chat(launch), c.prompt,
                                        [&] { ++pauses; });
    // One field serves both outcomes, so a start that succeeds where a failure is due still fails
    // the case: "t9" is not "the terminal is gone".
    if (tab) EXPECT_EQ(tab->id, c.outcome) << c.name;
    else EXPECT_NE(tab.error().message().find(c.outcome), std::string::npos) << c.name << ": " << tab.error().message();
    EXPECT_EQ(host.sent, c.sent) << c.name;
    EXPECT_EQ(pauses, c.pauses) << c.name;
  }
}

// A trailing separator or "." is skipped before the last name is taken, with either kind of slash.
// A path that leaves no folder name keeps its full text: a root, a bare drive, a network share
// without a folder below it, or one ending in "..".
TEST(SidebarNewSpace, DisplayNameIsTheFoldersLastName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/dana/src/api", "api"},   {"/home/dana/src/api/", "api"}, {"C:\\work\\demo", "demo"},
      {"C:\\work\\demo\\.", "demo"},   {"C:\\", "C:\\"},               {"C:", "C:"},
      {"/", "/"},                      {"", ""},                       {"/src/..", "/src/.."},
      {"\\\\server\\share", "\\\\server\\share"}, {"\\\\server\\share\\repo", "repo"}, {"notes", "notes"},
  };
  for (const auto& [folder, name] : cases) EXPECT_EQ(sb::space_display_name(folder), name) << folder;
}

// Creating a space in a group takes two requests, because the group call needs the id from the
// first reply. When the second fails the caller gets its error, although the space has already
// been added.
TEST(SidebarNewSpace, TheSpaceIsAddedThenMovedIntoItsGroup) {
  views_test::ViewHarness h;
  std::vector<std::string> sent;
  h.host.route("POST", "/api/spaces", [&](const Request& r) {
    sent.push_back(r.body);
    // The id holds a space on purpose, so that the next path shows whether ids are escaped before
    // they go into a URL.
    return Response::json(R"({"id": "s new"})");
  });
  h.host.route("POST", "/api/spaces/{id}/group", [&](const Request& r) {
    // The path is logged as it was sent, still escaped: "s new" appears as "s%20new".
    sent.push_back(r.path + " " + r.body);
    return Response::error(404, "no such group");
  });
  // The missing workspace is sent as an explicit null rather than left out of the body.
  auto created = sb::Sidebar::create_space_in_group(views::host_api(h.app()), "~/src/x", std::nullopt, std::string("g1"));
  ASSERT_FALSE(created);
  EXPECT_NE(created.error().message().find("no such group"), std::string::npos);
  EXPECT_EQ(sent, (std::vector<std::string>{R"({"path":"~/src/x","workspaceId":null,"create":false})",
                                            R"(/api/spaces/s%20new/group {"groupId":"g1"})"}));
}

// Stopping a running command and removing a queued one ask different questions, and the owner
// shown comes from the conversation the command belongs to.
TEST(SidebarHeavyCommands, QuestionFollowsTheStateAndTheOwnerIsNamed) {
  records::HeavyCommand running;
  running.command = "sh -c 'make -j8'";
  running.state = "running";
  auto q = sb::heavy_stop_question(running);
  EXPECT_EQ(q.title, "Stop this heavy command?");
  EXPECT_EQ(q.confirm_label, "Stop command");
  EXPECT_EQ(q.detail.find("sh -c"), std::string::npos) << "the display form unwraps the shell";
  // Only the exact text "running" counts as running. An empty state or another spelling, even
  // "Running", is treated as still queued.
  for (const std::string state : {"queued", "", "Running"}) {
    records::HeavyCommand waiting = running;
    waiting.state = state;
    EXPECT_EQ(sb::heavy_stop_question(waiting).title, "Take it out of the queue?") << state;
    EXPECT_EQ(sb::heavy_stop_question(waiting).kind, sb::HeavyStopKind::Remove);
  }

  // Two conversations that differ in what can name them: one has a tab, whose label wins over the
  // title "Fix login", and the other has only its title.
  records::ConversationSummary with_tab, without_tab;
  with_tab.id = "c1", with_tab.space_id = "s1", with_tab.title = "Fix login";
  with_tab.tab = records::ConversationTab{};
  with_tab.tab->label = "Tab 2";
  without_tab.id = "c2", without_tab.space_id = "gone", without_tab.title = "Write notes";
  const std::vector conversations = {with_tab, without_tab};
  // Stands in for the sidebar's lookup of space names. It knows only "s1", so the space "gone"
  // yields an owner without a space name instead of no owner.
  auto names = [](std::string_view id) -> std::optional<std::string> {
    if (id == "s1") return "api";
    return std::nullopt;
  };
  struct Case {
    std::optional<std::string> conversation;
    std::optional<sb::HeavyCommandOwner> owner;
  };
  // A command has no owner when its conversation is not in the list, as with "c3", or when it
  // names none.
  const std::vector<Case> cases = {
      {"c1", sb::HeavyCommandOwner{"Tab 2", "api"}},
      {"c2", sb::HeavyCommandOwner{"Write notes", std::nullopt}},
      {"c3", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    records::HeavyCommand command;
    command.conversation_id = c.conversation;
    EXPECT_EQ(sb::describe_heavy_command_owner(command, conversations, names), c.owner) << c.conversation.value_or("-");
  }
}

// Builds space s1 with one tab for each id, numbered from 1 in the order given. The id "named" is
// special: that tab gets the label "build" with a Name source, while the others carry their number
// as label.
records::SpaceSummary space_with_tabs(std::vector<std::string> ids) {
  records::SpaceSummary s;
  s.id = "s1";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    records::TabSummary t;
    t.id = ids[i];
    t.number = static_cast<std::uint32_t>(i + 1);
    t.label = std::to_string(i + 1);
    t.label_source = ids[i] == "named" ? records::LabelSource::Name : records::LabelSource::Number;
    // Set after the number label, which it replaces, so a move that wrongly renumbered this tab
    // would show up in the label check.
    if (t.label_source == records::LabelSource::Name) t.label = "build";
    s.tabs.push_back(t);
  }
  return s;
}

// Checks the drop index and the local move together, since the index is only right if moving the
// tab to it gives the order the user saw.
TEST(SidebarTabDrop, IndexAndLocalOrder) {
  struct Case {
    const char* name;
    std::string dragged, target;
    // 0 is the upper half of the target row and 1 the lower half.
    std::uint8_t side;
    std::uint64_t index;
    std::string order;  // ids, then labels
  };
  // The index counts the rows left once the dragged one is taken out. Dragging a onto the lower
  // half of c leaves b and c, and the place after c is 2, not 3. A target that is no longer listed
  // gives the end, also 2 here.
  const std::vector<Case> cases = {
      {"first onto the lower half of the last", "a", "c", 1, 2, "b c a / 1 2 3"},
      {"last onto the upper half of the first", "c", "a", 0, 0, "c a b / 1 2 3"},
      {"onto a row that is gone: the end", "a", "x", 0, 2, "b c a / 1 2 3"},
      {"a custom label stays", "named", "a", 0, 0, "named a c / build 2 3"},
  };
  for (const auto& c : cases) {
    auto space = space_with_tabs(c.dragged == "named" ? std::vector<std::string>{"a", "named", "c"} : std::vector<std::string>{"a", "b", "c"});
    std::vector<std::string> row_ids;
    for (const auto& t : space.tabs) row_ids.push_back(t.id);
    const auto index = sb::tab_drop_index(row_ids, c.dragged, c.target, c.side);
    EXPECT_EQ(index, c.index) << c.name;
    // Number labels follow the new positions: a, b, c becomes b, c, a, yet the labels still read 1
    // 2 3. A label given by name travels with its tab, so "named" in front gives build 2 3.
    space.move_tab_to(c.dragged, index);
    std::string order, labels;
    // Each id is followed by a space and each label preceded by one, so joining them with a slash
    // gives the spaced form of the table, such as "b c a / 1 2 3".
    for (const auto& t : space.tabs) order += t.id + " ", labels += " " + t.label;
    EXPECT_EQ(order + "/" + labels, c.order) << c.name;
  }
}

namespace {
// The end of a delay as the sidebar's timer finishes it, with what the sidebar does after it.
sb::HoverCardState::Step settle(sb::HoverCardState& p, const std::string& key, bool closing, std::uint64_t now_ms) {
  // Read before the delay is finished, because change_since works out the redraw from what was
  // shown earlier.
  const auto before = p.shown();
  // Only hiding takes the time: the moment of the close starts the span in which another row opens
  // without a delay. Showing needs no clock.
  if (closing) p.finish_hide(key, now_ms);
  else p.finish_show(key);
  return p.change_since(before);
}
}  // namespace

// Walks one state through opening, switching rows, a short leave, closing and the quick return.
// Times are passed in as milliseconds, so nothing here really waits.
TEST(SidebarHoverCardState, OpensAfterTheDelayAndComesBackQuickly) {
  using P = sb::HoverCardState;
  P p;
  // Enter, and the open delay starts; leaving first cancels the opening.
  auto s = p.enter("tab.a", 1000);
  // start_delay is optional: false asks for the opening delay, true for the closing one, and no
  // value means no delay is to start. A comparison with false is therefore not the same as
  // EXPECT_FALSE.
  EXPECT_EQ(s.start_delay, false);
  EXPECT_FALSE(s.redraw);
  p.leave("tab.a");
  EXPECT_EQ(p.phase(), P::Phase::Idle);
  // The delay started at 1000 still ends although the row was left. finish_show has to check the
  // state instead of assuming the pointer is still there.
  EXPECT_FALSE(settle(p, "tab.a", false, 1500).redraw) << "a late delay finds nothing to open";

  p.enter("tab.a", 2000);
  EXPECT_TRUE(settle(p, "tab.a", false, 2500).redraw);
  EXPECT_EQ(p.shown(), "tab.a");
  // Straight to another row while open: at once, one redraw.
  s = p.enter("tab.b", 2600);
  EXPECT_TRUE(s.redraw);
  // Holds no value, so no delay of either kind is started: the preview moves to the new row at
  // once.
  EXPECT_FALSE(s.start_delay);
  EXPECT_EQ(p.shown(), "tab.b");
  // A short trip off the row keeps it.
  EXPECT_EQ(p.leave("tab.b").start_delay, true);
  EXPECT_FALSE(p.enter("tab.b", 2650).redraw);
  EXPECT_EQ(p.phase(), P::Phase::Open);
  // Entering again does not stop the delay that is already running, so its end has to be ignored
  // once the phase is back to Open.
  EXPECT_FALSE(settle(p, "tab.b", true, 2700).redraw) << "the stale close finds the preview open";
  // Closed: emptied and redrawn; another row within 300 ms opens at once, later it waits again.
  p.leave("tab.b");
  s = settle(p, "tab.b", true, 3000);
  EXPECT_TRUE(s.clear_content && s.redraw);
  // Closed at 3000 and entered at 3200: 200 ms is inside the quick span, so tab.c is shown without
  // a delay.
  s = p.enter("tab.c", 3200);
  EXPECT_FALSE(s.start_delay);
  EXPECT_EQ(p.shown(), "tab.c");
  p.leave("tab.c");
  settle(p, "tab.c", true, 4000);
  // Closed at 4000 and entered at 4300: exactly 300 ms is already too late, so the opening delay
  // is asked for again. Changing the comparison to include the limit would fail here.
  EXPECT_EQ(p.enter("tab.d", 4300).start_delay, false);
}

// A press on a row or Escape: the preview goes at once, counted as a close for the quick return.
TEST(SidebarHoverCardState, ADismissEndsEveryPhaseAtOnce) {
  using P = sb::HoverCardState;
  P p;
  auto s = p.dismiss(1000);
  EXPECT_FALSE(s.redraw) << "nothing shown, nothing to do";
  EXPECT_EQ(p.enter("tab.a", 2000).start_delay, false) << "an idle dismiss is no close";

  // Waiting for its delay: gone without a redraw, and the delay finds nothing to open.
  s = p.dismiss(2100);
  EXPECT_FALSE(s.redraw);
  EXPECT_EQ(p.phase(), P::Phase::Idle);
  EXPECT_FALSE(settle(p, "tab.a", false, 2500).redraw);
  EXPECT_FALSE(p.shown());

  // Open, or closing: emptied and redrawn; a row entered within 300 ms opens at once.
  for (const bool closing : {false, true}) {
    // A fresh state for each pass, so the quick return of the first cannot help the second.
    P q;
    q.enter("tab.a", 5000);
    settle(q, "tab.a", false, 5500);
    // Leaving first puts the preview in its closing phase, where it is still shown and so still
    // has to be emptied by the dismiss.
    if (closing) q.leave("tab.a");
    s = q.dismiss(6000);
    EXPECT_TRUE(s.redraw && s.clear_content) << closing;
    EXPECT_EQ(q.phase(), P::Phase::Idle) << closing;
    // The closing delay can end after the dismiss has done its work; by then there is nothing left
    // to hide and no second redraw.
    EXPECT_FALSE(settle(q, "tab.a", true, 6100).redraw) << closing;
    // Entered 200 ms after the dismiss at 6000, which counts as a close, so the row opens without
    // a delay.
    s = q.enter("tab.b", 6200);
    EXPECT_FALSE(s.start_delay) << closing;
    EXPECT_EQ(q.shown(), "tab.b") << closing;
  }
}

// ---- On a sidebar in a window ----

constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": ["s1"], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 1, "customIcon": false, "children": [],
     "agents": {"working": 1, "idle": 0, "blocked": 0},
     "tabs": [{"id": "t1", "spaceId": "s1", "number": 1, "label": "build", "layout": {"kind": "pane", "paneId": "p1"},
               "panes": [{"id": "p1", "number": 1, "label": "1", "activity": "working"}]}]}]}},
  "conversations": [{"id": "c1", "seat": "claude:work", "agentSessionId": "sess-1", "spaceId": "s1", "title": "Fix",
                     "activity": "idle", "terminalOpen": true, "steps": [], "lastActivityAt": 1}],
  "heavy": {"slots": 1, "commands": [
    {"id": "h1", "pid": 41, "command": "make", "cwd": "/src/api", "queuedAt": 1, "state": "running", "conversationId": "c1"},
    {"id": "h2", "pid": 42, "command": "cargo build", "cwd": "/src/api", "queuedAt": 2, "state": "queued"}]}
})";

// Gives the window tests a sidebar loaded from kSeed: one space with one tab whose agent is
// working, one conversation, and a running and a queued heavy command. The tests use these records
// by index, so a change to the seed reaches many of them.
class SidebarRowActions : public views_test::SidebarTest {
 protected:
  SidebarRowActions() {
    // Seeded before the sidebar opens, so that its first requests already find these records.
    EXPECT_TRUE(h.host.seed(kSeed));
    // The sidebar inside the window's root, which draws the dialogs.
    open_sidebar({800, 600});
    // The tests read the space and the heavy queue directly, without checking that they are there.
    // Waiting for both here is what makes that valid.
    EXPECT_TRUE(h.run_until([&] { return sidebar().has_space_listing() && sidebar().heavy_queue; }));
  }
  template <typename F>
  void act(F f) {
    // Runs f inside an update of the sidebar view, with the window and context that the sidebar's
    // handlers take. Replies are not awaited, so a test has to wait for the effects itself.
    view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) { f(s, window->window(), cx); });
  }
  // Runs the loop until the text is drawn, for at most five seconds, and returns false if it never
  // appears.
  bool shows(const std::string& text) {
    return h.run_until_text_shown(*window, text, 5s);
  }
};

// Stops one command that the host accepts and one that it refuses. The accepted one leaves the
// local queue; the refused one stays and the user is told why.
TEST_F(SidebarRowActions, StoppingAHeavyCommandAsksThenDropsItLocally) {
  h.host.route("POST", "/api/heavy/{id}/stop", [](const Request& r) {
    if (r.params.at("id") == "h2") return Response::error(409, "it already started");
    return Response::empty();
  });
  // A copy, because the sidebar's own list shrinks after the first stop. queue[1] stays the queued
  // command, which by then is at index 0 in the sidebar.
  const auto queue = sidebar().heavy_queue->commands;
  act([&](Sidebar& s, ui::Window& w, auto& cx) { s.confirm_heavy_command_stop(queue[0], w, cx); });
  ASSERT_TRUE(shows("Stop this heavy command?"));
  (void)window->save_png(VASDEL_BINARY_DIR "/views-sidebar-heavy-stop.png");
  ASSERT_TRUE(window->click("confirm-ok"));
  // The stop route leaves the seeded list as it is, so the shorter queue comes from the sidebar
  // dropping the command itself.
  ASSERT_TRUE(h.run_until([&] { return sidebar().heavy_queue->commands.size() == 1; }));
  EXPECT_EQ(sidebar().heavy_queue->commands[0].pid, 42u);
  EXPECT_EQ(h.requests_to("POST /api/heavy/h1/stop"), 1u);

  act([&](Sidebar& s, ui::Window& w, auto& cx) { s.confirm_heavy_command_stop(queue[1], w, cx); });
  ASSERT_TRUE(shows("Take it out of the queue?"));
  ASSERT_TRUE(window->click("confirm-ok"));
  ASSERT_TRUE(shows("Could not take it out of the queue: it already started"));
  // An alert the user dismisses, not a passing notice.
  EXPECT_TRUE(window->find("alert-ok"));
  EXPECT_TRUE(root->read(h.app()).notifications().empty());
  // The refused command has not been dropped: the count is still the one left by the first stop.
  EXPECT_EQ(sidebar().heavy_queue->commands.size(), 1u);
  // The seeded conversation has no tab, so the owner falls back to its title "Fix". The answer is
  // still found for a command that has left the queue.
  EXPECT_EQ(sidebar().describe_heavy_command_owner(queue[0]), (sb::HeavyCommandOwner{"Fix", "api"}));
}

// The seeded pane is working, which is what makes the close ask. The same tab is closed twice,
// first cancelled and then confirmed, so the cancel must leave nothing behind that blocks the
// second question.
TEST_F(SidebarRowActions, ClosingABusyTabAsksFirstAndCancelSendsNothing) {
  const auto tab = sidebar().find_space("s1")->tabs[0];
  act([&](Sidebar& s, ui::Window& w, auto& cx) { s.close_tab_with_confirm(tab, w, cx); });
  ASSERT_TRUE(shows("Close tab build?"));
  ASSERT_TRUE(window->click("confirm-cancel"));
  // Lets pending work run before the count is read; without it, a request sent by mistake might
  // not have reached the host yet.
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_EQ(h.requests_to("DELETE /api/tabs/t1"), 0u);
  act([&](Sidebar& s, ui::Window& w, auto& cx) { s.close_tab_with_confirm(tab, w, cx); });
  ASSERT_TRUE(shows("Close tab build?"));
  ASSERT_TRUE(window->click("confirm-ok"));
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("DELETE /api/tabs/t1") == 1; }));
}

// Unsaved text in a tab's or a pane's file is asked about before the sidebar closes it, and the
// busy agent in it after that: a working agent is never closed unsaid. Cancelling the second
// question keeps the text and sends nothing; confirming both drops the draft before the host is
// asked.
TEST_F(SidebarRowActions, ClosingATabOrPaneWithUnsavedTextAndABusyAgentAsksAboutBoth) {
  using state::file_drafts::FileDrafts;
  // Drafts are kept by pane id, so this one belongs to the only pane of the seeded tab, and
  // closing either the pane or the whole tab puts it at risk.
  auto put = [&] {
    auto editor = h.app().new_view<ui::kit::CodeEditor>([](auto&) { return ui::kit::CodeEditor("edited"); });
    FileDrafts::put_draft(h.app(), "p1", state::file_drafts::FileDraft{"src/build.ts", "loaded", editor, 1, true});
  };
  // A copy taken before the first close, so the pane case still has its tab and pane after the tab
  // case has confirmed its own close.
  const auto tab = sidebar().find_space("s1")->tabs[0];
  const struct {
    const char* what;
    std::function<void(Sidebar&, ui::Window&, ui::Context<Sidebar>&)> close;
    const char* unsaved;
    const char* agent;
    const char* request;
  } cases[] = {
      {"tab", [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { s.close_tab_with_confirm(tab, w, cx); },
       "A file in it has changes that are not saved. Closing the tab discards them.",
       "An agent in it is working. Closing the tab stops its agents and archives their conversations.", "DELETE /api/tabs/t1"},
      {"pane", [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { s.close_pane_with_confirm("t1", tab.panes.at(0), w, cx); },
       "A file in it has changes that are not saved. Closing the pane discards them.",
       "Its agent is working. Closing the pane stops the agent and archives the conversation.", "DELETE /api/tabs/t1/panes/p1"},
  };
  for (const auto& c : cases) {
    // Confirming both questions drops the draft, so each case needs a new one to be asked about
    // unsaved text again.
    put();
    act(c.close);
    ASSERT_TRUE(shows(c.unsaved)) << c.what;
    ASSERT_TRUE(window->click("confirm-ok")) << c.what;
    ASSERT_TRUE(shows(c.agent)) << c.what;
    ASSERT_TRUE(window->click("confirm-cancel")) << c.what;
    EXPECT_TRUE(FileDrafts::is_dirty(h.app(), "p1")) << c.what << ": a cancelled close keeps the text";
    EXPECT_EQ(h.requests_to(c.request), 0u) << c.what;

    // Starts over from the first question: agreeing to lose the text in the cancelled round is not
    // remembered.
    act(c.close);
    ASSERT_TRUE(shows(c.unsaved)) << c.what;
    ASSERT_TRUE(window->click("confirm-ok")) << c.what;
    ASSERT_TRUE(shows(c.agent)) << c.what;
    ASSERT_TRUE(window->click("confirm-ok")) << c.what;
    // Checked before the wait for the request, since the draft has to be gone without depending on
    // the host's answer.
    EXPECT_FALSE(FileDrafts::is_dirty(h.app(), "p1")) << c.what;
    EXPECT_TRUE(h.run_until([&] { return h.requests_to(c.request) == 1; })) << c.what;
  }
}

// A menu built once the sidebar is gone offers none of the tab's entries (nothing would run them);
// the row's own entries stay.
TEST(SidebarTabMenus, AMenuBuiltAfterTheSidebarWentHasNoTabEntries) {
  using views::menu::MenuEntry;
  records::TabSummary tab;
  tab.id = "t1";
  tab.label = "build";
  // Two panes, because a tab with one pane gets no Close pane entry in the first place and the
  // check below would then prove nothing.
  tab.panes.resize(2);
  tab.panes[0].id = "p1";
  tab.panes[1].id = "p2";
  // Never bound to a view, so it cannot be upgraded, just like a weak view whose sidebar has been
  // destroyed.
  const ui::WeakView<Sidebar> gone;
  // Turns a menu into its labels with "-" for a separator, so that order and grouping are compared
  // in one step.
  auto labels_of = [](const std::vector<MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.is_separator() ? "-" : e.label);
    return out;
  };
  EXPECT_TRUE(Sidebar::build_tab_row_menu(tab, gone).empty());
  std::vector<MenuEntry> own;
  own.push_back(MenuEntry::item("Open in new tab"));
  EXPECT_EQ(labels_of(Sidebar::add_close_pane_entry(own, tab, tab.panes[0], gone)),
            (std::vector<std::string>{"Open in new tab"}));
  // Without a sidebar even the heading "api" is left out, as there is no tab section to set the
  // row's entries apart from.
  EXPECT_EQ(labels_of(Sidebar::build_tab_section_menu(tab, tab.panes[0], "api", own, gone)),
            (std::vector<std::string>{"Open in new tab"}));
}

// Checks the menu of a tab row, when Close pane is added to it, and the resume command under
// either launcher preference.
TEST_F(SidebarRowActions, TabRowMenuAndResumeCommand) {
  auto tab = sidebar().find_space("s1")->tabs[0];
  std::vector<views::menu::MenuEntry> entries;
  act([&](Sidebar& s, ui::Window&, auto& cx) { entries = s.build_tab_row_menu(tab, cx.weak_view()); });
  std::vector<std::string> labels;
  for (const auto& e : entries) labels.push_back(e.is_separator() ? "-" : e.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Open", "Copy ID", "-", "Close tab"}));
  (*entries[1].on_click)(window->window(), h.app());
  EXPECT_EQ(h.app().clipboard().read_text(), "t1");

  records::PaneSummary pane;
  pane.id = "p2";
  // The entries built so far are passed in and the result replaces them, so the same list can be
  // tried again once the tab has a second pane.
  act([&](Sidebar& s, ui::Window&, auto& cx) { entries = s.add_close_pane_entry(entries, tab, pane, cx.weak_view()); });
  EXPECT_EQ(entries.size(), 4u) << "one pane: no Close pane";
  // Added only to the test's copy of the tab: the number of panes is read from the record passed
  // in, not from the sidebar.
  tab.panes.push_back(pane);
  act([&](Sidebar& s, ui::Window&, auto& cx) { entries = s.add_close_pane_entry(entries, tab, pane, cx.weak_view()); });
  EXPECT_EQ(entries.back().label, "Close pane");

  // The fixture waits for spaces and the heavy queue but not for conversations, so index 0 is only
  // valid after this.
  ASSERT_TRUE(h.run_until([&] { return !sidebar().conversations().empty(); }));
  const auto conversation = sidebar().conversations()[0];
  // With the direct launcher, the seat "claude:work" gives the plain program name and the seeded
  // session id: "claude --resume sess-1".
  h.host.set_records("preferences", R"({"tabNaming": "auto", "agentLauncher": "direct"})");
  act([&](Sidebar& s, ui::Window& w, auto& cx) { s.copy_resume_command(conversation, w, cx); });
  EXPECT_TRUE(h.run_until([&] { return h.app().clipboard().read_text() == "claude --resume sess-1"; }));
  // Changed while the sidebar is open: the next copy has to use the new launcher, and the full
  // seat then goes into the command.
  h.host.set_records("preferences", R"({"tabNaming": "auto", "agentLauncher": "seats"})");
  act([&](Sidebar& s, ui::Window& w, auto& cx) { s.copy_resume_command(conversation, w, cx); });
  EXPECT_TRUE(h.run_until([&] { return h.app().clipboard().read_text() == "seats run claude:work --resume sess-1"; }));
  // The expected text is the same as in the step before, so without clearing the clipboard the
  // last check would pass even if nothing were copied.
  h.app().clipboard().write_text("");
  // The preferences cannot be read now, and the copy still has to produce a command, in the seats
  // form.
  h.host.route("GET", "/api/preferences", [](const Request&) { return Response::error(503, "down"); });
  act([&](Sidebar& s, ui::Window& w, auto& cx) { s.copy_resume_command(conversation, w, cx); });
  EXPECT_TRUE(h.run_until([&] { return h.app().clipboard().read_text() == "seats run claude:work --resume sess-1"; }));
}

// The tab's section of a conversation's menu: a preview tab offers to be kept, another its
// splits; each entry reaches the host with its own path and body, and a rename that fails says so.
TEST_F(SidebarRowActions, TheTabSectionKeepsSplitsRenamesAndClosesTheTab) {
  // Guards sent, which the host's handlers fill while the test reads it from its wait conditions
  // and the final comparison.
  std::mutex mutex;
  std::vector<std::string> sent;
  // An empty body adds nothing, not even a space, so the pin request is logged as its method and
  // path alone.
  auto log = [&](const Request& r) {
    std::lock_guard lock(mutex);
    sent.push_back(r.method + " " + r.path + (r.body.empty() ? "" : " " + r.body));
  };
  h.host.route("POST", "/api/tabs/{id}/pin", [&](const Request& r) {
    log(r);
    return Response::json(R"({"id": "t1", "spaceId": "s1", "number": 1, "label": "build", "layout": {"kind": "pane", "paneId": "p1"},
      "panes": [{"id": "p1", "number": 1, "label": "1"}]})");
  });
  h.host.route("POST", "/api/tabs/{id}/panes", [&](const Request& r) {
    log(r);
    // The reply lists a second pane, "p-new", that the sidebar has not seen before. Its id is what
    // the last check of the test expects to be opened.
    return Response::json(R"({"id": "t1", "spaceId": "s1", "number": 1, "label": "build", "layout": {"kind": "pane", "paneId": "p1"},
      "panes": [{"id": "p1", "number": 1, "label": "1"}, {"id": "p-new", "number": 2, "label": "2"}]})");
  });
  h.host.route("PATCH", "/api/tabs/{id}", [&](const Request& r) {
    log(r);
    return Response::error(409, "the name is taken");
  });
  auto tab = sidebar().find_space("s1")->tabs[0];
  const auto pane = tab.panes.at(0);
  auto labels_of = [](const std::vector<views::menu::MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.is_separator() ? "-" : e.label);
    return out;
  };
  std::vector<views::menu::MenuEntry> entries;
  // The row's own entries follow the tab's section, under the heading the row gives.
  auto build = [&] {
    // Captures tab by reference, so a changed preview flag takes effect at the next build. Menus
    // already built keep their old entries.
    act([&](Sidebar&, ui::Window&, auto& cx) {
      std::vector<views::menu::MenuEntry> further;
      further.push_back(views::menu::MenuEntry::item("Archive"));
      entries = Sidebar::build_tab_section_menu(tab, pane, "api", std::move(further), cx.weak_view());
    });
  };
  // Runs the entry with this label as a click would. FAIL leaves only the lambda, so after a
  // missing label the test goes on to its next check.
  auto pick = [&](const std::string& label) {
    for (const auto& e : entries)
      if (!e.is_separator() && e.label == label) return (*e.on_click)(window->window(), h.app());
    FAIL() << label;
  };
  // Waits for an exact number of requests. Waiting after each pick that sends one fixes their
  // order, which the final comparison relies on.
  auto wait_sent = [&](std::size_t n) {
    return h.run_until([&] {
      std::lock_guard lock(mutex);
      return sent.size() == n;
    });
  };

  tab.preview = true;
  build();
  EXPECT_EQ(labels_of(entries), (std::vector<std::string>{tab.label, "Keep open", "-", "Rename tab\u2026", "Copy tab ID", "-",
                                                          "Close tab", "-", "api", "Archive"}));
  EXPECT_TRUE(entries.front().heading);
  // The second entry from the end is the row's own heading, "api", with the single further entry
  // "Archive" after it.
  EXPECT_TRUE(entries[entries.size() - 2].heading);
  pick("Keep open");
  ASSERT_TRUE(wait_sent(1));
  pick("Copy tab ID");
  EXPECT_EQ(h.app().clipboard().read_text(), "t1");

  tab.preview = false;
  build();
  EXPECT_EQ(labels_of(entries), (std::vector<std::string>{tab.label, "Split tab right", "Split tab down", "-",
                                                          "Rename tab\u2026", "Copy tab ID", "-", "Close tab", "-", "api",
                                                          "Archive"}));
  pick("Split tab down");
  ASSERT_TRUE(wait_sent(2));
  pick("Rename tab\u2026");
  ASSERT_TRUE(shows("Rename tab"));
  // The seeded pane has neither a title nor a file, so the automatic name the dialog promises is
  // the tab's number.
  EXPECT_TRUE(window->find_text("Name this tab yourself. Leave it empty to use the automatic name again: its number, 1."));
  window->type("deploy");
  ASSERT_TRUE(window->key("enter"));
  ASSERT_TRUE(wait_sent(3));
  ASSERT_TRUE(shows("Tab name not saved: the name is taken"));
  {
    std::lock_guard lock(mutex);
    // Three requests, although four entries were picked: copying the id stays local. The split
    // names the pane it starts from, and the rename sends only what was typed.
    EXPECT_EQ(sent, (std::vector<std::string>{"POST /api/tabs/t1/pin",
                                              R"(POST /api/tabs/t1/panes {"kind":"shell","paneId":"p1","direction":"down"})",
                                              R"(PATCH /api/tabs/t1 {"name":"deploy"})"}));
  }
  // The split opens the tab at its new pane.
  EXPECT_TRUE(h.run_until([&] { return sidebar().current_pane_id() == std::optional<std::string>("p-new"); }));
}

// The automatic name takes the first usable pane title, then a file name, then the tab's number,
// and the naming setting decides whether titles count at all. The result also says which source
// was used.
TEST(TabRename, TheAutomaticNameComesFromATitleAFileOrTheNumber) {
  using Source = records::AutomaticTabName::Source;
  auto pane = [](std::optional<std::string> title, std::optional<std::string> file) {
    records::PaneSummary p;
    p.title = std::move(title);
    // The reference holds a full path and a short name. They differ so that the result shows which
    // one is used: "main.rs", not "/src/main.rs".
    if (file) p.file = records::PaneFileRef{"/src/" + *file, *file};
    return p;
  };
  struct Case {
    const char* name;
    records::TabNaming naming;
    std::vector<records::PaneSummary> panes;
    records::AutomaticTabName want;
  };
  // In the first case the blank title of the first pane is passed over and " Fix login " loses its
  // spaces. In the second, "New conversation" counts as no title, so the file name is taken.
  const Case cases[] = {
      {"the first real title, trimmed", records::TabNaming::Both,
       {pane("  ", std::nullopt), pane(" Fix login ", std::nullopt)}, {"Fix login", Source::AgentTitle}},
      {"a new conversation's title does not count", records::TabNaming::Agent,
       {pane("New conversation", "main.rs")}, {"main.rs", Source::File}},
      {"numbered tabs ignore titles", records::TabNaming::Number, {pane("Fix login", std::nullopt)}, {"7", Source::Number}},
      {"no pane", records::TabNaming::Agent, {}, {"7", Source::Number}},
  };
  for (const auto& c : cases) {
    records::TabSummary tab;
    // Differs from any pane count or index used here, so a "7" in the result can only come from
    // the tab's number.
    tab.number = 7;
    tab.naming = c.naming;
    tab.panes = c.panes;
    EXPECT_EQ(records::TabSummary::automatic_name(tab), c.want) << c.name;
  }
}

TEST_F(SidebarRowActions, ATabDroppedOnATabRowMovesAtOnceThenReachesTheHost) {
  h.host.route("PATCH", "/api/tabs/{id}/position", [](const Request&) { return Response::error(500, "down"); });
  // The seeded space has a single tab, so this drops the tab on itself. The position is sent to
  // the host all the same.
  act([&](Sidebar& s, ui::Window& w, auto& cx) { s.drop_tab_on_tab_row({"t1"}, "t1", "s1", "t1", 1, w, cx); });
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("PATCH /api/tabs/t1/position") == 1; }));
  ASSERT_TRUE(h.run_until([&] { return !root->read(h.app()).notifications().empty(); }));
  // A failed move is told by a notice with the host's word in brackets, unlike a refused split,
  // which opens an alert.
  EXPECT_EQ(root->read(h.app()).notifications()[0].message, "Not saved: the host ran into an error (down).");
}

// A split the host refuses is an alert in the error's own words, with no notice, and opens
// nothing.
TEST_F(SidebarRowActions, ARefusedSplitShowsTheHostsWords) {
  h.host.route("POST", "/api/tabs/{id}/panes", [](const Request&) { return Response::error(409, "the pane is gone"); });
  const auto tab = sidebar().find_space("s1")->tabs[0];
  const auto pane = tab.panes.at(0);
  // Remembered so the end of the test can show that the refused split left the selected pane as it
  // was.
  const auto opened = sidebar().current_pane_id();
  act([&](Sidebar& s, ui::Window& w, auto& cx) { s.split_pane_from_menu(tab, pane, records::SplitDirection::Right, w, cx); });
  // Draws before each look, so the alert's button is searched for in a current frame and not in
  // one drawn before the reply came.
  ASSERT_TRUE(h.run_until([&] { window->draw(); return window->find("alert-ok").has_value(); }));
  EXPECT_TRUE(window->find_text("the pane is gone"));
  EXPECT_TRUE(root->read(h.app()).notifications().empty());
  EXPECT_EQ(sidebar().current_pane_id(), opened);
}

}  // namespace

// Each drop target turns a drop into one host call, worked out from the target's siblings: the
// targets of spaces and groups move whatever row carries an id; the tree row and the workspace
// targets take only their own kind, and a row without an id sends nothing.
TEST_F(SidebarRowActions, DropsOnSpacesGroupsAndWorkspacesSendTheirCalls) {
  using views::sidebar::DropPosition;
  namespace d = views::sidebar::drag;
  // Wraps a payload of any kind in the one drag type that the drop handlers take; they tell the
  // kinds apart by what is inside.
  const auto item = [](auto payload) { return views::sidebar::SidebarDrag{std::move(payload), nullptr}; };
  // The top level mixes groups and loose spaces in one list, and positions are counted over both.
  const std::vector<std::string> top = {"gA", "gB", "sX"};
  struct Case {
    const char* name;
    std::function<void(Sidebar&, ui::Window&, ui::Context<Sidebar>&)> drop;
    std::string write;
  };
  // Indexes are counted without the dragged row. For gB with After, a dragged space gets 1, just
  // before the group, as gA alone is ahead of it; the dragged group gA also gets 1, because gB is
  // then first and gA follows it. Into sends a group and no index.
  const std::vector<Case> cases = {
      {"a space on the lower half of a group header lands just before the group",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { s.drop_space_on_group("gB", top, item(d::Space{"sX"}), DropPosition::After, w, cx); },
       R"(POST /api/spaces/sX/group {"groupId":null,"index":1})"},
      {"a space onto a group header goes into the group",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { s.drop_space_on_group("gB", top, item(d::Space{"sX"}), DropPosition::Into, w, cx); },
       R"(POST /api/spaces/sX/group {"groupId":"gB"})"},
      {"a group on the lower half of another's block follows it",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { s.drop_group_to_reorder("gB", top, item(d::Group{"gA"}), DropPosition::After, w, cx); },
       R"(PATCH /api/groups/gA {"index":1})"},
      {"the ungroup zone takes a space out of its group",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { s.drop_space_to_ungroup(item(d::Space{"s1"}), w, cx); },
       R"(POST /api/spaces/s1/group {"groupId":null})"},
      {"a group on a tree row becomes the first group",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { s.drop_group_on_tree_row(item(d::Group{"gB"}), w, cx); },
       R"(PATCH /api/groups/gB {"index":0})"},
      {"a space on the upper half of a grouped row takes its place in the group",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
         // Without s1 the list is just s2, and the place before it is 0. The group goes along in
         // the same call, so a row can change group and position at once.
         s.drop_on_space_row("s2", std::string("g1"), {"s1", "s2"}, item(d::Space{"s1"}), DropPosition::Before, w, cx);
       },
       R"(POST /api/spaces/s1/group {"groupId":"g1","index":0})"},
      {"a row dropped on itself goes to the end of the others",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
         // Once the dragged row is taken out the target is no longer found, so the index is the
         // number of rows left: one, s2. Having no group is sent as null.
         s.drop_on_space_row("s1", std::nullopt, {"s1", "s2"}, item(d::Space{"s1"}), DropPosition::After, w, cx);
       },
       R"(POST /api/spaces/s1/group {"groupId":null,"index":1})"},
      {"a group on a top-level space row is reordered",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { s.drop_on_space_row("sX", std::nullopt, top, item(d::Group{"gA"}), DropPosition::Before, w, cx); },
       R"(PATCH /api/groups/gA {"index":1})"},
      {"a worktree between its siblings",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
         // Taking s3 out leaves s1 and s2, so the place before s2 is 1. This call goes to the
         // position path and carries no group.
         s.drop_space_to_reorder("s2", {"s1", "s2", "s3"}, item(d::Worktree{"s3"}), DropPosition::Before, w, cx);
       },
       R"(POST /api/spaces/s3/position {"index":1})"},
      {"a space on a worktree row takes its place among them",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
         s.drop_space_to_reorder("s2", {"s1", "s2"}, item(d::Space{"s1"}), DropPosition::Before, w, cx);
       },
       R"(POST /api/spaces/s1/position {"index":0})"},
      {"a group on a grouped space row is reordered to the row's place",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
         // gA is not among these siblings, so nothing is taken out and the row s2 keeps its index
         // 1. The group's own move is sent, and the space's group g1 plays no part.
         s.drop_on_space_row("s2", std::string("g1"), {"s1", "s2"}, item(d::Group{"gA"}), DropPosition::Before, w, cx);
       },
       R"(PATCH /api/groups/gA {"index":1})"},
      {"a tab row on the ungroup zone takes its space out of its group",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { s.drop_space_to_ungroup(item(d::Tab{"s1", "t1"}), w, cx); },
       R"(POST /api/spaces/s1/group {"groupId":null})"},
      {"a workspace on the lower half of the last header does not count itself",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
         // Taking w1 out leaves w2 and w3, so the place after w3 is 2; counting w1 too would give
         // 3. The switcher case below gets 1 because the seed lists one workspace.
         s.drop_workspace_to_reorder("w3", {"w1", "w2", "w3"}, item(d::Workspace{"w1"}), DropPosition::After, w, cx);
       },
       R"(PATCH /api/workspaces/w1 {"index":2})"},
      {"a workspace on the switcher goes after every listed workspace",
       [&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) { s.drop_workspace_in_switcher(item(d::Workspace{"w9"}), w, cx); },
       R"(PATCH /api/workspaces/w9 {"index":1})"},
  };
  // Lists the requests that change something, in the order the host saw them. Reads are left out
  // because the sidebar may load data between two drops.
  const auto writes = [&] {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method != "GET") out.push_back(r.method + " " + r.target + " " + r.body);
    return out;
  };
  // Drops of a kind the targets do not take go first: the first write must be the next case's.
  act([&](Sidebar& s, ui::Window& w, ui::Context<Sidebar>& cx) {
    s.drop_group_on_tree_row(item(d::Space{"s1"}), w, cx);
    s.drop_workspace_in_switcher(item(d::Group{"gA"}), w, cx);
  });
  // The starting point for the count. A late write from the two ignored drops would come after it
  // and be taken for the first case's, which then fails.
  std::size_t seen = writes().size();
  for (const auto& c : cases) {
    act(c.drop);
    ASSERT_TRUE(h.run_until([&] { return writes().size() > seen; })) << c.name;
    const auto now = writes();
    // Exactly one more write, so a drop that sends its move twice, or as two separate calls, is
    // caught as well.
    ASSERT_EQ(now.size(), seen + 1) << c.name;
    EXPECT_EQ(now.back(), c.write) << c.name;
    seen = now.size();
  }
}

}  // namespace row_actions_test
