#include <algorithm>
#include <atomic>
#include <map>
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <functional>
#include <future>
#include <cstdlib>
#include <optional>

#include <filesystem>
#include <mutex>

#include <fmt/format.h>
#include <thread>

#include "json/json.hpp"
#include "state/canvas/canvas_prefs.hpp"
#include "state/page_prefs.hpp"
#include "state/tab_naming.hpp"
#include "support/test_folder.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/common/app/app_keys.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/tips.hpp"
#include "views/chat/chat_pool.hpp"
#include "views/context/detail/panel.hpp"
#include "views/file_view/file_drafts.hpp"
#include "views/common/inbox_badge/inbox_badge.hpp"
#include "views/terminal/pane_pool.hpp"
#include "views/pages/space/space_page.hpp"
#include "views/workbench/workbench.hpp"
#include "views/workbench/workbench_keys.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace workbench_test {

namespace {

using test_support::Request;
using test_support::Response;
using views::workbench::Workbench;

// A split of a pane the workbench lists, as its menus and buttons start one.
void split_listed(Workbench& wb, const std::string& tab_id, const std::string& pane_id, records::SplitDirection direction,
                  views::workbench::PaneLaunch launch, ui::Window& window, views::workbench::WorkbenchContext& cx) {
  const auto tab = std::ranges::find(wb.tabs(), tab_id, &records::TabSummary::id);
  ASSERT_NE(tab, wb.tabs().end()) << tab_id;
  const auto pane = std::ranges::find(tab->panes, pane_id, &records::PaneSummary::id);
  ASSERT_NE(pane, tab->panes.end()) << pane_id;
  wb.split_pane(*tab, *pane, direction, launch, window, cx);
}

// Space s1: tab t1 holds an agent pane beside a shell (split s1 to the right, at 0.5); tab t2 one
// shell. Space s2 has no tab.
constexpr const char* kSeed = R"({"tabs": {
  "s1": [
    {"id": "t1", "spaceId": "s1", "number": 1, "name": "Fix login", "label": "Fix login", "labelSource": "name",
     "naming": "agent", "activity": "working",
     "panes": [
       {"id": "p1", "number": 1, "label": "1", "name": "Fix login", "conversationId": "c1", "mode": "terminal",
        "activity": "working", "tool": "claude", "title": "Fix the login redirect"},
       {"id": "p2", "number": 2, "label": "2"}],
     "layout": {"kind": "split", "id": "sp1", "direction": "right", "ratio": 0.5,
                "first": {"kind": "pane", "paneId": "p1"}, "second": {"kind": "pane", "paneId": "p2"}}},
    {"id": "t2", "spaceId": "s1", "number": 2, "label": "2", "labelSource": "number", "naming": "agent",
     "panes": [{"id": "p3", "number": 1, "label": "1"}],
     "layout": {"kind": "pane", "paneId": "p3"}}],
  "s2": []},
 "seats": [{"tool": "codex", "seat": "codex-1", "name": "Codex team"},
           {"tool": "claude", "seat": "claude-work", "email": "dev@acme.example"},
           {"tool": "claude", "seat": "claude-home", "email": "home@acme.example"}],
 "conversation-state": {"c1": {"context": {"conversationId": "c1", "tool": "claude", "seat": "claude-work",
   "account": {"email": "dev@acme.example"}, "model": {"name": "Opus 4"},
   "context": {"usedPercent": 81}, "limits": {"fiveHour": {"usedPercent": 20}}, "costUsd": 2.25}}}})";

records::SpaceSummary space(std::string id, std::string name) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.path = "/home/dana/src/" + s.name;
  return s;
}

// The pane p1's conversation, waiting for the user.
records::ConversationSummary waiting_conversation() {
  records::ConversationSummary c;
  c.id = "c1";
  c.space_id = "s1";
  c.activity = records::AgentActivity::Blocked;
  c.terminal_open = true;
  return c;
}

// A page the window keeps between frames, as the app keeps the page it shows: drawn again only
// when the page itself changes.
struct KeptPage {
  static constexpr std::string_view kTypeName = "KeptPage";
  ui::AnyView page;
  ui::AnyElement render(ui::Window&, ui::Context<KeptPage>&) { return ui::AnyElement(ui::cached(page)); }
};

class WorkbenchScreen : public ::testing::Test {
 protected:
  WorkbenchScreen() { EXPECT_TRUE(h.host.seed(kSeed)); }

  void open(std::string space_id = "s1", std::optional<std::string> tab = std::nullopt) {
    // Under the kit's root, as in the app: the window's dialogs and notifications are its.
    auto rooted = h.open_in_root<Workbench>(
        [&](views::workbench::WorkbenchContext& cx) {
          Workbench::Start start{space(space_id, "webapp"), {{"root", "product"}}, std::move(tab), {}, {}};
          return Workbench(views::host_api(h.app()), std::move(start), cx);
        },
        {1000, 640});
    view.emplace(rooted.view);
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    ASSERT_TRUE(h.run_until([&] { return bench().tabs_answered(); }));
    window->draw();
  }

  // The same, the workbench kept between frames as the app's window keeps its page.
  void open_kept() {
    auto rooted = h.open_in_root<KeptPage>(
        [&](ui::Context<KeptPage>& cx) {
          view.emplace(cx.app().new_view<Workbench>([&](views::workbench::WorkbenchContext& wcx) {
            Workbench::Start start{space("s1", "webapp"), {{"root", "product"}}, std::nullopt, {}, {}};
            return Workbench(views::host_api(h.app()), std::move(start), wcx);
          }));
          return KeptPage{ui::AnyView(*view)};
        },
        {1000, 640});
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    ASSERT_TRUE(h.run_until([&] { return bench().tabs_answered(); }));
    window->draw();
  }

  const Workbench& bench() { return view->read(h.app()); }
  // Whether the active pane's terminal (the agent's for "p1", a shell's otherwise) holds the keyboard.
  bool active_terminal_focused() {
    const auto& pane = *bench().active_pane();
    const auto* pooled = views::terminal::pool_for(window->window(), h.app())
                             ->find(pane == "p1" ? "agent:c1" : "shell:" + pane);
    return pooled && pooled->terminal() &&
           pooled->terminal()->read(h.app()).focus_handle().is_focused(window->window());
  }
  template <typename F>
  void act(F f) {
    view->update(h.app(), [&](Workbench& wb, views::workbench::WorkbenchContext& cx) { f(wb, window->window(), cx); });
    window->draw();
  }
  ui::Bounds bounds(const std::string& id) {
    auto b = window->bounds(id);
    EXPECT_TRUE(b) << id;
    return b.value_or(ui::Bounds{});
  }
  ui::Point centre(const std::string& id) {
    auto b = bounds(id);
    return {b.left() + b.size.width / 2, b.top() + b.size.height / 2};
  }
  bool settle(const std::function<bool()>& done) {
    return h.run_until_drawn(*window, done);
  }
  std::vector<std::string> notices() { return views_test::notice_messages(root->read(h.app())); }
  // Hands each event the workbench emits to `on_event` while the returned watch lives.
  struct EventWatch {
    ui::View<int> listener;
    ui::Subscription subscription;
  };
  EventWatch watch_events(std::function<void(const views::workbench::WorkbenchEvent&)> on_event) {
    auto listener = h.app().new_view<int>([](auto&) { return 0; });
    auto subscription = listener.update(h.app(), [&](int&, ui::Context<int>& cx) {
      return cx.template subscribe<views::workbench::WorkbenchEvent>(
          *view, [on_event = std::move(on_event)](int&, auto&, const views::workbench::WorkbenchEvent& e, auto&) {
            on_event(e);
          });
    });
    return {std::move(listener), std::move(subscription)};
  }
  // Closes the notices on screen, which lie over the pane headers' right ends for a while.
  void dismiss_notices() {
    root->update(h.app(), [&](ui::kit::Root& r, auto& cx) {
      std::vector<std::string> ids;
      for (const auto& n : r.notifications()) ids.push_back(n.id);
      for (const auto& id : ids) r.dismiss_notification(id, cx);
    });
    window->draw();
  }
  std::string stored_tabs() { return h.host.records_text("tabs").value_or(""); }
  void save(const std::string& name) {
    (void)window->save_png(std::string(VASDEL_BINARY_DIR) + "/views-workbench-" + name + ".png");
  }
  void light() { h.show_theme(*window, records::ThemeMode::Kind::Light); }

  // A space kept on its canvas by another test must not open this screen's spaces on theirs.
  const test_support::AppDataFolder screen_data_{"vasdel-workbench-screen", "workbench-screen"};
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<Workbench>> view;
  std::optional<ui::View<ui::kit::Root>> root;
};

TEST_F(WorkbenchScreen, ShowsTheHostsTabsAndLaysTheActiveTabOutBySplit) {
  open();
  EXPECT_EQ(bench().active_tab(), "t1");
  EXPECT_EQ(bench().active_pane(), "p1");
  // Tab chips in the host's order, the named tab by its name.
  EXPECT_LT(bounds("tab.t1").left(), bounds("tab.t2").left());
  EXPECT_TRUE(window->find_text("Fix login"));
  // The split puts p1 left of p2, half each, with the divider on the boundary.
  const auto grid = bounds("pane-grid");
  const auto p1 = bounds("pane.p1"), p2 = bounds("pane.p2");
  EXPECT_NEAR(p1.size.width, grid.size.width / 2, 1.0);
  EXPECT_NEAR(p2.left(), p1.right(), 1.0);
  EXPECT_NEAR(p1.size.height, grid.size.height, 1.0);
  const auto divider = bounds("divider.sp1");
  EXPECT_NEAR(divider.left() + divider.size.width / 2, p1.right(), 1.0);
  // Headers: the agent pane by its name and agent title, the shell by its label; the breadcrumb
  // goes down to the pane.
  EXPECT_TRUE(window->find("pane-header-p1"));
  EXPECT_TRUE(window->find_text("Fix the login redirect"));
  EXPECT_TRUE(window->find("pane-glyph-p1"));
  EXPECT_TRUE(window->find_text("product"));
  EXPECT_TRUE(window->find("crumb-3"));
  save("split-dark");
  light();
  save("split-light");
}

TEST_F(WorkbenchScreen, TabsSwitchAndPanesTakeTheFocusByClickAndKey) {
  open();
  ASSERT_TRUE(window->click("pane.p2"));
  EXPECT_EQ(bench().active_pane(), "p2");
  ASSERT_TRUE(window->click("tab.t2"));
  EXPECT_EQ(bench().active_tab(), "t2");
  EXPECT_EQ(bench().active_pane(), "p3");
  EXPECT_FALSE(window->find("pane-header-p3"));  // one pane: no header
  EXPECT_FALSE(window->find("pane.p1"));
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.select_tab_by_offset(1, cx); });
  EXPECT_EQ(bench().active_tab(), "t1");
  EXPECT_EQ(bench().active_pane(), "p1");  // the tab's first pane
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.focus_pane_by_offset(1, cx); });
  EXPECT_EQ(bench().active_pane(), "p2");
}

// Alone in its tab a pane's split buttons float over its corner, drawn after its content: the
// content never covers them.
TEST_F(WorkbenchScreen, ALonePanesButtonsAreDrawnOverItsContent) {
  open();
  ASSERT_TRUE(window->click("tab.t2"));
  window->mouse_move(centre("pane.p3"));
  ASSERT_TRUE(settle([&] { return window->find("split-right-p3").has_value(); }));
  const auto elements = window->all();
  const auto at = [&](const std::string& id) {
    return std::ranges::find_if(elements, [&](const ui::harness::FoundElement& e) { return e.id == id; }) - elements.begin();
  };
  ASSERT_LT(at("pane-body-p3"), static_cast<std::ptrdiff_t>(elements.size()));
  EXPECT_GT(at("split-right-p3"), at("pane-body-p3"));
  ASSERT_TRUE(window->click("split-right-p3"));
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/tabs/t2/panes") == 1; }));
}

// Pressing another pane's split or close button does not first make that pane the active one
// (which can move the layout under the pointer, so that the release misses the button): the
// button's click acts with the focus where it was.
TEST_F(WorkbenchScreen, APressOnAPanesButtonsLeavesTheActivePaneToTheClick) {
  open();
  ASSERT_EQ(bench().active_pane(), "p1");
  for (const char* id : {"split-right-p2", "close-pane-p2"}) {
    SCOPED_TRACE(id);
    window->mouse_move(centre("pane.p2"));
    ASSERT_TRUE(settle([&] { return window->find(id).has_value(); }));
    window->mouse_down(centre(id));
    window->draw();
    EXPECT_EQ(bench().active_pane(), "p1");
    // (Released away from the button: no click, so that the pane stays for the next case.)
    window->mouse_up({2, 2});
    window->draw();
  }
  // A press anywhere else in the pane still makes it the active one.
  window->mouse_down(centre("pane-body-p2"));
  window->mouse_up(centre("pane-body-p2"));
  window->draw();
  EXPECT_EQ(bench().active_pane(), "p2");
  // And the button's click itself acts.
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.focus(std::string("t1"), std::string("p1"), std::nullopt, cx); });
  window->mouse_move(centre("pane.p2"));
  ASSERT_TRUE(settle([&] { return window->find("split-right-p2").has_value(); }));
  ASSERT_TRUE(window->click("split-right-p2"));
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/tabs/t1/panes") == 1; }));
}

TEST_F(WorkbenchScreen, SplitReachesTheHostAndFocusesTheNewPane) {
  open();
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.focus(std::string("t1"), std::string("p2"), std::nullopt, cx); });
  window->mouse_move(centre("pane.p2"));
  ASSERT_TRUE(window->click("split-down-p2"));
  // The new pane takes the focus once the answer is applied (a refresh may list it a moment before).
  ASSERT_TRUE(settle([&] {
    return bench().tabs()[0].panes.size() == 3 && bench().active_pane() == bench().tabs()[0].panes[2].id;
  }));
  EXPECT_EQ(h.requests_to("POST /api/tabs/t1/panes"), 1u);
  const std::string new_pane = bench().tabs()[0].panes[2].id;
  // Below p2, in the right half.
  const auto p2 = bounds("pane.p2"), added = bounds("pane." + new_pane);
  EXPECT_NEAR(added.top(), p2.bottom(), 1.0);
  EXPECT_NEAR(added.left(), p2.left(), 1.0);
  save("three-panes");
}

// The resize keys move the divider around the focused pane along their own axis: right and left
// the same divider opposite ways, up and down none of a side-by-side split.
TEST_F(WorkbenchScreen, ResizeKeysMoveTheDividerAlongTheirAxis) {
  open();
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.focus(std::string("t1"), std::string("p1"), std::nullopt, cx); });
  const float start = bounds("pane.p1").size.width;
  const auto press = [&](auto action) {
    window->window().dispatch_action(action);
    window->draw();
    return bounds("pane.p1").size.width;
  };
  EXPECT_NEAR(press(views::workbench::ResizePaneUp{}), start, 0.5f);
  EXPECT_NEAR(press(views::workbench::ResizePaneDown{}), start, 0.5f);
  const float wider = press(views::workbench::ResizePaneRight{});
  EXPECT_GT(wider, start + 1);
  EXPECT_NEAR(press(views::workbench::ResizePaneLeft{}), start, 0.5f);
  EXPECT_LT(press(views::workbench::ResizePaneLeft{}), start - 1);
}

TEST_F(WorkbenchScreen, DividerDragFollowsThePointerAndIsKeptOnTheHost) {
  open();
  const auto grid = bounds("pane-grid");
  const auto from = centre("divider.sp1");
  const ui::Point to{grid.left() + grid.size.width * 0.3f, from.y};
  window->mouse_down(from);
  window->mouse_move({from.x - 40, from.y}, ui::MouseButton::Left);
  window->mouse_move(to, ui::MouseButton::Left);
  EXPECT_NEAR(bounds("pane.p1").size.width, grid.size.width * 0.3f, 2.0);  // follows before any answer
  EXPECT_EQ(h.requests_to("PATCH /api/tabs/t1/layout"), 0u);
  window->mouse_up(to);
  ASSERT_TRUE(settle([&] { return h.requests_to("PATCH /api/tabs/t1/layout") == 1; }));
  ASSERT_TRUE(settle([&] { return stored_tabs().find("\"ratio\":0.3") != std::string::npos; })) << stored_tabs();
  // Read back by a new workbench: the same sizes.
  view.reset();
  open();
  EXPECT_NEAR(bounds("pane.p1").size.width, grid.size.width * 0.3f, 2.0);
}

TEST_F(WorkbenchScreen, APanesHeaderFollowsItsRecordAndFocusAcrossFrames) {
  open();
  const auto height = bounds("pane-header-p2").size.height;
  // A frame that only moves a divider, then a change of the pane's record: the header shows it.
  const auto from = centre("divider.sp1");
  window->mouse_down(from);
  window->mouse_move({from.x - 60, from.y}, ui::MouseButton::Left);
  window->mouse_up({from.x - 60, from.y});
  act([](Workbench& wb, ui::Window&, auto& cx) {
    auto tab = wb.tabs()[0];
    tab.panes[1].name = "Deploy";
    tab.panes[1].title = "Ship the release";
    wb.upsert_tab(std::move(tab));
    cx.notify();
  });
  EXPECT_TRUE(window->find_text("Ship the release"));
  EXPECT_NEAR(bounds("pane-header-p2").size.height, height, 0.5);
  // Focus moves by key: the pane's header takes the active mark, the other loses it.
  EXPECT_TRUE(window->find("pane-active-p1"));
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.focus_pane_by_offset(1, cx); });
  EXPECT_EQ(bench().active_pane(), "p2");
  EXPECT_TRUE(window->find("pane-active-p2"));
  EXPECT_FALSE(window->find("pane-active-p1"));
}

// A pane whose agent has messages held shows how many wait; its buttons then stay in sight, and
// the badge lists the messages below its right end.
TEST_F(WorkbenchScreen, APaneWithHeldMessagesShowsThemAndListsThemOnAClick) {
  open();
  window->mouse_move({5, 600});
  window->draw();
  EXPECT_FALSE(window->find("inbox-badge-p2"));
  records::InboxEntry entry;
  entry.id = "inbox-p2";
  entry.kind = "pane";
  entry.pane_id = "p2";
  entry.name = "shell";
  records::InboxMessage message;
  message.id = "m1";
  message.text = "Rebase on main first";
  message.created_at = 1000;
  message.from.name = "Reviewer";
  entry.messages.push_back(message);
  views::inbox_badge::inbox_state().entries = {entry};
  // As the inbox loop does on a change: every view of the window renders again.
  h.app().refresh_windows();
  window->draw();
  ASSERT_TRUE(window->find("inbox-badge-p2"));
  EXPECT_TRUE(window->find_text("1 waiting"));
  const auto resting = bounds("inbox-badge-p2");
  // Its buttons no longer wait for the pointer to be over the pane to be seen.
  window->mouse_move(centre("pane.p2"));
  window->draw();
  const auto split = window->find("split-right-p2");
  ASSERT_TRUE(split && split->style);
  EXPECT_NE(split->style->rare.or_default().opacity, std::optional<float>(0.0f));
  // The badge stays where the pointer was going: no split button slides in under it.
  EXPECT_EQ(bounds("inbox-badge-p2"), resting);
  EXPECT_GE(split->bounds.left(), resting.right());
  save("pane-held-messages");
  const auto badge = bounds("inbox-badge-p2");
  ASSERT_TRUE(window->click("inbox-badge-p2"));
  ASSERT_TRUE(settle([&] { return window->find("menu-row-Deliver now").has_value(); }));
  EXPECT_TRUE(window->find("menu-row-Rebase on main first"));
  EXPECT_TRUE(window->find_text("from Reviewer"));
  EXPECT_GE(bounds("menu-row-Rebase on main first").top(), badge.bottom() + 4);
  EXPECT_EQ(bench().open_menu()->position, (ui::Point{badge.right(), badge.bottom() + 4}));
  EXPECT_EQ(views::inbox_badge::anchor_bounds("p2"), std::optional(badge));
  EXPECT_LE(bounds("menu-row-Deliver now").right(), badge.right() + 0.5f);

  // Alone in its tab a pane has no header: its held messages float over its corner, pointer or
  // not; its split buttons wait for the pointer.
  window->key("escape");
  ASSERT_TRUE(window->click("tab.t2"));
  entry.id = "inbox-p3";
  entry.pane_id = "p3";
  views::inbox_badge::inbox_state().entries = {entry};
  h.app().refresh_windows();
  window->mouse_move({5, 20});
  ASSERT_TRUE(settle([&] { return window->find("inbox-badge-p3").has_value(); }));
  // The badge floats at the corner whether or not the buttons show: the pointer coming onto the
  // pane, and leaving it again, does not move it.
  const auto floating = bounds("inbox-badge-p3");
  window->mouse_move(centre("pane.p3"));
  ASSERT_TRUE(settle([&] { return window->find("split-right-p3").has_value(); }));
  EXPECT_EQ(bounds("inbox-badge-p3"), floating);
  window->mouse_move({5, 20});
  window->draw();
  EXPECT_EQ(bounds("inbox-badge-p3"), floating);
  // Their room beside the badge is kept, with nothing painted in it.
  if (const auto hidden = window->find("split-right-p3")) {
    const auto px = window->pixels();
    const auto& b = hidden->bounds;
    const auto first = px.at(static_cast<int>(b.left()), static_cast<int>(b.top()));
    for (int y = static_cast<int>(b.top()); y < static_cast<int>(b.bottom()); ++y)
      for (int x = static_cast<int>(b.left()); x < static_cast<int>(b.right()); ++x)
        ASSERT_EQ(px.at(x, y), first) << "the hidden split button is painted at " << x << "," << y;
  }
  views::inbox_badge::inbox_state().entries.clear();
}

