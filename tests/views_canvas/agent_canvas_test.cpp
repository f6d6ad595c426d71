#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "core/clock.hpp"
#include "core/fs.hpp"
#include "state/canvas/canvas_prefs.hpp"

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "support/test_folder.hpp"
#include "views/canvas/detail/canvas_layout.hpp"
#include "theme/kit.hpp"
#include "theme/theme.hpp"
#include "views/blocks/rows.hpp"
#include "ui/kit/root.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/page_event.hpp"
#include "views_canvas/canvas_cards.hpp"

namespace {

namespace sc = state::canvas;
using views::canvas::AgentCanvas;

records::PaneSummary pane(std::string id, std::uint32_t number, std::optional<std::string> conversation = std::nullopt) {
  records::PaneSummary p;
  p.id = std::move(id);
  p.number = number;
  p.label = std::to_string(number);
  p.conversation_id = std::move(conversation);
  return p;
}

records::TabSummary tab(std::string id, std::uint32_t number, std::vector<records::PaneSummary> panes,
                        std::optional<std::string> parent = std::nullopt) {
  records::TabSummary t;
  t.id = std::move(id);
  t.space_id = "s1";
  t.number = number;
  t.label = "Tab " + std::to_string(number);
  t.panes = std::move(panes);
  t.parent_tab_id = std::move(parent);
  return t;
}

records::SpaceSummary space(std::string id, std::string name) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.name = std::move(name);
  return s;
}

records::ConversationSummary conversation(std::string id, records::AgentActivity activity, bool open = true) {
  records::ConversationSummary c;
  c.id = std::move(id);
  c.seat = "claude:work";
  c.activity = activity;
  c.terminal_open = open;
  c.title = "Agent " + c.id;
  return c;
}

TEST(CanvasCards, SpaceTreeFromTabsPanesAndParentTabs) {
  auto with_tool = pane("p-tool", 1);
  with_tool.tool = "codex";
  auto file_pane = pane("p-file", 2);
  file_pane.file = records::PaneFileRef{"/src/a.ts", "a.ts"};
  file_pane.activity = records::AgentActivity::Working;
  auto conv = conversation("c1", records::AgentActivity::Working);
  conv.steps = {{"a", true, false}, {"b", false, true}, {"c", true, false}};
  conv.last_action = "Edited a.ts";
  const std::vector<records::ConversationSummary> convs{conv, conversation("c2", records::AgentActivity::Blocked, false)};
  const std::vector<records::TabSummary> tabs{
      tab("A", 1, {pane("pa", 1, "c1")}, "B"),
      tab("B", 2, {with_tool}, "C"),
      tab("C", 3, {pane("pc1", 1, "c2"), file_pane}),
      tab("D", 4, {}),
      tab("E", 5, {pane("pe", 1)}, "F"),
      tab("F", 6, {pane("pf", 1)}, "E"),
      tab("G", 7, {pane("pg", 1)}, "missing"),
  };
  const auto group = sc::build_space_cards(space("s1", "api"), tabs, convs);
  EXPECT_EQ(group.id, "space:s1");
  EXPECT_EQ(group.kind, sc::kGroupCard);
  // C (with B, with A, under it), D, E and F (a loop: both on top), G (its parent is not shown).
  std::vector<std::string> tops;
  for (const auto& c : group.children) tops.push_back(c.id);
  EXPECT_EQ(tops, (std::vector<std::string>{"tab:C", "tab:D", "tab:E", "tab:F", "tab:G"}));
  const auto& c = group.children[0];
  EXPECT_EQ(c.line, "Tab 3 \u00b7 2 panes");
  ASSERT_EQ(c.children.size(), 3u);
  EXPECT_EQ(c.children[0].id, "pane:pc1");
  EXPECT_EQ(c.children[0].status, sc::CardStatus::TerminalClosed) << "its conversation's terminal is closed";
  EXPECT_EQ(c.children[1].status, sc::CardStatus::FilePane) << "a file pane whatever its activity";
  EXPECT_EQ(c.children[1].note, "/src/a.ts");
  EXPECT_EQ(c.status, sc::CardStatus::TerminalClosed);
  const auto& b = c.children[2];
  EXPECT_EQ(b.id, "tab:B");
  EXPECT_EQ(b.line, "Tab 2 \u00b7 started by hand");
  EXPECT_EQ(b.tool, "codex");
  ASSERT_EQ(b.children.size(), 1u);
  const auto& a = b.children[0];
  EXPECT_EQ(a.tool, "claude");
  EXPECT_EQ(a.line, "Tab 1 \u00b7 claude:work");
  EXPECT_EQ(a.progress, (std::pair<std::uint64_t, std::uint64_t>{2, 3}));
  EXPECT_EQ(a.note, "Edited a.ts");
  EXPECT_TRUE(a.note_is_last_action);
  EXPECT_EQ(group.children[1].line, "Tab 4 \u00b7 0 panes");
  EXPECT_EQ(group.children[1].status, sc::CardStatus::NoActivity);
  // Agents: every card the group lists, A, B, the two panes of C, D, E, F and G, whether or not
  // its pane reports an activity. Tabs: every kind-1 card.
  EXPECT_EQ(group.note, "8 agents \u00b7 7 tabs");
  EXPECT_EQ(group.status, sc::CardStatus::Working);

  const auto empty = sc::build_space_cards(space("s2", "web"), {}, {});
  EXPECT_TRUE(empty.children.empty());
  EXPECT_EQ(empty.note, "0 agents \u00b7 0 tabs");
  EXPECT_EQ(empty.status, sc::CardStatus::NoActivity);
  // A pane that reports no activity counts as an agent as well; so does a tab with no panes.
  const auto shell = sc::build_space_cards(space("s3", "x"), {tab("T", 1, {pane("p", 1)})}, {});
  EXPECT_EQ(shell.note, "1 agent \u00b7 1 tab");
  const auto bare = sc::build_space_cards(space("s4", "y"), {tab("U", 1, {})}, {});
  EXPECT_EQ(bare.note, "1 agent \u00b7 1 tab");
  auto working = pane("p", 1);
  working.activity = records::AgentActivity::Working;
  const auto one = sc::build_space_cards(space("s3", "x"), {tab("T", 1, {working})}, {});
  EXPECT_EQ(one.note, "1 agent \u00b7 1 tab");
}

