// A conversation row's menu: which entries it offers for the agent's state, and the restart that
// asks first only while the agent is busy.
#include <gtest/gtest.h>

#include <filesystem>
#include <unordered_set>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "ui/kit/root.hpp"
#include "views/sidebar/sidebar.hpp"
#include "views_sidebar/sidebar_listener.hpp"

namespace {

using namespace std::chrono_literals;
using views::sidebar::Sidebar;
using views::menu::MenuEntry;

// A separator reads as "-", so a single list comparison checks the labels, their order and where
// the separators fall.
std::vector<std::string> labels(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.is_separator() ? "-" : e.label);
  return out;
}

TEST(ConversationMenu, EntriesFollowTheAgentsState) {
  records::ConversationSummary closed;
  closed.id = "c1";
  // Each summary copies the one before and changes one thing. The ended conversation therefore
  // still has terminal_open set, and its "Resume agent" entry can only come from the ended field.
  records::ConversationSummary running = closed;
  running.terminal_open = true;
  records::ConversationSummary ended = running;
  ended.ended = records::ConversationEnded{};

  struct Case {
    const char* what;
    const records::ConversationSummary& conversation;
    bool muted;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"terminal closed: no restart", closed, false,
       {"Open", "-", "Mute notifications", "Copy resume command", "Copy conversation ID", "Archive"}},
      {"running", running, false,
       {"Open", "Restart agent", "-", "Mute notifications", "Copy resume command", "Copy conversation ID", "Archive"}},
      {"ended: resume", ended, true,
       {"Open", "Resume agent", "-", "Unmute notifications", "Copy resume command", "Copy conversation ID", "Archive"}},
  };
  for (const auto& c : cases) {
    // The empty last argument takes the place of the sidebar handle. That is enough here, as the
    // test reads labels and flags and runs no on_click.
    const auto entries = Sidebar::build_conversation_menu(c.conversation, c.muted, {});
    EXPECT_EQ(labels(entries), c.want) << c.what;
    EXPECT_TRUE(entries.back().danger) << c.what;  // Archive
  }
}

// Both conversations have an open terminal in space s1 and differ in activity: c-busy is blocked,
// c-idle is idle. The test for "Open" takes the first conversation as the busy one, so c-busy must
// stay in front when this seed changes.
constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false, "children": [],
     "agents": {"working": 1, "idle": 1, "blocked": 0}}]}},
  "conversations": [
    {"id": "c-busy", "seat": "claude:default", "agentSessionId": "s1", "mode": "terminal", "spaceId": "s1",
     "title": "Fix the login timeout", "activity": "blocked", "steps": [], "terminalOpen": true, "lastActivityAt": 10},
    {"id": "c-idle", "seat": "claude:default", "agentSessionId": "s2", "mode": "terminal", "spaceId": "s1",
     "title": "Tidy the README", "activity": "idle", "steps": [], "terminalOpen": true, "lastActivityAt": 9}]
})";

TEST(ConversationMenu, RestartAsksFirstOnlyWhileTheAgentIsBusy) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  // Inside the kit's root, so the confirmation shows over the sidebar.
  ui::View<Sidebar> view;
  auto rooted = views_test::open_sidebar_in_root(h, {640, 640});
  view = rooted.view;
  auto w = std::move(rooted.window);
  // The seed reaches the sidebar asynchronously. Without this wait the restart helper below could
  // search an empty list.
  ASSERT_TRUE(h.run_until([&] { return view.read(h.app()).conversations().size() == 2; }));
  // An id that is not in the list does nothing and reports nothing, so a mistyped id shows up only
  // as a timeout in the wait that follows.
  auto restart = [&](const std::string& id) {
    for (const auto& c : view.read(h.app()).conversations())
      if (c.id == id)
        view.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
          s.restart_conversation_with_confirm(c, w.window(), cx);
        });
  };

  restart("c-idle");
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/conversations/c-idle/restart") == 1; }));
  // Draw once more, so that a confirmation, had one been opened, would be in the frame that is
  // searched.
  w.draw();
  EXPECT_FALSE(w.find("confirm-ok"));

  restart("c-busy");
  // Each poll draws first, because the dialog's text can be found only after a frame that contains
  // it.
  ASSERT_TRUE(h.run_until([&] {
    w.draw();
    return w.find_text("Restart the agent?").has_value();
  }));
  EXPECT_TRUE(w.find_text(
      "The agent is waiting for you. Restarting stops what it is doing and drops any pending prompt."));
  // With the question still on screen nothing may have been sent. The request count goes from 0 to
  // 1 only after the click on confirm-ok.
  EXPECT_EQ(h.requests_to("POST /api/conversations/c-busy/restart"), 0u);
  ASSERT_TRUE(w.click("confirm-ok"));
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("POST /api/conversations/c-busy/restart") == 1; }));
}

// "Open" opens the conversation's space with the conversation to show and names no tab: the
// workbench finds the pane that shows it, wherever it runs now.
TEST(ConversationMenu, OpenGoesToTheSpaceWithTheConversationAndNoTab) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  auto rooted = views_test::open_sidebar_in_root(h, {640, 640});
  ui::View<Sidebar> view = rooted.view;
  auto w = std::move(rooted.window);
  // The listener has to exist before the entry is clicked, or the event would be sent with nobody
  // recording it.
  auto listener = h.app().new_view<views_test::SidebarListener>(
      [&](ui::Context<views_test::SidebarListener>& cx) { return views_test::SidebarListener(view, cx); });
  ASSERT_TRUE(h.run_until([&] { return view.read(h.app()).conversations().size() == 2; }));
  // This is a copy, so the tab set below changes only the record handed to the menu and not the
  // sidebar's own list.
  records::ConversationSummary busy = view.read(h.app()).conversations().front();
  busy.tab = records::ConversationTab{};
  // The conversation gets a tab on purpose: the event must still name none, which shows that
  // "Open" ignores t7 instead of merely having nothing to pass on.
  busy.tab->id = "t7";
  const auto entries = Sidebar::build_conversation_menu(busy, false, view.downgrade());
  ASSERT_EQ(entries.front().label, "Open");
  (*entries.front().on_click)(w.window(), h.app());
  ASSERT_TRUE(h.run_until([&] { return !listener.read(h.app()).events.empty(); }));
  // get_if gives null when the last event is of another kind, and the assertion below then ends
  // the test before the pointer is used.
  const auto* open = std::get_if<views::sidebar::event::OpenSpace>(&listener.read(h.app()).events.back().event);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->space.id, "s1");
  EXPECT_EQ(open->tab, std::nullopt);
  EXPECT_EQ(open->conversation, std::optional<std::string>(busy.id));
}

TEST(ConversationMenu, TheSidebarKnowsWhichAgentsWaitForTheUser) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  ui::View<Sidebar> view;
  auto rooted = views_test::open_sidebar_in_root(h, {640, 640});
  view = rooted.view;
  // The window is not used again, but holding it here keeps it open while the sidebar loads.
  [[maybe_unused]] auto w = std::move(rooted.window);
  ASSERT_TRUE(h.run_until([&] { return view.read(h.app()).conversations().size() == 2; }));
  // The set holds prefixed keys and not bare ids: c-busy appears as "conversation:c-busy". The
  // idle conversation is left out, hence a count of 1 from two conversations.
  const auto& known = view.read(h.app()).blocked_keys();
  EXPECT_TRUE(known.synced());
  EXPECT_EQ(known.count(), 1u);
  EXPECT_EQ(known.ids(), (std::unordered_set<std::string>{"conversation:c-busy"}));
}

}  // namespace
