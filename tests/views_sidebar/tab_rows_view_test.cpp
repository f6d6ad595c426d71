// The rows under a space in a window: a split tab with its caret and pane rows, a tab with one
// pane, a conversation's row, their clicks, menus and the host calls they make.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/clock.hpp"
#include "json/json.hpp"
#include "state/changes/changes.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/blocks/look.hpp"
#include "views/menu/page_link.hpp"
#include "views/common/inbox_badge/inbox_badge.hpp"
#include "views/sidebar/drag_payload.hpp"
#include "views/sidebar/sidebar.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace tab_rows_view_test {

namespace {

using namespace std::chrono_literals;
using test_support::Request;
using test_support::Response;
using views::sidebar::Sidebar;

// Space "api" holds a split tab (a shell and a working agent), a plain terminal tab numbered 1
// listed after it, and a tab whose pane shows a conversation the host lists (with two requests).
constexpr const char* kSeed = R"({
  "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
  "spaces": {"w1": {"groups": [], "order": ["s1"], "ungrouped": [
    {"id": "s1", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 3, "customIcon": false, "children": [],
     "agents": {"working": 1, "idle": 1, "blocked": 0},
     "tabs": [
       {"id": "t2", "spaceId": "s1", "number": 2, "label": "split work", "labelSource": "name", "layout": {"kind": "split",
          "id": "x", "direction": "right", "ratio": 0.5,
          "first": {"kind": "split", "id": "y", "direction": "down", "ratio": 0.5,
                    "first": {"kind": "pane", "paneId": "p3"}, "second": {"kind": "pane", "paneId": "gone"}},
          "second": {"kind": "pane", "paneId": "p2"}},
        "panes": [{"id": "p2", "number": 1, "label": "shell", "name": "shell"},
                  {"id": "p3", "number": 2, "label": "coder", "tool": "coder", "activity": "working", "title": "fixing"}]},
       {"id": "t1", "spaceId": "s1", "number": 1, "label": "Tab 1", "labelSource": "number",
        "layout": {"kind": "pane", "paneId": "p1"}, "panes": [{"id": "p1", "number": 1, "label": "zsh"}]},
       {"id": "t3", "spaceId": "s1", "number": 3, "label": "review", "labelSource": "name",
        "layout": {"kind": "pane", "paneId": "p4"},
        "panes": [{"id": "p4", "number": 1, "label": "review", "conversationId": "c1", "activity": "idle"}]}]}]}},
  "conversations": [{"id": "c1", "seat": "claude:work", "agentSessionId": "sess-1", "spaceId": "s1", "title": "Review",
                     "activity": "idle", "terminalOpen": true, "lastActivityAt": 1, "contextPercent": 82,
                     "tab": {"id": "t3", "number": 3, "label": "review", "labelSource": "name", "pane": 1},
                     "steps": [{"text": "read", "done": true}, {"text": "write", "done": false, "current": true}],
                     "pullRequests": [{"url": "https://github.com/acme/api/pull/100", "number": 100},
                                      {"url": "https://github.com/acme/api/pull/101", "number": 101}]}],
  "discovery": {"w1": {"config": {"roots": ["/src"], "depth": 2, "mode": "both", "hidden": []},
    "roots": [{"path": "/src", "status": "ok", "truncated": true, "repositories": 3}],
    "repositories": [
      {"name": "api", "path": "/src/api", "root": "/src", "spaceId": "s1", "hidden": false, "worktrees": []},
      {"name": "tools", "path": "/src/tools", "branch": "main", "root": "/src", "hidden": false,
       "worktrees": [{"path": "/src/tools-fix", "branch": "fix/flaky"}]},
      {"name": "old", "path": "/src/old", "root": "/src", "hidden": true, "worktrees": []}]}}
})";

// The events the sidebar emitted, in order.
struct Events {
  std::vector<views::sidebar::event::OpenSpace> opens() const {
    std::vector<views::sidebar::event::OpenSpace> out;
    for (const auto& e : seen)
      if (const auto* o = std::get_if<views::sidebar::event::OpenSpace>(&e.event)) out.push_back(*o);
    return out;
  }
  std::vector<views::sidebar::SidebarEvent> seen;
};

class Frame {
 public:
  static constexpr std::string_view kTypeName = "TabRowsFrame";
  explicit Frame(ui::View<Sidebar> s) : sidebar_(std::move(s)) {}
  // The sidebar column's width; a test narrowing it puts it back.
  inline static float column_width = 264;
  ui::AnyElement render(ui::Window&, ui::Context<Frame>& cx) {
    const auto colors = theme::get_or_build_current(cx.app());
    // The sidebar's column of the window, with room beside it for menus and dialogs.
    return ui::div().size_full().flex_row().bg(theme::to_ui(colors->app())).child(
        ui::div().w(ui::px(column_width)).h_full().flex_none().bg(theme::to_ui(colors->panel())).child(ui::AnyView(sidebar_)));
  }

 private:
  ui::View<Sidebar> sidebar_;
};