TEST(CanvasLayout, ConnectorsStraightenWhenNearlyAligned) {
  EXPECT_EQ(sc::parent_to_child_connector(100, 68, 111.5f, 124).segments.size(), 2u);
  const auto bent = sc::parent_to_child_connector(100, 68, 112, 124);
  ASSERT_EQ(bent.segments.size(), 6u);
  EXPECT_EQ(bent.segments.front(), sc::move_to({100, 68}));
  EXPECT_EQ(bent.segments.back().end(), (sc::CanvasPoint{112, 124}));
}

TEST(CanvasLayout, GridPlacesBlocksInRowsThatFitTheAspect) {
  EXPECT_EQ(sc::layout_grid({}, {}, 1.7f).width, 0.f);
  EXPECT_EQ(sc::layout_grid({}, {}, 1.7f).height, 0.f);
  std::vector<sc::CanvasCard> roots;
  for (int i = 0; i < 6; ++i) {
    sc::CanvasCard group;
    group.id = "space:" + std::to_string(i);
    group.kind = sc::kGroupCard;
    for (int j = 0; j < 2; ++j) {
      sc::CanvasCard child;
      child.id = group.id + "-tab" + std::to_string(j);
      group.children.push_back(child);
    }
    roots.push_back(group);
  }
  const auto one = sc::layout_grid({roots[0]}, {}, 1.7f);
  ASSERT_EQ(one.rows.size(), 1u);
  EXPECT_EQ(one.width, 264.f * 2 + 24);  // two columns under the group card
  EXPECT_EQ(one.height, 68.f + 56 + 108);
  EXPECT_EQ(one.edges.size(), 2u);

  const auto wide = sc::layout_grid(roots, {}, 4.f);
  const auto tall = sc::layout_grid(roots, {}, 0.5f);
  EXPECT_LT(wide.rows.size(), tall.rows.size());
  EXPECT_EQ(wide.cards.size(), 18u);
  // Collapsing a group hides its children, their connectors and edges.
  const auto folded = sc::layout_grid({roots[0]}, {"space:0"}, 1.7f);
  EXPECT_EQ(folded.cards.size(), 1u);
  EXPECT_TRUE(folded.connectors.empty());
  EXPECT_EQ(sc::grid_aspect(std::nullopt), 16.f / 9.f);
  EXPECT_EQ(sc::grid_aspect(std::pair{1096.f, 640.f}), 2.f);
  EXPECT_EQ(sc::grid_aspect(std::pair{100.f, 2000.f}), 0.5f);
}

class AgentCanvasTest : public ::testing::Test {
 protected:
  void open(ui::Size size = {1100, 640}) {
    auto [w, v] = h.open<AgentCanvas>([&](auto& cx) { return AgentCanvas("overview.s1", "All agents", prefs, cx); }, size);
    window.emplace(std::move(w));
    view.emplace(v);
    recorder.emplace(h.app(), *view, events);
  }
  void give(std::vector<sc::CanvasCard> cards) {
    view->update(h.app(), [&](AgentCanvas& c, auto& cx) { c.set_cards(std::move(cards), cx); });
    window->draw();
    window->draw();
  }
  void save(const std::string& name) {
    window->draw();
    (void)window->save_png(VASDEL_BINARY_DIR "/views-agent-canvas-" + name + ".png");
  }
  const AgentCanvas& canvas() { return view->read(h.app()); }

  test_support::TestFolder folder{"vasdel-agent-canvas"};
  std::filesystem::path prefs = folder / "canvas.json";
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<AgentCanvas>> view;
  std::vector<views::canvas::CanvasEvent> events;
  std::optional<views_test::EventRecorder<views::canvas::CanvasEvent>> recorder;
};

std::vector<sc::CanvasCard> sample_cards() {
  auto api = space("s1", "api");
  api.git = records::GitInfo{};
  api.git->branch = "main";
  api.tabs = {tab("t1", 1, {pane("p1", 1, "c1")}), tab("t2", 2, {pane("p2", 1, "c2"), pane("p3", 2)})};
  auto login = space("s1-login", "login-fix");
  login.tabs = {tab("t3", 1, {pane("p4", 1, "c3")})};
  api.children.push_back(login);
  auto c1 = conversation("c1", records::AgentActivity::Working);
  c1.summary = "Making the login timeout configurable.";
  c1.steps = {{"Read", true, false}, {"Change", false, true}};
  auto c2 = conversation("c2", records::AgentActivity::Blocked);
  c2.last_action = "Asked to run npm test";
  return views::canvas::build_overview_cards(api, {c1, c2, conversation("c3", records::AgentActivity::Idle)});
}

TEST_F(AgentCanvasTest, CardsShowOnTheSurfaceAndOpenTheirTab) {
  open();
  EXPECT_FALSE(window->find("canvas-empty")) << "nothing said before the agents came";
  give(sample_cards());
  EXPECT_TRUE(window->find("agent-canvas-overview.s1"));
  for (const char* id : {"canvas-card-space:s1", "canvas-card-space:s1-login", "canvas-card-tab:t1", "canvas-card-tab:t2",
                         "canvas-card-pane:p2", "canvas-card-tab:t3"})
    EXPECT_TRUE(window->find(id)) << id;
  EXPECT_TRUE(window->find_text("3 agents"));
  EXPECT_TRUE(window->find_text("1 working"));
  EXPECT_TRUE(window->find("canvas-needs-you"));
  // Fitted: every card inside the surface.
  for (const auto& e : window->all())
    if (e.id.rfind("canvas-card-", 0) == 0) {
      EXPECT_GE(e.bounds.left(), 0) << e.id;
      EXPECT_LE(e.bounds.right(), 1100) << e.id;
      EXPECT_LE(e.bounds.bottom(), 640) << e.id;
    }
  save("dark");

  // A press selects; a double click opens.
  ASSERT_TRUE(window->click("canvas-card-tab:t1"));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(canvas().selected_card(), "tab:t1");
  ASSERT_NO_FATAL_FAILURE(canvas_cards::expect_double_clicks_open(*window, events, "space:s1-login"));

  theme::ThemeSetting s;
  s.mode.kind = records::ThemeMode::Kind::Light;
  theme::install_setting(h.app(), s, false);
  window->window().refresh();
  save("light");
}

