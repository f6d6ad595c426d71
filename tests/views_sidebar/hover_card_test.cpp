// The card an agent's row shows once the pointer rests on it: any press on the row puts it away,
// its steps scroll with the wheel inside the room the window leaves, its title names the tab; and
// the context meter those rows show.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "state/tab_naming.hpp"
#include "views/blocks/context_meter.hpp"
#include "views/blocks/look.hpp"
#include "views/common/inbox_badge/inbox_badge.hpp"
#include "views/sidebar/detail/render_parts.hpp"
#include "views/sidebar/sidebar.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace {

using views::sidebar::Sidebar;

TEST(SidebarHoverCardRules, TheStepsTakeTheRoomLeftAndScrollWithinTheirContent) {
  struct Height {
    float room;
    bool footer;
    float body;
  };
  for (const auto& c : {Height{200, true, 106}, Height{200, false, 139}, Height{50, true, 0}, Height{10, false, 0},
                        Height{0, false, 0}})
    EXPECT_FLOAT_EQ(views::sidebar::hover_card_body_height(c.room, c.footer), c.body) << c.room << " " << c.footer;

  struct Scroll {
    const char* name;
    float scroll, content, viewport, delta;
    std::optional<float> next;
  };
  const Scroll cases[] = {
      {"three lines down", 0, 200, 100, -54, 54.0f},
      {"up, not above the top", 10, 200, 100, 54, 0.0f},
      {"down, not past the end", 90, 200, 100, -54, 100.0f},
      {"a zero step", 20, 200, 100, 0, std::nullopt},
      {"steps that fit", 0, 80, 100, -54, std::nullopt},
      {"steps exactly as tall", 0, 100, 100, -54, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(views::sidebar::scroll_hover_card(c.scroll, c.content, c.viewport, c.delta), c.next) << c.name;
}

constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false, "children": [],
     "agents": {"working": 0, "idle": 0, "blocked": 1}}]}},
  "conversations": [{"id": "c1", "seat": "claude:work", "agentSessionId": "sess-1", "spaceId": "s1",
                     "title": "Review the login form", "activity": "blocked", "terminalOpen": true, "lastActivityAt": 1,
                     "steps": [{"text": "Read the form", "done": true},
                               {"text": "Ask about the copy", "done": false, "current": true}]},
                    {"id": "c2", "seat": "claude:work", "agentSessionId": "sess-2", "spaceId": "s1",
                     "title": "Carry out the long plan", "activity": "working", "terminalOpen": true, "lastActivityAt": 2,
                     "tab": {"id": "t4", "number": 4, "label": "Build", "labelSource": "name", "pane": 0},
                     "steps": [{"text": "Step 1 of the long plan", "done": true}, {"text": "Step 2 of the long plan", "done": true}, {"text": "Step 3 of the long plan", "done": true}, {"text": "Step 4 of the long plan", "done": true}, {"text": "Step 5 of the long plan", "done": false}, {"text": "Step 6 of the long plan", "done": false}, {"text": "Step 7 of the long plan", "done": false}, {"text": "Step 8 of the long plan", "done": false}, {"text": "Step 9 of the long plan", "done": false}, {"text": "Step 10 of the long plan", "done": false}, {"text": "Step 11 of the long plan", "done": false}, {"text": "Step 12 of the long plan", "done": false}, {"text": "Step 13 of the long plan", "done": false}, {"text": "Step 14 of the long plan", "done": false}, {"text": "Step 15 of the long plan", "done": false}, {"text": "Step 16 of the long plan", "done": false}, {"text": "Step 17 of the long plan", "done": false}, {"text": "Step 18 of the long plan", "done": false}, {"text": "Step 19 of the long plan", "done": false}, {"text": "Step 20 of the long plan", "done": false}, {"text": "Step 21 of the long plan", "done": false}, {"text": "Step 22 of the long plan", "done": false}, {"text": "Step 23 of the long plan", "done": false}, {"text": "Step 24 of the long plan", "done": false}, {"text": "Step 25 of the long plan", "done": false}, {"text": "Step 26 of the long plan", "done": false}, {"text": "Step 27 of the long plan", "done": false}, {"text": "Step 28 of the long plan", "done": false}, {"text": "Step 29 of the long plan", "done": false}, {"text": "Step 30 of the long plan", "done": false}]}]
})";