class SidebarTabRows : public ::testing::Test {
 protected:
  SidebarTabRows() {
    EXPECT_TRUE(h.host.seed(kSeed));
    sidebar = h.app().new_view<Sidebar>([&](ui::Context<Sidebar>& cx) {
      return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx);
    });
    events = {};
    heard.emplace(h.app(), sidebar, events.seen);
    window.emplace(h.t.open_any({720, 640}, [&](ui::Window& win, ui::App& app) {
      auto frame = app.new_view<Frame>([&](ui::Context<Frame>&) { return Frame(sidebar); });
      root = ui::kit::make_root(win, app, ui::AnyView(frame));
      return ui::AnyView(*root);
    }));
    EXPECT_TRUE(h.run_until([&] {
      w().draw();
      return !sidebar.read(h.app()).conversations().empty() && w().find("conversation.c1").has_value();
    }));
  }
  ui::harness::TestWindow& w() { return *window; }
  // Whether a menu is open: its rows are on screen.
  bool menu_open() {
    for (const auto& e : w().all())
      if (e.id.starts_with("menu-row-")) return true;
    return false;
  }
  float top_of(const std::string& id) {
    auto b = w().bounds(id);
    EXPECT_TRUE(b) << id;
    return b ? b->top() : -1;
  }
  void right_click(const std::string& id) {
    auto b = w().bounds(id);
    ASSERT_TRUE(b) << id;
    w().click(b->center(), ui::MouseButton::Right);
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return menu_open(); })) << id;
  }
  void pick(const std::string& label) {
    auto entry = w().find_text(label);
    ASSERT_TRUE(entry) << label;
    w().click(entry->bounds.center());
    ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !menu_open(); })) << label;
  }
  void save(const std::string& name) {
    for (auto kind : {records::ThemeMode::Kind::Dark, records::ThemeMode::Kind::Light}) {
      h.show_theme(w(), kind);
      (void)w().save_png(std::string(VASDEL_BINARY_DIR "/views-sidebar-") + name +
                         (kind == records::ThemeMode::Kind::Dark ? "-dark.png" : "-light.png"));
    }
  }

  views_test::ViewHarness h;
  ui::View<Sidebar> sidebar;
  Events events;
  std::optional<test_support::EventRecorder<views::sidebar::SidebarEvent>> heard;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<ui::kit::Root>> root;
};

TEST_F(SidebarTabRows, TabsByNumberSplitTabsUnfoldAndRowsOpenTheirTabAndPane) {
  // By number: the terminal tab 1, the split tab 2, the conversation's tab 3; the split tab is
  // folded, with its caret and the working pane's badge.
  EXPECT_LT(top_of("tab.t1"), top_of("tab.t2"));
  EXPECT_LT(top_of("tab.t2"), top_of("conversation.c1"));
  EXPECT_TRUE(w().find("caret.tab.t2"));
  EXPECT_FALSE(w().find("pane.p2"));
  // The conversation's row shows its step count and its context meter's level.
  EXPECT_TRUE(w().find_text("1/2"));
  EXPECT_TRUE(w().find_text("82%"));

  // The caret unfolds the panes (and only folds: the row does not open); twice folds them again.
  ASSERT_TRUE(w().click("caret.tab.t2"));
  ASSERT_TRUE(h.run_until_shown(w(), "pane.p2"));
  EXPECT_TRUE(w().find("pane.p2"));
  EXPECT_TRUE(w().find("pane.p3"));
  EXPECT_TRUE(w().find("glyph.pane.p3"));
  EXPECT_TRUE(w().find_text("fixing"));
  // The pane rows follow the split's layout, not the order the host listed the panes in; a layout
  // pane the host does not list leaves no gap.
  EXPECT_LT(top_of("pane.p3"), top_of("pane.p2"));
  EXPECT_NEAR(top_of("pane.p2") - top_of("pane.p3"), w().bounds("pane.p3")->size.height, 4.0f);
  EXPECT_TRUE(events.opens().empty());
  EXPECT_EQ(sidebar.read(h.app()).folds().open_folders, (std::vector<std::string>{"tab.t2"}));
  save("tab-rows");

  // Resting on the split tab shows its layout in miniature.
  const auto row = w().bounds("tab.t2");
  ASSERT_TRUE(row);
  w().mouse_move({1, 1});  // the caret's press closed the row's tooltip until the pointer left it
  w().mouse_move({row->origin.x + 40, row->center().y});
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("layout-preview-panes").has_value();
  }));
  const auto mini = w().bounds("layout-preview-panes");
  EXPECT_TRUE(w().find_text("split work"));
  // The shell's tile holds the right half (the sidebar's own "shell" row lies elsewhere).
  const auto shells = w().find_all_text("shell");
  const auto shell = std::ranges::find_if(shells, [&](const auto& e) {
    return mini->contains(e.bounds.center()) && e.bounds.origin.x >= mini->origin.x + mini->size.width / 2;
  });
  EXPECT_NE(shell, shells.end());
  save("tab-layout-preview");
  w().mouse_move({1, 1});
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return !w().find("layout-preview-panes").has_value();
  }));

  // A pane row opens its tab at that pane; the split tab is then selected and shows no caret.
  ASSERT_TRUE(w().click("pane.p3"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !events.opens().empty(); }));
  auto opens = events.opens();
  ASSERT_EQ(opens.size(), 1u);
  // The request carries the listed space itself, so the root view has its name and folder.
  EXPECT_EQ(opens[0].space.id, "s1");
  EXPECT_EQ(opens[0].space.name, "api");
  EXPECT_EQ(opens[0].space.path, "/src/api");
  EXPECT_FALSE(opens[0].canvas);
  EXPECT_EQ(opens[0].tab, std::optional<std::string>("t2"));
  EXPECT_EQ(opens[0].pane, std::optional<std::string>("p3"));
  EXPECT_FALSE(w().find("caret.tab.t2"));
  save("tab-rows-selected");

  // The single-pane tab row passes no pane; the conversation's row passes its conversation.
  ASSERT_TRUE(w().click("tab.t1"));
  ASSERT_TRUE(w().click("conversation.c1"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return events.opens().size() >= 3; }));
  opens = events.opens();
  ASSERT_EQ(opens.size(), 3u);
  EXPECT_EQ(opens[1].tab, std::optional<std::string>("t1"));
  EXPECT_EQ(opens[1].pane, std::nullopt);
  EXPECT_EQ(opens[2].tab, std::nullopt) << "the workbench finds the conversation's pane itself";
  EXPECT_EQ(opens[2].conversation, std::optional<std::string>("c1"));
  // No longer selected, the split tab is unfolded as the user left it.
  EXPECT_TRUE(w().find("caret.tab.t2"));
  EXPECT_TRUE(w().find("pane.p2"));
}