TEST_F(AgentCanvasTest, DragPansWheelZoomsAndFitBringsItBack) {
  open();
  give(sample_cards());
  const float fitted_zoom = canvas().zoom();
  const ui::Point fitted_pan = canvas().pan();
  window->drag({600, 600}, {500, 560});
  window->draw();
  EXPECT_NEAR(canvas().pan().x, fitted_pan.x - 100, 1);
  EXPECT_NEAR(canvas().pan().y, fitted_pan.y - 40, 1);
  core::Modifiers ctrl;
  ctrl.control = true;
  window->scroll_pixels({550, 320}, {0, -200}, ctrl);
  window->draw();
  EXPECT_LT(canvas().zoom(), fitted_zoom);
  ASSERT_TRUE(window->click("canvas-fit"));
  window->draw();
  EXPECT_FLOAT_EQ(canvas().zoom(), fitted_zoom);
  EXPECT_NEAR(canvas().pan().x, fitted_pan.x, 0.01);
}

// Panned or zoomed so that cards pass under the top bar, the bar keeps its own backing: its strip
// looks the same whatever lies beneath, and a press on it reaches no card under it.
TEST_F(AgentCanvasTest, CardsPannedUnderTheTopBarAreHiddenAndUnreachableThere) {
  open();
  give(sample_cards());
  window->draw();
  const auto bar = window->bounds("canvas-top");
  const auto card = window->bounds("canvas-card-tab:t1");
  ASSERT_TRUE(bar && card);
  const auto strip = [&] {
    window->draw();
    const auto px = window->pixels();
    std::vector<ui::Rgba> out;
    for (int y = static_cast<int>(bar->top()) + 1; y < static_cast<int>(bar->bottom()) - 1; ++y)
      for (int x = 0; x < px.width; ++x) out.push_back(px.at(x, y));
    return out;
  };
  const auto before = strip();
  // Up until the card's middle is half way down the bar.
  const float dy = card->origin.y + card->size.height / 2 - (bar->top() + bar->size.height / 2);
  window->drag({600, 600}, {600, 600 - dy});
  window->draw();
  const auto under = window->bounds("canvas-card-tab:t1");
  ASSERT_TRUE(under);
  ASSERT_LT(under->top(), bar->bottom()) << "the card lies under the bar";
  EXPECT_TRUE(strip() == before) << "nothing under the bar shows through it";
  const auto heading = window->bounds("canvas-heading");
  const auto controls = window->bounds("canvas-controls");
  ASSERT_TRUE(heading && controls);
  const float x = std::clamp(under->origin.x + under->size.width / 2, heading->right() + 4, controls->left() - 4);
  ASSERT_TRUE(under->contains({x, bar->top() + bar->size.height / 2}));
  window->click(ui::Point{x, bar->top() + bar->size.height / 2});
  window->draw();
  EXPECT_NE(canvas().selected_card(), "tab:t1") << "a press on the bar is not a press on the card under it";
}

// A window made narrower fits the cards to it again while the camera is where the last fit put
// it; once the user has moved it, a resize leaves it where they put it.
TEST_F(AgentCanvasTest, AResizeFitsTheCardsAgainUnlessTheUserMovedTheCamera) {
  open();
  give(sample_cards());
  const auto cards_within = [&](float width) {
    for (const auto& e : window->all())
      if (e.id.starts_with("canvas-card-") && (e.bounds.left() < 0 || e.bounds.right() > width + 0.5f)) return false;
    return true;
  };
  ASSERT_TRUE(cards_within(1100));
  window->resize({360, 480});
  window->draw();
  window->draw();
  EXPECT_TRUE(cards_within(360));
  window->drag({200, 400}, {150, 380});
  window->draw();
  const ui::Point moved = canvas().pan();
  const float zoom = canvas().zoom();
  window->resize({1100, 640});
  window->draw();
  window->draw();
  EXPECT_EQ(canvas().pan(), moved);
  EXPECT_EQ(canvas().zoom(), zoom);
}

// Fresh agents fit the canvas only until its first fit: afterwards the camera stays where a fit or
// the user put it, and agents that show what the canvas already shows ask for no frame at all.
TEST_F(AgentCanvasTest, FreshAgentsFitOnlyUntilTheFirstFit) {
  open();
  auto with_another_space = [] {
    auto cards = sample_cards();
    auto web = space("s2", "web");
    web.tabs = {tab("t9", 1, {pane("p9", 1, "c9")}), tab("t10", 2, {pane("p10", 1)})};
    auto more = views::canvas::build_overview_cards(web, {conversation("c9", records::AgentActivity::Working)});
    cards.insert(cards.end(), more.begin(), more.end());
    return cards;
  };
  auto camera = [&] { return std::pair{canvas().zoom(), canvas().pan()}; };
  auto fresh = [&](std::vector<sc::CanvasCard> cards, std::size_t conversations) {
    view->update(h.app(), [&](AgentCanvas& c, auto& cx) {
      c.set_agents(std::move(cards), std::vector<records::ConversationSummary>(conversations), {}, cx);
    });
  };

  window->draw();
  const auto unfitted = camera();
  fresh(sample_cards(), 1);
  window->draw();
  window->draw();
  const auto first_fit = camera();
  EXPECT_NE(first_fit, unfitted) << "the first agents are fitted";

  fresh(sample_cards(), 1);
  EXPECT_FALSE(window->draw_if_dirty()) << "the same agents ask for no frame";
  EXPECT_EQ(camera(), first_fit);

  fresh(with_another_space(), 1);
  window->draw();
  window->draw();
  EXPECT_EQ(camera(), first_fit) << "a new space after the first fit leaves the camera";
  fresh(with_another_space(), 2);
  EXPECT_TRUE(window->draw_if_dirty()) << "another count of conversations is drawn anew";
  EXPECT_EQ(camera(), first_fit);

  ASSERT_TRUE(window->click("canvas-fit"));
  window->draw();
  EXPECT_NE(camera(), first_fit) << "the fit control fits what the canvas shows now";
}