// The tab menu's entries: a preview tab is kept, never split from here; a kept tab splits its
// first pane unless it is the active tab; "Close" is the destructive entry. The strip names the
// tab, so the entries do not.
TEST_F(WorkbenchScreen, TheTabMenuKeepsAPreviewTabAndSplitsAKeptOne) {
  open();
  auto labels = [&](const records::TabSummary& tab) {
    std::vector<std::string> out;
    for (const auto& e : bench().tab_menu_entries(tab, view->downgrade()))
      out.push_back(e.is_separator() ? "-" : e.label + (e.danger ? " (danger)" : ""));
    return out;
  };
  auto tab = bench().tabs()[0];
  EXPECT_EQ(labels(tab), (std::vector<std::string>{"Split right", "Split down", "-", "Rename\u2026", "Copy ID", "-",
                                                   "Close (danger)"}));
  tab.preview = true;
  EXPECT_EQ(labels(tab), (std::vector<std::string>{"Keep open", "-", "Rename\u2026", "Copy ID", "-", "Close (danger)"}));
  tab.preview = false;
  tab.panes.clear();
  EXPECT_EQ(labels(tab), (std::vector<std::string>{"Rename\u2026", "Copy ID", "-", "Close (danger)"}));
}

TEST_F(WorkbenchScreen, ClosingABusyPaneAsksFirst) {
  open();
  window->mouse_move(centre("pane.p1"));
  ASSERT_TRUE(window->click("close-pane-p1"));
  ASSERT_TRUE(window->find("confirm-ok"));
  EXPECT_TRUE(window->find_text("Close pane 1?"));
  save("confirm-close");
  ASSERT_TRUE(window->click("confirm-cancel"));
  EXPECT_FALSE(window->find("confirm-ok"));
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(h.requests_to("DELETE /api/tabs/t1/panes/p1"), 0u);

  window->mouse_move(centre("pane.p1"));
  ASSERT_TRUE(window->click("close-pane-p1"));
  ASSERT_TRUE(window->click("confirm-ok"));
  ASSERT_TRUE(settle([&] { return bench().tabs()[0].panes.size() == 1; }));
  EXPECT_EQ(h.requests_to("DELETE /api/tabs/t1/panes/p1"), 1u);
  EXPECT_EQ(bench().active_pane(), "p2");  // the sibling of the closed pane
  // An idle shell closes without a question.
  ASSERT_TRUE(window->click("tab.t2"));
  act([](Workbench& wb, ui::Window& w, auto& cx) { split_listed(wb, "t2", "p3", records::SplitDirection::Right, views::workbench::PaneLaunch::Shell, w, cx); });
  ASSERT_TRUE(settle([&] { return bench().tabs()[1].panes.size() == 2; }));
  window->mouse_move(centre("pane.p3"));
  ASSERT_TRUE(window->click("close-pane-p3"));
  EXPECT_FALSE(window->find("confirm-ok"));
  ASSERT_TRUE(settle([&] { return h.requests_to("DELETE /api/tabs/t2/panes/p3") == 1; }));
}

// Unsaved text in a file pane is asked about before the pane or its tab closes; once the user
// confirms, the draft is dropped before the host answers, so a refused close leaves no stale edits.
TEST_F(WorkbenchScreen, ClosingAPaneOrTabWithUnsavedTextAsksAndDropsTheDraft) {
  using state::file_drafts::FileDrafts;
  open();
  auto put = [&](const char* pane, bool dirty) {
    auto editor = h.app().new_view<ui::kit::CodeEditor>([](auto&) { return ui::kit::CodeEditor("edited"); });
    FileDrafts::put_draft(h.app(), pane, state::file_drafts::FileDraft{"src/login.ts", "loaded", editor, 1, dirty});
  };
  const char* kDetail = "A file in it has changes that are not saved. Closing the {} discards them.";

  put("p2", true);
  // The tab marks it beside its label, and only that tab.
  ASSERT_TRUE(settle([&] { return window->find("tab-unsaved-t1").has_value(); }));
  EXPECT_FALSE(window->find("tab-unsaved-t2"));
  EXPECT_TRUE(bounds("tab.t1").contains(bounds("tab-unsaved-t1").center()));
  h.host.route("DELETE", "/api/tabs/t1/panes/p2", [](auto&) { return Response::error(500, "disk full"); });
  window->mouse_move(centre("pane.p2"));
  ASSERT_TRUE(window->click("close-pane-p2"));
  ASSERT_TRUE(window->find("confirm-ok"));
  EXPECT_TRUE(window->find_text("Close pane 2?"));
  EXPECT_TRUE(window->find_text(fmt::format(fmt::runtime(kDetail), "pane")));
  save("confirm-unsaved");
  ASSERT_TRUE(window->click("confirm-cancel"));
  EXPECT_TRUE(FileDrafts::is_dirty(h.app(), "p2"));
  window->mouse_move(centre("pane.p2"));
  ASSERT_TRUE(window->click("close-pane-p2"));
  ASSERT_TRUE(window->click("confirm-ok"));
  EXPECT_FALSE(FileDrafts::draft_entry(h.app(), "p2", "src/login.ts"));
  ASSERT_TRUE(settle([&] { return h.requests_to("DELETE /api/tabs/t1/panes/p2") == 1; }));
  EXPECT_EQ(bench().tabs()[0].panes.size(), 2u) << "the host refused: the pane stays";

  // A tab asks when any of its panes holds unsaved text, and drops it on confirming; a draft
  // without changes closes the tab at once.
  put("p3", true);
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.close_tab_with_confirm(wb.tabs()[1], w, cx); });
  ASSERT_TRUE(window->find("confirm-ok"));
  EXPECT_TRUE(window->find_text("Close tab 2?"));
  EXPECT_TRUE(window->find_text(fmt::format(fmt::runtime(kDetail), "tab")));
  ASSERT_TRUE(window->click("confirm-ok"));
  EXPECT_FALSE(FileDrafts::draft_entry(h.app(), "p3", "src/login.ts"));
  ASSERT_TRUE(settle([&] { return h.requests_to("DELETE /api/tabs/t2") == 1; }));
  EXPECT_EQ(bench().tabs().size(), 1u);
  put("p2", false);
  ASSERT_TRUE(settle([&] { return !window->find("tab-unsaved-t1").has_value(); }));
  dismiss_notices();
  window->mouse_move(centre("pane.p2"));
  ASSERT_TRUE(window->click("close-pane-p2"));
  EXPECT_FALSE(window->find("confirm-ok"));
  ASSERT_TRUE(settle([&] { return h.requests_to("DELETE /api/tabs/t1/panes/p2") == 2; }));
  EXPECT_FALSE(FileDrafts::draft_entry(h.app(), "p2", "src/login.ts")) << "a closed pane keeps no draft";
}

// The window's name prompts: a tab's names the automatic name it falls back to; a pane's starts
// from its own name (empty when it has none) with its number as the placeholder, and an empty
// text is sent as it is, so the host drops the name. Each prompt's answer comes with the tab list.
TEST_F(WorkbenchScreen, RenamingATabOrAPaneByDoubleClick) {
  open();
  auto body_of = [&](std::string_view target) {
    std::string body;
    for (const auto& r : h.host.seen_requests())
      if (r.method == "PATCH" && r.target == target) body = r.body;
    return body;
  };
  auto field = [&] { return window->find("prompt-input").has_value(); };
  // A renamed tab tells the root view, so that the sidebar's row for it takes the new name too.
  int changed = 0;
  const auto watch = watch_events([&](const views::workbench::WorkbenchEvent& e) {
    changed += std::holds_alternative<views::workbench::workbench_event::Changed>(e.event) ? 1 : 0;
  });
  window->double_click(centre("tab.t2"));
  ASSERT_TRUE(settle(field));
  EXPECT_TRUE(window->find_text("Rename tab"));
  EXPECT_TRUE(window->find_text("Name this tab yourself. Leave it empty to use the automatic name again: its number, 2."));
  window->key("ctrl-a");
  window->type("deploy");
  save("rename");
  window->key("enter");
  ASSERT_TRUE(settle([&] { return window->find_text("deploy").has_value() && !field(); }));
  EXPECT_EQ(body_of("/api/tabs/t2"), R"({"name":"deploy"})");
  EXPECT_NE(stored_tabs().find("\"label\":\"deploy\""), std::string::npos);
  ASSERT_TRUE(settle([&] { return changed > 0; }));

  // In the split tab t1, pane p1 is named "Fix login" and p2 has no name.
  ASSERT_TRUE(window->click("tab.t1"));
  ASSERT_TRUE(settle([&] { return window->find("pane-header-p1").has_value(); }));
  // One click on a header only focuses its pane; the prompt opens at once when it opens at all.
  ASSERT_TRUE(window->click("pane-title-p2"));
  window->draw();
  EXPECT_FALSE(field());
  for (const auto& [pane, sent] : {std::pair{"p1", R"({"name":"Fix login"})"}, std::pair{"p2", R"({"name":""})"}}) {
    SCOPED_TRACE(pane);
    window->double_click(centre(std::string("pane-title-") + pane));
    ASSERT_TRUE(settle(field));
    EXPECT_TRUE(window->find_text("Rename pane"));
    EXPECT_TRUE(window->find_text("Leave it empty to show its number again."));
    EXPECT_TRUE(window->find("prompt-submit") && window->find_text("Rename"));
    // Submitted as it starts: the pane's own name, or nothing.
    window->key("enter");
    const std::string target = std::string("/api/tabs/t1/panes/") + pane;
    ASSERT_TRUE(settle([&] { return !body_of(target).empty() && !field(); }));
    EXPECT_EQ(body_of(target), sent);
  }
}

// The tab strip with tabs named by both number and label: the number stands before a label the
// agent gives or of a tab running one tool, and not before a file's; each tab names its panes on
// hover, its one tool's logo tells what the agent does, and its close button names itself.
TEST_F(WorkbenchScreen, TheTabStripTellsWhatEachTabHolds) {
  h.host.set_records("tabs", R"({"s1": [
    {"id": "ta", "spaceId": "s1", "number": 1, "label": "Fix login", "labelSource": "agent", "naming": "both",
     "panes": [{"id": "pa", "number": 1, "label": "1", "conversationId": "ca", "mode": "terminal", "tool": "claude",
                "title": "Fix login"}],
     "layout": {"kind": "pane", "paneId": "pa"}},
    {"id": "tb", "spaceId": "s1", "number": 2, "label": "login.ts", "labelSource": "name", "naming": "both",
     "panes": [{"id": "pb", "number": 1, "label": "1",
                "file": {"path": "/home/dana/src/webapp/src/login.ts", "name": "login.ts"}}],
     "layout": {"kind": "pane", "paneId": "pb"}},
    {"id": "tc", "spaceId": "s1", "number": 3, "label": "Review", "labelSource": "name", "naming": "both",
     "activity": "working",
     "panes": [{"id": "pc", "number": 1, "label": "1", "tool": "codex", "activity": "working"}],
     "layout": {"kind": "pane", "paneId": "pc"}}]})");
  open();
  // The host's naming is the app's from the listing on.
  EXPECT_EQ(state::tab_naming(), records::TabNaming::Both);
  auto text_in = [&](const std::string& text, const std::string& id) {
    const auto box = bounds(id);
    for (const auto& found : window->find_all_text(text))
      if (box.contains(found.bounds.center())) return true;
    return false;
  };
  EXPECT_TRUE(text_in("1", "tab.ta"));
  EXPECT_FALSE(text_in("2", "tab.tb"));
  EXPECT_TRUE(text_in("3", "tab.tc"));
  EXPECT_TRUE(window->find("glyph.tab.tc"));
  EXPECT_FALSE(window->find("glyph.tab.tb"));
  // Hovered long enough, each names what it should; the pointer leaves in between.
  auto tooltip_reads = [&](const std::string& id, const std::string& text) {
    window->mouse_move({2, 600});
    window->draw();
    window->mouse_move(centre(id));
    const bool shown = h.run_until_text_shown(*window, text);
    window->mouse_move({2, 600});
    window->draw();
    return shown;
  };
  EXPECT_TRUE(tooltip_reads("tab.tb", "/home/dana/src/webapp/src/login.ts"));
  EXPECT_TRUE(tooltip_reads("glyph.tab.tc", "Working"));
  // A listed conversation speaks for its pane, as it is when the tooltip opens.
  act([](Workbench& wb, ui::Window&, auto& cx) {
    records::ConversationSummary c;
    c.id = "ca";
    c.space_id = "s1";
    c.activity = records::AgentActivity::Blocked;
    c.terminal_open = true;
    wb.apply_space_state(std::nullopt, {c}, {}, {}, cx);
  });
  EXPECT_TRUE(tooltip_reads("glyph.tab.ta", "Needs you"));
  EXPECT_TRUE(tooltip_reads("close-tab-button-tc", "Close tab"));
  save("tab-strip-both");
  state::set_tab_naming(records::TabNaming::Agent);
}


// A strip with more tabs than it has room for brings the tab made active into sight: a new tab
// opened at the end, and a tab chosen from elsewhere while the strip was scrolled away from it.
TEST_F(WorkbenchScreen, TheTabStripBringsTheActiveTabIntoSight) {
  std::string tabs = R"({"s1": [)";
  for (int i = 1; i <= 12; ++i)
    tabs += fmt::format(R"({}{{"id": "w{}", "spaceId": "s1", "number": {}, "label": "Working on part {} of it",
      "labelSource": "name", "naming": "both", "panes": [{{"id": "w{}-p", "number": 1, "label": "1"}}],
      "layout": {{"kind": "pane", "paneId": "w{}-p"}}}})",
                        i == 1 ? "" : ",", i, i, i, i, i);
  h.host.set_records("tabs", tabs + "]}");
  open("s1", "w1");
  auto in_sight = [&](const std::string& tab_id) {
    const auto strip = window->bounds("tabs"), chip = window->bounds("tab." + tab_id);
    return strip && chip && chip->left() >= strip->left() - 0.5f && chip->right() <= strip->right() + 0.5f;
  };
  ASSERT_TRUE(in_sight("w1"));
  ASSERT_FALSE(in_sight("w12")) << "the strip overflows";
  ASSERT_TRUE(window->click("open-tab"));
  ASSERT_TRUE(window->click("menu-row-New terminal"));
  ASSERT_TRUE(settle([&] { return bench().tabs().size() == 13 && bench().active_tab() == bench().tabs().back().id; }));
  window->draw();
  const std::string made = bench().tabs().back().id;
  EXPECT_TRUE(in_sight(made)) << "the new active tab is out of sight";
  EXPECT_FALSE(in_sight("w1"));
  // Chosen from elsewhere (a card, the sidebar) while the strip shows its end.
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.open_tab("w2", std::nullopt, cx); });
  window->draw();
  EXPECT_TRUE(in_sight("w2"));
  // Scrolled by hand, the strip stays where it was put while the active tab stays the same.
  window->scroll_pixels(centre("tab.w2"), {-2000, 0});
  window->draw();
  EXPECT_FALSE(in_sight("w2"));
  act([](Workbench&, ui::Window& w, auto&) { w.refresh(); });
  window->draw();
  EXPECT_FALSE(in_sight("w2")) << "a redraw took the strip back from where the user scrolled it";
}
// The "+" of the tab bar is drawn in the subtle text colour, under either theme: the strongest
// ink inside the button (what differs most from the bar behind it) is that colour.
TEST_F(WorkbenchScreen, TheOpenTabButtonDrawsItsPlusInTheSubtleTextColour) {
  open();
  auto distance = [](ui::Rgba a, ui::Rgba b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
  };
  for (const bool dark : {true, false}) {
    if (!dark) light();
    window->mouse_move({2, 600});
    window->draw();
    const auto box = bounds("open-tab");
    const auto pixels = window->pixels();
    const ui::Rgba behind = pixels.at(int(box.left()) + 1, int(box.top()) + 1);
    ui::Rgba ink = behind;
    for (int y = int(box.top()); y < int(box.bottom()); ++y)
      for (int x = int(box.left()); x < int(box.right()); ++x)
        if (distance(pixels.at(x, y), behind) > distance(ink, behind)) ink = pixels.at(x, y);
    const auto colors = theme::get_or_build_current(h.app());
    const ui::Rgba subtle = ui::to_rgba(views::ui::hsla(colors->fg_subtle()));
    const ui::Rgba faint = ui::to_rgba(views::ui::hsla(colors->fg_faint()));
    EXPECT_LT(distance(ink, subtle), 0.04f) << (dark ? "dark" : "light");
    EXPECT_LT(distance(ink, subtle), distance(ink, faint)) << (dark ? "dark" : "light");
  }
}

TEST_F(WorkbenchScreen, PaneDraggedToAnotherPanesEdgeMovesThere) {
  open();
  const auto header = centre("pane-header-p2");
  const auto target = bounds("pane.p1");
  const ui::Point near_top{target.left() + target.size.width / 2, target.top() + target.size.height * 0.1f};
  window->mouse_down(header);
  window->mouse_move({header.x - 20, header.y + 10}, ui::MouseButton::Left);
  window->mouse_move(near_top, ui::MouseButton::Left);
  window->draw();
  EXPECT_TRUE(window->find("pane-drop-mark-p1"));
  save("drop-top");
  window->mouse_up(near_top);
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/tabs/t1/panes/p2/move") == 1; }));
  // p2 now sits above p1.
  ASSERT_TRUE(settle([&] { return bounds("pane.p2").bottom() <= bounds("pane.p1").top() + 1; }));
}

TEST_F(WorkbenchScreen, HostFailuresLeaveTheTabsAndSayWhy) {
  open();
  const auto before = bench().tabs();
  struct Case {
    std::string name;
    Response response;
    std::string notice;
  };
  const std::vector<Case> cases{
      {"server error", Response::error(500, "disk full"), "Not saved: the host ran into an error (disk full)."},
      {"refused with a reason", Response::error(404, "no such pane"), "Not saved: no such pane"},
      {"malformed body", Response::json("{\"id\": 3"), "Not saved: the host's answer could not be read."},
  };
  for (const auto& c : cases) {
    h.host.route("POST", "/api/tabs/{tab}/panes", [r = c.response](const Request&) { return r; });
    act([](Workbench& wb, ui::Window& w, auto& cx) {
      split_listed(wb, "t1", "p2", records::SplitDirection::Right, views::workbench::PaneLaunch::Shell, w, cx);
    });
    ASSERT_TRUE(settle([&] { return !notices().empty(); })) << c.name;
    EXPECT_EQ(notices().back(), c.notice) << c.name;
    EXPECT_EQ(bench().tabs(), before) << c.name;
    root->update(h.app(), [&](ui::kit::Root& r, auto& rcx) { r.dismiss_notification(r.notifications().back().id, rcx); });
  }
  // A host slow to answer: nothing changes and nothing is shown while the call is out (the host
  // holds its answer until the test has looked).
  auto answer = std::make_shared<std::promise<void>>();
  std::shared_future<void> gate = answer->get_future().share();
  const auto asked = h.requests_to("POST /api/tabs/t1/panes");
  h.host.route("POST", "/api/tabs/{tab}/panes", [gate](const Request&) {
    (void)gate.wait_for(std::chrono::seconds(20));
    return Response::error(500, "late");
  });
  act([](Workbench& wb, ui::Window& w, auto& cx) {
    split_listed(wb, "t1", "p2", records::SplitDirection::Right, views::workbench::PaneLaunch::Shell, w, cx);
  });
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/tabs/t1/panes") > asked; }));
  window->draw();
  EXPECT_EQ(bench().tabs(), before);
  EXPECT_TRUE(notices().empty());
  answer->set_value();
  ASSERT_TRUE(settle([&] { return !notices().empty(); }));
}