TEST_F(SidebarTabRows, ATabsPaneListFollowsItsLayoutAndSkipsWhatItDoesNotList) {
  // The split tab's layout names p3, a pane it does not list, then p2: its pane list keeps the
  // label and one row for each listed pane of the layout, with no row for the missing one.
  const auto& spaces = sidebar.read(h.app()).space_listing();
  ASSERT_TRUE(spaces);
  const records::TabSummary* split = nullptr;
  for (const auto& space : spaces->ungrouped)
    for (const auto& tab : space.tabs)
      if (tab.id == "t2") split = &tab;
  ASSERT_NE(split, nullptr);
  const auto tab = *split;
  sidebar.update(h.app(), [&](Sidebar& s, ui::Context<Sidebar>& cx) {
    const auto list = s.tab_pane_list(cx, tab, std::string("p2"));
    EXPECT_EQ(list.label, "split work");
    EXPECT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(s.tab_pane_list(cx, tab, std::nullopt).rows.size(), 2u);
  });
}

// A pane row drags as a link to its tab at that pane (what the app tab strip opens where it is
// dropped); a tab row drags as the tab itself, to be reordered among its space's tabs.
TEST_F(SidebarTabRows, APaneRowDragsAsALinkToItsTabAtThatPane) {
  ASSERT_TRUE(w().click("caret.tab.t2"));
  ASSERT_TRUE(h.run_until_shown(w(), "pane.p2"));
  struct Case {
    const char* row;
    std::optional<views::sidebar::TabPaneRef> link;  // none: the row drags as a sidebar tab
  };
  const Case cases[] = {
      {"pane.p3", views::sidebar::TabPaneRef{"s1", "t2", "p3"}},
      {"pane.p2", views::sidebar::TabPaneRef{"s1", "t2", "p2"}},
      {"tab.t1", std::nullopt},
  };
  auto& win = w().window();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    w().draw();
    const auto row = w().bounds(c.row);
    ASSERT_TRUE(row);
    const ui::Point from{row->left() + 40, row->center().y};
    w().mouse_move(from);
    w().mouse_down(from);
    w().mouse_move({from.x + 30, from.y + 30}, ui::MouseButton::Left);
    ASSERT_TRUE(win.has_active_drag());
    if (c.link) {
      const auto* link = win.active_drag<views::sidebar::TabPaneRef>();
      ASSERT_NE(link, nullptr);
      EXPECT_EQ(*link, *c.link);
    } else {
      const auto* item = win.active_drag<views::sidebar::SidebarDrag>();
      ASSERT_NE(item, nullptr);
      EXPECT_TRUE(std::holds_alternative<views::sidebar::drag::Tab>(item->item));
    }
    w().mouse_up({1, 1});
    EXPECT_FALSE(win.has_active_drag());
  }
}

// A row under a space, at any depth of its tree, is as wide as the list: its hover and its
// selection fill the width of the space's own row, and a press anywhere along it is the row's.
TEST_F(SidebarTabRows, RowsUnderASpaceSpanTheListsWidth) {
  ASSERT_TRUE(w().click("caret.tab.t2"));
  ASSERT_TRUE(h.run_until_shown(w(), "pane.p2"));
  const auto space = w().bounds("row.s1");
  ASSERT_TRUE(space);
  for (const std::string id : {"tab.t1", "tab.t2", "pane.p3", "pane.p2", "conversation.c1"}) {
    std::size_t seen = 0;
    for (const auto& e : w().all()) {
      if (e.id != id) continue;
      ++seen;
      EXPECT_NEAR(e.bounds.right(), space->right(), 1.0f) << id;
      EXPECT_GT(e.bounds.left(), space->left()) << id;
    }
    EXPECT_GT(seen, 0u) << id;
  }
  // Pressed at its far end, well past its title, the terminal tab's row opens that tab.
  const auto tab = w().bounds("tab.t1");
  ASSERT_TRUE(tab);
  w().click(ui::Point{space->right() - 6, tab->center().y});
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !events.opens().empty(); }));
  const auto opens = events.opens();
  EXPECT_EQ(opens.back().tab, std::optional<std::string>("t1"));
}

// The disc behind a row's status badge is painted in the sidebar's own background, so that the
// badge cuts the glyph out of the row rather than sitting on a patch of another colour.
TEST_F(SidebarTabRows, ABadgeDiscMatchesTheSidebarUnderIt) {
  const auto sidebar_box = w().find("sidebar");
  ASSERT_TRUE(sidebar_box && sidebar_box->style && sidebar_box->style->background);
  const ui::Hsla background = sidebar_box->style->background->color;
  const auto row = w().bounds("tab.t2");
  ASSERT_TRUE(row);
  const float disc = 11 * theme::ui_zoom_factor(h.app());
  std::vector<ui::Hsla> discs;
  for (const auto& e : w().all())
    if (row->contains(e.bounds.center()) && e.bounds.size.width == disc && e.bounds.size.height == disc && e.style &&
        e.style->background)
      discs.push_back(e.style->background->color);
  ASSERT_EQ(discs.size(), 1u);
  EXPECT_EQ(discs[0].alpha(1), background);
}