// One space and its tabs keep their width whatever the window: a window as narrow as 760 px leaves
// fits them whole, the space card and every tab and pane in sight, on opening, after a resize and
// from the fit button alike.
TEST_F(AgentCanvasTest, ASpaceAndItsTabsAreFittedWholeAtAnyWidth) {
  auto s = space("s1", "login-fix");
  s.tabs = {tab("t1", 1, {pane("p1", 1, "c1"), pane("p1b", 2), pane("p1c", 3)}), tab("t2", 2, {pane("p2", 1)}),
            tab("t3", 3, {pane("p3", 1)}), tab("t4", 4, {pane("p4", 1), pane("p4b", 2)})};
  const auto cards = views::canvas::build_overview_cards(s, {conversation("c1", records::AgentActivity::Working)});
  const auto all_in_sight = [&](ui::Size surface) {
    std::size_t seen = 0;
    for (const auto& e : window->all()) {
      if (!e.id.starts_with("canvas-card-") || e.id.find('.') != std::string::npos) continue;
      ++seen;
      if (e.bounds.left() < 0 || e.bounds.right() > surface.width + 0.5f || e.bounds.top() < 44 ||
          e.bounds.bottom() > surface.height + 0.5f)
        return testing::AssertionFailure() << e.id << " is out of sight";
    }
    if (seen == 0) return testing::AssertionFailure() << "no cards";
    return testing::AssertionSuccess();
  };
  const ui::Size narrow{486, 556}, wide{1176, 790};
  open(narrow);
  give(cards);
  EXPECT_TRUE(all_in_sight(narrow)) << "on opening";
  for (const ui::Size size : {wide, narrow}) {
    window->resize(size);
    window->draw();
    window->draw();
    EXPECT_TRUE(all_in_sight(size)) << "after a resize to " << size.width;
  }
  const float fitted = canvas().zoom();
  view->update(h.app(), [](AgentCanvas& c, auto& cx) {
    c.pan_by({-300, -300}, cx);
    c.fit_to_view(cx);
  });
  window->draw();
  EXPECT_TRUE(all_in_sight(narrow)) << "from the fit button";
  EXPECT_FLOAT_EQ(canvas().zoom(), fitted);
}

// Zoomed out to fit a narrow window, a lane is narrower than its name: every lane's name still
// reads on one line, level with its neighbours', whatever the width.
TEST_F(AgentCanvasTest, LaneNamesStayOnOneLineWhenTheLanesAreNarrow) {
  open({1100, 640});
  give(sample_cards());
  ASSERT_TRUE(window->click("canvas-layout-columns"));
  for (const ui::Size size : {ui::Size{1100, 640}, ui::Size{486, 556}, ui::Size{380, 480}}) {
    window->resize(size);
    window->draw();
    window->draw();
    std::optional<ui::Bounds> first;
    for (const char* name : {"Needs you", "Working", "Idle", "Other"}) {
      const auto label = window->find_text(name);
      ASSERT_TRUE(label) << name << " at " << size.width;
      if (!first) first = label->bounds;
      EXPECT_FLOAT_EQ(label->bounds.top(), first->top()) << name << " at " << size.width;
      EXPECT_FLOAT_EQ(label->bounds.size.height, first->size.height) << name << " wraps at " << size.width;
    }
  }
}

// The backdrop: round dots 20 apart that follow the pan half a step off its grid (a pan of −5
// puts the first column at 5), and dashed links of max(zoom, 1) pixels, 5 on and 4 off per
// pixel of width, snapped to pixel centres whatever the pan before they are cut into dashes.
TEST_F(AgentCanvasTest, TheBackdropsDotsFollowThePanAndItsLinksStayOnThePixelGrid) {
  open();
  give(sample_cards());
  const float to_minus_five = -5 - std::fmod(canvas().pan().x, 20.f) - 20;
  window->drag({600, 600}, {600 + to_minus_five + 0.3f, 600.4f});
  window->draw();
  ASSERT_NEAR(std::fmod(std::fmod(canvas().pan().x, 20.f) + 20, 20.f), 15 + 0.3f, 0.01);
  const auto dot = theme::to_ui(theme::get_or_build_current(h.app())->line());
  float first = INFINITY;
  std::size_t dots = 0, lines = 0;
  for (const auto& op : window->window().scene().ops()) {
    if (const auto* q = std::get_if<ui::draw::Quad>(&op);
        q && q->bounds.size == ui::Size{2, 2} && q->background.color == dot && q->radii.top_left == 1) {
      ++dots;
      first = std::min(first, q->bounds.origin.x + 1);
    }
    if (const auto* l = std::get_if<ui::draw::PathLine>(&op)) {
      ++lines;
      const float w = std::max(canvas().zoom(), 1.f);
      EXPECT_FLOAT_EQ(l->stroke.width, w);
      EXPECT_TRUE(l->stroke.dash.empty()) << "the link is cut into its dashes before it is stroked";
      // Each dash is a subpath at most 5 w long; the next one starts 4 w further on the line.
      const auto& verbs = l->path.verbs();
      ASSERT_FALSE(verbs.empty());
      float dash = 0;
      std::size_t dashes = 0;
      for (std::size_t i = 0; i < verbs.size(); ++i) {
        if (verbs[i].kind == ui::Path::Verb::Kind::Move) {
          dash = 0;
          ++dashes;
          continue;
        }
        const auto d = verbs[i].p[0] - verbs[i - 1].p[0];
        dash += std::hypot(d.x, d.y);
        EXPECT_LE(dash, 5 * w + 0.01f);
      }
      EXPECT_GT(dashes, 1u);
      if (w == 1) {
        // The link's first point is a point of its route, snapped onto a pixel centre.
        EXPECT_FLOAT_EQ(verbs[0].p[0].x - std::floor(verbs[0].p[0].x), 0.5f);
        EXPECT_FLOAT_EQ(verbs[0].p[0].y - std::floor(verbs[0].p[0].y), 0.5f);
      }
    }
  }
  EXPECT_GT(dots, 100u);
  EXPECT_GT(lines, 0u) << "the space's cards are linked to their tabs";
  EXPECT_NEAR(first, 5.3f, 0.01) << "the dot columns start at 5 (and the 0.3 of the pan)";
}