class SidebarHoverCard : public ::testing::Test {
 protected:
  void SetUp() override { open_agents(kSeed); }
  // The sidebar over `seed` (its two conversations), on its Agents tab.
  void open_agents(const char* seed) {
    ASSERT_TRUE(h.host.seed(seed));
    auto opened = h.open<Sidebar>(
        [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); },
        {264, 400});
    window.emplace(opened.first);
    view = opened.second;
    ASSERT_TRUE(h.run_until([&] { return view.read(h.app()).conversations().size() == 2; }));
    ASSERT_TRUE(window->click("tab-Agents"));
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      const auto& shown = view.read(h.app()).conversations();
      return std::ranges::all_of(shown, [&](const auto& c) { return window->find("conversation." + c.id).has_value(); });
    }));
  }
  // Rests the pointer on the row until its card shows.
  bool open_card(const std::string& id = "c1") {
    const auto row = window->bounds("conversation." + id);
    if (!row) return false;
    window->mouse_move({row->left() + 40, row->center().y});
    return h.run_until([&] {
      window->draw();
      return window->find("hover-card." + id).has_value();
    });
  }
  bool card_gone(const std::string& id = "c1") {
    return h.run_until([&] {
      window->draw();
      return !window->find("hover-card." + id).has_value();
    });
  }
  // Whether a fade is painted at the top (or bottom) edge of the card's steps: a 20-high gradient
  // quad along that edge, painted over them.
  bool fade_at(const std::string& id, bool top) {
    const auto steps = window->bounds("hover-card-steps." + id);
    if (!steps) return false;
    for (const auto& op : window->window().scene().ops())
      if (const auto* q = std::get_if<ui::draw::Quad>(&op); q && q->background.gradient &&
                                                          q->bounds.size.width == steps->size.width &&
                                                          q->bounds.size.height == 20 &&
                                                          (top ? q->bounds.top() == steps->top()
                                                               : q->bounds.bottom() == steps->bottom()))
        return true;
    return false;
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
    window->mouse_move({2, 390});
    window->draw();
  }
}

// What Escape in the window does: the card goes at once, with no closing delay, and a dismissal
// with no card changes nothing.
TEST_F(SidebarHoverCard, ADismissedCardGoesAtOnce) {
  ASSERT_TRUE(open_card());
  for (int i = 0; i < 2; ++i) {
    view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.dismiss_hover_card(cx); });
    window->draw();
    EXPECT_FALSE(window->find("hover-card.c1")) << i;
    EXPECT_EQ(view.read(h.app()).hover_card().phase(), views::sidebar::HoverCardState::Phase::Idle) << i;
  }
}

// Escape pressed anywhere in the window puts the card away, while the pointer still rests on
// its row.
TEST_F(SidebarHoverCard, EscapeInTheWindowPutsTheCardAway) {
  ASSERT_TRUE(open_card());
  (void)window->key("escape");
  EXPECT_TRUE(card_gone());
  EXPECT_EQ(view.read(h.app()).hover_card().phase(), views::sidebar::HoverCardState::Phase::Idle);
}