TEST_F(WorkbenchScreen, EmptySpaceAndAFailedFirstListing) {
  open("s2");
  EXPECT_TRUE(window->find_text("Nothing open in webapp"));
  EXPECT_TRUE(window->find_text("A tab holds an agent, a terminal or a file; split it to keep several side by side."));
  save("empty-space");
  ASSERT_TRUE(window->click("empty-terminal"));
  ASSERT_TRUE(settle([&] { return bench().tabs().size() == 1; }));
  EXPECT_EQ(h.requests_to("POST /api/spaces/s2/tabs"), 1u);
  EXPECT_TRUE(window->find("pane.s2-t1-p1"));

  h.host.route("GET", "/api/spaces/{space}/tabs", [](const Request&) { return Response::error(404, "no such space"); });
  view.reset();
  open("s3");
  EXPECT_TRUE(window->find_text("no such space"));
  EXPECT_FALSE(window->find("workbench-empty"));
}

// A refused new tab leaves the keyboard with the terminal the user was typing in.
TEST_F(WorkbenchScreen, ARefusedNewTerminalKeepsTheKeyboardWithTheShownTerminal) {
  views::app::bind_app_keys(h.app());
  open();
  auto terminal_focused = [&] { return active_terminal_focused(); };
  ASSERT_TRUE(settle(terminal_focused));
  h.host.route("POST", "/api/spaces/{space}/tabs", [](const Request&) { return Response::error(500, "disk full"); });
  ASSERT_TRUE(window->click("open-tab"));
  ASSERT_TRUE(window->click("menu-row-New terminal"));
  ASSERT_TRUE(settle([&] { return !notices().empty(); }));
  EXPECT_EQ(notices().back(), "Not saved: the host ran into an error (disk full).");
  EXPECT_TRUE(settle(terminal_focused));
}

// A tab the host refuses to close comes back with the refresh that follows, under the failure's
// notice: the tab is hidden only while its close is on its way.
TEST_F(WorkbenchScreen, ATabTheHostRefusesToCloseComesBack) {
  open();
  ASSERT_TRUE(settle([&] { return bench().tabs().size() == 2; }));
  h.host.route("DELETE", "/api/tabs/{tab}", [](const Request&) { return Response::error(500, "disk full"); });
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.close_tab_and_move_focus(wb.tabs()[1], w, cx); });
  EXPECT_EQ(bench().tabs().size(), 1u) << "off the list at once";
  ASSERT_TRUE(settle([&] { return !notices().empty(); }));
  EXPECT_EQ(notices().back(), "Not saved: the host ran into an error (disk full).");
  ASSERT_TRUE(settle([&] { return bench().tabs().size() == 2; })) << "the host still has it";
  EXPECT_EQ(bench().tabs()[1].id, "t2");
}

// A slow tab list shows the space coming; a failed one says why over a Retry that asks again and
// shows the space coming until the host answers.
TEST_F(WorkbenchScreen, TabsOnTheirWayOrFailedSayWhatIsHappening) {
  struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    bool failing = true;
  };
  auto gate = std::make_shared<Gate>();
  auto set_gate = [gate](bool open, bool failing) {
    {
      std::lock_guard lock(gate->m);
      gate->open = open;
      gate->failing = failing;
    }
    gate->cv.notify_all();
  };
  h.host.route("GET", "/api/spaces/{space}/tabs", [gate](const Request&) {
    std::unique_lock lock(gate->m);
    gate->cv.wait(lock, [&] { return gate->open; });
    return gate->failing ? Response::error(500, "the disk is full") : Response::json("[]");
  });
  struct Release {
    std::function<void()> f;
    ~Release() { f(); }
  } release{[&] { set_gate(true, false); }};

  auto rooted = h.open_in_root<Workbench>(
      [&](views::workbench::WorkbenchContext& cx) {
        Workbench::Start start{space("s2", "webapp"), {}, std::nullopt, std::nullopt, std::nullopt};
        return Workbench(views::host_api(h.app()), std::move(start), cx);
      },
      {1000, 640});
  view.emplace(rooted.view);
  root = rooted.root;
  window.emplace(std::move(rooted.window));
  window->draw();
  EXPECT_TRUE(window->find_text("Loading the tabs\u2026"));
  EXPECT_FALSE(window->find("workbench-empty")) << "not a space without tabs";
  save("tabs-loading");

  set_gate(true, true);
  ASSERT_TRUE(settle([&] { return window->find("tab-list-retry").has_value(); }));
  EXPECT_TRUE(window->find_text("Could not load the tabs"));
  EXPECT_TRUE(window->find_text("The host ran into an error (the disk is full)."));
  EXPECT_FALSE(window->find("workbench-empty"));
  save("tabs-failed");

  set_gate(false, false);
  ASSERT_TRUE(window->click("tab-list-retry"));
  window->draw();
  EXPECT_TRUE(window->find_text("Loading the tabs\u2026"));
  EXPECT_FALSE(window->find("tab-list-retry"));
  set_gate(true, false);
  EXPECT_TRUE(settle([&] { return window->find_text("Nothing open in webapp").has_value(); }));
}

// On the canvas a tab list that could not be read is said, with a Retry, not drawn as a space
// with no agents and no tabs; while the Retry waits, the tabs are said to be coming.
TEST_F(WorkbenchScreen, TheCanvasSaysTheTabsCouldNotBeLoaded) {
  const test_support::AppDataFolder data("vasdel-workbench-canvas-tabs-failed-test", "workbench-canvas-tabs-failed-test");
  ASSERT_EQ(h.host.set_faults("GET /api/spaces/*/tabs=status:500"), "");
  open();
  ASSERT_TRUE(bench().tab_list_error().has_value());
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_canvas_mode(true, cx); });
  EXPECT_TRUE(window->find_text("Could not load the tabs: the host ran into an error (Internal server error)."));
  EXPECT_TRUE(window->find("canvas-tab-list-retry"));
  EXPECT_FALSE(bench().canvas()->read(h.app()).loaded()) << "the canvas is handed no space without tabs";
  EXPECT_FALSE(window->find_text("0 agents \u00b7 0 tabs"));
  EXPECT_FALSE(window->find_text("0 agents"));
  save("canvas-tabs-failed");

  ASSERT_EQ(h.host.set_faults(""), "");
  const auto asked = h.requests_to("GET /api/spaces/s1/tabs");
  ASSERT_TRUE(window->click("canvas-tab-list-retry"));
  window->draw();
  EXPECT_TRUE(window->find("canvas-tabs-loading"));
  EXPECT_TRUE(window->find_text("Loading the tabs\u2026"));
  ASSERT_TRUE(settle([&] { return window->find("canvas-card-tab:t2").has_value(); }));
  EXPECT_FALSE(window->find("canvas-tabs-loading"));
  EXPECT_GT(h.requests_to("GET /api/spaces/s1/tabs"), asked);
  EXPECT_FALSE(window->find("canvas-tab-list-retry"));
}

TEST_F(WorkbenchScreen, PaneAndTabMenusOfferTheirChanges) {
  open();
  window->mouse_down(centre("pane-header-p2"), ui::MouseButton::Right);
  window->mouse_up(centre("pane-header-p2"), ui::MouseButton::Right);
  ASSERT_TRUE(window->find_text("Split down"));
  EXPECT_TRUE(window->find_text("Make this folder a space"));  // a plain shell
  EXPECT_FALSE(window->find_text("Open as chat"));
  save("pane-menu");
  ASSERT_TRUE(window->click("menu-row-Split down"));
  ASSERT_TRUE(settle([&] { return bench().tabs()[0].panes.size() == 3; }));
  EXPECT_NE(stored_tabs().find("\"direction\":\"down\""), std::string::npos);

  // The agent's pane offers its other mode; a tab's menu splits that tab's active pane.
  window->mouse_down(centre("pane-header-p1"), ui::MouseButton::Right);
  window->mouse_up(centre("pane-header-p1"), ui::MouseButton::Right);
  EXPECT_TRUE(window->find_text("Open as chat"));
  EXPECT_FALSE(window->find_text("Make this folder a space"));
  window->key("escape");
  window->draw();
  window->mouse_down(centre("tab.t2"), ui::MouseButton::Right);
  window->mouse_up(centre("tab.t2"), ui::MouseButton::Right);
  ASSERT_TRUE(window->click("menu-row-Split right"));
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/tabs/t2/panes") == 1; }));

  // "+" opens the new-tab menu.
  ASSERT_TRUE(window->click("open-tab"));
  ASSERT_TRUE(window->find_text("New terminal"));
  ASSERT_TRUE(window->click("menu-row-New terminal"));
  // The new tab opens once its answer is applied (a refresh may list it a moment before).
  EXPECT_TRUE(settle([&] { return bench().tabs().size() == 3 && bench().active_tab() == bench().tabs()[2].id; }));
}

// A split pane's agent logo tells what the app's table of known conversations says of its
// conversation, also before the workbench itself lists it; a conversation the table does not know
// tells nothing.
TEST_F(WorkbenchScreen, APaneHeadersLogoTellsTheKnownConversationsStatus) {
  open();
  ASSERT_TRUE(window->find("pane-glyph-p1"));
  const auto tooltip_reads = [&](const std::string& text) {
    window->mouse_move({2, 600});
    window->draw();
    window->mouse_move(centre("pane-glyph-p1"));
    const bool shown = h.run_until_text_shown(*window, text);
    window->mouse_move({2, 600});
    window->draw();
    return shown;
  };
  const records::ConversationSummary c = waiting_conversation();
  views::ui::publish_conversations(h.app(), std::vector<records::ConversationSummary>{c});
  EXPECT_TRUE(tooltip_reads("Needs you"));
  views::ui::publish_conversations(h.app(), std::vector<records::ConversationSummary>{});
}

// The app draws a page again only when the page changes. A conversation the app learns of after
// the pane header was drawn (the sidebar's next listing) tells its status on the logo all the
// same, without the workbench drawing anew.
TEST_F(WorkbenchScreen, ALogoTellsTheStatusOfAConversationLearnedAfterItsHeaderWasDrawn) {
  const records::ConversationSummary c = waiting_conversation();
  views::ui::publish_conversations(h.app(), std::vector<records::ConversationSummary>{c});
  open_kept();
  // Where the logo stands, while its conversation is known.
  ASSERT_TRUE(h.run_until_shown(*window, "pane-glyph-p1"));
  const ui::Point logo = centre("pane-glyph-p1");
  // The header drawn anew while the conversation is not known (yet).
  views::ui::publish_conversations(h.app(), std::vector<records::ConversationSummary>{});
  window->window().refresh();
  window->draw();
  views::ui::publish_conversations(h.app(), std::vector<records::ConversationSummary>{c});
  window->mouse_move(logo);
  EXPECT_TRUE(h.run_until_text_shown(*window, "Needs you"));
  views::ui::publish_conversations(h.app(), std::vector<records::ConversationSummary>{});
}

TEST_F(WorkbenchScreen, AgentPanesReadTheirContextInTheFooter) {
  open();
  ASSERT_TRUE(settle([&] { return bench().contexts().contains("c1"); }));
  EXPECT_TRUE(window->find("pane-footer-p1"));
  EXPECT_FALSE(window->find("pane-footer-p2"));  // a shell has none
  EXPECT_TRUE(window->find_text("81%"));
  EXPECT_TRUE(window->find_text("dev@acme.example"));
  EXPECT_FALSE(window->find_text("$2.25"));  // half of 1000 pixels leaves no room for the cost
  // 81 % offers to compact, but not while the agent works: the conversation is working here.
  act([](Workbench& wb, ui::Window&, auto& cx) {
    records::ConversationSummary c;
    c.id = "c1";
    c.space_id = "s1";
    c.activity = records::AgentActivity::Working;
    wb.apply_space_state(std::nullopt, {c}, {}, {}, cx);
  });
  ASSERT_TRUE(window->click("context-compact-p1"));
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(h.requests_to("POST /api/tabs/t1/input"), 0u);
  act([](Workbench& wb, ui::Window&, auto& cx) {
    records::ConversationSummary c;
    c.id = "c1";
    c.space_id = "s1";
    wb.apply_space_state(std::nullopt, {c}, {}, {}, cx);
  });
  ASSERT_TRUE(window->click("context-compact-p1"));
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/tabs/t1/input") == 1; }));
  save("footer");
}

// An agent whose context could not be fetched, with none known, has a bar that says so rather
// than the grey shapes of a context still coming; the next answer brings the readout.
TEST_F(WorkbenchScreen, AContextThatCouldNotLoadSaysSoInTheFooter) {
  ASSERT_EQ(h.host.set_faults("GET /api/conversations/*/context=status:500"), "");
  open();
  ASSERT_TRUE(settle([&] { return window->find("pane-footer-failed-p1").has_value(); }));
  EXPECT_TRUE(views_test::text_within(*window, "pane-footer-failed-p1").starts_with("Could not load the agent's details: "));
  EXPECT_FALSE(window->find_text("ctx")) << "no placeholder beside the failure";
  ASSERT_EQ(h.host.set_faults(""), "");
  state::changes::bump(state::changes::ChangeTopic::context);
  ASSERT_TRUE(settle([&] { return bench().contexts().contains("c1"); }));
  EXPECT_FALSE(window->find("pane-footer-failed-p1").has_value());
  EXPECT_TRUE(window->find_text("81%"));
}

TEST_F(WorkbenchScreen, TheContextBarExplainsItselfAndBriefsANewAgent) {
  h.host.set_records("conversation-state", R"({"c1": {"context": {"conversationId": "c1", "tool": "claude",
    "seat": "claude-work", "account": {"email": "dev@acme.example"}, "model": {"name": "Opus 4"},
    "context": {"usedPercent": 81}, "limits": {"fiveHour": {"usedPercent": 20}}, "costUsd": 2.25,
    "tokens": {"input": 1540, "output": 320, "cacheRead": 2000000}}}})");
  std::mutex mutex;
  std::vector<std::string> typed;
  h.host.route("POST", "/api/tabs/{tab}/input", [&](const Request& r) {
    std::lock_guard lock(mutex);
    typed.push_back(r.params.at("tab") + " " + r.body);
    return Response::empty();
  });
  open();
  ASSERT_TRUE(settle([&] { return bench().contexts().contains("c1"); }));
  // The info button's card: the token counts so far.
  window->mouse_move(centre("pane-footer-info-p1"));
  ASSERT_TRUE(settle([&] { return window->find("launch-hint").has_value(); }));
  EXPECT_TRUE(window->find_text("Tokens so far"));
  EXPECT_TRUE(window->find_text("1.5k"));
  EXPECT_TRUE(window->find_text("2M"));
  save("launch-hint");
  // The readout's card: model, cost and one meter per usage window.
  window->mouse_move(centre("pane-footer-content-p1"));
  ASSERT_TRUE(settle([&] { return window->find("context-hint").has_value(); }));
  EXPECT_TRUE(window->find_text("$2.25"));  // not in the narrow bar, but in its card
  EXPECT_TRUE(window->find_text("5-hour"));
  save("context-hint");

  // Wide enough for both actions once the conversation is listed: "New with summary" opens a tab on
  // its seat and mode and types the brief into it.
  const auto grid = bounds("pane-grid");
  const auto from = centre("divider.sp1");
  window->drag(from, {grid.left() + grid.size.width * 0.7f, from.y});
  act([](Workbench& wb, ui::Window&, auto& cx) {
    records::ConversationSummary c;
    c.id = "c1";
    c.space_id = "s1";
    c.seat = "claude-work";
    c.title = "Fix login";
    c.mode = records::ConversationMode::Chat;
    wb.apply_space_state(std::nullopt, {c}, {}, {}, cx);
  });
  ASSERT_TRUE(window->click("context-fresh-p1"));
  // The brief reaches the host before the answer reaches the workbench.
  ASSERT_TRUE(settle([&] {
    std::lock_guard lock(mutex);
    return typed.size() == 1 && bench().tabs().size() == 3;
  }));
  const std::string created = bench().tabs().back().id;
  EXPECT_NE(stored_tabs().find(R"("mode":"chat")"), std::string::npos);
  std::lock_guard lock(mutex);
  EXPECT_TRUE(typed[0].starts_with(created + R"( {"text":"Continue the work of an earlier conversation (c1))"))
      << typed[0];
  EXPECT_NE(typed[0].find(R"("submit":true)"), std::string::npos) << typed[0];
}

// A command a control carries leaves the workbench where it asks, one after another: the canvas
// on or off, the grid at a tab and pane or at the pane that shows a conversation, or a space
// handed on to whoever holds the workbench.
TEST_F(WorkbenchScreen, AViewCommandLeavesTheWorkbenchWhereItAsks) {
  const test_support::AppDataFolder data("vasdel-workbench-view-command-test", "workbench-view-command-test");
  open();
  std::vector<std::string> asked;
  const auto watch = watch_events([&](const views::workbench::WorkbenchEvent& e) {
    if (const auto* o = std::get_if<views::workbench::workbench_event::OpenSpace>(&e.event))
      asked.push_back(o->space_id);
  });
  namespace vc = views::workbench::view_command;
  using views::workbench::ViewCommand;
  struct Case {
    const char* name;
    ViewCommand command;
    bool canvas;
    std::string tab, pane;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"the canvas", ViewCommand{vc::SetCanvas{true}}, true, "t1", "p1", {}},
      {"a tab and pane, from the canvas", ViewCommand{vc::ShowPane{"t2", "p3"}}, false, "t2", "p3", {}},
      {"the canvas again", ViewCommand{vc::SetCanvas{true}}, true, "t2", "p3", {}},
      {"a conversation, from the canvas", ViewCommand{vc::RevealConversation{"c1"}}, false, "t1", "p1", {}},
      {"the grid while on it", ViewCommand{vc::SetCanvas{false}}, false, "t1", "p1", {}},
      {"another space", ViewCommand{vc::PassOn{"s2"}}, false, "t1", "p1", {"s2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    act([&](Workbench& wb, ui::Window& w, auto& cx) { wb.apply_view_command(c.command, w, cx); });
    EXPECT_EQ(bench().canvas_mode(), c.canvas);
    EXPECT_EQ(window->find("workbench-canvas").has_value(), c.canvas);
    EXPECT_EQ(bench().active_tab(), c.tab);
    EXPECT_EQ(bench().active_pane(), c.pane);
    EXPECT_EQ(asked, c.asked);
  }
}

TEST_F(WorkbenchScreen, TheViewSwitchShowsTheSpacesCanvasAndACardOpensItsTab) {
  const test_support::AppDataFolder data("vasdel-workbench-canvas-test", "workbench-canvas-test");
  open();
  const std::string context = "GET /api/conversations/c1/context";
  ASSERT_TRUE(settle([&] { return h.requests_to(context) >= 1; }));
  EXPECT_EQ(bench().shown_conversations(), std::vector<std::string>{"c1"});
  // No agent's context is kept current behind the canvas; back on the grid it is fetched at once.
  ASSERT_TRUE(window->click("view-canvas"));
  EXPECT_TRUE(bench().shown_conversations().empty());
  const auto fetched = h.requests_to(context);
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_canvas_mode(false, cx); });
  ASSERT_TRUE(settle([&] { return h.requests_to(context) > fetched; }));
  ASSERT_TRUE(window->click("view-canvas"));
  EXPECT_TRUE(bench().canvas_mode());
  EXPECT_TRUE(window->find("workbench-canvas"));
  EXPECT_FALSE(window->find("pane-grid"));
  EXPECT_FALSE(window->find("crumb-3"));  // the trail stops at the space
  ASSERT_TRUE(settle([&] { return window->find("canvas-card-tab:t2").has_value(); }));
  save("canvas");
  EXPECT_TRUE(state::canvas::is_space_canvas_mode("s1"));

  // The space opens on its canvas again; a card takes the grid back, on its tab.
  view.reset();
  open();
  EXPECT_TRUE(bench().canvas_mode());
  ASSERT_TRUE(settle([&] { return window->find("canvas-card-tab:t2").has_value(); }));
  // A press only selects the card; a double click opens it.
  const auto card = window->bounds("canvas-card-tab:t2");
  ASSERT_TRUE(card);
  window->click(card->center());
  EXPECT_TRUE(bench().canvas_mode());
  window->double_click(card->center());
  ASSERT_TRUE(settle([&] { return !bench().canvas_mode(); }));
  EXPECT_EQ(bench().active_tab(), "t2");
  EXPECT_TRUE(window->find("pane-grid") || window->find("pane-body-p3"));
  EXPECT_FALSE(state::canvas::is_space_canvas_mode("s1"));

  // Another space's card is the root view's to open.
  using views::canvas::CanvasEvent;
  std::vector<std::string> asked;
  int changed = 0;
  const auto watch = watch_events([&](const views::workbench::WorkbenchEvent& e) {
    if (const auto* o = std::get_if<views::workbench::workbench_event::OpenSpace>(&e.event))
      asked.push_back(o->space_id);
    if (std::holds_alternative<views::workbench::workbench_event::Changed>(e.event)) ++changed;
  });
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_canvas_mode(true, cx); });
  bench().canvas()->update(h.app(), [](views::canvas::AgentCanvas&, ui::Context<views::canvas::AgentCanvas>& cx) {
    cx.emit(CanvasEvent{CanvasEvent::Open{"s2", std::nullopt, std::nullopt, std::nullopt}});
  });
  EXPECT_EQ(asked, std::vector<std::string>{"s2"});
  // A card action changed the host's tabs: the workbench tells its holder, and stays on the canvas.
  bench().canvas()->update(h.app(), [](views::canvas::AgentCanvas&, ui::Context<views::canvas::AgentCanvas>& cx) {
    cx.emit(CanvasEvent{CanvasEvent::Refresh{}});
  });
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(bench().canvas_mode());
  ASSERT_TRUE(window->click("view-tabs"));
  EXPECT_FALSE(bench().canvas_mode());
  // This space's own group card takes the grid back and asks the root view for nothing.
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_canvas_mode(true, cx); });
  bench().canvas()->update(h.app(), [](views::canvas::AgentCanvas&, ui::Context<views::canvas::AgentCanvas>& cx) {
    cx.emit(CanvasEvent{CanvasEvent::Open{"s1", std::nullopt, std::nullopt, std::nullopt}});
  });
  EXPECT_FALSE(bench().canvas_mode());
  EXPECT_EQ(asked, std::vector<std::string>{"s2"});
}