TEST_F(AgentCanvasTest, ArrangementsAndFoldedCardsAreKeptForTheCanvas) {
  // Another canvas's entries and the file's other keys come through.
  ASSERT_TRUE(core::write_atomic(prefs, R"({"expert": true, "layouts": {"space.s9": "tree"}, "canvas_spaces": ["s9"]})"));
  open();
  give(sample_cards());
  EXPECT_EQ(canvas().arrangement(), views::ui::CanvasLayoutKind::Grid);
  ASSERT_TRUE(window->click("canvas-layout-columns"));
  window->draw();
  EXPECT_EQ(canvas().arrangement(), views::ui::CanvasLayoutKind::Columns);
  for (const char* lane : {"canvas-lane-blocked", "canvas-lane-working", "canvas-lane-idle", "canvas-lane-other"})
    EXPECT_TRUE(window->find(lane)) << lane;
  EXPECT_FALSE(window->find("canvas-card-space:s1")) << "lanes hold the agents only";
  // The lanes mix the two spaces' cards: each names its space.
  EXPECT_TRUE(window->find("canvas-caption-tab:t1"));
  std::unordered_map<std::string, std::string> titles{{"space:s1", "kept"}};
  views::canvas::index_card_titles(sample_cards(), titles);
  EXPECT_EQ(titles, (std::unordered_map<std::string, std::string>{{"space:s1", "kept"}, {"space:s1-login", "login-fix"}}))
      << "an id held already keeps its title";
  save("columns");
  ASSERT_TRUE(window->click("canvas-layout-tree"));
  window->draw();
  EXPECT_TRUE(window->find("canvas-card-space:s1"));
  EXPECT_FALSE(window->find("canvas-caption-tab:t1")) << "the tree shows the space's own card above its tabs";
  save("tree");
  // Folding a group hides its cards without opening anything.
  ASSERT_TRUE(window->click("canvas-fold-space:s1"));
  window->draw();
  EXPECT_FALSE(window->find("canvas-card-tab:t1"));
  EXPECT_TRUE(events.empty());
  auto stored = state::canvas::CanvasPrefs::load(prefs);
  EXPECT_EQ(stored.layouts.at("overview.s1"), "tree");
  EXPECT_EQ(stored.layouts.at("space.s9"), "tree");
  EXPECT_EQ(stored.collapsed.at("overview.s1"), (std::vector<std::string>{"space:s1"}));
  EXPECT_TRUE(stored.expert);
  EXPECT_TRUE(stored.canvas_spaces.contains("s9"));

  // A new canvas of the same key opens as it was left; the grid is stored as no entry.
  view.reset();
  window.reset();
  open();
  give(sample_cards());
  EXPECT_EQ(canvas().arrangement(), views::ui::CanvasLayoutKind::Tree);
  EXPECT_FALSE(window->find("canvas-card-tab:t1"));
  ASSERT_TRUE(window->click("canvas-layout-grid"));
  EXPECT_FALSE(state::canvas::CanvasPrefs::load(prefs).layouts.contains("overview.s1"));
}

TEST(CanvasLayout, ColumnsKeepTheThreeLanesAndTreeNestsChildren) {
  const auto empty = sc::layout_status_columns({});
  ASSERT_EQ(empty.lanes.size(), 3u);
  EXPECT_EQ(empty.width, 984.f);
  EXPECT_EQ(empty.height, 28.f);
  // The lanes hold the cards under the top-level cards, not those cards themselves.
  sc::CanvasCard group;
  group.id = "space:s";
  group.kind = sc::kGroupCard;
  for (int i = 0; i < 30; ++i) {
    sc::CanvasCard c;
    c.id = "tab:" + std::to_string(i);
    c.status = sc::CardStatus::Working;
    group.children.push_back(c);
  }
  sc::CanvasCard lone;
  lone.id = "tab:lone";
  lone.status = sc::CardStatus::Working;
  const auto columns = sc::layout_status_columns({group, lone});
  ASSERT_EQ(columns.lanes.size(), 3u) << "the group card is in no lane";
  EXPECT_EQ(columns.lanes[1].count, 30u);
  // Seven a column: five columns in the Working lane.
  EXPECT_EQ(columns.lanes[1].width, 5 * 264.f + 4 * 24);

  sc::CanvasCard root;
  root.id = "space:s";
  root.kind = sc::kGroupCard;
  sc::CanvasCard child;
  child.id = "tab:a";
  sc::CanvasCard grandchild;
  grandchild.id = "tab:b";
  child.children.push_back(grandchild);
  root.children.push_back(child);
  const auto tree = sc::layout_tree({root}, {}, {}, 1.7f);
  ASSERT_EQ(tree.cards.size(), 3u);
  EXPECT_EQ(tree.cards[0].card.id, "space:s");
  EXPECT_EQ(tree.cards[2].y, 68.f + 56 + 108 + 56);
  EXPECT_EQ(tree.edges.size(), 2u);
  EXPECT_EQ(sc::layout_tree({}, {}, {}, 1.7f).width, 0.f);
}