TEST_F(SidebarHoverCard, LongStepsScrollWithTheWheelInsideTheRoomLeft) {
  ASSERT_TRUE(open_card("c2"));
  // The window is 400 high: the steps take at most 400 − 16 − 45 (no footer).
  const auto steps = window->bounds("hover-card-steps.c2");
  ASSERT_TRUE(steps);
  EXPECT_LE(steps->size.height, 400 - 16 - 45 + 0.5f);
  EXPECT_GT(steps->size.height, 100);
  // The first frame that shows the card already fades the edge with more beyond it.
  EXPECT_TRUE(fade_at("c2", false));
  EXPECT_FALSE(fade_at("c2", true));
  // A step in the middle: the first goes out of sight when they move up.
  const auto first = window->find_text("Step 10 of the long plan");
  ASSERT_TRUE(first);
  const float top_before = first->bounds.top();

  // With Shift held the wheel is the list's: the steps stay.
  const auto row = window->bounds("conversation.c2");
  ASSERT_TRUE(row);
  const ui::Point over{row->left() + 40, row->center().y};
  window->scroll_lines(over, {0, -3}, core::Modifiers{.shift = true});
  window->draw();
  EXPECT_FLOAT_EQ(window->find_text("Step 10 of the long plan")->bounds.top(), top_before);

  // Three lines down move them 3 × 18 up, and the top edge now fades.
  window->scroll_lines(over, {0, -3});
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    const auto moved = window->find_text("Step 10 of the long plan");
    return moved && moved->bounds.top() == top_before - 54;
  }));
  EXPECT_TRUE(fade_at("c2", true));
  EXPECT_TRUE(fade_at("c2", false));
  (void)window->save_png(VASDEL_BINARY_DIR "/views-sidebar-hover-card-scrolled.png");
  // Far up, it stops at the top.
  window->scroll_lines(over, {0, 30});
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find_text("Step 10 of the long plan")->bounds.top() == top_before;
  }));
  EXPECT_FALSE(fade_at("c2", true));
}

// A card put away and shown again for the same row starts with its steps at the top.
TEST_F(SidebarHoverCard, ACardShownAgainStartsAtTheTopOfItsSteps) {
  ASSERT_TRUE(open_card("c2"));
  const auto first = window->find_text("Step 10 of the long plan");
  ASSERT_TRUE(first);
  const float top_before = first->bounds.top();
  const auto row = window->bounds("conversation.c2");
  ASSERT_TRUE(row);
  window->scroll_lines({row->left() + 40, row->center().y}, {0, -3});
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    const auto moved = window->find_text("Step 10 of the long plan");
    return moved && moved->bounds.top() < top_before;
  }));
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.dismiss_hover_card(cx); });
  ASSERT_TRUE(card_gone("c2"));
  window->mouse_move({2, 390});
  window->draw();
  ASSERT_TRUE(open_card("c2"));
  EXPECT_FLOAT_EQ(window->find_text("Step 10 of the long plan")->bounds.top(), top_before);
  EXPECT_FALSE(fade_at("c2", true));
}

TEST_F(SidebarHoverCard, TheStepsAreFollowedByTheMessagesHeldForTheAgent) {
  records::InboxEntry entry;
  entry.id = "in1";
  entry.kind = "conversation";
  entry.conversation_id = "c1";
  entry.name = "Review the login form";
  records::InboxMessage message;
  message.id = "m1";
  message.text = "Check the footer too\nand the header";
  message.created_at = 1000;  // long ago
  message.from.name = "Dana";
  entry.messages.push_back(message);
  views::inbox_badge::replace_inbox_snapshot({{entry}, {}});
  ASSERT_TRUE(open_card("c1"));
  EXPECT_TRUE(shows_in("hover-card-steps.c1", "Read the form"));
  EXPECT_TRUE(shows_in("hover-card-message.m1", "Dana: Check the footer too"));
  const auto step = window->find_text("Ask about the copy");
  const auto held = window->bounds("hover-card-message.m1");
  ASSERT_TRUE(step && held);
  EXPECT_GT(held->top(), step->bounds.bottom());
  views::inbox_badge::replace_inbox_snapshot({});
}