// So does the badge of a worktree row that stands for one agent.
TEST(SidebarSpaceRowBadge, ASingleAgentsRowHasItsBadgeOnTheSidebarsBackground) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(R"({
    "workspaces": [{"id": "w1", "name": "Main", "spaceCount": 1}],
    "spaces": {"w1": {"groups": [], "order": ["s1"], "ungrouped": [
      {"id": "s1", "kind": "worktree", "name": "api", "path": "/home/dana/src/api", "tabCount": 1, "customIcon": false,
       "children": [], "agents": {"working": 1, "idle": 0, "blocked": 0},
       "tabs": [{"id": "t1", "spaceId": "s1", "number": 1, "label": "build", "layout": {"kind": "pane", "paneId": "p1"},
                 "panes": [{"id": "p1", "number": 1, "label": "1", "activity": "working", "conversationId": "c1"}]}]}]}},
    "conversations": [{"id": "c1", "seat": "claude:work", "agentSessionId": "sess-1", "spaceId": "s1", "title": "Fix",
                       "activity": "working", "terminalOpen": true, "lastActivityAt": 1, "steps": []}]
  })"));
  auto [window, view] = h.open<Sidebar>(
      [&](ui::Context<Sidebar>& cx) { return Sidebar(views::host_api(h.app()), std::string("w1"), false, cx); },
      {264, 400});
  ASSERT_TRUE(h.run_until([&] {
    window.draw();
    return view.read(h.app()).conversations().size() == 1 && window.find("row.s1").has_value();
  }));
  window.draw();
  const auto sidebar_box = window.find("sidebar");
  ASSERT_TRUE(sidebar_box && sidebar_box->style && sidebar_box->style->background);
  const auto row = window.bounds("row.s1");
  ASSERT_TRUE(row);
  const float disc = 11 * theme::ui_zoom_factor(h.app());
  std::vector<ui::Hsla> discs;
  for (const auto& e : window.all())
    if (row->contains(e.bounds.center()) && e.bounds.size.width == disc && e.bounds.size.height == disc && e.style &&
        e.style->background)
      discs.push_back(e.style->background->color);
  ASSERT_EQ(discs.size(), 1u);
  EXPECT_EQ(discs[0].alpha(1), sidebar_box->style->background->color);
}

// The logo of a conversation's row tells, on hover, which agent it is and what it is doing.
TEST_F(SidebarTabRows, AConversationsLogoNamesItsAgentAndItsStatus) {
  const auto glyph = w().bounds("glyph.conversation.c1");
  ASSERT_TRUE(glyph);
  w().mouse_move(glyph->center());
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Claude Code \u00b7 claude:work").has_value();
  }));
  const auto phrase = w().find_text("Idle");
  ASSERT_TRUE(phrase);
  EXPECT_GT(phrase->bounds.top(), glyph->bottom());
  // The sidebar's hint card: the name, then a rule in the menu's line colour, then the status.
  const auto name = w().find_text("Claude Code \u00b7 claude:work");
  const auto rule_colour = views::ui::hsla(views::ui::Look(h.app()).c().menu_line());
  EXPECT_TRUE(std::ranges::any_of(w().all(), [&](const ui::harness::FoundElement& e) {
    return e.bounds.size.height == 1 && e.bounds.top() >= name->bounds.bottom() &&
           e.bounds.bottom() <= phrase->bounds.top() && e.style && e.style->background &&
           e.style->background->color == rule_colour;
  }));

  // Over the row, its "+" offers what can be started in the conversation's space.
  const auto row = w().bounds("conversation.c1");
  ASSERT_TRUE(row);
  w().mouse_move(row->center());
  w().draw();
  ASSERT_TRUE(w().click("create-in-conversation.c1"));
  ASSERT_TRUE(h.run_until([&] { w().draw(); return w().find("menu-row-New conversation").has_value(); }));
  EXPECT_TRUE(w().find("menu-row-New terminal"));
  EXPECT_GE(top_of("menu-row-New conversation"), w().bounds("create-in-conversation.c1")->bottom() + 4);
  EXPECT_TRUE(events.opens().empty());
  ASSERT_TRUE(w().key("escape"));

  // A pane's agent glyph says the same about the pane's tool and activity.
  w().mouse_move({5, 5});
  ASSERT_TRUE(w().click("caret.tab.t2"));
  ASSERT_TRUE(h.run_until([&] { w().draw(); return w().find("glyph.pane.p3").has_value(); }));
  const auto pane_glyph = w().bounds("glyph.pane.p3");
  w().mouse_move(pane_glyph->center());
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Working").has_value();
  }));
  save("pane-glyph-tooltip");
}

// A conversation's row: its label, then its context meter and step count, all inside the row.
TEST_F(SidebarTabRows, AConversationsCountAndMeterFollowItsLabel) {
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find_text("1/2") && w().find_text("review"); }));
  const auto row = w().bounds("conversation.c1");
  ASSERT_TRUE(row);
  std::optional<ui::Bounds> label, count;
  for (const auto& e : w().all()) {
    if (!row->contains(e.bounds.center())) continue;
    if (e.text == "review") label = e.bounds;
    if (e.text == "1/2") count = e.bounds;
  }
  ASSERT_TRUE(label && count);
  EXPECT_LE(label->right(), count->left());
  EXPECT_LE(count->right(), row->right() + 0.5f);
  save("conversation-chips");
}