// Children that do not fit one row go in rows under each other; only the first row hangs straight
// from its parent, the later rows' connectors go round the left of the subtree (12 left of it,
// 28 above the child). A single root stands alone in its row whatever the window's shape.
TEST(CanvasLayout, TreeRowsBelowTheFirstAreReachedRoundTheLeft) {
  sc::CanvasCard root;
  root.id = "space:s";
  root.kind = sc::kGroupCard;
  for (const char* id : {"tab:a", "tab:b", "tab:c"}) {
    sc::CanvasCard child;
    child.id = id;
    root.children.push_back(child);
  }
  // A tall narrow window: one child a row.
  const auto tree = sc::layout_tree({root}, {}, {}, 0.1f);
  ASSERT_EQ(tree.rows.size(), 1u);
  ASSERT_EQ(tree.cards.size(), 4u);
  ASSERT_EQ(tree.connectors.size(), 3u);
  const float tops[] = {68.f + 56, 68.f + 56 + 108 + 56, 68.f + 56 + 2 * (108 + 56)};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tree.cards[i + 1].y, tops[i]);
    const auto& path = tree.connectors[i];
    ASSERT_FALSE(path.segments.empty());
    EXPECT_EQ(path.segments.front(), sc::move_to({132.f, 68.f}));
    EXPECT_EQ(path.segments.back().end(), (sc::CanvasPoint{132.f, tops[i]}));
    const bool round_the_left = std::ranges::any_of(path.segments, [](const sc::PathSegment& s) {
      return s.a == -12.f || (s.kind == sc::SegmentKind::Quad && s.c == -12.f);
    });
    EXPECT_EQ(round_the_left, i > 0);
  }
  for (const float aspect : {0.1f, 1.f, 100.f}) EXPECT_EQ(sc::layout_tree({root}, {}, {}, aspect).rows.size(), 1u);
}

// A narrow canvas keeps its counts whole with their words: where they and the controls do not fit
// on one line, the controls go to a line of their own under them, at the right, and nothing is
// drawn under anything else or past the edge. The title is cut to one line, never a word a line.
TEST_F(AgentCanvasTest, ANarrowCanvasKeepsItsCountsAndPutsTheControlsUnderThem) {
  for (const float width : {1100.f, 700.f, 560.f, 470.f}) {
    SCOPED_TRACE(width);
    open({width, 480});
    give(sample_cards());
    save(width > 1000 ? "narrow-none" : width > 600 ? "narrow-wide" : width > 500 ? "narrow" : "narrowest");
    window->draw();
    const auto bar = window->bounds("canvas-top");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(window->find_text("3 agents"));
    EXPECT_TRUE(window->find_text("1 working"));
    const auto title = window->bounds("canvas-title");
    ASSERT_TRUE(title);
    EXPECT_LE(title->size.height, 20.f) << "one line, not a word a line";
    for (const char* id : {"canvas-counts", "canvas-needs-you", "canvas-layout-grid", "canvas-layout-free", "canvas-expert"}) {
      const auto b = window->bounds(id);
      ASSERT_TRUE(b) << id;
      EXPECT_LE(b->size.height, 28.f) << id << " on one line";
      EXPECT_GE(b->top(), bar->top()) << id;
      EXPECT_LE(b->bottom(), bar->bottom()) << id;
      EXPECT_LE(b->right(), width + 0.5f) << id;
    }
    const auto heading = window->bounds("canvas-heading");
    const auto controls = window->bounds("canvas-controls");
    const auto needs_you = window->bounds("canvas-needs-you");
    ASSERT_TRUE(heading && controls && needs_you);
    EXPECT_GE(needs_you->size.width, 60.f) << "the button is whole";
    const bool one_line = controls->top() < heading->bottom();
    EXPECT_TRUE(one_line ? needs_you->right() <= controls->left() : controls->top() >= heading->bottom())
        << "the controls are beside or under the counts, not over them";
    if (width > 1000.f) {
      EXPECT_TRUE(one_line);
    }
    if (width < 500.f) {
      EXPECT_FALSE(one_line) << "the counts and the controls do not fit side by side";
    }
    EXPECT_NEAR(controls->right(), bar->right() - 8.f, 1.f) << "the controls keep to the right";
  }
}

// Before the agents are handed over nothing is counted; once they are, none is "0 agents".
TEST_F(AgentCanvasTest, NoCardsAfterLoadingShowsTheEmptyState) {
  open();
  window->draw();
  EXPECT_FALSE(window->find_text("0 agents")) << "not counted before the agents come";
  EXPECT_FALSE(window->find("canvas-empty"));
  give({});
  EXPECT_TRUE(window->find("canvas-empty"));
  EXPECT_TRUE(window->find_text("0 agents"));
  EXPECT_FALSE(window->find_text("0 working"));
}

}  // namespace