// The card floats well above the list: two soft black layers of 10 %, one 10 down (blur 15, drawn
// in by 3), one 4 down (blur 6, drawn in by 4), in pixels at every zoom.
TEST_F(SidebarHoverCard, TheCardCastsItsTwoLayeredShadow) {
  ASSERT_TRUE(open_card());
  const ui::Hsla black10 = ui::hsla(0, 0, 0, 0.1f);
  const std::vector<ui::BoxShadow> expected = {{{0, 10}, 15, -3, black10}, {{0, 4}, 6, -4, black10}};
  std::optional<std::vector<ui::BoxShadow>> drawn;
  for (const auto& e : window->all())
    if (e.id == "hover-card.c1" && e.style) drawn.emplace(e.style->box_shadows.begin(), e.style->box_shadows.end());
  ASSERT_TRUE(drawn);
  EXPECT_EQ(*drawn, expected);
}

// A tab named by hand and a tab named after its agent (whose own label is only its number).
constexpr const char* kNamedTabsSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false, "children": [],
     "agents": {"working": 2, "idle": 0, "blocked": 0}}]}},
  "conversations": [{"id": "c2", "seat": "claude:work", "agentSessionId": "sess-2", "spaceId": "s1",
                     "title": "Carry out the plan", "activity": "working", "terminalOpen": true, "lastActivityAt": 2,
                     "tab": {"id": "t4", "number": 4, "label": "Build", "labelSource": "name", "pane": 0},
                     "steps": [{"text": "Plan", "done": false}]},
                    {"id": "c3", "seat": "claude:work", "agentSessionId": "sess-3", "spaceId": "s1",
                     "title": "Dark mode for settings", "activity": "working", "terminalOpen": true, "lastActivityAt": 1,
                     "tab": {"id": "t5", "number": 5, "label": "1", "labelSource": "agent", "pane": 0},
                     "steps": [{"text": "Pick the colours", "done": false}]}]
})";

// The card is titled as its row reads: a tab named by hand by its name, a tab named after its
// agent by the agent's title (never the tab's own label); named both ways, the number leads.
TEST_F(SidebarHoverCard, TheTitleLeadsWithTheTabsNumberWhenTabsAreNamedBothWays) {
  window.reset();
  open_agents(kNamedTabsSeed);
  struct Case {
    records::TabNaming naming;
    const char* id;
    const char* title;
    const char* number;
    bool numbered;
  };
  for (const auto& c : {Case{records::TabNaming::Both, "c2", "Build", "4  ", true},
                        Case{records::TabNaming::Agent, "c2", "Build", "4  ", false},
                        Case{records::TabNaming::Both, "c3", "Dark mode for settings", "5  ", true},
                        Case{records::TabNaming::Agent, "c3", "Dark mode for settings", "5  ", false}}) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(static_cast<int>(c.naming)));
    state::set_tab_naming(c.naming);
    view.update(h.app(), [](Sidebar&, ui::Context<Sidebar>& cx) { cx.notify(); });
    ASSERT_TRUE(open_card(c.id));
    const std::string title_id = std::string("hover-card-title.") + c.id;
    EXPECT_TRUE(shows_in(title_id, c.title));
    EXPECT_FALSE(shows_in(title_id, "1"));
    EXPECT_EQ(shows_in(title_id, c.number), c.numbered);
    window->mouse_move({2, 390});
    ASSERT_TRUE(card_gone(c.id));
  }
  state::set_tab_naming(records::TabNaming::Agent);
}

}  // namespace