TEST_F(WorkbenchScreen, TheHeadersCrumbsAndLinkedDocumentsOpenWhatTheyName) {
  const test_support::AppDataFolder data("vasdel-workbench-crumbs-test", "workbench-crumbs-test");
  open();
  std::vector<std::string> asked;
  const auto watch = watch_events([&](const views::workbench::WorkbenchEvent& e) {
    if (const auto* o = std::get_if<views::workbench::workbench_event::OpenSpace>(&e.event))
      asked.push_back("space " + o->space_id);
    if (const auto* o = std::get_if<views::workbench::workbench_event::OpenDocument>(&e.event))
      asked.push_back("document " + o->document_id);
  });
  EXPECT_FALSE(window->find("linked-docs"));  // no documents, no chip
  act([](Workbench& wb, ui::Window&, auto& cx) {
    wb.apply_space_state(std::nullopt, {}, {}, {{"d1", "Release plan"}, {"d2", "Runbook"}}, cx);
  });
  EXPECT_TRUE(window->find_text("2 docs"));
  ASSERT_TRUE(window->click("linked-docs"));
  ASSERT_TRUE(bench().open_menu().has_value());
  save("linked-docs");
  ASSERT_TRUE(window->click("menu-row-Runbook"));

  // Product / webapp / Fix login / 1: the space around, the space, the tab, the pane.
  ASSERT_TRUE(window->click("crumb-0"));
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.focus_pane_by_offset(1, cx); });
  ASSERT_TRUE(window->click("crumb-3"));
  EXPECT_EQ(bench().active_pane(), "p2");
  ASSERT_TRUE(window->click("crumb-1"));
  EXPECT_TRUE(bench().canvas_mode());
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_canvas_mode(false, cx); });
  ASSERT_TRUE(window->click("crumb-2"));
  EXPECT_FALSE(bench().canvas_mode());
  EXPECT_EQ(asked, (std::vector<std::string>{"document d2", "space root"}));
}

// What a click on a tab does depends on where it comes from: the keyboard and single (or triple)
// mouse clicks open the tab; a mouse double click pins a preview tab and renames any other, and
// leaves the tab shown as the first click made it. The close button closes a tab without opening it.
TEST_F(WorkbenchScreen, ATabsClicksOpenPinOrRenameItAndItsCloseButtonDoesNotOpenIt) {
  open();
  struct Case {
    std::string name;
    int count;
    bool keyboard;
    bool preview;
    std::string active_after;  // t1 was shown before the click
    bool prompts;
    bool pins;
  };
  const std::vector<Case> cases{
      {"a single click opens", 1, false, false, "t2", false, false},
      {"a triple click opens", 3, false, false, "t2", false, false},
      {"the keyboard opens, whatever count it carries", 2, true, false, "t2", false, false},
      {"a double click renames a kept tab", 2, false, false, "t1", true, false},
      {"a double click pins a preview tab", 2, false, true, "t1", false, true},
  };
  auto prompt_open = [&] { return window->find("prompt-input").has_value(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    act([](Workbench& wb, ui::Window&, auto& cx) { wb.open_tab("t1", std::nullopt, cx); });
    const auto pins = h.requests_to("POST /api/tabs/t2/pin");
    auto tab = bench().tabs()[1];
    tab.preview = c.preview;
    const auto at = centre("tab.t2");
    act([&](Workbench& wb, ui::Window& win, auto& cx) {
      wb.on_tab_click(tab, ui::ClickEvent{{ui::MouseButton::Left, at, {}, c.count, false},
                                          {ui::MouseButton::Left, at, {}, c.count}, c.keyboard},
                      win, cx);
    });
    EXPECT_EQ(bench().active_tab(), c.active_after);
    EXPECT_EQ(prompt_open(), c.prompts);
    if (c.pins) {
      EXPECT_TRUE(settle([&] { return h.requests_to("POST /api/tabs/t2/pin") == pins + 1; }));
    } else {
      EXPECT_EQ(h.requests_to("POST /api/tabs/t2/pin"), pins);
    }
    if (prompt_open()) window->key("escape");
    window->draw();
    ASSERT_FALSE(prompt_open());
  }

  // The close button of the tab not shown: the tab under it is not opened on the way.
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.open_tab("t1", std::nullopt, cx); });
  window->mouse_move(centre("tab.t2"));
  ASSERT_TRUE(window->click("close-tab-button-t2"));
  EXPECT_EQ(bench().active_tab(), "t1");
  ASSERT_TRUE(settle([&] { return h.requests_to("DELETE /api/tabs/t2") == 1; }));
  EXPECT_EQ(bench().active_tab(), "t1");
}

// With an agent on the host that can hold a chat, the new-tab menu offers one last, after a
// terminal and an agent; choosing it starts an agent in chat mode.
TEST_F(WorkbenchScreen, TheNewTabMenuOffersAChatOnlyWhenAnAgentCanHoldOne) {
  h.host.set_records("agent-options", R"({"providers": [{"tool": "claude", "available": true, "chat": {"modes": []}}],
    "seats": [{"tool": "claude", "seat": "claude-work"}], "defaultTool": "claude"})");
  open();
  ASSERT_TRUE(settle([&] { return h.requests_to("GET /api/agent-options") > 0; }));
  ASSERT_TRUE(h.run_until_started_work_done());
  ASSERT_TRUE(window->click("open-tab"));
  ASSERT_TRUE(window->find("menu-row-New chat"));
  const auto terminal = bounds("menu-row-New terminal"), agent = bounds("menu-row-New agent"),
             chat = bounds("menu-row-New chat");
  EXPECT_LT(terminal.top(), agent.top());
  EXPECT_LT(agent.top(), chat.top());
  ASSERT_TRUE(window->click("menu-row-New chat"));
  EXPECT_TRUE(settle([&] { return h.requests_to("POST /api/spaces/s1/tabs") == 1; }));
}

// The two menus of the tab body and strip: the new-tab menu offers a terminal and an agent (a chat
// only when an agent of the host chats) and closes on a second click of its button; the linked
// documents' menu lists what it is given, an empty list too. For both, the press on the button
// that dismisses the open menu does not open it again, nor does the button's click right after a
// press elsewhere closed it; the click after that opens it.
TEST_F(WorkbenchScreen, TheTabBodysMenusToggleAndStayClosedForTheClickThatDismissedThem) {
  open();
  using Toggle = void (Workbench::*)(ui::Window&, views::workbench::WorkbenchContext&);
  auto toggle = [&](Toggle body) {
    act([&](Workbench& wb, ui::Window& win, auto& cx) { (wb.*body)(win, cx); });
  };
  // A real press on the button while its menu is open: the menu closes and stays closed.
  auto press_button = [&](const std::string& id) {
    ASSERT_TRUE(bench().open_menu().has_value());
    ASSERT_TRUE(window->click(id));
    window->draw();
    EXPECT_FALSE(bench().open_menu().has_value()) << id;
  };

  toggle(&Workbench::toggle_new_tab_menu);
  ASSERT_TRUE(bench().open_menu().has_value());
  EXPECT_TRUE(window->find("menu-row-New terminal"));
  EXPECT_TRUE(window->find("menu-row-New agent"));
  EXPECT_FALSE(window->find("menu-row-New chat"));
  toggle(&Workbench::toggle_new_tab_menu);
  EXPECT_FALSE(bench().open_menu().has_value()) << "a second click closes it";
  toggle(&Workbench::toggle_new_tab_menu);
  press_button("open-tab");
  ASSERT_TRUE(window->click("open-tab"));
  EXPECT_TRUE(bench().open_menu().has_value()) << "that dismissal is spent";
  ASSERT_TRUE(window->click("pane.p2"));  // a press elsewhere closes it
  ASSERT_TRUE(settle([&] { return !bench().open_menu().has_value(); }));
  ASSERT_TRUE(window->click("open-tab"));
  EXPECT_FALSE(bench().open_menu().has_value()) << "the button's click just after the menu closed elsewhere";
  ASSERT_TRUE(window->click("open-tab"));
  EXPECT_TRUE(bench().open_menu().has_value()) << "that dismissal is spent";
  toggle(&Workbench::toggle_new_tab_menu);

  toggle(&Workbench::toggle_linked_docs_menu);
  ASSERT_TRUE(bench().open_menu().has_value()) << "an empty list still opens its menu";
  ASSERT_TRUE(window->click("pane.p2"));
  ASSERT_TRUE(settle([&] { return !bench().open_menu().has_value(); }));
  act([](Workbench& wb, ui::Window&, auto& cx) {
    wb.apply_space_state(std::nullopt, {}, {}, {{"d1", "Release plan"}}, cx);
  });
  views_test::let_menu_dismissal_pass(h.app());
  ASSERT_TRUE(window->click("linked-docs"));
  ASSERT_TRUE(bench().open_menu().has_value());
  EXPECT_TRUE(window->find("menu-row-Release plan"));
  press_button("linked-docs");
  ASSERT_TRUE(window->click("linked-docs"));
  EXPECT_TRUE(bench().open_menu().has_value());
}

// A folder's crumb is followed by the branch it is on; a worktree is named by its branch alone,
// or by its name while no branch is known.
TEST_F(WorkbenchScreen, TheSpaceCrumbsFollowTheSpacesKindAndBranch) {
  struct Case {
    const char* name;
    records::SpaceKind kind;
    std::optional<std::string> branch;
    std::vector<std::string> crumbs;  // up to the tab's
  };
  const Case cases[] = {
      {"folder without git", records::SpaceKind::Folder, std::nullopt, {"product", "webapp", "Fix login"}},
      {"worktree", records::SpaceKind::Worktree, "fix/login", {"product", "fix/login", "Fix login"}},
      {"worktree, branch unknown", records::SpaceKind::Worktree, std::nullopt, {"product", "webapp", "Fix login"}},
      {"brain", records::SpaceKind::Brain, "main", {"product", "webapp", "Fix login"}},
      {"folder on a branch", records::SpaceKind::Folder, "main", {"product", "webapp", "main", "Fix login"}},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    act([&](Workbench& wb, ui::Window&, auto& cx) {
      records::SpaceSummary s = space("s1", "webapp");
      s.kind = c.kind;
      if (c.branch) s.git = records::GitInfo{c.branch, "webapp", false, c.kind == records::SpaceKind::Worktree, {}};
      wb.apply_space_state(s, {}, {}, {}, cx);
    });
    for (std::size_t i = 0; i < c.crumbs.size(); ++i) {
      const auto crumb = window->find(fmt::format("crumb-{}", i));
      ASSERT_TRUE(crumb) << i;
      bool inside = false;
      for (const auto& t : window->find_all_text(c.crumbs[i]))
        inside = inside || crumb->bounds.contains(ui::Point{t.bounds.left() + 1, t.bounds.top() + 1});
      EXPECT_TRUE(inside) << c.crumbs[i] << " is not crumb " << i;
    }
    // The tab's crumb is the last: with p1 focused in a split tab the pane's follows it.
    EXPECT_TRUE(window->find(fmt::format("crumb-{}", c.crumbs.size())));
    EXPECT_FALSE(window->find(fmt::format("crumb-{}", c.crumbs.size() + 1)));
  }
  // A space crumb, the branch's too, shows the space's canvas.
  ASSERT_TRUE(window->click("crumb-2"));
  EXPECT_TRUE(bench().canvas_mode());
}

// A narrower window takes the header's spare room first: while the header still has room for the
// whole trail, no crumb is cut (the space's name and the tab's stay readable).
TEST_F(WorkbenchScreen, ACrumbKeepsItsWidthWhileTheHeaderHasRoom) {
  open();
  const std::vector<std::string> ids = {"crumb-0", "crumb-1", "crumb-2"};
  std::vector<float> wide;
  for (const auto& id : ids) wide.push_back(bounds(id).size.width);
  for (const float width : {760.0f, 620.0f}) {
    SCOPED_TRACE(width);
    window->resize({width, 640});
    window->draw();
    const float trail_end = bounds(ids.back()).right();
    ASSERT_LT(trail_end, bounds("view-tabs").left()) << "the trail overlaps the view switch";
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_NEAR(bounds(ids[i]).size.width, wide[i], 0.5f) << ids[i];
  }
}

// However narrow the header, a crumb between the ends that gives way still shows its "…" whole:
// it never comes down to a sliver of a dot that reads as a crumb named ".".
TEST_F(WorkbenchScreen, ACrumbThatGivesWayStillShowsItsEllipsis) {
  open();
  ui::Font font;
  font.weight = ui::FontWeight{ui::FontWeight::kMedium};
  const float ellipsis = h.app().text_system().line_width("…", font, 13);
  ASSERT_GT(ellipsis, 0.0f);
  for (const float width : {520.0f, 440.0f, 400.0f, 380.0f, 360.0f, 340.0f}) {
    SCOPED_TRACE(width);
    window->resize({width, 640});
    window->draw();
    for (const char* id : {"crumb-1", "crumb-2"}) {
      const auto crumb = window->find(id);
      if (!crumb) continue;
      const float w = crumb->bounds.size.width;
      EXPECT_TRUE(w == 0.0f || w + 0.5f >= ellipsis) << id << " is " << w << " px wide";
    }
  }
}

// The grid's terminals were hidden behind the canvas, and their programs drew nothing there: on
// the way back each one is made to repaint, though its view sent that size long before.
TEST_F(WorkbenchScreen, LeavingTheCanvasMakesTheGridsShellRepaint) {
  const test_support::AppDataFolder data("vasdel-workbench-repaint-test", "workbench-repaint-test");
  open();
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.focus_pane_by_offset(1, cx); });
  ASSERT_EQ(bench().active_pane(), "p2");
  auto shell = [&]() -> std::optional<ui::View<views::terminal::TerminalView>> {
    const auto* pooled = views::terminal::pool_for(window->window(), h.app())->find("shell:p2");
    if (!pooled || !pooled->terminal()) return std::nullopt;
    return *pooled->terminal();
  };
  auto screen = [&] {
    std::string out;
    if (const auto v = shell()) {
      const auto t = v->read(h.app()).term();
      for (std::size_t r = 0; r < t->screen_lines(); ++r)
        out += t->line_text(static_cast<int>(r) - static_cast<int>(t->display_offset())) + "\n";
    }
    return out;
  };
  ASSERT_TRUE(settle([&] {
    const auto v = shell();
    return v && v->read(h.app()).sent_size() && screen().find('$') != std::string::npos;
  })) << screen();
  // The shell prints a line for every size change it is told of (quotes keep the typed line from
  // matching).
  shell()->update(h.app(), [](views::terminal::TerminalView& v, ui::Context<views::terminal::TerminalView>& cx) {
    v.send_typed("trap 'echo re\"\"drawn' WINCH; echo ar\"\"med; while :; do sleep 1 & wait; done\r", cx);
  });
  ASSERT_TRUE(settle([&] { return screen().find("armed") != std::string::npos; })) << screen();
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_canvas_mode(true, cx); });
  ASSERT_TRUE(bench().canvas_mode());
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_canvas_mode(false, cx); });
  EXPECT_TRUE(settle([&] { return screen().find("redrawn") != std::string::npos; })) << screen();
}

// Behind the canvas no pane of the grid is on screen: the pool is told none is shown and the
// file views go; back on the grid both return. A tab list without tabs shows no pane either.
TEST_F(WorkbenchScreen, PaneViewsNotOnScreenAreLetGo) {
  const test_support::AppDataFolder data("vasdel-workbench-let-go-test", "workbench-let-go-test");
  h.host.set_records("tabs", R"({"s1": [
    {"id": "tf", "spaceId": "s1", "number": 1, "label": "1", "labelSource": "number", "naming": "agent",
     "panes": [{"id": "pa", "number": 1, "label": "1"},
               {"id": "pb", "number": 2, "label": "2", "file": {"path": "src/a.ts", "name": "a.ts"}}],
     "layout": {"kind": "split", "id": "sf", "direction": "right", "ratio": 0.5,
                "first": {"kind": "pane", "paneId": "pa"}, "second": {"kind": "pane", "paneId": "pb"}}}]})");
  open("s1", "tf");
  auto pool = views::terminal::pool_for(window->window(), h.app());
  const std::vector<std::string> shell{"shell:pa"};
  auto file_views = [&] { return bench().file_views().entries().size(); };
  ASSERT_TRUE(settle([&] { return pool->wanted() == shell && file_views() == 1; }));

  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_canvas_mode(true, cx); });
  ASSERT_TRUE(settle([&] { return pool->wanted().empty(); }));
  EXPECT_EQ(file_views(), 0u);
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_canvas_mode(false, cx); });
  ASSERT_TRUE(settle([&] { return pool->wanted() == shell && file_views() == 1; }));

  h.host.set_records("tabs", R"({"s1": []})");
  act([](Workbench& wb, ui::Window&, auto&) { wb.wake_tab_list(); });
  ASSERT_TRUE(settle([&] { return bench().tabs().empty() && window->find("workbench-empty").has_value(); }));
  EXPECT_TRUE(settle([&] { return pool->wanted().empty(); })) << pool->wanted().size();
  EXPECT_EQ(file_views(), 0u);
}

TEST_F(WorkbenchScreen, TheKeyboardFollowsTheActivePaneIntoItsTerminal) {
  views::app::bind_app_keys(h.app());
  open();
  auto terminal_focused = [&] { return active_terminal_focused(); };
  ASSERT_TRUE(settle(terminal_focused));
  // A pane asked for from elsewhere (a sidebar row) takes the keyboard as well.
  for (const auto& [tab, pane] : std::vector<std::pair<std::string, std::string>>{{"t1", "p2"}, {"t2", "p3"}}) {
    act([&](Workbench& wb, ui::Window&, auto& cx) { wb.focus(tab, pane, std::nullopt, cx); });
    EXPECT_EQ(bench().active_pane(), pane);
    EXPECT_TRUE(settle(terminal_focused)) << pane;
  }
}