namespace {

TEST(CanvasLinkCurves, ProgressAndStreak) {
  struct Case {
    double ms;
    std::optional<float> progress;
  };
  for (const auto& c : {Case{0, 0.f}, Case{700, 0.5f}, Case{-5, 0.f}, Case{1400, std::nullopt}, Case{2000, std::nullopt}}) {
    const auto p = views::canvas::link_curve_progress(c.ms);
    ASSERT_EQ(p.has_value(), c.progress.has_value()) << c.ms;
    if (p) {
      EXPECT_NEAR(*p, *c.progress, 1e-6) << c.ms;
    }
  }
  EXPECT_LT(*views::canvas::link_curve_progress(1399), 1.f);
  // The streak starts empty at the sender and ends on the whole way's last stretch.
  EXPECT_EQ(views::canvas::link_streak(0), (std::pair{0.f, 0.f}));
  const auto [from, to] = views::canvas::link_streak(1);
  EXPECT_NEAR(from, 1.0f, 1e-5);
  EXPECT_NEAR(to, 1.0f, 1e-5);
  const auto [mid_from, mid_to] = views::canvas::link_streak(0.5f);
  EXPECT_GT(mid_to, mid_from);
}

// A message between two agents on the canvas runs a curve from the sender's card to the
// receiver's, hanging below both, and it is gone after 1.4 s; an agent without a card draws none.
TEST_F(AgentCanvasTest, AMessageBetweenTwoAgentsRunsACurveBetweenTheirCards) {
  open();
  give(sample_cards());
  using views::canvas::LinkEnd;
  // The curves' time moves only when the test moves it.
  auto now = std::make_shared<core::Instant>(core::now());
  view->update(h.app(), [now](AgentCanvas& c, auto&) { c.set_clock([now] { return *now; }); });
  view->update(h.app(), [](AgentCanvas& c, auto& cx) {
    c.start_link_curve(LinkEnd{"c1", std::nullopt}, LinkEnd{"gone", std::nullopt}, cx);
  });
  EXPECT_TRUE(canvas().link_curves().empty());

  view->update(h.app(), [](AgentCanvas& c, auto& cx) {
    c.start_link_curve(LinkEnd{"c1", std::nullopt}, LinkEnd{std::nullopt, "p4"}, cx);
  });
  ASSERT_EQ(canvas().link_curves().size(), 1u);
  const auto& curve = canvas().link_curves().front();
  const sc::PlacedCard* sender = nullptr;
  for (const auto& placed : canvas().layout().cards)
    if (!sender && placed.card.conversation_id == "c1") sender = &placed;
  ASSERT_TRUE(sender);
  EXPECT_FLOAT_EQ(curve.from.x, sender->x + sender->width / 2);
  EXPECT_FLOAT_EQ(curve.from.y, sender->y + sender->height);
  EXPECT_GT(curve.control1.y, curve.from.y);
  EXPECT_GT(curve.control2.y, curve.to.y);
  *now += std::chrono::milliseconds(500);
  save("link-curve");
  EXPECT_EQ(canvas().link_curves().size(), 1u);
  *now += std::chrono::milliseconds(900);
  EXPECT_TRUE(h.run_until([&] {
    window->draw();
    return canvas().link_curves().empty();
  }));
}

// A space an agent made hangs off that agent's card by a link: the pointer within reach of it
// lights it in the accent, a press picks it and lights its two cards, and a pick whose link goes
// away with its cards is dropped.
TEST_F(AgentCanvasTest, ALinkUnderThePointerLightsUpAndAPressPicksItsCards) {
  auto maker = space("s1", "api");
  maker.tabs = {tab("t1", 1, {pane("p1", 1, "c1")})};
  auto made = space("s2", "login-fix");
  made.created_by = records::Creator{"c1", std::nullopt, std::nullopt, std::nullopt};
  made.tabs = {tab("t2", 1, {pane("p2", 1, "c2")})};
  const std::vector<records::ConversationSummary> agents = {conversation("c1", records::AgentActivity::Working),
                                                            conversation("c2", records::AgentActivity::Idle)};
  auto cards = views::canvas::build_overview_cards(maker, agents);
  auto other = views::canvas::build_overview_cards(made, agents);
  cards.insert(cards.end(), other.begin(), other.end());
  open();
  give(cards);
  ASSERT_EQ(canvas().links().size(), 1u);
  const auto link = canvas().links()[0];
  EXPECT_EQ(link.id, "tab:t1>space:s2");
  // The middle of the link's run along the bus line below every card, in window pixels.
  float bus = -INFINITY, from_x = INFINITY, to_x = -INFINITY;
  for (const auto& line : sc::flatten_segments(link.path.segments))
    for (const auto& p : line) bus = std::max(bus, p.y);
  for (const auto& line : sc::flatten_segments(link.path.segments))
    for (const auto& p : line)
      if (p.y == bus) from_x = std::min(from_x, p.x), to_x = std::max(to_x, p.x);
  ASSERT_GT(to_x - from_x, 24) << "a run long enough to point at";
  const ui::Point on_link{canvas().pan().x + (from_x + to_x) / 2 * canvas().zoom(), canvas().pan().y + bus * canvas().zoom()};
  const auto accent = theme::to_ui(theme::get_or_build_current(h.app())->accent());
  auto lit_lines = [&] {
    std::size_t n = 0;
    for (const auto& op : window->window().scene().ops())
      if (const auto* l = std::get_if<ui::draw::PathLine>(&op); l && l->color == accent) ++n;
    return n;
  };
  EXPECT_EQ(lit_lines(), 0u);

  window->mouse_move(on_link);
  window->draw();
  EXPECT_EQ(canvas().hovered_link(), link.id);
  EXPECT_EQ(lit_lines(), 1u);
  save("link-hovered");
  window->mouse_move({on_link.x + 40, on_link.y});
  window->draw();
  EXPECT_EQ(canvas().hovered_link(), std::nullopt) << "40 px off at a zoom of at most 1 is beyond reach";
  EXPECT_EQ(lit_lines(), 0u);
  EXPECT_TRUE(canvas().highlighted_cards().empty());

  window->mouse_move(on_link);
  window->click(on_link);
  window->draw();
  EXPECT_EQ(canvas().selected_link(), link.id);
  EXPECT_EQ(canvas().highlighted_cards(), (std::unordered_set<std::string>{"tab:t1", "space:s2"}));
  window->mouse_move({on_link.x + 40, on_link.y});
  window->draw();
  EXPECT_EQ(lit_lines(), 1u) << "a picked link stays lit without the pointer";
  save("link-picked");

  // The cursor tells what a press does: with the Grab tool it grabs the plane, over a link too;
  // with the Select tool it picks (the arrow) unless the space bar is held for a passing grab.
  auto cursor = [&] {
    window->draw();
    return window->find("agent-canvas-overview.s1")->style->cursor;
  };
  window->mouse_move(on_link);
  EXPECT_EQ(canvas().hovered_link(), link.id);
  EXPECT_EQ(cursor(), ui::Cursor::OpenHand);
  window->key("v");
  ASSERT_TRUE(canvas().select_tool());
  window->mouse_move({on_link.x + 40, on_link.y});
  EXPECT_EQ(cursor(), ui::Cursor::Arrow);
  window->mouse_move(on_link);
  EXPECT_EQ(cursor(), ui::Cursor::Arrow) << "a link under the pointer changes nothing";
  window->window().dispatch_input(ui::KeyDownEvent{core::Keystroke{"space", {}, " "}, false});
  EXPECT_EQ(cursor(), ui::Cursor::OpenHand);
  window->window().dispatch_input(ui::KeyUpEvent{core::Keystroke{"space", {}, " "}});
  EXPECT_EQ(cursor(), ui::Cursor::Arrow);
  window->key("h");

  // Laid out freely with no card moved, the link takes the grid's short way below the maker's row.
  view->update(h.app(), [](AgentCanvas& c, auto& cx) { c.on_layout_option(views::ui::CanvasLayoutKind::Free, cx); });
  window->draw();
  ASSERT_EQ(canvas().links().size(), 1u);
  EXPECT_EQ(canvas().links()[0].path, link.path);

  // The created space no longer names its maker: the link and the pick go.
  made.created_by.reset();
  auto plain = views::canvas::build_overview_cards(maker, agents);
  other = views::canvas::build_overview_cards(made, agents);
  plain.insert(plain.end(), other.begin(), other.end());
  give(plain);
  EXPECT_TRUE(canvas().links().empty());
  EXPECT_EQ(canvas().selected_link(), std::nullopt);
  EXPECT_TRUE(canvas().highlighted_cards().empty());
}

// "1 needs you" lists the cards waiting for the user under the button; choosing one centres it and
// selects it. Folding a card keeps it where it is on screen.
// The needs-you list names each waiting card with the blocked mark, in the order given, unchecked.
TEST(CanvasMenus, NeedsYouEntriesCarryTheBlockedMark) {
  const auto entries = AgentCanvas::make_menu_entries({{"tab:t1", "api fix"}, {"pane:p2", "Terminal"}}, {});
  ASSERT_EQ(entries.size(), 2u);
  const char* const names[] = {"api fix", "Terminal"};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].label, names[i]);
    ASSERT_TRUE(entries[i].icon);
    const auto* icon = std::get_if<views::menu::MenuIcon::Named>(&entries[i].icon->kind);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->name, "status-blocked");
    EXPECT_EQ(entries[i].check_state, views::menu::Check::NotCheckable);
    EXPECT_FALSE(entries[i].detail);
  }
  EXPECT_TRUE(AgentCanvas::make_menu_entries({}, {}).empty());
}