// A nested pane row of a conversation with a context meter, a step count and request badges:
// those share at most 45 % of the row, so the agent's name keeps the rest of a narrow row.
TEST_F(SidebarTabRows, ANestedConversationRowKeepsRoomForItsName) {
  std::string text = json::write_compact(json::parse(*h.host.records_text("spaces")).value());
  const std::string coder = R"("id":"p3","number":2,"label":"coder")";
  const auto at = text.find(coder);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + coder.size(), R"(,"conversationId":"c1")");
  const std::string review = R"("label":"review","conversationId":"c1")";
  const auto was = text.find(review);
  ASSERT_NE(was, std::string::npos) << text;
  text.replace(was, review.size(), R"("label":"review")");
  h.host.set_records("spaces", text);
  auto conversations = json::parse(*h.host.records_text("conversations")).value();
  for (auto& c : conversations.as_array()) {
    c.as_object().insert("tab", json::parse(R"({"id": "t2", "number": 2, "label": "split work",
        "labelSource": "name", "pane": 2})").value());
    c.as_object().insert("steps", json::parse(R"([{"text": "a", "done": true}, {"text": "b", "done": true},
        {"text": "c", "done": false, "current": true}, {"text": "d", "done": false}, {"text": "e", "done": false}])").value());
  }
  h.host.set_records("conversations", json::write_compact(conversations));
  sidebar.update(h.app(), [](Sidebar& sb, ui::Context<Sidebar>& cx) { sb.refresh(cx); });
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return sidebar.read(h.app()).conversations().front().tab->id == "t2";
  }));
  ASSERT_TRUE(w().click("caret.tab.t2"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return w().find("conversation.c1") && w().find_text("82%"); }));
  w().draw();
  w().draw();
  const auto row = w().bounds("conversation.c1");
  const auto glyph = w().bounds("glyph.conversation.c1");
  ASSERT_TRUE(row && glyph);
  // The name: the first text after the agent's logo.
  std::optional<ui::harness::FoundElement> name;
  for (const auto& e : w().all()) {
    if (e.text.empty() || !row->contains(e.bounds.center()) || e.bounds.left() < glyph->right()) continue;
    if (!name || e.bounds.left() < name->bounds.left()) name = e;
  }
  ASSERT_TRUE(name);
  // The chips (the meter's "82%" leads them) start at or right of the row's 55 % mark, and the
  // name is more than its "…".
  const auto meter = w().find_text("82%");
  ASSERT_TRUE(meter);
  EXPECT_GE(meter->bounds.left(), row->left() + 0.55f * row->size.width - 1.0f)
      << "chips from " << meter->bounds.left() << " in a row " << row->left() << ".." << row->right();
  EXPECT_LE(name->bounds.right(), meter->bounds.left());
  EXPECT_GT(name->bounds.size.width, 24.0f) << name->text;
  save("nested-conversation-chips");

  // As the sidebar narrows, no chip out of sight keeps room in the row (a chip that does not fit
  // wraps below the box), so the name has the rest.
  struct PutBack {
    ~PutBack() { Frame::column_width = 264; }
  } put_back;
  for (const float column : {264.f, 236.f, 216.f}) {
    SCOPED_TRACE(column);
    Frame::column_width = column;
    w().window().refresh();
    for (int i = 0; i < 3; ++i) w().draw();
    const auto narrow_row = w().bounds("conversation.c1");
    const auto chips = w().bounds("conversation-chips.c1");
    ASSERT_TRUE(narrow_row && chips);
    // The chips sit at the row's right end, the meter first: the box starts where the meter does.
    const auto percent = w().find_text("82%");
    ASSERT_TRUE(percent);
    EXPECT_GE(chips->left(), percent->bounds.left() - 0.5f)
        << "the chips' box holds " << percent->bounds.left() - chips->left() << " px for what is not shown, in a row "
        << narrow_row->size.width << " wide";
  }
}