// A name prompt opened from a menu while a terminal holds the keyboard takes the keyboard into its
// field: what the user types names the tab or pane instead of running in the shell behind, and
// Escape closes the prompt instead of reaching the shell.
TEST_F(WorkbenchScreen, ANamePromptFromAMenuTakesTheKeyboardFromTheTerminal) {
  views::app::bind_app_keys(h.app());
  open();
  auto terminal_focused = [&] { return active_terminal_focused(); };
  auto field = [&] { return window->find("prompt-input").has_value(); };
  auto patches = [&](std::string_view target) {
    std::vector<std::string> bodies;
    for (const auto& r : h.host.seen_requests())
      if (r.method == "PATCH" && r.target == target) bodies.push_back(r.body);
    return bodies;
  };
  struct Case {
    std::string name;
    std::string menu_on;  // what is right-clicked
    std::string target;   // where the new name goes
    std::string last_key;
  };
  // The two menus take turns, so that no menu opens where one was just closed.
  const std::vector<Case> cases{
      {"Escape on the tab strip's prompt", "tab.t1", "/api/tabs/t1", "escape"},
      {"Escape on the pane header's prompt", "pane-header-p2", "/api/tabs/t1/panes/p2", "escape"},
      {"Enter on the tab strip's prompt", "tab.t1", "/api/tabs/t1", "enter"},
      {"Enter on the pane header's prompt", "pane-header-p2", "/api/tabs/t1/panes/p2", "enter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(window->click("pane-body-p2"));
    ASSERT_TRUE(settle(terminal_focused));
    window->mouse_down(centre(c.menu_on), ui::MouseButton::Right);
    window->mouse_up(centre(c.menu_on), ui::MouseButton::Right);
    ASSERT_TRUE(window->click("menu-row-Rename\u2026"));
    ASSERT_TRUE(settle(field));
    // What the menu's closing set going has run before the user's first key.
    ASSERT_TRUE(h.run_until_started_work_done());
    window->draw();
    EXPECT_FALSE(terminal_focused());
    window->type("deploy");
    window->key(c.last_key);
    ASSERT_TRUE(settle([&] { return !field(); }));
    if (c.last_key == "enter") {
      ASSERT_TRUE(settle([&] { return !patches(c.target).empty(); }));
      EXPECT_EQ(patches(c.target).back(), R"({"name":"deploy"})");
    } else {
      ASSERT_TRUE(h.run_until_started_work_done());
      EXPECT_TRUE(patches(c.target).empty());
    }
  }
}

// Opened for an agent whose tab the host has not listed yet, the body waits blank instead of
// saying that nothing is open; the tab shows once it is listed.
TEST_F(WorkbenchScreen, AnAgentsTabOnItsWayLeavesTheBodyBlank) {
  auto rooted = h.open_in_root<Workbench>(
      [&](views::workbench::WorkbenchContext& cx) {
        Workbench::Start start{space("s2", "webapp"), {}, std::nullopt, std::nullopt, std::string("c9")};
        return Workbench(views::host_api(h.app()), std::move(start), cx);
      },
      {1000, 640});
  view.emplace(rooted.view);
  root = rooted.root;
  window.emplace(std::move(rooted.window));
  ASSERT_TRUE(h.run_until([&] { return bench().tabs_answered(); }));
  act([](Workbench& wb, ui::Window&, auto& cx) {
    records::ConversationSummary c;
    c.id = "c9";
    c.space_id = "s2";
    wb.apply_space_state(std::nullopt, {c}, {}, {}, cx);
  });
  EXPECT_TRUE(window->find("workbench-loading"));
  EXPECT_FALSE(window->find_text("Nothing open in webapp"));

  // A conversation the workbench does not know gives no reason to wait.
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.apply_space_state(std::nullopt, {}, {}, {}, cx); });
  EXPECT_TRUE(window->find_text("Nothing open in webapp"));
}

TEST(WorkbenchPage, BuiltFromARequestItFindsItsSpaceAndOpensTheNamedTab) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kSeed));
  ASSERT_TRUE(h.host.seed(R"({"spaces": {"w1": {"groups": [], "order": [], "ungrouped": [
    {"id": "root", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
     "agents": {"working": 0, "idle": 0, "blocked": 0},
     "children": [{"id": "s1", "kind": "worktree", "name": "login-fix", "path": "/src/api/.wt/login-fix",
                   "tabCount": 2, "customIcon": false, "children": [],
                   "agents": {"working": 1, "idle": 0, "blocked": 0}}]}]}}})"));
  views::PageRequest request{views::page_location::Space{"s1"}, std::string("t2")};
  auto window = h.t.open_any({1000, 640}, [&](ui::Window&, ui::App& app) {
    return *views::pages::space::build_workbench_page(request, app);
  });
  ASSERT_TRUE(h.run_until([&] {
    window.draw_if_dirty();
    return window.find_text("login-fix").has_value() && window.find_text("api").has_value() &&
           window.find("pane.p3").has_value();
  })) << h.host.requests().size();
  EXPECT_FALSE(window.find("pane.p1"));  // the named tab, not the first
}

TEST_F(WorkbenchScreen, TabsDragIntoPlaceOrOntoEachOther) {
  open();
  // The second tab dropped at the left edge of the first goes before it.
  const auto t1 = bounds("tab.t1");
  window->drag(centre("tab.t2"), {t1.left() + 3, t1.top() + t1.size.height / 2});
  ASSERT_TRUE(settle([&] { return h.requests_to("PATCH /api/tabs/t2/position") == 1; }));
  ASSERT_TRUE(settle([&] { return bench().tabs().front().id == "t2"; }));
  EXPECT_LT(bounds("tab.t2").left(), bounds("tab.t1").left());
  // Dropped where it already stands, just inside the next chip's edge, nothing moves and nothing
  // opens; dropped back on its own chip, it opens as a click would.
  ASSERT_TRUE(window->click("tab.t1"));
  ASSERT_EQ(bench().active_tab(), "t1");
  const auto after = bounds("tab.t1");
  window->drag(centre("tab.t2"), {after.left() + 3, after.top() + after.size.height / 2});
  window->draw();
  EXPECT_EQ(bench().active_tab(), "t1");
  const auto own = bounds("tab.t2");
  window->drag(centre("tab.t2"), {own.left() + 4, own.top() + own.size.height / 2});
  ASSERT_TRUE(settle([&] { return bench().active_tab() == "t2"; }));
  EXPECT_EQ(h.requests_to("PATCH /api/tabs/t2/position"), 1u);
  // Dropped on the middle of the other tab, it joins it.
  window->drag(centre("tab.t2"), centre("tab.t1"));
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/tabs/t2/merge") == 1; }));
  // The merged tab opens on what was the dragged tab's pane once the answer is applied.
  EXPECT_TRUE(settle([&] {
    return bench().tabs().size() == 1 && bench().tabs()[0].panes.size() == 3 && bench().active_pane() == "p3";
  }));
}

// Answers that name no tab to open leave the tabs and the focus alone, and the list is fetched
// again; a pane moved out of a tab the host no longer returns takes that tab off the list.
TEST_F(WorkbenchScreen, PaneAnswersWithoutATabToOpenAndTabsTheHostDropped) {
  open();
  ASSERT_EQ(bench().active_tab(), "t1");
  const auto listings = [&] { return h.requests_to("GET /api/spaces/s1/tabs"); };
  // A detach the host answers with no tab at all.
  h.host.route("POST", "/api/tabs/{tab}/panes/{pane}/detach", [](const Request&) { return Response::json("[]"); });
  const auto before = bench().tabs();
  const auto pane_before = bench().active_pane();
  auto fetched = listings();
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.detach_pane("t1", "p2", w, cx); });
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/tabs/t1/panes/p2/detach") == 1 && listings() > fetched; }));
  EXPECT_EQ(bench().tabs(), before);
  EXPECT_EQ(bench().active_tab(), "t1");
  EXPECT_EQ(bench().active_pane(), pane_before);
  EXPECT_TRUE(notices().empty());

  // Closing t2's only pane: the host closes the tab and answers without one; the focus stays on
  // t1 and the next listing takes t2 away.
  fetched = listings();
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.close_pane("t2", "p3", std::nullopt, false, w, cx); });
  ASSERT_TRUE(settle([&] { return h.requests_to("DELETE /api/tabs/t2/panes/p3") == 1 && listings() > fetched; }));
  ASSERT_TRUE(settle([&] { return bench().tabs().size() == 1; }));
  EXPECT_EQ(bench().tabs()[0].id, "t1");
  EXPECT_EQ(bench().active_tab(), "t1");
  EXPECT_EQ(bench().active_pane(), pane_before);
}

TEST_F(WorkbenchScreen, MovingATabsLastPaneAwayTakesTheTabOffTheList) {
  open();
  // Later listings fail and change nothing: what the list shows comes from the move's answer.
  h.host.route("GET", "/api/spaces/{space}/tabs", [](const Request&) { return Response::error(500, "busy"); });
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.move_pane_to_tab("t2", "p3", "t1", w, cx); });
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/tabs/t2/panes/p3/to-tab") == 1; }));
  std::string body;
  for (const auto& r : h.host.seen_requests())
    if (r.method == "POST" && r.target == "/api/tabs/t2/panes/p3/to-tab") body = r.body;
  EXPECT_EQ(body, R"({"tabId":"t1"})");
  // The answer holds t1 alone: t2 leaves at once, and t1 opens on the pane that moved.
  ASSERT_TRUE(settle([&] { return bench().tabs().size() == 1; }));
  EXPECT_EQ(bench().tabs()[0].id, "t1");
  EXPECT_EQ(bench().tabs()[0].panes.size(), 3u);
  EXPECT_EQ(bench().active_tab(), "t1");
  EXPECT_EQ(bench().active_pane(), "p3");
}

// Files opened from a pane, or as files of the space: what the host is asked and where they open.
TEST_F(WorkbenchScreen, FilesOpenBesideAPaneOrAsFilesOfTheSpace) {
  struct Added {
    std::mutex mutex;
    std::vector<std::string> bodies;
    bool preview = true;
  };
  auto added = std::make_shared<Added>();
  // The host answers a space file with tab t9 showing it, kept in its list like any other tab.
  auto keep = [host = &h.host](const std::string& space, const std::string& tab) {
    auto parsed = json::parse(host->records_text("tabs").value_or("{}"));
    json::Value all = parsed && parsed->is_object() ? std::move(*parsed) : json::Value(json::Object{});
    json::Value* list = all.as_object().find(space);
    if (!list) list = &all.as_object().insert(space, json::Value(json::Array{}));
    auto& tabs = list->as_array();
    std::erase_if(tabs, [](const json::Value& t) {
      const auto* id = t.find("id");
      return id && id->is_string() && id->as_string() == "t9";
    });
    tabs.push_back(*json::parse(tab));
    host->set_records("tabs", json::write_compact(all));
  };
  auto t9 = [](const std::string& space, bool preview) {
    return fmt::format(R"({{"id": "t9", "spaceId": "{}", "number": 9, "label": "a.ts", "preview": {},
      "panes": [{{"id": "p8", "number": 1, "label": "1"}},
                {{"id": "p9", "number": 2, "label": "2", "file": {{"path": "src/a.ts", "name": "a.ts"}}}}],
      "layout": {{"kind": "split", "id": "sp9", "direction": "right", "ratio": 0.5,
                  "first": {{"kind": "pane", "paneId": "p8"}}, "second": {{"kind": "pane", "paneId": "p9"}}}}}})",
                       space, preview ? "true" : "false");
  };
  h.host.route("POST", "/api/spaces/{space}/files", [added, keep, t9](const Request& r) {
    std::lock_guard lock(added->mutex);
    added->bodies.push_back(r.params.at("space") + " " + r.body);
    const std::string tab = t9(r.params.at("space"), added->preview);
    keep(r.params.at("space"), tab);
    return Response::json(tab);
  });
  h.host.route("POST", "/api/tabs/t9/pin", [keep, t9](const Request&) {
    const std::string tab = t9("s1", false);
    keep("s1", tab);
    return Response::json(tab);
  });
  auto bodies = [&] {
    std::lock_guard lock(added->mutex);
    return added->bodies;
  };
  const std::string space_file = R"(s1 {"path":"src/a.ts","conversationId":null})";

  // A pane of a tab not on screen asks: the active tab's active pane is split instead.
  open("s1", "t1");
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.open_tab("t1", "p2", cx); });
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.open_file("p3", "src/a.ts", std::nullopt, false, w, cx); });
  ASSERT_TRUE(settle([&] {
    const auto& p = bench().active_pane();
    return h.requests_to("POST /api/tabs/t1/panes") == 1 && p && *p != "p1" && *p != "p2";
  }));
  EXPECT_NEAR(bounds("pane." + *bench().active_pane()).left(), bounds("pane.p2").right(), 1.0);
  EXPECT_TRUE(bodies().empty());

  // Asked again for a file the tab shows: the asking pane is split again, the host deciding
  // the layout; the new pane is the one opened.
  const std::string shown = *bench().active_pane();
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.open_tab("t1", "p1", cx); });
  ASSERT_EQ(bench().active_pane(), "p1");
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.open_file("p1", "src/a.ts", std::nullopt, false, w, cx); });
  ASSERT_TRUE(settle([&] {
    const auto& p = bench().active_pane();
    return h.requests_to("POST /api/tabs/t1/panes") == 2 && p && *p != "p1" && *p != shown;
  }));
  EXPECT_TRUE(bodies().empty());

  // The active tab is a preview: it is never split, the file is one of the space's.
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.open_space_file("src/a.ts", false, w, cx); });
  ASSERT_TRUE(settle([&] { return bench().active_tab() == "t9" && bench().active_pane() == "p9"; }));
  EXPECT_EQ(bodies(), std::vector<std::string>{space_file});
  EXPECT_EQ(h.requests_to("POST /api/tabs/t9/pin"), 0u);  // not asked to stay open
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.open_file("p9", "src/a.ts", std::nullopt, false, w, cx); });
  ASSERT_TRUE(settle([&] { return bodies().size() == 2; }));
  EXPECT_EQ(h.requests_to("POST /api/tabs/t9/panes"), 0u);

  // Kept open: a preview answer is pinned at once and the pin's answer is the tab shown.
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.open_space_file("src/a.ts", true, w, cx); });
  ASSERT_TRUE(settle([&] {
    const auto* tab = views::workbench::find_tab(bench().tabs(), "t9");
    return h.requests_to("POST /api/tabs/t9/pin") == 1 && tab && !tab->preview;
  }));
  // An answer that is no preview needs no pin.
  {
    std::lock_guard lock(added->mutex);
    added->preview = false;
  }
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.open_space_file("src/a.ts", true, w, cx); });
  ASSERT_TRUE(settle([&] { return bodies().size() == 4; }));
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_EQ(h.requests_to("POST /api/tabs/t9/pin"), 1u);

  // An empty space: the file is one of the space's.
  view.reset();
  open("s2");
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.open_file("p1", "src/a.ts", std::string("c1"), false, w, cx); });
  ASSERT_TRUE(settle([&] { return bodies().size() == 5; }));
  EXPECT_EQ(bodies().back(), R"(s2 {"path":"src/a.ts","conversationId":"c1"})");
  EXPECT_TRUE(settle([&] { return bench().active_pane() == "p9"; }));
}

TEST_F(WorkbenchScreen, APanesFileOpensBesideItAndForEditingOnlyWhenAsked) {
  open("s1", "t1");
  auto pane_ids = [&] {
    std::vector<std::string> ids;
    if (const auto* tab = views::workbench::find_tab(bench().tabs(), "t1"))
      for (const auto& p : tab->panes) ids.push_back(p.id);
    return ids;
  };
  for (const bool edit : {false, true}) {
    const auto before = pane_ids();
    const auto open_beside = views::workbench::open_file_from_pane("p2", view->downgrade());
    open_beside("src/a.ts", std::nullopt, edit, window->window(), h.app());
    std::optional<std::string> added;
    ASSERT_TRUE(h.run_until([&] {
      for (const auto& id : pane_ids())
        if (std::ranges::find(before, id) == before.end()) added = id;
      return added && bench().active_pane() == added;
    })) << edit;
    // Opened for editing, the new pane's file view starts in its editing mode (with "Done").
    if (edit) EXPECT_TRUE(settle([&] { return window->find("file-done").has_value(); }));
    else EXPECT_FALSE(state::file_drafts::FileDrafts::take_pane_mark(h.app(), *added));
    window->draw();
    EXPECT_NEAR(bounds("pane." + *added).left(), bounds("pane.p2").right(), 1.0) << edit;
  }
}

TEST_F(WorkbenchScreen, ATabListWithoutAPaneReleasesTheViewKeptForIt) {
  open("s1", "t1");
  auto pool = views::terminal::pool_for(window->window(), h.app());
  ASSERT_TRUE(settle([&] { return pool->find("shell:p2") && pool->find("agent:c1"); }));

  // The host closes the shell pane of t1 (elsewhere): its terminal goes with the next list.
  auto stored = json::parse(stored_tabs());
  ASSERT_TRUE(stored && stored->is_object());
  auto& t1 = stored->as_object().find("s1")->as_array()[0];
  t1.as_object().find("panes")->as_array().pop_back();
  *t1.as_object().find("layout") = *json::parse(R"({"kind": "pane", "paneId": "p1"})");
  h.host.set_records("tabs", json::write_compact(*stored));
  act([](Workbench& wb, ui::Window&, auto&) { wb.wake_tab_list(); });
  ASSERT_TRUE(settle([&] {
    const auto* tab = views::workbench::find_tab(bench().tabs(), "t1");
    return tab && tab->panes.size() == 1 && pool->find("shell:p2") == nullptr;
  }));
  EXPECT_NE(pool->find("agent:c1"), nullptr);
}

// Answers that arrive later than what was done after them.
class LateAnswers : public WorkbenchScreen {
 protected:
  using Change = std::function<void(Workbench&, ui::Window&, views::workbench::WorkbenchContext&)>;
  // The handler runs on the host's thread and may outlive the test's body: what it shares is
  // owned by both.
  struct Hold {
    std::mutex mutex;
    bool holding = true;
    std::string body;
    std::shared_ptr<test_support::LiveSink> sink;
    bool held() {
      std::lock_guard lock(mutex);
      return sink != nullptr;
    }
    void release() {
      std::lock_guard lock(mutex);
      sink->send(body);
      sink->end();
    }
  };

  // The next request to `pattern` is answered with `answer`'s body, made at once, but only sent
  // on `release`; later ones are answered at once.
  std::shared_ptr<Hold> hold_next(std::string method, std::string pattern,
                                  std::function<std::string(const Request&)> answer) {
    auto hold = std::make_shared<Hold>();
    h.host.route(std::move(method), std::move(pattern), [hold, answer = std::move(answer)](const Request& r) {
      std::string body = answer(r);
      std::lock_guard lock(hold->mutex);
      if (!hold->holding) return Response::json(std::move(body));
      hold->holding = false;
      hold->body = std::move(body);
      Response res = Response::json("");
      res.live = [hold](std::shared_ptr<test_support::LiveSink> sink) {
        std::lock_guard l(hold->mutex);
        hold->sink = std::move(sink);
      };
      return res;
    });
    return hold;
  }

  std::function<std::string(const Request&)> stored_list() {
    return [host = &h.host](const Request& r) {
      auto all = json::parse(host->records_text("tabs").value_or("{}"));
      const json::Value* list = all ? all->find(r.params.at("space")) : nullptr;
      return list ? json::write_compact(*list) : std::string("[]");
    };
  }

  // A tab list leaves the host before `change` and arrives after its answer: the change and the
  // focus it gave stay, and the list is asked for again.
  void change_while_a_list_is_on_its_way(const Change& change, const std::function<bool()>& applied) {
    open();
    auto hold = hold_next("GET", "/api/spaces/{space}/tabs", stored_list());
    act([](Workbench& wb, ui::Window&, auto&) { wb.wake_tab_list(); });
    ASSERT_TRUE(h.run_until([&] { return hold->held(); }));
    act(change);
    ASSERT_TRUE(settle(applied));
    const auto lists = h.requests_to("GET /api/spaces/s1/tabs");
    hold->release();
    // The list is asked for again only once the held one has been dealt with.
    ASSERT_TRUE(settle([&] { return h.requests_to("GET /api/spaces/s1/tabs") > lists; }));
    EXPECT_TRUE(applied());
    ASSERT_TRUE(h.run_until_step_done());
    EXPECT_TRUE(applied());
  }
};