namespace {

// One agent's context meter, alone in a window.
struct MeterHost {
  static constexpr std::string_view kTypeName = "MeterHost";
  double percent = 0;
  ui::AnyElement render(ui::Window&, ui::Context<MeterHost>& cx) {
    return ui::div().p(ui::px(10)).child(ui::div().id("meter").child(views::ui::render_context_meter(cx.app(), percent)));
  }
};

TEST(SidebarContextMeter, TheLevelColourAndTextFollowThePercentage) {
  views_test::ViewHarness h;
  const views::ui::Look look(h.app());
  enum class Level { Subtle, InProgress, Danger };
  struct Case {
    double percent;
    std::optional<std::string> text;
    float fill;  // of the 14-pixel track
    Level level;
  };
  const Case cases[] = {
      {74.6, std::nullopt, 74.6f, Level::Subtle},
      {75, "75%", 75, Level::InProgress},
      {89.6, "90%", 89.6f, Level::InProgress},
      {90, "90%", 90, Level::Danger},
      {150, "100%", 100, Level::Danger},
      {-5, std::nullopt, 0, Level::Subtle},
      {std::nan(""), std::nullopt, 0, Level::Subtle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    auto [w, v] = h.open<MeterHost>([&](ui::Context<MeterHost>&) { return MeterHost{c.percent}; }, {120, 40});
    std::vector<std::string> texts;
    for (const auto& e : w.all())
      if (!e.text.empty()) texts.push_back(e.text);
    EXPECT_EQ(texts, c.text ? std::vector<std::string>{*c.text} : std::vector<std::string>{});
    // The fill: the box inside the 14-wide track, filled with the level's colour.
    const ui::Hsla colour = c.level == Level::Danger       ? views::ui::hsla(look.c().danger())
                            : c.level == Level::InProgress ? views::ui::hsla(look.c().status_in_progress())
                                                           : views::ui::hsla(look.c().fg_subtle());
    std::optional<float> fill;
    for (const auto& e : w.all())
      if (e.style && e.style->background && e.style->background->color == colour && e.bounds.size.height == 3)
        fill = e.bounds.size.width;
    if (c.fill == 0) {
      EXPECT_TRUE(!fill || *fill == 0);
    } else {
      ASSERT_TRUE(fill);
      EXPECT_NEAR(*fill, 14 * c.fill / 100, 0.01);
    }
  }
}

// A worktree row that holds a single agent shows that agent's card, whose last line says where
// the space lies: its path from the host's home folder.
TEST(SidebarSpaceRowCard, ASingleAgentsRowShowsItsCardWithThePlaceOfItsSpace) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(R"({
    "preferences": {"tabNaming": "auto", "homeDir": "/home/dana"},
    "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
    "spaces": {"w1": {"groups": [], "order": ["s1"], "ungrouped": [
      {"id": "s1", "kind": "worktree", "name": "api", "path": "/home/dana/src/api", "tabCount": 1, "customIcon": false,
       "children": [], "agents": {"working": 1, "idle": 0, "blocked": 0},
       "tabs": [{"id": "t1", "spaceId": "s1", "number": 1, "label": "build", "layout": {"kind": "pane", "paneId": "p1"},
                 "panes": [{"id": "p1", "number": 1, "label": "1", "activity": "working", "conversationId": "c1"}]}]}]}},
    "conversations": [{"id": "c1", "seat": "claude:work", "agentSessionId": "sess-1", "spaceId": "s1", "title": "Fix",
                       "activity": "working", "terminalOpen": true, "lastActivityAt": 1,
                       "steps": [{"text": "Read the code", "done": false, "current": true}]}]
  })"));
  auto [window, view] = h.open<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); },
      {264, 400});
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    const auto& s = view.read(h.app());
    return s.conversations().size() == 1 && s.home_dir && window.find("row.s1").has_value();
  }));
  const auto row = window.bounds("row.s1");
  ASSERT_TRUE(row);
  window.mouse_move({row->left() + 40, row->center().y});
  const bool shown = h.run_until([&] {
    window.draw();
    return window.find("hover-card.c1").has_value();
  }, std::chrono::seconds(3));
  ASSERT_TRUE(shown);
  const auto card = window.bounds("hover-card.c1");
  const auto place = window.find_text("~/src/api");
  ASSERT_TRUE(card && place);
  EXPECT_TRUE(card->contains(place->bounds.center()));
  EXPECT_FALSE(window.find_text("/home/dana/src/api")) << "the card stands in for the path's tooltip";
}

}  // namespace