// In a split tab, a pane showing a conversation is the conversation's row, selected while its tab
// is the active one, whichever pane is current; a plain pane row only with its pane; another tab
// of the same space leaves both unmarked.
TEST_F(SidebarTabRows, AConversationsPaneRowIsSelectedWithItsTab) {
  auto spaces = json::parse(*h.host.records_text("spaces")).value();
  std::string text = json::write_compact(spaces);
  const std::string coder = R"("id":"p3","number":2,"label":"coder")";
  const auto at = text.find(coder);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + coder.size(), R"(,"conversationId":"c1")");
  // The conversation moves there: the tab it was in shows a terminal now.
  const std::string review = R"("label":"review","conversationId":"c1")";
  const auto was = text.find(review);
  ASSERT_NE(was, std::string::npos) << text;
  text.replace(was, review.size(), R"("label":"review")");
  h.host.set_records("spaces", text);
  auto conversations = json::parse(*h.host.records_text("conversations")).value();
  for (auto& c : conversations.as_array())
    c.as_object().insert("tab", json::parse(R"({"id": "t2", "number": 2, "label": "split work",
        "labelSource": "name", "pane": 2})").value());
  h.host.set_records("conversations", json::write_compact(conversations));
  sidebar.update(h.app(), [](Sidebar& sb, ui::Context<Sidebar>& cx) { sb.refresh(cx); });
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return sidebar.read(h.app()).conversations().front().tab->id == "t2";
  }));
  ASSERT_TRUE(w().click("caret.tab.t2"));
  ASSERT_TRUE(h.run_until_shown(w(), "pane.p2"));
  // The space shown, as the root view tells the sidebar.
  sidebar.update(h.app(), [&](Sidebar& sb, ui::Context<Sidebar>& cx) {
    sb.set_shown_location(views::page_location::Space{"s1"}, cx);
  });
  const auto selected = [&](const char* id) {
    w().mouse_move({700, 600});
    w().draw();
    // The row's own box (a tooltip's or a menu's wrapper may carry its id too).
    for (const auto& e : w().all())
      if (e.id == id && e.style && e.style->background) return true;
    return false;
  };
  struct Case {
    std::string tab, pane;
    bool conversation, plain_pane;
  };
  for (const auto& [tab, pane, conversation, plain_pane] :
       std::vector<Case>{{"t2", "p3", true, false}, {"t3", "p4", false, false}, {"t2", "p2", true, true}}) {
    sidebar.update(h.app(), [&](Sidebar& sb, ui::Context<Sidebar>& cx) { sb.set_active_tab(tab, pane, cx); });
    // The selection moves from the rows that had it: wait until the marks are as asked.
    EXPECT_TRUE(h.run_until([&] { return selected("conversation.c1") == conversation && selected("pane.p2") == plain_pane; }))
        << tab << "/" << pane;
  }
}

TEST_F(SidebarTabRows, RowMenusCopyTheTabIdAndCloseThroughTheHost) {
  auto deletes = std::make_shared<std::vector<std::string>>();
  h.host.route("DELETE", "/api/tabs/{id}/panes/{pane}", [deletes](const Request& r) {
    deletes->push_back(r.params.at("id") + "/" + r.params.at("pane"));
    return Response::json(R"({"tab": null})");
  });
  h.host.route("DELETE", "/api/tabs/{id}", [deletes](const Request& r) {
    deletes->push_back(r.params.at("id"));
    return Response::json(R"({"ok": true})");
  });
  ASSERT_TRUE(w().click("caret.tab.t2"));
  ASSERT_TRUE(h.run_until_shown(w(), "pane.p2"));

  // A pane of a split tab: "Open in new tab", the tab's entries, then "Close pane".
  right_click("pane.p2");
  for (const char* label : {"Open in new tab", "Open", "Copy ID", "Close tab", "Close pane"})
    EXPECT_TRUE(w().find("menu-row-" + std::string(label))) << label;
  EXPECT_LT(top_of("menu-row-Close tab"), top_of("menu-row-Close pane"));
  save("pane-menu");
  pick("Copy ID");
  EXPECT_EQ(h.app().clipboard().read_text(), "t2");

  // The idle shell closes at once.
  right_click("pane.p2");
  pick("Close pane");
  ASSERT_TRUE(h.run_until([&] { return deletes->size() == 1; }));
  EXPECT_EQ(deletes->at(0), "t2/p2");

  // The working agent's pane asks first; cancelling sends nothing, confirming closes it.
  right_click("pane.p3");
  pick("Close pane");
  ASSERT_TRUE(w().find_text("Close pane coder?"));
  ASSERT_TRUE(w().click("confirm-cancel"));
  ASSERT_TRUE(h.run_until_drawn(w(), [&] { return !w().find_text("Close pane coder?"); }));
  EXPECT_EQ(deletes->size(), 1u);

  // A tab with one pane has no "Close pane"; its "Close tab" closes it at once.
  right_click("tab.t1");
  EXPECT_TRUE(w().find("menu-row-Close tab"));
  EXPECT_FALSE(w().find("menu-row-Close pane"));
  pick("Close tab");
  ASSERT_TRUE(h.run_until([&] { return deletes->size() == 2; }));
  EXPECT_EQ(deletes->at(1), "t1");

  // "Open in new tab" on the conversation's row opens its pane in a new app tab.
  right_click("conversation.c1");
  pick("Open in new tab");
  const auto& seen = events.seen;
  ASSERT_FALSE(seen.empty());
  const auto* in_new_tab = std::get_if<views::sidebar::event::OpenSpaceInNewTab>(&seen.back().event);
  ASSERT_TRUE(in_new_tab);
  EXPECT_EQ(in_new_tab->pane, std::optional<std::string>("p4"));
}

// In mode "all" a repository lists its worktrees: each labelled by its branch, else by the last
// part of its path; each opens on a click and has the kit's right-click menu named after its row.
TEST_F(SidebarTabRows, DiscoveredWorktreesShowTheirBranchOrFolderWithTheirMenu) {
  h.host.route("GET", "/api/discovery", [](const Request&) {
    return Response::json(R"({"config": {"roots": ["/src"], "depth": 2, "mode": "all", "hidden": []},
      "roots": [{"path": "/src", "status": "ok", "truncated": false, "repositories": 1}],
      "repositories": [{"name": "tools", "path": "/src/tools", "branch": "main", "root": "/src", "hidden": false,
        "worktrees": [{"path": "/src/tools-fix", "branch": "fix/flaky"}, {"path": "/src/app-feature"}]}]})");
  });
  state::changes::bump(state::changes::ChangeTopic::spaces);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("discovered./src/app-feature").has_value();
  }));
  EXPECT_TRUE(w().find_text("fix/flaky"));
  EXPECT_TRUE(w().find_text("app-feature"));
  EXPECT_TRUE(w().find("context-menu-discovered./src/app-feature"));
  right_click("discovered./src/app-feature");
  EXPECT_TRUE(w().find("menu-row-Open"));
  EXPECT_LT(top_of("menu-row-Open"), top_of("menu-row-Copy path"));
  pick("Copy path");
  EXPECT_EQ(h.app().clipboard().read_text(), "/src/app-feature");
}