TEST_F(LateAnswers, AnOldTabListKeepsAMergeAndItsFocus) {
  change_while_a_list_is_on_its_way(
      [](Workbench& wb, ui::Window& w, auto& cx) { wb.merge_tab("t2", "t1", w, cx); },
      [&] { return bench().tabs().size() == 1 && bench().tabs()[0].panes.size() == 3 && bench().active_pane() == "p3"; });
}

TEST_F(LateAnswers, AnOldTabListKeepsANewTabOpen) {
  change_while_a_list_is_on_its_way(
      [](Workbench& wb, ui::Window& w, auto& cx) { wb.create_tab(views::workbench::PaneLaunch::Shell, w, cx); },
      [&] { return bench().tabs().size() == 3 && bench().active_tab() == bench().tabs()[2].id; });
}

// A tab closed while a list that still holds it is on its way stays closed, before the host
// answers the close and after.
TEST_F(LateAnswers, AnOldTabListKeepsAClosedTabClosed) {
  open();
  // The held list names t1 anew, which shows when it has been applied.
  auto list = hold_next("GET", "/api/spaces/{space}/tabs", [stored = stored_list()](const Request& r) {
    auto tabs = json::parse(stored(r));
    if (!tabs || !tabs->is_array()) return std::string("[]");
    for (auto& t : tabs->as_array())
      if (const auto* id = t.find("id"); id && id->is_string() && id->as_string() == "t1")
        t.as_object().insert("label", json::Value("Listed"));
    return json::write_compact(*tabs);
  });
  act([](Workbench& wb, ui::Window&, auto&) { wb.wake_tab_list(); });
  ASSERT_TRUE(h.run_until([&] { return list->held(); }));
  auto close = hold_next("DELETE", "/api/tabs/{tab}", [host = &h.host](const Request&) {
    auto all = json::parse(host->records_text("tabs").value_or("{}"));
    if (json::Value* tabs = all && all->is_object() ? all->as_object().find("s1") : nullptr; tabs && tabs->is_array())
      std::erase_if(tabs->as_array(), [](const json::Value& t) {
        const auto* id = t.find("id");
        return id && id->is_string() && id->as_string() == "t2";
      });
    if (all) host->set_records("tabs", json::write_compact(*all));
    return std::string("{}");
  });
  act([](Workbench& wb, ui::Window& w, auto& cx) {
    const auto t2 = *std::ranges::find(wb.tabs(), std::string("t2"), &records::TabSummary::id);
    wb.close_tab_and_move_focus(t2, w, cx);
  });
  ASSERT_TRUE(h.run_until([&] { return close->held(); }));
  const auto closed = [&] { return bench().tabs().size() == 1 && bench().tabs()[0].id == "t1"; };
  ASSERT_TRUE(closed());
  const auto lists = h.requests_to("GET /api/spaces/s1/tabs");
  list->release();
  // The held list, sent before the close, is applied without the tab.
  ASSERT_TRUE(settle([&] { return bench().tabs()[0].label == "Listed"; }));
  EXPECT_TRUE(closed());
  close->release();
  ASSERT_TRUE(settle([&] { return h.requests_to("GET /api/spaces/s1/tabs") > lists; }));
  EXPECT_TRUE(settle(closed));
}

// A split answered after a later action moved the focus adds its pane without taking the focus.
TEST_F(LateAnswers, ASplitAnsweredLateLeavesTheFocusWhereALaterActionPutIt) {
  struct Case {
    const char* name;
    Change later;
    std::function<bool(const Workbench&)> focused;
  };
  const std::vector<Case> cases = {
      {"a tab the user opened", [](Workbench& wb, ui::Window&, auto& cx) { wb.open_tab("t1", "p2", cx); },
       [](const Workbench& wb) { return wb.active_tab() == "t1" && wb.active_pane() == "p2"; }},
      {"a tab made after the split was sent",
       [](Workbench& wb, ui::Window& w, auto& cx) { wb.create_tab(views::workbench::PaneLaunch::Shell, w, cx); },
       [](const Workbench& wb) { return wb.tabs().size() == 3 && wb.active_tab() == wb.tabs()[2].id; }},
  };
  open("s1", "t2");
  int added = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    act([](Workbench& wb, ui::Window&, auto& cx) { wb.open_tab("t2", "p3", cx); });
    const std::string pane = fmt::format("p{}", ++added);
    // The host splits t2 at once (its list says so), but its answer waits.
    auto hold = hold_next("POST", "/api/tabs/{tab}/panes", [host = &h.host, pane](const Request&) {
      const std::string tab = fmt::format(R"({{"id": "t2", "spaceId": "s1", "number": 2, "label": "2", "naming": "agent",
        "panes": [{{"id": "p3", "number": 1, "label": "1"}}, {{"id": "{0}", "number": 2, "label": "2"}}],
        "layout": {{"kind": "split", "id": "sp-{0}", "direction": "right", "ratio": 0.5,
                   "first": {{"kind": "pane", "paneId": "p3"}}, "second": {{"kind": "pane", "paneId": "{0}"}}}}}})",
                                          pane);
      auto parsed = json::parse(host->records_text("tabs").value_or("{}"));
      json::Value all = parsed ? std::move(*parsed) : json::Value();
      if (json::Value* list = all.is_object() ? all.as_object().find("s1") : nullptr; list && list->is_array())
        for (auto& t : list->as_array())
          if (const auto* id = t.find("id"); id && id->is_string() && id->as_string() == "t2") t = *json::parse(tab);
      host->set_records("tabs", json::write_compact(all));
      return tab;
    });
    act([](Workbench& wb, ui::Window& w, auto& cx) {
      split_listed(wb, "t2", "p3", records::SplitDirection::Right, views::workbench::PaneLaunch::Shell, w, cx);
    });
    ASSERT_TRUE(h.run_until([&] { return hold->held(); }));
    act(c.later);
    ASSERT_TRUE(settle([&] { return c.focused(bench()); }));
    hold->release();
    ASSERT_TRUE(settle([&] {
      const auto* t2 = views::workbench::find_tab(bench().tabs(), "t2");
      return t2 && views::workbench::find_pane(*t2, pane);
    }));
    ASSERT_TRUE(h.run_until_step_done());
    EXPECT_TRUE(c.focused(bench()));
  }
}

// Tab t1 of s1 with a chat (p1, conversation c7) beside a shell.
constexpr const char* kChatTab = R"([
  {"id": "t1", "spaceId": "s1", "number": 1, "label": "Review", "labelSource": "name", "naming": "agent",
   "panes": [
     {"id": "p1", "number": 1, "label": "1", "conversationId": "c7", "mode": "chat", "activity": "idle",
      "tool": "claude", "title": "Review the diff"},
     {"id": "p2", "number": 2, "label": "2"}],
   "layout": {"kind": "split", "id": "sp1", "direction": "right", "ratio": 0.5,
              "first": {"kind": "pane", "paneId": "p1"}, "second": {"kind": "pane", "paneId": "p2"}}}])";

// A pane narrower than what it holds clips it at its own edge: a chat squeezed to a sliver by its
// tab's other panes draws none of its composer over the shell beside it.
TEST_F(WorkbenchScreen, APaneTooNarrowForItsContentsClipsThemAtItsEdge) {
  constexpr float kNarrowWidth = 340;
  h.host.set_records("tabs", R"({"s1": [
    {"id": "t1", "spaceId": "s1", "number": 1, "label": "Review", "labelSource": "name", "naming": "agent",
     "panes": [
       {"id": "p1", "number": 1, "label": "1", "conversationId": "c7", "mode": "chat", "activity": "idle",
        "tool": "claude", "title": "Review the diff"},
       {"id": "p2", "number": 2, "label": "2"}, {"id": "p3", "number": 3, "label": "3"},
       {"id": "p4", "number": 4, "label": "4"}],
     "layout": {"kind": "split", "id": "sp1", "direction": "right", "ratio": 0.07,
       "first": {"kind": "pane", "paneId": "p1"},
       "second": {"kind": "split", "id": "sp2", "direction": "right", "ratio": 0.34,
         "first": {"kind": "pane", "paneId": "p2"},
         "second": {"kind": "split", "id": "sp3", "direction": "right", "ratio": 0.5,
           "first": {"kind": "pane", "paneId": "p3"}, "second": {"kind": "pane", "paneId": "p4"}}}}}]})");
  // The history never comes: the chat shows its loading rows, laid out wider than the pane.
  h.host.route("GET", "/api/conversations/{id}/chat", [](const Request&) { return Response::hang(); });
  open();
  // A grid too narrow for four panes of their least width shares it among them: about 80 px each.
  window->resize({kNarrowWidth, 640});
  ASSERT_TRUE(settle([&] { return window->find("chat-loading").has_value(); }));
  const auto pane = bounds("pane.p1"), next = bounds("pane.p2"), loading = bounds("chat-loading");
  save("narrow-chat-dark");
  ASSERT_GT(loading.right(), next.right()) << "the chat pane is not narrow enough to show the fault";
  // Over the other panes, the rows of the loading skeleton read as the rows just above and below it.
  const auto pixels = window->pixels();
  const float scale = static_cast<float>(pixels.width) / kNarrowWidth;
  const int y = static_cast<int>((loading.top() + loading.size.height / 2) * scale);
  const int above = static_cast<int>((loading.top() - 4) * scale), below = static_cast<int>((loading.bottom() + 4) * scale);
  int differing = 0;
  for (float x = pane.right() + 2; x < loading.right() - 1; x += 1) {
    const int px = static_cast<int>(x * scale);
    const auto at = pixels.at(px, y), up = pixels.at(px, above), down = pixels.at(px, below);
    if (!(at == up) && !(at == down)) ++differing;
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(WorkbenchScreen, AChatsRequestForANewChatOpensAnAgentBesideItsPane) {
  h.host.set_records("tabs", std::string(R"({"s1": )") + kChatTab + "}");
  std::mutex mutex;
  std::vector<std::string> bodies;
  h.host.route("POST", "/api/tabs/{tab}/panes", [&](const Request& r) {
    {
      std::lock_guard lock(mutex);
      bodies.push_back(r.params.at("tab") + " " + r.body);
    }
    // The host's answer: the new chat to the right of p1. Its tab list says so too, or the list the
    // workbench fetches after the split would take the new pane away again.
    const std::string tab = R"({"id": "t1", "spaceId": "s1", "number": 1, "label": "Review", "naming": "agent",
      "panes": [
        {"id": "p1", "number": 1, "label": "1", "conversationId": "c7", "mode": "chat", "tool": "claude"},
        {"id": "p2", "number": 2, "label": "2"},
        {"id": "p3", "number": 3, "label": "3", "conversationId": "c8", "mode": "chat", "tool": "codex"}],
      "layout": {"kind": "split", "id": "sp1", "direction": "right", "ratio": 0.5,
        "first": {"kind": "split", "id": "sp2", "direction": "right", "ratio": 0.5,
                  "first": {"kind": "pane", "paneId": "p1"}, "second": {"kind": "pane", "paneId": "p3"}},
        "second": {"kind": "pane", "paneId": "p2"}}})";
    h.host.set_records("tabs", R"({"s1": [)" + tab + "]}");
    return Response::json(tab);
  });
  open();
  ASSERT_TRUE(window->find("pane.p1"));
  auto chat = views::terminal::pool_for(window->window(), h.app())
                  ->get_or_create_chat_view("chat:c7", views::host_api(h.app()), "c7", std::string("claude"), h.app());
  auto ask = [&](std::string conversation) {
    chat.update(h.app(), [&](views::chat::ChatView&, ui::Context<views::chat::ChatView>& cx) {
      cx.emit(views::chat::NewChatRequest{json::read<json::Value>(std::string(R"({"seat":"codex","mode":"chat"})")).value(),
                                          std::move(conversation)});
    });
    window->draw();
  };
  auto sent = [&] {
    std::lock_guard lock(mutex);
    return bodies;
  };

  // A conversation that no pane shows: nothing is asked of the host.
  ask("c-gone");
  ASSERT_TRUE(h.run_until_step_done());
  EXPECT_TRUE(sent().empty());

  // The chat's own conversation: an agent with the pick's launch options, right of its pane.
  ask("c7");
  ASSERT_TRUE(settle([&] { return bench().active_pane() == "p3"; }));
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0], R"(t1 {"kind":"agent","agent":{"seat":"codex","mode":"chat"},"paneId":"p1","direction":"right"})");
  EXPECT_EQ(bench().active_tab(), "t1");
  EXPECT_NEAR(bounds("pane.p3").left(), bounds("pane.p1").right(), 1.0);
  // The new pane shows its chat: its request, too, reaches the workbench.
  EXPECT_TRUE(window->find("pane-body-p3"));
}

TEST_F(WorkbenchScreen, NewTabsAskWhichAgentWhenTheyShould) {
  // The "ask" preference lives in the app's data folder.
  const test_support::AppDataFolder data("vasdel-workbench-ask-test", "workbench-ask-test");
  // Codex comes first in the catalog, but Claude is the default and is offered first; Gemini is
  // not available and never offered.
  const std::string three_tools = R"({"providers": [
      {"tool": "codex", "name": "Codex", "available": true},
      {"tool": "gemini", "name": "Gemini CLI", "available": false, "chat": {"modes": []}},
      {"tool": "claude", "name": "Claude", "available": true, "chat": {"modes": []}}],
    "defaultTool": "claude"})";
  std::mutex mutex;
  std::vector<std::string> bodies;
  h.host.route("POST", "/api/spaces/{space}/tabs", [&](const Request& r) {
    std::lock_guard lock(mutex);
    bodies.push_back(r.body);
    return Response::json(fmt::format(R"({{"id": "n{0}", "spaceId": "s1", "number": {1}, "label": "{1}",
      "panes": [{{"id": "n{0}-p", "number": 1, "label": "1"}}], "layout": {{"kind": "pane", "paneId": "n{0}-p"}}}})",
                                      bodies.size(), bodies.size() + 2));
  });
  open();
  using views::workbench::PaneLaunch;
  struct Case {
    std::string name;
    std::string catalog;
    PaneLaunch launch;
    bool ask;
    std::optional<std::string> pick;  // the menu row chosen; none: no menu
    std::string sent;
    bool fetches_options;
  };
  const std::vector<Case> cases{
      {"a shell never asks", three_tools, PaneLaunch::Shell, true, std::nullopt, R"({"kind":"shell"})", false},
      {"an agent with the preference off", three_tools, PaneLaunch::Agent, false, std::nullopt, R"({"kind":"agent"})",
       false},
      {"an agent with the preference on, picking another tool", three_tools, PaneLaunch::Agent, true, "Codex",
       R"({"kind":"agent","agent":{"seat":"codex"}})", true},
      {"an agent with the preference on, picking the default", three_tools, PaneLaunch::Agent, true, "Claude",
       R"({"kind":"agent"})", true},
      {"an agent with only one tool available starts at once",
       R"({"providers": [{"tool": "codex", "name": "Codex", "available": true},
                         {"tool": "claude", "name": "Claude", "available": false}], "defaultTool": "claude"})",
       PaneLaunch::Agent, true, std::nullopt, R"({"kind":"agent"})", true},
      {"a chat whose default tool chats starts on the host's default", three_tools, PaneLaunch::ChatAgent, true,
       std::nullopt, R"({"kind":"agent","agent":{"mode":"chat"}})", true},
      {"a chat whose default tool cannot chat starts on the first tool that can",
       R"({"providers": [{"tool": "codex", "name": "Codex", "available": true},
                         {"tool": "claude", "name": "Claude", "available": true, "chat": {"modes": []}}],
           "defaultTool": "codex"})",
       PaneLaunch::ChatAgent, false, std::nullopt, R"({"kind":"agent","agent":{"seat":"claude","mode":"chat"}})",
       true},
      {"a chat with no tool that chats leaves the choice to the host",
       R"({"providers": [{"tool": "codex", "name": "Codex", "available": true}], "defaultTool": "codex"})",
       PaneLaunch::ChatAgent, true, std::nullopt, R"({"kind":"agent","agent":{"mode":"chat"}})", true},
  };
  for (const auto& c : cases) {
    h.host.set_records("agent-options", c.catalog);
    ASSERT_TRUE(state::page_prefs::save_agent_ask(c.ask, state::page_prefs::resolve_agent_ask_path()));
    const auto fetched = h.requests_to("GET /api/agent-options");
    const auto sent_before = [&] {
      std::lock_guard lock(mutex);
      return bodies.size();
    }();
    act([&](Workbench& wb, ui::Window& w, auto& cx) { wb.start_agent_maybe_asking(c.launch, w, cx); });
    if (c.pick) {
      ASSERT_TRUE(settle([&] { return bench().open_menu().has_value(); })) << c.name;
      EXPECT_TRUE(window->find_text("Start an agent with").has_value()) << c.name;
      EXPECT_TRUE(window->find_text("Default").has_value()) << c.name;
      EXPECT_FALSE(window->find_text("Gemini CLI").has_value()) << c.name;
      const auto claude = window->find_text("Claude");
      const auto codex = window->find_text("Codex");
      ASSERT_TRUE(claude && codex) << c.name;
      EXPECT_LT(claude->bounds.top(), codex->bounds.top()) << c.name;
      save("agent-offer");
      ASSERT_TRUE(window->click("menu-row-" + *c.pick)) << c.name;
    }
    ASSERT_TRUE(settle([&] {
      std::lock_guard lock(mutex);
      return bodies.size() == sent_before + 1;
    })) << c.name;
    {
      std::lock_guard lock(mutex);
      EXPECT_EQ(bodies.back(), c.sent) << c.name;
    }
    EXPECT_EQ(h.requests_to("GET /api/agent-options") > fetched, c.fetches_options) << c.name;
    EXPECT_FALSE(bench().open_menu().has_value()) << c.name;
  }
}


// An agent started on another tool than the default is that tool's everywhere its tab and pane
// show it: the host's tab and context records carry the tool the chosen seat runs.
TEST_F(WorkbenchScreen, AnAgentStartedOnAnotherToolShowsThatToolsLogo) {
  const test_support::AppDataFolder data("vasdel-workbench-tool-test", "workbench-tool-test");
  h.host.set_records("agent-options", R"({"providers": [
      {"tool": "codex", "name": "Codex", "available": true},
      {"tool": "claude", "name": "Claude", "available": true}], "defaultTool": "claude"})");
  ASSERT_TRUE(state::page_prefs::save_agent_ask(true, state::page_prefs::resolve_agent_ask_path()));
  open();
  act([](Workbench& wb, ui::Window& w, auto& cx) {
    wb.start_agent_maybe_asking(views::workbench::PaneLaunch::Agent, w, cx);
  });
  ASSERT_TRUE(settle([&] { return bench().open_menu().has_value(); }));
  ASSERT_TRUE(window->click("menu-row-Codex"));
  ASSERT_TRUE(settle([&] { return bench().tabs().size() == 3 && bench().active_tab() == bench().tabs().back().id; }))
      << bench().tabs().size() << " tabs; " << stored_tabs();
  const auto& pane = bench().tabs().back().panes.front();
  EXPECT_EQ(pane.tool, "codex");
  ASSERT_TRUE(pane.conversation_id);
  const std::string conversation = *pane.conversation_id;
  ASSERT_TRUE(settle([&] { return bench().contexts().contains(conversation); }));
  EXPECT_EQ(bench().contexts().at(conversation).tool, "codex");
  window->draw();
  const auto icons = views_test::painted_icons(*window);
  EXPECT_GE(std::ranges::count(icons, std::string("logos/codex.svg")), 3) << "tab, pane header and footer";
}
TEST_F(WorkbenchScreen, ModeSwitchOfABusyAgentAsksAndNamesFailOnTheirOwn) {
  open();
  act([](Workbench& wb, ui::Window&, auto& cx) {
    records::ConversationSummary c;
    c.id = "c7";
    c.space_id = "s1";
    c.activity = records::AgentActivity::Working;
    wb.apply_space_state(std::nullopt, {c}, {}, {}, cx);
  });
  h.host.route("POST", "/api/conversations/{id}/mode", [](const Request&) { return Response::empty(); });
  // The views kept for the conversation show the old mode: a switch drops both, and only theirs.
  // (c7 has no pane on screen, so no frame makes its views again.)
  auto pool = views::terminal::pool_for(window->window(), h.app());
  for (const char* key : {"chat:c7", "agent:c7", "agent:c2"}) pool->touch(key);
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.set_conversation_mode_with_confirm("c7", records::ConversationMode::Chat, w, cx); });
  ASSERT_TRUE(window->find("confirm-ok"));
  EXPECT_TRUE(window->find_text("Restart the agent?"));
  // Unlike the header's restart, the switch's question starts with its sentence.
  EXPECT_TRUE(window->find_text("The agent is working. Restarting stops what it is doing and drops any pending prompt."));
  ASSERT_TRUE(window->click("confirm-ok"));
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/conversations/c7/mode") == 1; }));
  for (const auto& seen : h.host.seen_requests()) {
    if (seen.target == "/api/conversations/c7/mode") {
      EXPECT_EQ(seen.body, R"({"mode":"chat"})");
    }
  }
  auto pooled = [&](const std::string& key) { return std::ranges::find(pool->order(), key) != pool->order().end(); };
  ASSERT_TRUE(settle([&] { return !pooled("agent:c7"); }));
  EXPECT_FALSE(pooled("chat:c7"));
  EXPECT_TRUE(pooled("agent:c2"));

  // A switch the host refuses is told, and the kept views stay in the mode they still show.
  h.host.route("POST", "/api/conversations/{id}/mode", [](const Request&) { return Response::error(409, "the agent is busy"); });
  pool->touch("agent:c7");
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.set_conversation_mode_with_confirm("c7", records::ConversationMode::Chat, w, cx); });
  ASSERT_TRUE(window->click("confirm-ok"));
  ASSERT_TRUE(settle([&] { return !notices().empty(); }));
  EXPECT_EQ(notices().back(), "Not saved: the agent is busy");
  EXPECT_TRUE(pooled("agent:c7"));

  h.host.route("PATCH", "/api/tabs/{tab}", [](const Request&) { return Response::error(409, "the name is taken"); });
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.rename_tab("t2", "deploy", w, cx); });
  ASSERT_TRUE(settle([&] { return notices().size() == 2; }));
  EXPECT_EQ(notices().back(), "Tab name not saved: the name is taken");
}

}  // namespace

