// The card an agent's row shows once the pointer rests on it: any press on the row puts it away.
#include <gtest/gtest.h>

#include "views/sidebar/sidebar.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using views::Sidebar;

constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false, "children": [],
     "agents": {"working": 0, "idle": 0, "blocked": 1}}]}},
  "conversations": [{"id": "c1", "seat": "claude:work", "agentSessionId": "sess-1", "spaceId": "s1",
                     "title": "Review the login form", "activity": "blocked", "terminalOpen": true, "lastActivityAt": 1,
                     "steps": [{"text": "Read the form", "done": true},
                               {"text": "Ask about the copy", "done": false, "current": true}]}]
})";

class SidebarHoverCard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.host.seed(kSeed));
    auto opened = h.open<Sidebar>(
        [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); },
        {264, 640});
    window.emplace(opened.first);
    view = opened.second;
    ASSERT_TRUE(h.run_until([&] { return view.read(h.app()).conversations().size() == 1; }));
    ASSERT_TRUE(window->click("sidebar-tab-agents"));
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return window->find("conversation.c1").has_value();
    }));
  }
  // Rests the pointer on the row until its card shows.
  bool open_card() {
    const auto row = window->bounds("conversation.c1");
    if (!row) return false;
    window->mouse_move({row->left() + 40, row->center().y});
    return h.run_until([&] {
      window->draw();
      return window->find("hover-card.c1").has_value();
    });
  }
  bool card_gone() {
    return h.run_until([&] {
      window->draw();
      return !window->find("hover-card.c1").has_value();
    });
  }

  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  ui::View<Sidebar> view;
};

TEST_F(SidebarHoverCard, AnyPressOnTheRowPutsTheCardAway) {
  for (const auto button : {ui::MouseButton::Left, ui::MouseButton::Right, ui::MouseButton::Middle}) {
    SCOPED_TRACE(static_cast<int>(button));
    ASSERT_TRUE(open_card());
    const auto row = window->bounds("conversation.c1");
    ASSERT_TRUE(row);
    const ui::Point at{row->left() + 40, row->center().y};
    window->mouse_down(at, button);
    window->mouse_up(at, button);
    EXPECT_TRUE(card_gone());
    // Whatever the press opened (a menu, a page) goes too, and the pointer starts afresh.
    (void)window->key("escape");
    window->mouse_move({2, 630});
    window->draw();
  }
}

}  // namespace