// The menu of a discovered repository: its entries reach the sidebar, each with its own copy of
// the path; hiding asks for the opposite of the repository's flag.
TEST_F(SidebarTabRows, ADiscoveredRepositorysMenuAsksForTheOppositeFlagAndCopiesThePath) {
  const auto writes = [&] {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method == "POST" && r.target.starts_with("/api/discovery/")) out.push_back(r.target + " " + r.body);
    return out;
  };
  struct Case {
    bool hidden;
    const char* label;
    const char* asks;
  } cases[] = {{false, "Hide", R"(/api/discovery/hide?workspace=w1 {"path":"/src/web","hidden":true})"},
               {true, "Show again", R"(/api/discovery/hide?workspace=w1 {"path":"/src/web","hidden":false})"}};
  for (const auto& c : cases) {
    records::DiscoveredRepository repo;
    repo.path = "/src/web";
    repo.hidden = c.hidden;
    auto entries = Sidebar::build_discovered_menu(repo, sidebar.downgrade());
    repo.path = "changed after";  // each entry keeps its own copy
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].label, "Open");
    EXPECT_EQ(entries[1].label, c.label);
    EXPECT_TRUE(entries[2].is_separator());
    EXPECT_EQ(entries[3].label, "Copy path");
    const std::size_t before = writes().size();
    (*entries[0].on_click)(w().window(), h.app());
    ASSERT_TRUE(h.run_until([&] { return writes().size() == before + 1; }));
    (*entries[1].on_click)(w().window(), h.app());
    ASSERT_TRUE(h.run_until([&] { return writes().size() == before + 2; }));
    const auto seen = writes();
    EXPECT_EQ(seen[before], R"(/api/discovery/open?workspace=w1 {"path":"/src/web"})");
    EXPECT_EQ(seen[before + 1], c.asks);
    (*entries[3].on_click)(w().window(), h.app());
    EXPECT_EQ(h.app().clipboard().read_text(), "/src/web");
  }
}

// Repositories found but all hidden are offered by the toggle alone: the section does not also
// say that none was found.
TEST_F(SidebarTabRows, OnlyHiddenRepositoriesShowTheToggleAndNoEmptyRow) {
  h.host.route("GET", "/api/discovery", [](const Request&) {
    return Response::json(R"({"config": {"roots": ["/src"], "depth": 2, "mode": "both", "hidden": ["/src/a", "/src/b"]},
      "roots": [{"path": "/src", "status": "ok", "truncated": false, "repositories": 2}],
      "repositories": [{"name": "a", "path": "/src/a", "root": "/src", "hidden": true, "worktrees": []},
                       {"name": "b", "path": "/src/b", "root": "/src", "hidden": true, "worktrees": []}]})");
  });
  state::changes::bump(state::changes::ChangeTopic::spaces);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Show 2 hidden").has_value();
  }));
  EXPECT_FALSE(w().find_text("No repository found under the folders yet."));
  ASSERT_TRUE(w().click("discovered-hidden-toggle"));
  EXPECT_TRUE(h.run_until_shown(w(), "discovered./src/b"));
  EXPECT_FALSE(w().find_text("No repository found under the folders yet."));

  // With nothing found at all, it is said.
  h.host.route("GET", "/api/discovery", [](const Request&) {
    return Response::json(R"({"config": {"roots": ["/src"], "depth": 2, "mode": "both", "hidden": []},
      "roots": [{"path": "/src", "status": "ok", "truncated": false, "repositories": 0}], "repositories": []})");
  });
  state::changes::bump(state::changes::ChangeTopic::spaces);
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("No repository found under the folders yet.").has_value();
  }));
  EXPECT_FALSE(w().find("discovered-hidden-toggle"));
}