namespace {

// The sidebar hands over every space's terminal agents; the workbench keeps its own space's (the
// exact id, not a prefix of it), in the sidebar's order.
TEST_F(WorkbenchScreen, KeepsOnlyItsOwnSpacesShellAgents) {
  auto agent = [](std::string space, std::string pane) {
    records::ShellAgent a;
    a.space_id = std::move(space);
    a.tab_id = "t1";
    a.pane_id = std::move(pane);
    a.tool = "claude";
    return a;
  };
  open();
  auto kept = [&] {
    std::vector<std::string> panes;
    for (const auto& a : bench().shell_agents()) panes.push_back(a.space_id + "/" + a.pane_id);
    return panes;
  };
  act([&](Workbench& wb, ui::Window&, auto& cx) {
    wb.apply_space_state(std::nullopt, {}, {agent("s2", "q1"), agent("s1", "p2"), agent("s1x", "q2"), agent("s1", "p1")},
                         {}, cx);
  });
  EXPECT_EQ(kept(), (std::vector<std::string>{"s1/p2", "s1/p1"}));
  act([&](Workbench& wb, ui::Window&, auto& cx) { wb.apply_space_state(std::nullopt, {}, {agent("s2", "q9")}, {}, cx); });
  EXPECT_TRUE(kept().empty());
}

TEST_F(WorkbenchScreen, TheRestartButtonAsksAboutABusyAgentAndRestartsAnIdleOneAtOnce) {
  struct Case {
    const char* name;
    records::AgentActivity activity;
    const char* detail;  // none: no question
  };
  const Case cases[] = {
      {"working", records::AgentActivity::Working,
       "The agent is working. Restarting stops what it is doing and drops any pending prompt."},
      {"waiting", records::AgentActivity::Blocked,
       "The agent is waiting for you. Restarting stops what it is doing and drops any pending prompt."},
      {"idle", records::AgentActivity::Idle, nullptr},
  };
  auto shell_agent = [](std::string tab, std::string pane, records::AgentActivity activity) {
    records::ShellAgent a;
    a.space_id = "s1";
    a.tab_id = std::move(tab);
    a.pane_id = std::move(pane);
    a.tool = "claude";
    a.activity = activity;
    return a;
  };
  open();
  // The pane names c1, but no conversation c1 is listed yet: there is nothing to restart, though
  // a terminal agent claims the pane.
  const auto pane_agent = shell_agent("t1", "p1", records::AgentActivity::Idle);
  act([&](Workbench& wb, ui::Window&, auto& cx) { wb.apply_space_state(std::nullopt, {}, {pane_agent}, {}, cx); });
  EXPECT_FALSE(window->find("restart-agent"));
  h.host.route("POST", "/api/conversations/{id}/restart", [](const Request&) { return Response::empty(); });
  std::size_t restarts = 0;
  records::ConversationSummary conversation;
  conversation.id = "c1";
  conversation.space_id = "s1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conversation.activity = c.activity;
    act([&](Workbench& wb, ui::Window&, auto& cx) {
      wb.apply_space_state(std::nullopt, {conversation}, {pane_agent}, {}, cx);
    });
    ASSERT_TRUE(window->click("restart-agent"));
    if (c.detail) {
      ASSERT_TRUE(window->find("confirm-ok"));
      EXPECT_TRUE(window->find_text("Restart the agent?"));
      EXPECT_TRUE(window->find_text(c.detail));
      ASSERT_TRUE(window->click("confirm-cancel"));
      ASSERT_TRUE(h.run_until_step_done());
      EXPECT_EQ(h.requests_to("POST /api/conversations/c1/restart"), restarts);
      ASSERT_TRUE(window->click("restart-agent"));
      ASSERT_TRUE(window->click("confirm-ok"));
    } else {
      EXPECT_FALSE(window->find("confirm-ok"));
    }
    ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/conversations/c1/restart") == restarts + 1; }));
    ++restarts;
    // The pane's own agent restart is the pane menu's, not this button's.
    EXPECT_EQ(h.requests_to("POST /api/tabs/t1/panes/p1/restart-agent"), 0u);
  }

  // An agent in a plain terminal restarts through its pane, asked about in the same way.
  ASSERT_TRUE(window->click("tab.t2"));
  EXPECT_FALSE(window->find("restart-agent"));
  std::size_t pane_restarts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("terminal agent ") + c.name);
    act([&](Workbench& wb, ui::Window&, auto& cx) {
      wb.apply_space_state(std::nullopt, {conversation}, {shell_agent("t2", "p3", c.activity)}, {}, cx);
    });
    ASSERT_TRUE(window->click("restart-agent"));
    if (c.detail) {
      EXPECT_TRUE(window->find_text(c.detail));
      ASSERT_TRUE(window->click("confirm-ok"));
    } else {
      EXPECT_FALSE(window->find("confirm-ok"));
    }
    ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/tabs/t2/panes/p3/restart-agent") == pane_restarts + 1; }));
    ++pane_restarts;
  }
  EXPECT_EQ(h.requests_to("POST /api/conversations/c1/restart"), restarts);
}

// The shown tab's agents that finished unseen are marked seen on the host, each once; agents
// still busy, waiting their turn, without a finished plan, already seen or in another tab are not.
TEST_F(WorkbenchScreen, FinishedAgentsOfTheShownTabAreMarkedSeenOnce) {
  ASSERT_TRUE(h.host.seed(R"({"tabs": {"s3": [
    {"id": "t9", "spaceId": "s3", "number": 1, "label": "1", "labelSource": "number", "naming": "agent",
     "panes": [
       {"id": "q1", "number": 1, "label": "1", "conversationId": "no-steps", "mode": "terminal"},
       {"id": "q2", "number": 2, "label": "2", "conversationId": "step-open", "mode": "terminal"},
       {"id": "q3", "number": 3, "label": "3", "conversationId": "working", "mode": "terminal"},
       {"id": "q4", "number": 4, "label": "4", "conversationId": "queued", "mode": "terminal"},
       {"id": "q5", "number": 5, "label": "5", "conversationId": "already-seen", "mode": "terminal"},
       {"id": "q6", "number": 6, "label": "6", "conversationId": "done", "mode": "terminal"},
       {"id": "q7", "number": 7, "label": "7", "conversationId": "done-other-wait", "mode": "terminal"},
       {"id": "q8", "number": 8, "label": "8", "conversationId": "later", "mode": "terminal"}],
     "layout": {"kind": "pane", "paneId": "q1"}}]}})"));
  struct Case {
    const char* id;
    records::AgentActivity activity;
    std::vector<bool> steps;
    std::optional<records::WaitingKind> waiting;
    bool seen;
    bool marked;
  };
  using A = records::AgentActivity;
  // Those to be marked come last: one request walks the ids in order, so a wrongly marked one
  // would reach the host before them.
  const Case cases[] = {
      {"no-steps", A::Idle, {}, std::nullopt, false, false},
      {"step-open", A::Idle, {true, false}, std::nullopt, false, false},
      {"working", A::Working, {true}, std::nullopt, false, false},
      {"queued", A::Idle, {true}, records::WaitingKind::Queued, false, false},
      {"already-seen", A::Idle, {true}, std::nullopt, true, false},
      {"elsewhere", A::Idle, {true}, std::nullopt, false, false},
      {"done", A::Idle, {true, true}, std::nullopt, false, true},
      {"done-other-wait", A::Idle, {true}, records::WaitingKind::Other, false, true},
  };
  auto conversation = [](const Case& c) {
    records::ConversationSummary s;
    s.id = c.id;
    s.space_id = "s3";
    s.activity = c.activity;
    for (bool done : c.steps) s.steps.push_back({"step", done, false});
    if (c.waiting) s.waiting = records::AgentWaiting{*c.waiting, "", std::nullopt, 0};
    s.seen = c.seen;
    return s;
  };
  std::vector<records::ConversationSummary> listed;
  for (const Case& c : cases) listed.push_back(conversation(c));
  open("s3");
  act([&](Workbench& wb, ui::Window&, auto& cx) { wb.apply_space_state(std::nullopt, listed, {}, {}, cx); });
  ASSERT_TRUE(settle([&] {
    return h.requests_to("POST /api/conversations/done/seen") == 1 &&
           h.requests_to("POST /api/conversations/done-other-wait/seen") == 1;
  }));
  for (const Case& c : cases)
    EXPECT_EQ(h.requests_to(fmt::format("POST /api/conversations/{}/seen", c.id)), c.marked ? 1u : 0u) << c.id;

  // In a window the user is not looking at, or on the canvas, nothing is seen; back in the active
  // window's grid the new one is. A list from before the host took the marks still says unseen:
  // the ones marked are not asked for again (they come first, so a second ask would arrive first).
  listed.push_back(conversation({"later", A::Idle, {true}, std::nullopt, false, true}));
  window->set_active(false);
  act([&](Workbench& wb, ui::Window&, auto& cx) { wb.apply_space_state(std::nullopt, listed, {}, {}, cx); });
  window->set_active(true);
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_canvas_mode(true, cx); });
  EXPECT_EQ(h.requests_to("POST /api/conversations/later/seen"), 0u);
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_canvas_mode(false, cx); });
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/conversations/later/seen") == 1; }));
  EXPECT_EQ(h.requests_to("POST /api/conversations/done/seen"), 1u);

  // The agent worked again and finished anew: that finish is seen too.
  for (auto& c : listed) c.last_activity_at += c.id == std::string("done") ? 1000 : 0;
  act([&](Workbench& wb, ui::Window&, auto& cx) { wb.apply_space_state(std::nullopt, listed, {}, {}, cx); });
  ASSERT_TRUE(settle([&] { return h.requests_to("POST /api/conversations/done/seen") == 2; }));
  EXPECT_EQ(h.requests_to("POST /api/conversations/later/seen"), 1u);
}

// The gap between the header's controls is in the framework's own unit, the same at any zoom:
// only the controls themselves (and the view switch's inset) grow.
TEST_F(WorkbenchScreen, TheHeaderControlsGapDoesNotGrowWithTheZoom) {
  const test_support::AppDataFolder data("vasdel-workbench-header-zoom-test", "workbench-header-zoom-test");
  records::ConversationSummary conversation;
  conversation.id = "c1";
  conversation.space_id = "s1";
  std::map<int, float> gaps;
  for (int zoom : {100, 150}) {
    theme::set_ui_zoom_percent(h.app(), zoom);
    view.reset();
    open();
    act([&](Workbench& wb, ui::Window&, auto& cx) { wb.apply_space_state(std::nullopt, {conversation}, {}, {}, cx); });
    ASSERT_TRUE(window->find("restart-agent")) << zoom;
    gaps[zoom] = bounds("view-tabs").left() - bounds("restart-agent").right();
  }
  // The switch's 1-pixel inset grows by half a pixel; an 8-pixel gap that followed the zoom would
  // add 4 more.
  EXPECT_NEAR(gaps[150] - gaps[100], 0.5f, 1.0f) << gaps[100] << " " << gaps[150];
}

// A seen request the host refused is dropped: nothing is shown, the other agent's request still
// goes, and the host's next list, still saying unseen for the same finish, asks about neither
// again (no request on every frame while the host refuses).
TEST_F(WorkbenchScreen, ASeenRequestTheHostRefusedIsDroppedWithoutANoticeOrARetry) {
  ASSERT_TRUE(h.host.seed(R"({"tabs": {"s3": [
    {"id": "t9", "spaceId": "s3", "number": 1, "label": "1", "labelSource": "number", "naming": "agent",
     "panes": [
       {"id": "q1", "number": 1, "label": "1", "conversationId": "refused", "mode": "terminal"},
       {"id": "q2", "number": 2, "label": "2", "conversationId": "taken", "mode": "terminal"}],
     "layout": {"kind": "pane", "paneId": "q1"}}]}})"));
  auto refuse = std::make_shared<std::atomic<bool>>(true);
  h.host.route("POST", "/api/conversations/refused/seen", [refuse](const Request&) {
    return refuse->load() ? Response::error(500, "store unavailable") : Response::empty();
  });
  std::vector<records::ConversationSummary> listed;
  for (const char* id : {"refused", "taken"}) {
    records::ConversationSummary c;
    c.id = id;
    c.space_id = "s3";
    c.activity = records::AgentActivity::Idle;
    c.steps.push_back({"step", true, false});
    listed.push_back(std::move(c));
  }
  open("s3");
  auto list = [&] {
    act([&](Workbench& wb, ui::Window&, auto& cx) { wb.apply_space_state(std::nullopt, listed, {}, {}, cx); });
  };
  list();
  ASSERT_TRUE(settle([&] {
    return h.requests_to("POST /api/conversations/refused/seen") == 1 &&
           h.requests_to("POST /api/conversations/taken/seen") == 1;
  }));
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_TRUE(notices().empty());

  // The host's lists still say unseen for both, the refused one because it never took the mark.
  refuse->store(false);
  list();
  window->draw();
  ASSERT_TRUE(h.run_until_started_work_done());
  EXPECT_EQ(h.requests_to("POST /api/conversations/refused/seen"), 1u);
  EXPECT_EQ(h.requests_to("POST /api/conversations/taken/seen"), 1u);
  EXPECT_TRUE(notices().empty());
}

TEST_F(WorkbenchScreen, TheAccountChipMovesTheAgentToAnotherSeat) {
  open();
  ASSERT_TRUE(settle([&] { return bench().contexts().contains("c1"); }));
  auto conversation = [&](records::AgentActivity activity) {
    act([activity](Workbench& wb, ui::Window&, auto& cx) {
      records::ConversationSummary c;
      c.id = "c1";
      c.space_id = "s1";
      c.activity = activity;
      wb.apply_space_state(std::nullopt, {c}, {}, {}, cx);
    });
  };
  auto seat = [&] { return bench().contexts().at("c1").seat; };
  auto pending = [&] { return bench().contexts().at("c1").pending_seat.value_or(""); };
  // Every applied answer, refused or not, tells the root view that the space changed.
  int changed = 0;
  const auto watch = watch_events([&](const views::workbench::WorkbenchEvent& e) {
    changed += std::holds_alternative<views::workbench::workbench_event::Changed>(e.event) ? 1 : 0;
  });

  // A chip not painted yet has nowhere to open its menu: nothing is asked of the host.
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.list_seats("no-such-pane", "c1", w, cx); });
  // With another menu open, the chip's click only closes it.
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.toggle_new_tab_menu(w, cx); });
  ASSERT_TRUE(bench().open_menu().has_value());
  act([](Workbench& wb, ui::Window& w, auto& cx) { wb.list_seats("p1", "c1", w, cx); });
  EXPECT_FALSE(bench().open_menu().has_value());
  EXPECT_EQ(h.requests_to("GET /api/seats"), 0u);
  // The menu lists the agent's own tool first; a seat of another tool cannot be chosen.
  ASSERT_TRUE(window->click("pane-footer-seat-p1"));
  ASSERT_TRUE(settle([&] { return window->find("menu-row-home@acme.example").has_value(); }));
  EXPECT_EQ(h.requests_to("GET /api/seats"), 1u) << "only the painted chip asked";
  // Its bottom-right corner sits 4 above the chip's right end.
  const auto chip = bounds("pane-footer-seat-p1");
  EXPECT_NEAR(bench().open_menu()->position.x, chip.right(), 0.5);
  EXPECT_NEAR(bench().open_menu()->position.y, chip.top() - 4, 0.5);
  EXPECT_EQ(bench().open_menu()->anchor, ui::Corner::BottomRight);
  EXPECT_LT(bounds("menu-row-home@acme.example").top(), bounds("menu-row-Codex team").top());
  EXPECT_TRUE(window->find_text("Claude Code")) << "a group is headed by its tool's full name";
  save("account-menu");
  // An idle agent moves at once.
  ASSERT_TRUE(window->click("menu-row-home@acme.example"));
  ASSERT_TRUE(settle([&] { return seat() == "claude-home"; }));
  EXPECT_FALSE(bench().pending_account_switch());
  EXPECT_EQ(changed, 1);

  // A working agent is asked first, and moves once its turn ends.
  conversation(records::AgentActivity::Working);
  act([](Workbench& wb, ui::Window& w, auto& cx) {
    wb.choose_account("c1", views::workbench::account_choice::Switch{"claude-work"}, w, cx);
  });
  ASSERT_TRUE(window->find_text("Switch to claude-work?"));
  EXPECT_TRUE(window->find_text("Switch after this turn"));
  ASSERT_TRUE(window->click("confirm-ok"));
  ASSERT_TRUE(settle([&] { return pending() == "claude-work"; }));
  EXPECT_EQ(seat(), "claude-home");

  // The move waiting for the turn's end is offered at once or cancelled; a refused cancel says so
  // and clears the chip's mark.
  views_test::let_menu_dismissal_pass(h.app());
  ASSERT_TRUE(window->click("pane-footer-seat-p1"));
  ASSERT_TRUE(settle([&] { return window->find("menu-row-Cancel the switch").has_value(); }));
  EXPECT_TRUE(window->find("menu-row-Switch now"));
  h.host.route("DELETE", "/api/conversations/c1/seat/pending",
               [](auto&) { return Response::error(409, "the agent is mid-turn"); });
  ASSERT_TRUE(window->click("menu-row-Cancel the switch"));
  ASSERT_TRUE(settle([&] { return !notices().empty(); }));
  EXPECT_EQ(notices().back(), "Could not cancel the switch: the agent is mid-turn");
  EXPECT_FALSE(bench().pending_account_switch());
  EXPECT_EQ(pending(), "claude-work");
  EXPECT_EQ(changed, 3);
}