namespace {

// Without the agent's conversation at hand the row's tooltip names the pane and where its space
// lies, from the host's home folder.
TEST(SidebarSpaceRowCard, ASingleAgentsRowWithoutItsConversationNamesThePaneAndThePlace) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(R"({
    "preferences": {"tabNaming": "auto", "homeDir": "/home/dana"},
    "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
    "spaces": {"w1": {"groups": [], "order": ["s1"], "ungrouped": [
      {"id": "s1", "kind": "worktree", "name": "api", "path": "/home/dana/src/api", "tabCount": 1, "customIcon": false,
       "children": [], "agents": {"working": 1, "idle": 0, "blocked": 0},
       "tabs": [{"id": "t1", "spaceId": "s1", "number": 1, "label": "build", "layout": {"kind": "pane", "paneId": "p1"},
                 "panes": [{"id": "p1", "number": 1, "label": "1", "activity": "working", "tool": "coder",
                            "title": "fixing the build", "conversationId": "c-elsewhere"}]}]}]}}
  })"));
  auto [window, view] = h.open<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); },
      {264, 400});
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return view.read(h.app()).home_dir && window.find("row.s1").has_value();
  }));
  const auto row = window.bounds("row.s1");
  ASSERT_TRUE(row);
  window.mouse_move({row->left() + 60, row->center().y});
  EXPECT_TRUE(h.run_until([&] {
    window.draw();
    return window.find_text("fixing the build \u00b7 ~/src/api").has_value();
  }, std::chrono::seconds(5)));
  EXPECT_FALSE(window.find_text("/home/dana/src/api"));
}

}  // namespace

namespace {

// Switching to another workspace shows none of the left one's agents while the new listing is on
// its way (the tab bar and the agents list filter the host's agents by the spaces shown).
TEST(SidebarScopeSwitch, TheLeftWorkspacesAgentsAreNotShownWhileTheNewListingIsOnItsWay) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(R"({
    "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}, {"id": "w2", "name": "Other", "spaceCount": 0}],
    "spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
      {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false, "children": [],
       "agents": {"working": 1, "idle": 0, "blocked": 0}}]}, "w2": {"groups": [], "order": [], "ungrouped": []}},
    "conversations": [{"id": "c1", "seat": "claude:work", "agentSessionId": "sess-1", "spaceId": "s1",
                       "title": "Review the login form", "activity": "working", "terminalOpen": true,
                       "lastActivityAt": 1, "steps": []}]
  })"));
  std::atomic<bool> switched{false};
  const std::string w1_listing = R"({"groups": [], "order": [], "ungrouped": [{"id": "s1", "kind": "folder",
    "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false, "children": [],
    "agents": {"working": 1, "idle": 0, "blocked": 0}}]})";
  h.host.route("GET", "/api/spaces", [&](const test_support::Request& r) {
    // Only once the switch is made is w2's listing held: before it, the sidebar reads it beside
    // the shown workspace's, as one of the others, and that answer comes at once.
    if (r.query_value("workspace") == "w2") {
      auto listing = test_support::Response::json(R"({"groups": [], "order": [], "ungrouped": []})");
      listing.held = switched.load();
      return listing;
    }
    return test_support::Response::json(w1_listing);
  });
  auto [window, view] = h.open<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); });
  ASSERT_TRUE(h.run_until([&] { return view.read(h.app()).has_space_listing() && view.read(h.app()).collect_shown_agents().size() == 1; }));
  switched = true;
  view.update(h.app(), [](Sidebar& s, ui::Context<Sidebar>& cx) { s.switch_workspace("w2", cx); });
  EXPECT_TRUE(view.read(h.app()).collect_shown_agents().empty());
  // The held listings are let go as they come, until the new one is shown.
  ASSERT_TRUE(h.run_until([&] {
    (void)h.host.release_held();
    return view.read(h.app()).has_space_listing();
  }));
  EXPECT_TRUE(view.read(h.app()).collect_shown_agents().empty());
}

}  // namespace