TEST_F(AgentCanvasTest, TheNeedsYouListRevealsACardAndFoldingKeepsACardInPlace) {
  open();
  give(sample_cards());
  const auto waiting = sc::summarize_agents(canvas().cards()).needs_you;
  ASSERT_EQ(waiting.size(), 1u);
  const std::string id = waiting[0]->id;
  const std::string row = "menu-row-" + views::ui::shown_name(waiting[0]->name);
  // Away from the centre first, so that revealing has something to do.
  window->drag({600, 600}, {300, 500});
  window->draw();
  ASSERT_TRUE(window->click("canvas-needs-you"));
  window->draw();
  const auto button = window->bounds("canvas-needs-you");
  const auto entry = window->bounds(row);
  ASSERT_TRUE(button && entry) << row;
  // The click lands on the button's centre: the list opens 12 px under it, from there to the right.
  EXPECT_GE(entry->top(), button->center().y + 12) << "the list opens 12 px under the click";
  EXPECT_GE(entry->left(), button->center().x - 1) << "the list starts where the click was";
  EXPECT_LT(entry->left(), button->center().x + 24);
  ASSERT_TRUE(window->click(row));
  window->draw();
  EXPECT_EQ(canvas().selected_card(), id);
  const auto shown = window->bounds("canvas-card-" + id);
  ASSERT_TRUE(shown);
  EXPECT_NEAR(shown->left() + shown->size.width / 2, 550, 1);
  EXPECT_NEAR(shown->top() + shown->size.height / 2, 320, 1);

  const auto before = window->bounds("canvas-card-space:s1");
  ASSERT_TRUE(before);
  ASSERT_TRUE(window->click("canvas-fold-space:s1"));
  window->draw();
  EXPECT_FALSE(window->find("canvas-card-tab:t1")) << "folded away";
  const auto after = window->bounds("canvas-card-space:s1");
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->left(), before->left(), 0.5f);
  EXPECT_NEAR(after->top(), before->top(), 0.5f);
}

// A failed card action is told in the failure's own words; one the host answered without any
// says what was not done and why, rather than showing an empty notice.
TEST(AgentCanvasActions, AFailedActionIsToldInItsOwnWords) {
  struct Case {
    const char* name;
    bool split;
    test_support::Response answer;
    const char* shown;
  };
  const Case cases[] = {
      {"a restart the host refused", false, test_support::Response::error(404, "no such conversation"), "no such conversation"},
      {"a restart refused without words", false, test_support::Response::error(500, ""),
       "Agent not restarted: the host ran into an error."},
      {"a split the host refused", true, test_support::Response::error(409, "the tab is full"), "the tab is full"},
      {"a split refused without words", true, test_support::Response::error(500, ""), "Pane not split: the host ran into an error."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    views_test::ViewHarness h;
    h.host.route("POST", c.split ? "/api/tabs/t1/panes" : "/api/conversations/c1/restart",
                 [answer = c.answer](const test_support::Request&) { return answer; });
    std::optional<ui::View<AgentCanvas>> canvas;
    std::optional<ui::View<ui::kit::Root>> root;
    auto rooted = h.open_in_root<AgentCanvas>(
        [](ui::Context<AgentCanvas>& cx) { return AgentCanvas("overview.s1", "All agents", {}, cx); },
        {900, 600});
    canvas.emplace(rooted.view);
    root = rooted.root;
    auto window = std::move(rooted.window);
    window.draw();
    canvas->update(h.app(), [&](AgentCanvas& v, ui::Context<AgentCanvas>& cx) {
      if (c.split) v.split_card_pane(tab("t1", 1, {pane("p1", 1)}), pane("p1", 1), false, window.window(), cx);
      else v.restart_conversation("c1", window.window(), cx);
    });
    ASSERT_TRUE(h.run_until([&] { return !views_test::notice_messages(root->read(h.app())).empty(); }));
    EXPECT_EQ(views_test::notice_messages(root->read(h.app())), std::vector<std::string>{c.shown});
  }
}

}  // namespace