// The tab body's menus stand a small gap off their control (the account menu above its chip, the
// new-tab menu below the tab bar's left end, the others below their button), and the gap grows
// with the zoom as the menus themselves do.
TEST_F(WorkbenchScreen, TheMenusStandOffTheirControlByAGapThatFollowsTheZoom) {
  const test_support::AppDataFolder data("vasdel-workbench-menu-gap-test", "workbench-menu-gap-test");
  h.host.set_records("agent-options", R"({"providers": [{"tool": "claude", "name": "Claude", "available": true},
      {"tool": "codex", "name": "Codex", "available": true}], "defaultTool": "claude"})");
  ASSERT_TRUE(state::page_prefs::save_agent_ask(true, state::page_prefs::resolve_agent_ask_path()));
  using Context = views::workbench::WorkbenchContext;
  struct Case {
    std::string name;
    std::string control;
    bool above;  // at the control's top-right corner, else at its bottom-left one
    std::function<void(Workbench&, ui::Window&, Context&)> open_menu;
    float border = 0;  // the control's bottom border, outside the box it records for its menu
  };
  const std::vector<Case> cases{
      {"new tab", "tab-bar", false,
       [](Workbench& wb, ui::Window& w, Context& cx) { wb.toggle_new_tab_menu(w, cx); }, 1},
      {"agent choice", "open-tab", false,
       [](Workbench& wb, ui::Window& w, Context& cx) {
         wb.start_agent_maybe_asking(views::workbench::PaneLaunch::Agent, w, cx);
       }},
      {"linked documents", "linked-docs", false,
       [](Workbench& wb, ui::Window& w, Context& cx) { wb.toggle_linked_docs_menu(w, cx); }},
      {"account", "pane-footer-seat-p1", true,
       [](Workbench& wb, ui::Window& w, Context& cx) { wb.list_seats("p1", "c1", w, cx); }},
  };
  records::ConversationSummary conversation;
  conversation.id = "c1";
  conversation.space_id = "s1";
  for (int zoom : {100, 150}) {
    theme::set_ui_zoom_percent(h.app(), zoom);
    view.reset();
    open();
    ASSERT_TRUE(settle([&] { return bench().contexts().contains("c1"); })) << zoom;
    act([&](Workbench& wb, ui::Window&, auto& cx) {
      wb.apply_space_state(std::nullopt, {conversation}, {}, {{"d1", "Release plan"}}, cx);
    });
    const float gap = 4.0f * static_cast<float>(zoom) / 100.0f;
    for (const auto& c : cases) {
      // The new-tab button's toggle closes whatever menu is open.
      if (bench().open_menu().has_value())
        act([](Workbench& wb, ui::Window& w, auto& cx) { wb.toggle_new_tab_menu(w, cx); });
      ASSERT_FALSE(bench().open_menu().has_value()) << c.name;
      const auto control = bounds(c.control);
      act(c.open_menu);
      ASSERT_TRUE(settle([&] { return bench().open_menu().has_value(); })) << c.name << " at " << zoom;
      const auto at = bench().open_menu()->position;
      EXPECT_NEAR(at.x, c.above ? control.right() : control.left(), 0.5) << c.name << " at " << zoom;
      EXPECT_NEAR(at.y, c.above ? control.top() - gap : control.bottom() - c.border + gap, 0.25)
          << c.name << " at " << zoom;
    }
  }
}

TEST(AccountMenu, SeatsGroupByToolWithTheAgentsOwnFirst) {
  using views::workbench::Workbench;
  using views::workbench::SeatEntry;
  auto seat = [](std::string tool, std::string id, std::optional<std::string> email, std::optional<std::string> name) {
    records::SeatAccount s;
    s.tool = std::move(tool);
    s.seat = std::move(id);
    s.email = std::move(email);
    s.name = std::move(name);
    return s;
  };
  const std::vector<records::SeatAccount> seats{seat("codex", "x1", std::nullopt, "Team"),
                                                 seat("claude", "c1", "a@b.c", "Ann"),
                                                 seat("codex", "x2", "", ""),
                                                 seat("claude", "c2", "", "Home")};
  const auto groups = Workbench::group_seats_by_tool(seats, "c1", "claude");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].tool, "claude");
  EXPECT_EQ(groups[0].entries, (std::vector<SeatEntry>{{"c1", "a@b.c", true, false}, {"c2", "Home", false, true}}));
  EXPECT_EQ(groups[1].entries, (std::vector<SeatEntry>{{"x1", "Team", false, false}, {"x2", "x2", false, false}}));
  EXPECT_TRUE(Workbench::group_seats_by_tool({}, "c1", "claude").empty());

  using views::workbench::plan_account_choice;
  namespace choice = views::workbench::account_choice;
  const auto blocked = records::AgentActivity::Blocked;
  auto now = plan_account_choice(choice::SwitchNow{"c2"}, blocked);
  ASSERT_TRUE(now.ask);
  EXPECT_TRUE(now.ask->message.starts_with("The agent is waiting for you. Switching now interrupts it"));
  EXPECT_FALSE(now.request.after_turn);
  auto idle = plan_account_choice(choice::Switch{"c2"}, std::nullopt);
  EXPECT_FALSE(idle.ask);
  EXPECT_EQ(idle.request, (views::workbench::SeatSwitchRequest{"c2", false}));
  EXPECT_EQ(plan_account_choice(choice::Cancel{}, blocked).request, views::workbench::SeatSwitchRequest{});
}

}  // namespace

namespace {

// A pane with a name of its own gives the name, then its agent's title, even when the two read
// alike: the name is the user's, the title the agent's.
TEST_F(WorkbenchScreen, ANamedPanesHeaderGivesTheNameThenTheAgentsTitleEvenWhenAlike) {
  std::string seed = kSeed;
  const std::string from = R"("name": "Fix login", "conversationId")";
  seed.replace(seed.find(from), from.size(), R"("name": "Fix the login redirect", "conversationId")");
  ASSERT_TRUE(h.host.seed(seed));
  open();
  const auto header = bounds("pane-header-p1");
  std::vector<float> at;
  for (const auto& found : window->find_all_text("Fix the login redirect"))
    if (header.contains(found.bounds.center())) at.push_back(found.bounds.origin.x);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NE(at[0], at[1]);
}

// A list that names a tab twice: closing the tab leaves no copy of it behind, and the focus moves
// to the tab after the one closed.
TEST_F(WorkbenchScreen, ClosingATabListedTwiceRemovesEveryCopy) {
  std::string seed = kSeed;
  const std::string from = "\"s1\": [\n";
  seed.replace(seed.find(from), from.size(), from + R"(    {"id": "t2", "spaceId": "s1", "number": 2, "label": "2",
     "labelSource": "number", "naming": "agent", "panes": [{"id": "p4", "number": 1, "label": "1"}],
     "layout": {"kind": "pane", "paneId": "p4"}},
)");
  ASSERT_TRUE(h.host.seed(seed));
  open("s1", "t2");
  ASSERT_EQ(bench().tabs().size(), 3u);
  const auto t2 = *std::ranges::find(bench().tabs(), std::string("t2"), &records::TabSummary::id);
  act([&](Workbench& wb, ui::Window& w, auto& cx) { wb.close_tab_and_move_focus(t2, w, cx); });
  ASSERT_EQ(bench().tabs().size(), 1u);
  EXPECT_EQ(bench().tabs()[0].id, "t1");
  EXPECT_EQ(bench().active_tab(), "t1");
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("DELETE /api/tabs/t2") == 1; }));
  // A close confirmed after the tab already left the list (a refresh took it) still reaches the
  // host, and leaves the strip as it is.
  act([&](Workbench& wb, ui::Window& w, auto& cx) { wb.close_tab_and_move_focus(t2, w, cx); });
  EXPECT_TRUE(h.run_until([&] { return h.requests_to("DELETE /api/tabs/t2") == 2; }));
  ASSERT_EQ(bench().tabs().size(), 1u);
  EXPECT_EQ(bench().active_tab(), "t1");
}

// A host's tab and pane names with line breaks and a right-to-left override: every place that
// shows them (the tab chip, the pane header, the breadcrumb) draws one line in the written order.
TEST_F(WorkbenchScreen, HostNamesWithLineBreaksAndOverridesStayOnOneLineAsWritten) {
  std::string seed = kSeed;
  const auto swap = [&](const std::string& from, const std::string& to) {
    for (auto at = seed.find(from); at != std::string::npos; at = seed.find(from, at + to.size())) seed.replace(at, from.size(), to);
  };
  swap(R"("label": "Fix login")", R"("label": "Fix\nlogin \u202Eexe.LIVE")");
  swap(R"("title": "Fix the login redirect")", R"("title": "Fix the\r\nlogin redirect")");
  ASSERT_TRUE(h.host.seed(seed));
  open();
  EXPECT_TRUE(window->find_text("Fix login \u2060exe.LIVE"));
  EXPECT_FALSE(window->find_text("Fix\nlogin \u202Eexe.LIVE"));
  EXPECT_TRUE(window->find_text("Fix the  login redirect"));
  // One line: the named chip is as tall as the numbered one beside it.
  EXPECT_NEAR(bounds("tab.t1").size.height, bounds("tab.t2").size.height, 0.5);
}

}  // namespace

namespace {

// The agent details column's width and shown state: from the saved layout, and from the pointer
// while its edge is dragged.
TEST(DetailsColumn, TheLayoutsWidthAndTheDragsAskAreHeldToTheColumnsBounds) {
  using views::workbench::DetailsColumn;
  using views::workbench::details_width_from_layout;
  using views::workbench::next_details_column;
  const struct {
    std::optional<float> stored;
    float width;
  } stored[] = {{std::nullopt, 264}, {100.f, 264}, {900.f, 560}, {410.5f, 410.5f},
                {std::numeric_limits<float>::infinity(), 264}, {std::numeric_limits<float>::quiet_NaN(), 264}};
  for (const auto& c : stored) EXPECT_EQ(details_width_from_layout(c.stored), c.width) << c.stored.value_or(-1);

  const struct {
    DetailsColumn now;
    float asked;
    DetailsColumn next;
  } drags[] = {
      {{300, true}, 199, {300, false}},   // too close to the edge: hidden at the width it had
      {{300, true}, 200, {264, true}},    // shown again, at least 264
      {{300, false}, 420, {420, true}},   // back out within the same drag
      {{300, true}, 900, {560, true}},    // 560 at most
      {{300, false}, 50, {300, false}},   // still hidden: nothing changes
      {{300, true}, std::numeric_limits<float>::quiet_NaN(), {300, true}},
  };
  for (const auto& c : drags)
    EXPECT_EQ(next_details_column(c.now, c.asked), c.next) << c.asked;
}

views::context::FocusedAgentContext agent_pane_subject() {
  views::context::FocusedAgentContext s;
  s.space_id = "s1";
  s.icon_key = "s1";
  s.space_label = "webapp";
  s.conversation_id = "c1";
  s.tool = "claude";
  s.last_action = "Bash: npm test";
  return s;
}

// The window's details panel, handed to the workbench: the toggle at the bar's right end follows
// whether the panel has an agent to show; the column right of the body shows it at its width,
// hides in canvas mode, and tells the root view each change the user makes.
class DetailsColumnScreen : public WorkbenchScreen {
 protected:
  void hand_panel(float width = 264, bool shown = true) {
    panel = h.app().new_view<views::context::ContextPanel>([&](ui::Context<views::context::ContextPanel>& cx) {
      return views::context::ContextPanel({true, views::context::ContextView::Library, 0,
                                           std::filesystem::path(screen_data_.path) / "details.json", true},
                                          cx);
    });
    listener = h.app().new_view<int>([](auto&) { return 0; });
    sub = listener->update(h.app(), [&](int&, ui::Context<int>& cx) {
      return cx.template subscribe<views::workbench::WorkbenchEvent>(
          *view, [&](int&, auto&, const views::workbench::WorkbenchEvent& e, auto&) {
            namespace we = views::workbench::workbench_event;
            if (const auto* s = std::get_if<we::DetailsToggled>(&e.event))
              events.push_back(s->open ? "shown" : "hidden");
            if (const auto* w = std::get_if<we::DetailsResized>(&e.event))
              events.push_back(w->width ? fmt::format("width {}", *w->width) : std::string("width default"));
          });
    });
    act([&](Workbench& wb, ui::Window&, auto& cx) { wb.set_details_panel(*panel, width, shown, cx); });
  }
  void subject(std::optional<views::context::FocusedAgentContext> s) {
    panel->update(h.app(), [&](views::context::ContextPanel& p, auto& cx) { p.set_subject(std::move(s), cx); });
    window->draw();
  }
  // (A press closes a tooltip until the pointer leaves: it leaves first.)
  bool tooltip_reads(const std::string& text) {
    window->mouse_move({2, 2});
    window->draw();
    window->mouse_move(centre("toggle-details"));
    const bool shown = h.run_until_text_shown(*window, text);
    window->mouse_move({2, 2});
    window->draw();
    return shown;
  }

  std::optional<ui::View<views::context::ContextPanel>> panel;
  std::optional<ui::View<int>> listener;
  ui::Subscription sub;
  std::vector<std::string> events;
};

TEST_F(DetailsColumnScreen, TheToggleFollowsThePanelsAgentAndTheColumnSitsRightOfTheBody) {
  open();
  // Without the window's panel there is nothing to toggle.
  EXPECT_FALSE(window->find("toggle-details"));
  hand_panel();
  // No agent in the panel: drawn, disabled, and a click does nothing.
  ASSERT_TRUE(window->find("toggle-details"));
  EXPECT_FALSE(window->find("details-panel"));
  EXPECT_TRUE(tooltip_reads("No agent in this pane"));
  ASSERT_TRUE(window->click("toggle-details"));
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(bench().details_column().shown);

  subject(agent_pane_subject());
  const auto bar = bounds("tab-bar"), toggle = bounds("toggle-details"), plus = bounds("open-tab");
  EXPECT_NEAR(toggle.right(), bar.right() - 8, 1.0) << "at the bar's right end, inside its margin";
  EXPECT_GT(toggle.left(), plus.right());
  const auto column = bounds("details-panel"), grid = bounds("pane-grid"), whole = bounds("workbench");
  EXPECT_NEAR(column.size.width, 264, 0.5);
  EXPECT_NEAR(column.right(), whole.right(), 0.5);
  EXPECT_NEAR(grid.right(), column.left(), 0.5);
  EXPECT_NEAR(column.top(), grid.top(), 0.5);
  EXPECT_NEAR(column.bottom(), whole.bottom(), 0.5);
  // The code follows the spaces that leave room for its tool's chip.
  bool last_action_shown = false;
  for (const auto& el : window->all())
    last_action_shown = last_action_shown || (el.text.ends_with("npm test") && el.text.find_first_not_of(' ') == el.text.size() - 8);
  EXPECT_TRUE(last_action_shown) << "the panel shows the agent's last action";
  EXPECT_TRUE(tooltip_reads("Hide agent details"));
  save("details-column-dark");
  light();
  save("details-column-light");

  ASSERT_TRUE(window->click("toggle-details"));
  EXPECT_FALSE(window->find("details-panel"));
  EXPECT_NEAR(bounds("pane-grid").right(), whole.right(), 0.5);
  EXPECT_TRUE(tooltip_reads("Show agent details"));
  ASSERT_TRUE(window->click("toggle-details"));
  EXPECT_TRUE(window->find("details-panel"));
  EXPECT_EQ(events, (std::vector<std::string>{"hidden", "shown"}));

  // The canvas keeps the toggle and hides the column; the grid brings it back.
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_canvas_mode(true, cx); });
  EXPECT_TRUE(window->find("toggle-details"));
  EXPECT_FALSE(window->find("details-panel"));
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_canvas_mode(false, cx); });
  EXPECT_TRUE(window->find("details-panel"));
}

// When the window leaves the workbench no room for the details column, the column is not drawn,
// and the toggle says what would bring it back instead of offering a show or hide that would
// change nothing on screen: it is disabled and a click on it changes nothing. Room again brings
// the column and the live toggle back.
TEST_F(DetailsColumnScreen, WithoutRoomForTheColumnTheToggleAsksForAWiderWindow) {
  open();
  hand_panel();
  subject(agent_pane_subject());
  ASSERT_TRUE(window->find("details-panel"));
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_details_room(200, cx); });
  EXPECT_FALSE(window->find("details-panel"));
  EXPECT_TRUE(tooltip_reads("Widen the window to show agent details"));
  ASSERT_TRUE(window->click("toggle-details"));
  EXPECT_TRUE(events.empty()) << "a click with no room to show the column toggled it unseen";
  EXPECT_TRUE(bench().details_column().shown);
  act([](Workbench& wb, ui::Window&, auto& cx) { wb.set_details_room(600, cx); });
  EXPECT_TRUE(window->find("details-panel"));
  EXPECT_TRUE(tooltip_reads("Hide agent details"));
}

// A window whose other columns leave the workbench narrower than the details column and its
// panes: the column gives way and the header's controls stay inside the header, neither drawn
// over the trail nor past the header's end.
TEST_F(DetailsColumnScreen, ANarrowWorkbenchKeepsRoomForItsPanesAndItsHeaderControls) {
  open();
  hand_panel(300, true);
  subject(agent_pane_subject());
  for (const float width : {1000.0f, 420.0f, 240.0f}) {
    window->resize({width, 640});
    window->draw();
    const auto whole = bounds("workbench"), column = bounds("details-panel"), grid = bounds("pane-grid");
    EXPECT_NEAR(column.right(), whole.right(), 0.5) << width;
    EXPECT_NEAR(grid.right(), column.left(), 0.5) << width;
    EXPECT_NEAR(column.size.width, std::min(300.0f, whole.size.width * 2 / 3), 0.5) << width;
    const auto header = bounds("workbench-header"), controls = bounds("workbench-header-controls");
    EXPECT_LE(controls.right(), header.right() - 8 + 0.5) << width;
    EXPECT_GE(controls.left(), header.left() + 48 - 0.5) << width << ": over the header's start";
  }
  // The width the user gave is kept for when the workbench is wide again.
  EXPECT_EQ(bench().details_column().width, 300);
}

TEST_F(DetailsColumnScreen, DraggingTheEdgeResizesOrHidesTheColumnAndADoubleClickResetsIt) {
  open();
  hand_panel(300, true);
  subject(agent_pane_subject());
  EXPECT_NEAR(bounds("details-panel").size.width, 300, 0.5);
  const auto whole = bounds("workbench");
  const auto edge = centre("details-resize");
  EXPECT_NEAR(edge.x, bounds("details-panel").left() - 2, 1.0) << "the handle straddles the column's left edge";
  const float y = edge.y;
  // Out to 420 from the right edge, then to 900 (held to 560), each let go: the width is told.
  window->drag(edge, {whole.right() - 420, y});
  EXPECT_NEAR(bounds("details-panel").size.width, 420, 1.0);
  // Only a double click with the mouse puts the default width back: a single click on the edge,
  // a triple one, or a click from the keyboard (whatever count it carries) changes nothing and
  // tells nothing.
  ASSERT_TRUE(window->click("details-resize"));
  struct Click {
    int count;
    bool keyboard;
  };
  const auto at = centre("details-resize");
  for (const Click c : {Click{1, false}, Click{3, false}, Click{1, true}, Click{2, true}}) {
    act([&](Workbench& wb, ui::Window& win, auto& cx) {
      wb.on_details_resize_click(ui::ClickEvent{{ui::MouseButton::Left, at, {}, c.count, false},
                                                {ui::MouseButton::Left, at, {}, c.count}, c.keyboard},
                                 win, cx);
    });
    EXPECT_NEAR(bounds("details-panel").size.width, 420, 1.0) << c.count << (c.keyboard ? " from the keyboard" : "");
  }
  EXPECT_EQ(events, (std::vector<std::string>{"width 420"}));
  window->drag(centre("details-resize"), {whole.right() - 900, y});
  EXPECT_NEAR(bounds("details-panel").size.width, 560, 0.5);
  // Within 200 of the edge the column hides at the width it had, and comes back at it.
  window->mouse_down(centre("details-resize"));
  window->mouse_move({whole.right() - 150, y}, ui::MouseButton::Left);
  window->draw();
  EXPECT_FALSE(window->find("details-panel"));
  EXPECT_FALSE(bench().details_column().shown);
  EXPECT_EQ(bench().details_column().width, 560);
  window->mouse_move({whole.right() - 520, y}, ui::MouseButton::Left);
  window->draw();
  EXPECT_NEAR(bounds("details-panel").size.width, 520, 1.0);
  window->mouse_up({whole.right() - 520, y});
  window->draw();
  // Pressed and let go at 264: the width reported is the default one.
  window->drag(centre("details-resize"), {whole.right() - 264, y});
  window->double_click(centre("details-resize"));
  window->draw();
  EXPECT_NEAR(bounds("details-panel").size.width, 264, 0.5);
  ASSERT_GE(events.size(), 5u);
  EXPECT_EQ(events[0], "width 420");
  EXPECT_EQ(events[1], "width 560");
  EXPECT_EQ(events[2], "hidden");
  EXPECT_EQ(events[3], "shown");
  EXPECT_EQ(events[4], "width 520");
  EXPECT_EQ(events.back(), "width default");
}

}  // namespace

}  // namespace workbench_test