TEST_F(SidebarTabRows, DiscoveredRepositoriesBecomeSpacesOrHide) {
  // Mode "both": the repository that is not a space yet, the note about the root cut short, and
  // the toggle of the hidden one; "api" is a space already.
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("discovered./src/tools").has_value();
  }));
  EXPECT_FALSE(w().find("discovered./src/api"));
  EXPECT_FALSE(w().find("discovered./src/old"));
  EXPECT_TRUE(w().find_text("/src: the list may be incomplete."));
  ASSERT_TRUE(w().find_text("Show 1 hidden"));
  ASSERT_TRUE(w().click("discovered-hidden-toggle"));
  EXPECT_TRUE(h.run_until_shown(w(), "discovered./src/old"));
  EXPECT_TRUE(w().find_text("Hide the hidden"));
  save("discovered");

  // A click makes the repository a space of the workspace and opens it once it is listed; the
  // workbench shown is asked to refresh first.
  const std::size_t before = events.seen.size();
  ASSERT_TRUE(w().click("discovered./src/tools"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/discovery/open") == 1; }));
  // Every write of the discovery actions, as "METHOD target body", then whether a fresh scan followed.
  const auto discovery_writes = [&] {
    std::vector<std::string> out;
    for (const auto& r : h.host.seen_requests())
      if (r.method == "POST" && r.target.starts_with("/api/discovery/")) out.push_back(r.method + " " + r.target + " " + r.body);
    return out;
  };
  EXPECT_EQ(discovery_writes(),
            (std::vector<std::string>{R"(POST /api/discovery/open?workspace=w1 {"path":"/src/tools"})"}));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/discovery?workspace=w1&fresh=1") >= 1; }));
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return !events.opens().empty();
  }));
  EXPECT_EQ(events.opens().back().space.id.rfind("discovered-", 0), 0u);
  const auto& seen = events.seen;
  EXPECT_TRUE(std::any_of(seen.begin() + static_cast<std::ptrdiff_t>(before), seen.end(), [](const views::sidebar::SidebarEvent& e) {
    return std::holds_alternative<views::sidebar::event::TabsChanged>(e.event);
  }));
  EXPECT_TRUE(w().find_text("tools"));
  EXPECT_FALSE(w().find("discovered./src/tools"));

  // Showing the hidden one again goes through the host and the fresh scan; the row's menu is the
  // kit's right-click menu, named after the row.
  EXPECT_TRUE(w().find("context-menu-discovered./src/old"));
  right_click("discovered./src/old");
  pick("Show again");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return !w().find("discovered-hidden-toggle").has_value();
  }));
  EXPECT_EQ(h.requests_to("POST /api/discovery/hide"), 1u);
  EXPECT_EQ(discovery_writes().back(), R"(POST /api/discovery/hide?workspace=w1 {"path":"/src/old","hidden":false})");

  // A refused change says so and leaves the listing as it was.
  h.host.route("POST", "/api/discovery/hide", [](const Request&) { return Response::error(409, "busy"); });
  right_click("discovered./src/old");
  pick("Hide");
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("Could not hide the repository: busy").has_value();
  }));
  EXPECT_TRUE(w().find("discovered./src/old"));
}

// Messages the host holds for an agent show under its row, right after the step it is on, oldest
// first with their sender and age; one opens in its dialog; they go when the host delivers them.
TEST_F(SidebarTabRows, AConversationsHeldMessagesShowUnderItsCurrentStep) {
  EXPECT_FALSE(w().find("conversation-lines.c1"));
  records::InboxEntry entry;
  entry.id = "inbox-c1";
  entry.kind = "conversation";
  entry.conversation_id = "c1";
  entry.name = "Review";
  entry.delivery = "at-stop";
  const auto now = static_cast<double>(core::unix_millis(core::wall_now()));
  records::InboxMessage later;
  later.id = "m2";
  later.text = "\n  Also   cover the refresh path\nand more";
  later.created_at = now - 5 * 60'000;
  later.from.name = "Reviewer";
  later.from.tool = "codex";
  records::InboxMessage sooner;
  sooner.id = "m1";
  sooner.text = "Rebase on main first";
  sooner.created_at = now - 20 * 60'000;
  entry.messages = {later, sooner};
  views::inbox_badge::inbox_state().entries = {entry};
  h.app().refresh_windows();
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("held-message.m2").has_value();
  }));

  // The step being worked on, then the held messages, then the folded done step.
  EXPECT_GT(top_of("conversation-lines.c1"), top_of("conversation.c1"));
  EXPECT_LT(w().find_text("write")->bounds.top(), top_of("held-message.m1"));
  EXPECT_LT(top_of("held-message.m1"), top_of("held-message.m2"));
  EXPECT_LT(top_of("held-message.m2"), w().find_text("1 done")->bounds.top());
  EXPECT_TRUE(w().find_text("An agent: Rebase on main first"));
  EXPECT_TRUE(w().find_text("Reviewer: Also cover the refresh path"));
  EXPECT_TRUE(w().find_text("20m"));
  EXPECT_TRUE(w().find_text("5m"));
  // The age ends at the row's right edge; the lines stay inside the sidebar's column.
  const auto line = *w().bounds("held-message.m1");
  EXPECT_LE(line.right(), 264.5f);
  EXPECT_NEAR(w().find_text("20m")->bounds.right(), line.right(), 1.5f);
  save("held-messages");

  ASSERT_TRUE(w().click("held-message.m1"));
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find_text("1 of 2 in the queue").has_value();
  }));
  ASSERT_TRUE(w().key("escape"));

  views::inbox_badge::inbox_state().entries.clear();
  h.app().refresh_windows();
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return !w().find("conversation-lines.c1").has_value();
  }));
  EXPECT_TRUE(w().find("conversation.c1"));
}


// A plain tab row shows its pane's glyph and its title, nothing more: the messages the host holds
// for a terminal pane show on that pane in the workbench, while a conversation's row has its badge.
TEST_F(SidebarTabRows, APlainTabRowHoldsOnlyItsGlyphAndTitle) {
  records::InboxEntry conversation;
  conversation.id = "inbox-c1";
  conversation.kind = "conversation";
  conversation.conversation_id = "c1";
  records::InboxEntry terminal;
  terminal.id = "inbox-p1";
  terminal.kind = "pane";
  terminal.pane_id = "p1";
  records::InboxMessage message;
  message.id = "m1";
  message.text = "Rebase on main first";
  conversation.messages = terminal.messages = {message};
  views::inbox_badge::inbox_state().entries = {conversation, terminal};
  h.app().refresh_windows();
  ASSERT_TRUE(h.run_until([&] {
    w().draw();
    return w().find("inbox-indicator-row-c1").has_value() && w().find("tab.t1").has_value();
  }));
  EXPECT_FALSE(w().find("inbox-indicator-tab-t1"));
  views::inbox_badge::inbox_state().entries.clear();
  h.app().refresh_windows();
}

}  // namespace

}  // namespace tab_rows_view_test
