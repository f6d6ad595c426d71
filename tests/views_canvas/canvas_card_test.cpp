#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "core/fs.hpp"
#include "state/canvas/canvas_prefs.hpp"
#include "support/test_folder.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "ui/kit/tooltip.hpp"
#include "views/canvas/agent_canvas.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/page_event.hpp"
#include "views/pages/canvas_events.hpp"
#include "views/view_harness.hpp"
#include "views_canvas/canvas_cards.hpp"

namespace {

namespace sc = state::canvas;
using views::canvas::AgentCanvas;
using views::canvas::CardTerminalTarget;

sc::CanvasCard card(std::string id, std::uint8_t kind, sc::CardStatus status, std::optional<std::string> pane,
                    std::optional<std::string> conversation) {
  sc::CanvasCard c;
  c.id = std::move(id);
  c.kind = kind;
  c.status = status;
  c.space_id = "s1";
  c.pane_id = std::move(pane);
  c.conversation_id = std::move(conversation);
  return c;
}

records::ConversationSummary conversation(std::string id, bool open, records::ConversationMode mode = records::ConversationMode::Terminal) {
  records::ConversationSummary c;
  c.id = std::move(id);
  c.seat = "claude:work";
  c.title = "Agent " + c.id;
  c.terminal_open = open;
  c.mode = mode;
  return c;
}

TEST(CanvasCardTerminal, TargetsAndTerminalCards) {
  const std::vector<records::ConversationSummary> conversations = {
      conversation("open", true), conversation("closed", false), conversation("chat", true, records::ConversationMode::Chat)};
  auto tab_of_panes = card("tab:t", sc::kAgentCard, sc::CardStatus::Working, "p0", "open");
  tab_of_panes.children.push_back(card("pane:p1", sc::kPaneCard, sc::CardStatus::Working, "p1", std::nullopt));
  auto tab_over_tab = card("tab:u", sc::kAgentCard, sc::CardStatus::Working, std::nullopt, "open");
  tab_over_tab.children.push_back(card("tab:v", sc::kAgentCard, sc::CardStatus::Idle, "p2", std::nullopt));
  using K = CardTerminalTarget::Kind;
  const struct {
    const char* what;
    sc::CanvasCard card;
    std::optional<CardTerminalTarget> target;
    bool terminal_card;
  } cases[] = {
      {"an open agent", card("tab:a", sc::kAgentCard, sc::CardStatus::Working, "p1", "open"), CardTerminalTarget{K::Agent, "open"}, true},
      {"a pane's shell", card("pane:b", sc::kPaneCard, sc::CardStatus::NoActivity, "p9", std::nullopt), CardTerminalTarget{K::Shell, "p9"}, true},
      {"a closed terminal shows nothing, not the shell", card("tab:c", sc::kAgentCard, sc::CardStatus::TerminalClosed, "p1", "closed"),
       std::nullopt, true},
      {"a chat has no terminal", card("tab:d", sc::kAgentCard, sc::CardStatus::Idle, "p1", "chat"), std::nullopt, true},
      {"an unknown conversation", card("tab:e", sc::kAgentCard, sc::CardStatus::Idle, "p1", "gone"), std::nullopt, true},
      {"a group card", card("space:s1", sc::kGroupCard, sc::CardStatus::Working, "p1", std::nullopt), std::nullopt, false},
      {"a file pane", card("pane:f", sc::kPaneCard, sc::CardStatus::FilePane, "p3", std::nullopt), std::nullopt, false},
      {"a tab shown as its panes", tab_of_panes, std::nullopt, false},
      {"a tab with a child tab is still one agent", tab_over_tab, CardTerminalTarget{K::Agent, "open"}, true},
      {"neither pane nor conversation", card("tab:g", sc::kAgentCard, sc::CardStatus::NoActivity, std::nullopt, std::nullopt), std::nullopt,
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(views::canvas::AgentCanvas::card_terminal_target(c.card, conversations), c.target) << c.what;
    EXPECT_EQ(views::canvas::is_terminal_card(c.card, true), c.terminal_card) << c.what;
    EXPECT_FALSE(views::canvas::is_terminal_card(c.card, false)) << c.what << ": simple mode has none";
  }
  EXPECT_EQ((CardTerminalTarget{K::Agent, "c 1"}.key()), "canvas:agent:c 1");
  EXPECT_EQ((CardTerminalTarget{K::Shell, "p1"}.key()), "canvas:shell:p1");

  // Expert sizes: a stored size, else the large default, also while nothing runs in the card (a
  // closed terminal, a chat, an unknown conversation); other cards keep their simple size: a group
  // card 264 x 68, the rest 264 x 108.
  const point_map::Points sizes = {{"tab:a", {600, 400}}, {"tab:d", {500, 300}}};
  const std::pair<std::size_t, std::pair<float, float>> expected[] = {
      {0, {600, 400}}, {1, {880, 540}}, {2, {880, 540}}, {3, {500, 300}}, {4, {880, 540}},
      {5, {264, 68}},  {6, {264, 108}}, {7, {264, 108}}, {9, {264, 108}}};
  for (const auto& [index, size] : expected) {
    EXPECT_EQ(views::canvas::AgentCanvas::measure_card(cases[index].card, true, sizes), size) << cases[index].what;
    // The simple view sizes every card by its kind alone, stored sizes aside.
    const std::pair<float, float> simple = index == 5 ? std::pair{264.f, 68.f} : std::pair{264.f, 108.f};
    EXPECT_EQ(views::canvas::AgentCanvas::measure_card(cases[index].card, false, sizes), simple) << cases[index].what;
  }
}

TEST(CanvasCardTerminal, FontFollowsTheZoomInHalfPixels) {
  const std::pair<float, float> cases[] = {{1.f, 12.f}, {0.33f, 4.f}, {0.3f, 3.5f}, {0.5f, 6.f}, {0.1f, 2.f}, {3.f, 36.f}, {1.02f, 12.f}, {1.03f, 12.5f}};
  for (const auto& [zoom, px] : cases) EXPECT_EQ(views::terminal::card_terminal_font_px(zoom), px) << zoom;
}

TEST(CanvasInput, WheelPansOrZoomsAboutThePointer) {
  using views::canvas::Camera;
  auto lines = [](float x, float y) { return ui::ScrollDelta{ui::ScrollDelta::Unit::Lines, {x, y}}; };
  auto pixels = [](float x, float y) { return ui::ScrollDelta{ui::ScrollDelta::Unit::Pixels, {x, y}}; };
  const Camera start{1, {10, 20}};
  const struct {
    const char* what;
    Camera camera;
    ui::ScrollDelta delta;
    bool zoom;
    Camera expected;
  } cases[] = {
      {"three lines pan 150", start, lines(0, 3), false, {1, {10, 170}}},
      {"lines on the other axis", start, lines(-3, 0), false, {1, {-140, 20}}},
      {"pixels pan one for one", start, pixels(7, -4), false, {1, {17, 16}}},
      {"one line doubles at five", {1, {0, 0}}, lines(0, 5), true, {2, {-100, -100}}},
      {"stops at the top", {3, {5, 5}}, lines(0, 5), true, {3, {5, 5}}},
      {"stops at the bottom", {0.1f, {5, 5}}, pixels(0, -500), true, {0.1f, {5, 5}}},
      {"the horizontal delta does not zoom", start, lines(4, 0), true, start},
  };
  for (const auto& c : cases) {
    const auto got = views::canvas::wheel_camera(c.camera, c.delta, {100, 100}, c.zoom);
    EXPECT_NEAR(got.zoom, c.expected.zoom, 1e-5) << c.what;
    EXPECT_NEAR(got.pan.x, c.expected.pan.x, 1e-3) << c.what;
    EXPECT_NEAR(got.pan.y, c.expected.pan.y, 1e-3) << c.what;
  }
  // Zooming by pixels keeps the canvas point under the pointer where it is.
  const Camera before{0.8f, {-37, 55}};
  const ui::Point pointer{321, 123};
  const auto after = views::canvas::wheel_camera(before, pixels(0, 120), pointer, true);
  EXPECT_GT(after.zoom, before.zoom);
  EXPECT_NEAR((pointer.x - before.pan.x) / before.zoom, (pointer.x - after.pan.x) / after.zoom, 1e-3);
  EXPECT_NEAR((pointer.y - before.pan.y) / before.zoom, (pointer.y - after.pan.y) / after.zoom, 1e-3);
}

TEST(CanvasInput, DraggedPlacesAndTheirConnectors) {
  const std::map<std::string, sc::CanvasPoint> places = {{"a", {0, 0}}, {"gone", {5, 5}}, {"b", {300, 0}}};
  const auto moved = sc::positions_after_drag(places, "b", {300, 0}, {10.4f, -20.6f}, {}, {"a", "b"});
  EXPECT_EQ(moved, (std::map<std::string, sc::CanvasPoint>{{"a", {0, 0}}, {"b", {310, -21}}}));
  // A card not placed before joins with its dragged place.
  EXPECT_EQ(sc::positions_after_drag({}, "c", {1, 1}, {0.5f, 0.4f}, {}, {"c"}).at("c"), (sc::CanvasPoint{2, 1}));

  sc::CanvasCard group = card("space:s1", sc::kGroupCard, sc::CardStatus::Idle, std::nullopt, std::nullopt);
  group.children = {card("tab:a", sc::kAgentCard, sc::CardStatus::Idle, "p1", std::nullopt), card("tab:b", sc::kAgentCard, sc::CardStatus::Idle, "p2", std::nullopt)};
  const auto grid = sc::layout_grid({group}, {}, 1.7f);
  ASSERT_EQ(grid.edges.size(), 2u);
  EXPECT_EQ(sc::apply_free_positions(grid, {}, {}).connectors, grid.connectors) << "nothing placed: unchanged";
  const auto placed = sc::apply_free_positions(grid, {}, {{"tab:b", {1000, 700}}});
  const auto& b = *std::find_if(placed.cards.begin(), placed.cards.end(), [](const auto& p) { return p.card.id == "tab:b"; });
  EXPECT_EQ(b.x, 1000);
  EXPECT_EQ(b.y, 700);
  EXPECT_EQ(placed.width, 1000 + b.width);
  EXPECT_EQ(placed.height, 700 + b.height);
  // The connector to the moved card now ends on its top centre.
  ASSERT_EQ(placed.connectors.size(), 2u);
  EXPECT_EQ(placed.connectors[1].segments.back().end(), (sc::CanvasPoint{1000 + b.width / 2, 700}));
}

// ---- The canvas on screen ----------------------------------------------------------------------

std::filesystem::path png(const std::string& name) {
  return std::filesystem::path(VASDEL_BINARY_DIR) / "views-terminal" / (name + ".png");
}

struct CanvasCardScreen : ::testing::Test {
  test_support::TestFolder folder{"vasdel-canvas-card"};
  std::filesystem::path prefs = folder / "canvas.json";
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<AgentCanvas>> view;
  std::vector<views::canvas::CanvasEvent> events;
  std::optional<views_test::EventRecorder<views::canvas::CanvasEvent>> recorder;

  void SetUp() override {
    std::filesystem::create_directories(png("x").parent_path());
  }
  void open(bool expert, ui::Size size = {1200, 760}) {
    ASSERT_TRUE(core::write_atomic(prefs, expert ? R"({"expert": true})" : "{}"));
    auto [w, v] = h.open<AgentCanvas>([&](auto& cx) { return AgentCanvas("space.s1", "api", prefs, cx); }, size);
    window.emplace(std::move(w));
    view.emplace(v);
    recorder.emplace(h.app(), *view, events);
  }
  // A space with an agent whose terminal is open, a plain shell pane, and an agent whose terminal
  // has closed.
  void give() {
    auto agent = card("tab:t1", sc::kAgentCard, sc::CardStatus::Working, "p1", "c1");
    agent.name = "Fix the login timeout";
    agent.tab_id = "t1";
    agent.tool = "claude";
    agent.number_text = "1";
    agent.progress = std::pair<std::uint64_t, std::uint64_t>{2, 5};
    auto shell = card("tab:t2", sc::kAgentCard, sc::CardStatus::NoActivity, "p2", std::nullopt);
    shell.name = "Terminal";
    shell.number_text = "2";
    auto closed = card("tab:t3", sc::kAgentCard, sc::CardStatus::TerminalClosed, "p3", "c3");
    closed.name = "Old refactor";
    closed.number_text = "3";
    auto group = card("space:s1", sc::kGroupCard, sc::CardStatus::Working, std::nullopt, std::nullopt);
    group.name = "api";
    group.children = {agent, shell, closed};
    auto c1 = conversation("c1", true);
    c1.activity = records::AgentActivity::Idle;
    c1.steps = {{"Read", true, false}};
    view->update(h.app(), [&](AgentCanvas& c, auto& cx) {
      c.set_cards({group}, cx);
      c.set_conversations({c1, conversation("c3", false)}, cx);
    });
    window->draw();
    window->draw();
  }
  const AgentCanvas& canvas() { return view->read(h.app()); }
  std::set<std::string> terminal_keys() {
    std::set<std::string> keys;
    for (const auto& [key, v] : canvas().card_terminals()) keys.insert(key);
    return keys;
  }
  // Whether `text` is drawn inside the element `id`.
  bool inside(const std::string& id, const std::string& text) {
    const auto box = window->bounds(id);
    if (!box) return false;
    for (const auto& found : window->find_all_text(text))
      if (box->contains(found.bounds.center())) return true;
    return false;
  }
  void set_camera(float zoom, ui::Point pan) {
    // Through the wheel, as the user does: first back to zoom 1 about the origin, then the pan.
    view->update(h.app(), [&](AgentCanvas& c, auto& cx) {
      c.zoom_at(zoom / c.zoom(), {0, 0}, cx);
      c.pan_by(pan - c.pan(), cx);
    });
    window->draw();
    window->draw();
  }
};

TEST_F(CanvasCardScreen, ExpertCardsShowLiveTerminalsWhileOnScreen) {
  open(true);
  give();
  EXPECT_TRUE(canvas().expert());
  EXPECT_EQ(canvas().zoom(), 1.f) << "expert cards are fitted at full size";
  set_camera(0.6f, {40, 60});
  EXPECT_EQ(terminal_keys(), (std::set<std::string>{"canvas:agent:c1", "canvas:shell:p2"}));
  // Each terminal attaches on its first size: the agent's terminal and the pane's shell.
  EXPECT_TRUE(h.run_until([&] {
    window->draw_if_dirty();
    return h.requests_to("WS /api/conversations/c1/terminal?cols=") == 1 && h.requests_to("WS /api/panes/p2/shell?cols=") == 1;
  }));
  // The terminal's font follows the zoom: 12 px at 1, here 7.
  auto font = [&](const std::string& key) { return h.app().read(canvas().card_terminals().at(key)).font_px_override(); };
  EXPECT_EQ(font("canvas:agent:c1"), 7.f);
  // The closed agent says so instead, and has no resize handle.
  EXPECT_TRUE(window->find_text("Not running. Open its tab to start it again."));
  const auto handle = window->find("canvas-resize-tab:t1");
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->style->cursor, ui::Cursor::ResizeDiagonal) << "the corner sizes both ways";
  EXPECT_FALSE(window->find("canvas-resize-tab:t3"));
  // The large cards are 880 x 540 at this zoom; the group card keeps its size.
  const auto box = window->bounds("canvas-card-tab:t1");
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->size.width, 880 * 0.6f, 0.5f);
  EXPECT_NEAR(box->size.height, 540 * 0.6f, 0.5f);
  EXPECT_NEAR(window->bounds("canvas-card-space:s1")->size.width, 264 * 0.6f, 0.5f);
  // The terminal keeps the header's inner margin from the card's left edge.
  std::optional<float> inset;
  for (const auto& e : window->all())
    if (e.id == "terminal" && e.bounds.left() >= box->left() && e.bounds.right() <= box->right() + 0.5f &&
        e.bounds.top() >= box->top() && e.bounds.top() <= box->bottom())
      inset = e.bounds.left() - box->left();
  ASSERT_TRUE(inset);
  EXPECT_GE(*inset, 12 * 0.6f - 0.5f);
  // Below 0.65 the header keeps a readable size: 2.4 x min(30 z, 12).
  EXPECT_NEAR(window->bounds("canvas-card-header-tab:t1")->size.height, 2.4f * 12, 0.5f);
  EXPECT_TRUE(h.run_until([&] {
    window->draw_if_dirty();
    return h.app().read(canvas().card_terminals().at("canvas:shell:p2")).attached();
  }));
  ASSERT_TRUE(h.run_until_still(*window));
  ASSERT_TRUE(window->save_png(png("canvas-expert-dark")));
  theme::ThemeSetting light;
  light.mode.kind = records::ThemeMode::Kind::Light;
  theme::install_setting(h.app(), light, false);
  window->window().refresh();
  window->draw();
  ASSERT_TRUE(window->save_png(png("canvas-expert-light")));

  // Zoomed below 0.3 the card turns compact but keeps its terminal (the same view).
  const auto shell_id = canvas().card_terminals().at("canvas:shell:p2").id();
  set_camera(0.5f, {40, 60});
  EXPECT_EQ(font("canvas:shell:p2"), 6.f);
  EXPECT_NEAR(window->bounds("canvas-card-header-tab:t2")->size.height, 2.4f * 12, 0.5f) << "text 12 at 0.5";
  set_camera(0.25f, {40, 60});
  EXPECT_EQ(font("canvas:shell:p2"), 6.f) << "a compact card does not draw its terminal";
  EXPECT_FALSE(window->find("canvas-card-header-tab:t2"));
  EXPECT_TRUE(window->find("canvas-card-tab:t2"));
  ASSERT_TRUE(canvas().card_terminals().contains("canvas:shell:p2"));
  EXPECT_EQ(canvas().card_terminals().at("canvas:shell:p2").id(), shell_id);
  ASSERT_TRUE(window->save_png(png("canvas-expert-compact")));

  // Out of view the terminal goes; back in view a new one attaches again.
  set_camera(1, {-20000, -20000});
  EXPECT_TRUE(terminal_keys().empty());
  set_camera(0.6f, {40, 60});
  ASSERT_TRUE(canvas().card_terminals().contains("canvas:shell:p2"));
  EXPECT_NE(canvas().card_terminals().at("canvas:shell:p2").id(), shell_id);
  EXPECT_TRUE(h.run_until([&] {
    window->draw_if_dirty();
    return h.requests_to("WS /api/panes/p2/shell?cols=") == 2;
  }));

  // Simple mode: small cards, no terminals; the choice is kept in the file.
  ASSERT_TRUE(window->click("canvas-simple"));
  window->draw();
  EXPECT_FALSE(canvas().expert());
  EXPECT_TRUE(terminal_keys().empty());
  EXPECT_FALSE(state::canvas::CanvasPrefs::load(prefs).expert);
}

// In expert mode a card's words follow its rank: a chat agent at work has no terminal to show, and
// says what it does, not "Not running"; only the closed one says that.
TEST_F(CanvasCardScreen, ExpertCardWithoutATerminalSaysWhatItsStatusSays) {
  open(true);
  auto chat = card("tab:t4", sc::kAgentCard, sc::CardStatus::Working, "p4", "c4");
  chat.name = "Plan the release";
  chat.note = "Reading the changelog";
  auto closed = card("tab:t3", sc::kAgentCard, sc::CardStatus::TerminalClosed, "p3", "c3");
  closed.name = "Old refactor";
  auto group = card("space:s1", sc::kGroupCard, sc::CardStatus::Working, std::nullopt, std::nullopt);
  group.name = "api";
  group.children = {chat, closed};
  view->update(h.app(), [&](AgentCanvas& c, auto& cx) {
    c.set_cards({group}, cx);
    c.set_conversations({conversation("c4", true, records::ConversationMode::Chat), conversation("c3", false)}, cx);
  });
  set_camera(1, {40, 60});
  EXPECT_TRUE(inside("canvas-card-tab:t4", "Reading the changelog"));
  EXPECT_FALSE(inside("canvas-card-tab:t4", "Not running. Open its tab to start it again."));
  EXPECT_TRUE(inside("canvas-card-tab:t3", "Not running. Open its tab to start it again."));
}

// A card without a terminal shows what it is about over its detail row (when it was active, its
// tab's label without the "Tab n ·" the badge says already); below zoom 0.65 it turns compact,
// while a terminal card keeps its full form down to 0.3.
TEST_F(CanvasCardScreen, SimpleCardsShowASummaryOverTheirDetailAndTurnCompactBelowTwoThirds) {
  open(false);
  auto shell = card("tab:t2", sc::kAgentCard, sc::CardStatus::NoActivity, "p2", std::nullopt);
  shell.name = "Terminal";
  shell.line = "Tab 2 \u00b7 zsh";
  auto closed = card("tab:t3", sc::kAgentCard, sc::CardStatus::TerminalClosed, "p3", "c3");
  closed.name = "Old refactor";
  closed.line = "Tab 3 \u00b7 ";
  auto noted = card("tab:t4", sc::kAgentCard, sc::CardStatus::Idle, "p4", "c4");
  noted.name = "Docs";
  noted.note = "Wrote the guide";
  noted.line = "build";
  noted.activity_time = state::relative_time::now_millis() - 5 * 60'000;
  auto acting = card("tab:t5", sc::kAgentCard, sc::CardStatus::Working, "p5", "c5");
  acting.name = "Issues";
  acting.note = "Bash: vasdel issue list";
  acting.note_is_last_action = true;
  auto group = card("space:s1", sc::kGroupCard, sc::CardStatus::Idle, std::nullopt, std::nullopt);
  group.name = "api";
  group.note = "3 agents";
  group.children = {shell, closed, noted, acting};
  view->update(h.app(), [&](AgentCanvas& c, auto& cx) { c.set_cards({group}, cx); });
  set_camera(1, {40, 60});
  struct Case {
    const char* id;
    const char* summary;
    const char* detail;
  };
  const Case cases[] = {
      {"tab:t2", "A plain terminal.", "zsh"},
      {"tab:t3", "Not running.", nullptr},
      {"tab:t4", "Wrote the guide", "5m \u00b7 build"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(inside("canvas-card-summary-" + std::string(c.id), c.summary)) << c.id;
    if (c.detail) {
      EXPECT_TRUE(inside("canvas-card-" + std::string(c.id), c.detail)) << c.id;
    }
  }
  EXPECT_FALSE(inside("canvas-card-tab:t3", "Tab 3 \u00b7 ")) << "a label with nothing after its dot shows nothing";
  (void)window->save_png(png("simple-cards"));
  EXPECT_TRUE(inside("canvas-card-summary-tab:t5", "Bash")) << "a call of the program's tool is drawn as the action line";
  EXPECT_FALSE(inside("canvas-card-summary-tab:t5", "Bash: vasdel issue list"));
  EXPECT_TRUE(inside("canvas-card-space:s1", "3 agents"));
  EXPECT_TRUE(window->find("canvas-fold-space:s1")) << "a card with members folds them from its bottom row";

  set_camera(0.6f, {40, 60});
  EXPECT_TRUE(window->find("canvas-card-tab:t4"));
  EXPECT_FALSE(window->find("canvas-card-summary-tab:t4")) << "compact below 0.65";
  EXPECT_TRUE(window->find_text("Wrote the guide")) << "the compact form's second line";
  (void)window->save_png(png("simple-cards-compact"));
  // Further out the note stays while the card has the height for it under the name.
  for (const auto& [zoom, shown] : {std::pair{0.36f, true}, std::pair{0.3f, true}, std::pair{0.25f, false}}) {
    set_camera(zoom, {40, 60});
    EXPECT_EQ(inside("canvas-card-tab:t4", "Wrote the guide"), shown) << zoom;
    if (const auto note = window->find_text("Wrote the guide"); note && shown) {
      const auto box = window->bounds("canvas-card-tab:t4");
      ASSERT_TRUE(box);
      EXPECT_LE(note->bounds.bottom(), box->bottom()) << "the note fits its card at " << zoom;
    }
  }
}

// Far out, where a card is too short for its note, a name of several words wraps onto a second
// line, cut at the end of it; a name of one word, or a card with no room for two lines, keeps one;
// and the smallest fit of a narrow window still names every card, in smaller type.
TEST_F(CanvasCardScreen, FarOutACardStillNamesItselfOnOneOrTwoLines) {
  open(false);
  // At each zoom a name of several words beside one of a single word, which keeps one line.
  struct Case {
    float zoom;
    std::size_t lines;
  };
  const Case cases[] = {{0.6f, 2}, {0.33f, 2}, {0.25f, 2}, {0.2f, 1}};
  auto several = card("tab:t1", sc::kAgentCard, sc::CardStatus::Idle, "p1", std::nullopt);
  several.name = "Fix the login timeout on slow networks";
  auto single = card("tab:t2", sc::kAgentCard, sc::CardStatus::Idle, "p2", std::nullopt);
  single.name = "migrations-and-their-seeds";
  view->update(h.app(), [&](AgentCanvas& v, auto& cx) { v.set_cards({several, single}, cx); });
  for (const auto& c : cases) {
    set_camera(c.zoom, {40, 60});
    const auto one = window->bounds("canvas-card-name-tab:t2");
    ASSERT_TRUE(one) << c.zoom << ": every card is named";
    for (const char* id : {"tab:t1", "tab:t2"}) {
      const auto name = window->bounds("canvas-card-name-" + std::string(id));
      const auto box = window->bounds("canvas-card-" + std::string(id));
      ASSERT_TRUE(name && box) << id << " at " << c.zoom;
      const float lines = std::string_view(id) == "tab:t1" ? static_cast<float>(c.lines) : 1.f;
      EXPECT_NEAR(name->size.height / one->size.height, lines, 0.2f) << id << " at " << c.zoom;
      EXPECT_GE(name->top(), box->top()) << id << " fits its card at " << c.zoom;
      EXPECT_LE(name->bottom(), box->bottom()) << id << " fits its card at " << c.zoom;
      EXPECT_GT(name->size.width, 0.4f * box->size.width) << id << " gets the room for its name at " << c.zoom;
    }
  }
}

TEST_F(CanvasCardScreen, ResizingSizesTheLiveSiblingsUnlessAltIsHeld) {
  open(true);
  give();
  set_camera(0.5f, {40, 60});
  auto corner = [&](const std::string& id) {
    const auto b = window->bounds("canvas-resize-" + id);
    EXPECT_TRUE(b) << id;
    return b ? ui::Point{b->left() + 8, b->top() + 8} : ui::Point{};
  };
  auto move = [&](ui::Point p, bool alt) {
    core::Modifiers m;
    m.alt = alt;
    window->window().dispatch_input(ui::MouseMoveEvent{p, ui::MouseButton::Left, m});
    window->draw();
  };
  using Size = std::pair<float, float>;
  // Dragged far up and left: the card stops at its smallest size, and so does every card beside
  // it that is drawn large (the closed agent too), in whole units.
  auto at = corner("tab:t1");
  window->mouse_down(at);
  move({at.x - 300, at.y - 300}, false);
  move({at.x - 1000, at.y - 1000}, false);
  window->mouse_up({at.x - 1000, at.y - 1000});
  window->draw();
  EXPECT_EQ(canvas().card_sizes().at("tab:t1"), (Size{380, 220}));
  EXPECT_EQ(canvas().card_sizes().at("tab:t2"), (Size{380, 220}));
  EXPECT_EQ(canvas().card_sizes().at("tab:t3"), (Size{380, 220}));
  EXPECT_FALSE(canvas().card_sizes().contains("space:s1"));
  EXPECT_EQ(state::canvas::CanvasPrefs::load(prefs).sizes.at("space.s1").at("tab:t2"), (Size{380, 220}))
      << "kept when the resize ends";

  // With alt held only the card itself grows: 100.3 px at zoom 0.5 is 200.6 units, kept whole.
  at = corner("tab:t2");
  window->mouse_down(at);
  move({at.x + 100.3f, at.y + 50}, true);
  window->mouse_up({at.x + 100.3f, at.y + 50});
  window->draw();
  EXPECT_EQ(canvas().card_sizes().at("tab:t2"), (Size{581, 320}));
  EXPECT_EQ(canvas().card_sizes().at("tab:t1"), (Size{380, 220}));
  EXPECT_EQ(canvas().card_sizes().at("tab:t3"), (Size{380, 220}));
}

TEST_F(CanvasCardScreen, PressesSelectDragPanAndOpen) {
  open(false);
  give();
  const auto group = *window->bounds("canvas-card-space:s1");
  const auto agent = *window->bounds("canvas-card-tab:t1");
  const ui::Point pan0 = canvas().pan();

  // Grab tool: a press on a card selects it, neither panning nor dragging it.
  window->drag(agent.center(), agent.center() + ui::Point{80, 40});
  window->draw();
  EXPECT_EQ(canvas().selected_card(), "tab:t1");
  EXPECT_EQ(canvas().pan(), pan0);
  EXPECT_EQ(window->bounds("canvas-card-tab:t1")->origin, agent.origin);
  // A press on the surface clears the selection and pans.
  window->drag({1150, 700}, {1130, 690});
  window->draw();
  EXPECT_FALSE(canvas().selected_card());
  EXPECT_NEAR(canvas().pan().x, pan0.x - 20, 0.5f);

  // Select tool ("v" with the canvas focused): dragging a card in the grid moves it, and the
  // arrangement turns free with every card where it stands, kept per mode.
  window->key("v");
  EXPECT_TRUE(canvas().select_tool());
  const auto before = *window->bounds("canvas-card-tab:t1");
  const float z = canvas().zoom();
  window->drag(before.center(), before.center() + ui::Point{100, 50});
  window->draw();
  const auto after = *window->bounds("canvas-card-tab:t1");
  EXPECT_NEAR(after.origin.x - before.origin.x, 100, 1.5f * z + 0.5f);
  EXPECT_NEAR(after.origin.y - before.origin.y, 50, 1.5f * z + 0.5f);
  EXPECT_EQ(canvas().arrangement(), views::ui::CanvasLayoutKind::Free);
  const auto stored = state::canvas::CanvasPrefs::load(prefs);
  EXPECT_EQ(stored.layouts.at("space.s1"), "free");
  ASSERT_TRUE(stored.positions.at("space.s1").contains("simple"));
  EXPECT_EQ(stored.positions.at("space.s1").at("simple").size(), 4u);
  EXPECT_FALSE(stored.positions.at("space.s1").contains("expert")) << "the other mode keeps its own places";
  // The surface with the select tool does not pan; holding space does, even over a card.
  const ui::Point pan1 = canvas().pan();
  window->drag({1150, 700}, {1100, 700});
  window->draw();
  EXPECT_EQ(canvas().pan(), pan1);
  window->window().dispatch_input(ui::KeyDownEvent{core::Keystroke{"space", {}, " "}, false});
  const auto now = *window->bounds("canvas-card-tab:t1");
  window->drag(now.center(), now.center() + ui::Point{-30, 0});
  window->window().dispatch_input(ui::KeyUpEvent{core::Keystroke{"space", {}, " "}});
  window->draw();
  EXPECT_NEAR(canvas().pan().x, pan1.x - 30, 0.5f);
  EXPECT_EQ(window->bounds("canvas-card-tab:t1")->origin.x, now.origin.x - 30);
  ASSERT_TRUE(window->save_png(png("canvas-free-dragged")));

  // A double click opens: an agent's card its tab, the group card only the space.
  events.clear();
  ASSERT_NO_FATAL_FAILURE(canvas_cards::expect_double_clicks_open(*window, events, "space:s1"));
  (void)group;
}

// The menu as text: "#" before a heading, "!" before a danger entry, "-" for a separator.
std::vector<std::string> menu_text(const std::vector<views::menu::MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries)
    out.push_back(e.is_separator() ? "-" : e.heading ? "#" + e.label : e.danger ? "!" + e.label : e.label);
  return out;
}

TEST_F(CanvasCardScreen, CardMenusOfferWhatEachCardCanDo) {
  open(false);
  auto pane = [](std::string id, std::optional<std::string> conversation, std::optional<records::AgentActivity> activity) {
    records::PaneSummary p;
    p.id = std::move(id);
    p.conversation_id = std::move(conversation);
    p.activity = activity;
    return p;
  };
  auto tab = [](std::string id, std::string label, std::vector<records::PaneSummary> panes, bool preview = false) {
    records::TabSummary t;
    t.id = std::move(id);
    t.label = std::move(label);
    t.panes = std::move(panes);
    t.preview = preview;
    return t;
  };
  auto ended = conversation("ended", true);
  ended.ended = records::ConversationEnded{1, 0};
  auto shell_agent = [](std::string tab_id, std::string pane_id) {
    records::ShellAgent a;
    a.space_id = "s1";
    a.tab_id = std::move(tab_id);
    a.pane_id = std::move(pane_id);
    a.tool = "claude";
    return a;
  };
  // The tab list and the host's terminal agents disagree on purpose: the pane the tab list
  // reports busy ("p2") runs no listed agent, and the listed agents' panes report no activity or
  // are missing from the tab list.
  view->update(h.app(), [&](AgentCanvas& c, auto& cx) {
    c.set_agents({}, {conversation("c1", true), ended, conversation("closed", false)},
                 {shell_agent("t3", "p7"), shell_agent("t9", "p8")}, cx);
    c.set_tabs({tab("t1", "1 · Login", {pane("p1", "c1", records::AgentActivity::Working), pane("p2", std::nullopt, records::AgentActivity::Idle)}),
                tab("t2", "2 · Preview", {pane("p5", std::nullopt, std::nullopt)}, true),
                tab("t3", "3 · Shell agent", {pane("p7", std::nullopt, std::nullopt)}),
                tab("empty", "4", {})},
               cx);
  });
  auto with_tab = [](sc::CanvasCard c, std::string tab_id) {
    c.tab_id = std::move(tab_id);
    return c;
  };
  const std::vector<std::string> tab_section = {"#1 · Login", "Split tab right", "Split tab down", "-", "Rename tab…",
                                                "Copy tab ID", "-", "!Close tab", "-"};
  auto section = [&](std::vector<std::string> rest) {
    auto all = tab_section;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  const struct {
    const char* what;
    sc::CanvasCard card;
    std::vector<std::string> menu;
  } cases[] = {
      {"a group card only opens its space", card("space:s1", sc::kGroupCard, sc::CardStatus::Working, std::nullopt, std::nullopt),
       {"Open space"}},
      {"an open conversation in a known tab", with_tab(card("tab:t1", sc::kAgentCard, sc::CardStatus::Working, "p1", "c1"), "t1"),
       section({"#Conversation", "Open tab", "Restart agent", "-", "Archive"})},
      {"an ended conversation resumes", with_tab(card("tab:x", sc::kAgentCard, sc::CardStatus::Idle, "p1", "ended"), "t1"),
       section({"#Conversation", "Open tab", "Resume agent", "-", "Archive"})},
      {"a closed terminal has nothing to restart", with_tab(card("tab:y", sc::kAgentCard, sc::CardStatus::TerminalClosed, "p1", "closed"), "t1"),
       section({"#Conversation", "Open tab", "-", "Archive"})},
      {"an unknown conversation is a terminal", with_tab(card("tab:z", sc::kAgentCard, sc::CardStatus::Idle, "p1", "gone"), "t1"),
       section({"#Terminal", "Open tab"})},
      {"a shell pane with activity but no listed agent", with_tab(card("pane:p2", sc::kPaneCard, sc::CardStatus::NoActivity, "p2", std::nullopt), "t1"),
       section({"#Terminal", "Open tab"})},
      {"a pane not in its tab takes the tab's first", with_tab(card("pane:q", sc::kPaneCard, sc::CardStatus::NoActivity, "p404", std::nullopt), "t1"),
       section({"#Terminal", "Open tab"})},
      {"a preview tab is kept open instead of split",
       with_tab(card("tab:t2", sc::kAgentCard, sc::CardStatus::NoActivity, "p5", std::nullopt), "t2"),
       {"#2 · Preview", "Keep open", "-", "Rename tab…", "Copy tab ID", "-", "!Close tab", "-", "#Terminal", "Open tab"}},
      {"an agent in a shell restarts without archive",
       with_tab(card("tab:t3", sc::kAgentCard, sc::CardStatus::Idle, "p7", std::nullopt), "t3"),
       {"#3 · Shell agent", "Split tab right", "Split tab down", "-", "Rename tab…", "Copy tab ID", "-", "!Close tab", "-", "#Agent",
        "Open tab", "Restart agent"}},
      {"a listed agent whose pane its tab does not list", with_tab(card("pane:p8", sc::kPaneCard, sc::CardStatus::Idle, "p8", std::nullopt), "t1"),
       section({"#Agent", "Open tab", "Restart agent"})},
      {"a listed agent without a known tab", card("pane:p8", sc::kPaneCard, sc::CardStatus::Idle, "p8", std::nullopt),
       {"Open tab", "Restart agent"}},
      {"no tab section without the tab", card("tab:u", sc::kAgentCard, sc::CardStatus::Working, "p1", "c1"),
       {"Open tab", "Restart agent", "-", "Archive"}},
      {"a tab without panes counts as unknown", with_tab(card("tab:e", sc::kAgentCard, sc::CardStatus::Idle, std::nullopt, std::nullopt), "empty"),
       {"Open tab"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(menu_text(canvas().build_card_menu(c.card, view->downgrade())), c.menu) << c.what;
}

TEST_F(CanvasCardScreen, RightPressOpensTheMenuAndItsActionsReachTheHost) {
  open(false);
  give();
  records::TabSummary t1;
  t1.id = "t1";
  t1.label = "1 · Fix the login timeout";
  records::PaneSummary p1;
  p1.id = "p1";
  p1.conversation_id = "c1";
  t1.panes = {p1};
  view->update(h.app(), [&](AgentCanvas& c, auto& cx) { c.set_tabs({t1}, cx); });
  // Questions open in the window's root container.
  const auto root = ui::kit::make_root(window->window(), h.app(), ui::AnyView(*view));
  window->window().set_root(ui::AnyView(root));
  window->draw();

  const auto agent = *window->bounds("canvas-card-tab:t1");
  const auto right_press = [&](ui::Bounds card) {
    window->mouse_down(card.center(), ui::MouseButton::Right);
    window->mouse_up(card.center(), ui::MouseButton::Right);
    window->draw();
  };
  right_press(agent);
  EXPECT_EQ(canvas().selected_card(), "tab:t1");
  ASSERT_TRUE(canvas().card_menu_open());
  ASSERT_TRUE(window->find("menu-row-Restart agent"));
  EXPECT_TRUE(window->find_text("Conversation"));
  ASSERT_TRUE(window->save_png(png("canvas-card-menu-dark")));

  // The agent is idle: it restarts without a question.
  ASSERT_TRUE(window->click("menu-row-Restart agent"));
  EXPECT_TRUE(h.run_until([&] {
    window->draw_if_dirty();
    return h.requests_to("POST /api/conversations/c1/restart") == 1;
  }));
  EXPECT_FALSE(window->find_text("Restart the agent?"));
  EXPECT_FALSE(canvas().card_menu_open());
  EXPECT_TRUE(h.run_until([&] {
    return std::any_of(events.begin(), events.end(),
                       [](const auto& e) { return std::holds_alternative<views::canvas::CanvasEvent::Refresh>(e.form); });
  })) << "the owner fetches its lists again";

  // A working agent asks first; the answer names what is at stake.
  auto busy = conversation("c1", true);
  busy.activity = records::AgentActivity::Working;
  view->update(h.app(), [&](AgentCanvas& c, auto& cx) { c.set_conversations({busy}, cx); });
  window->draw();
  right_press(agent);
  ASSERT_TRUE(window->click("menu-row-Restart agent"));
  window->draw();
  EXPECT_TRUE(window->find_text("Restart the agent?"));
  EXPECT_TRUE(window->find_text("The agent is working. Restarting stops what it is doing and drops any pending prompt."));
  ASSERT_TRUE(window->click("confirm-cancel"));
  h.run_until_idle();
  EXPECT_EQ(h.requests_to("POST /api/conversations/c1/restart"), 1u) << "cancelled: nothing sent";

  // Archive asks nothing; copying the tab id fills the clipboard.
  right_press(agent);
  ASSERT_TRUE(window->click("menu-row-Copy tab ID"));
  EXPECT_EQ(h.app().clipboard().read_text(), "t1");
  right_press(agent);
  ASSERT_TRUE(window->click("menu-row-Archive"));
  EXPECT_TRUE(h.run_until([&] {
    window->draw_if_dirty();
    return h.requests_to("DELETE /api/conversations/c1") == 1;
  }));

  // An agent started by hand in the shell card's pane: a blocked one asks first, then restarts
  // through the tab and pane the host listed it under.
  records::ShellAgent waiting;
  waiting.space_id = "s1";
  waiting.tab_id = "t2";
  waiting.pane_id = "p2";
  waiting.tool = "claude";
  waiting.activity = records::AgentActivity::Blocked;
  view->update(h.app(), [&](AgentCanvas& c, auto& cx) { c.set_agents(c.cards(), {busy}, {waiting}, cx); });
  window->draw();
  right_press(*window->bounds("canvas-card-tab:t2"));
  ASSERT_TRUE(window->click("menu-row-Restart agent"));
  window->draw();
  EXPECT_TRUE(window->find_text("The agent is waiting for you. Restarting stops what it is doing and drops any pending prompt."));
  ASSERT_TRUE(window->click("confirm-ok"));
  EXPECT_TRUE(h.run_until([&] {
    window->draw_if_dirty();
    return h.requests_to("POST /api/tabs/t2/panes/p2/restart-agent") == 1;
  }));
}

TEST_F(CanvasCardScreen, GlyphsTellTheAgentsStatusOnHover) {
  open(false);
  give();
  // A card whose conversation is not listed speaks from its own activity; a plain terminal has
  // no tool and so no hover.
  auto stranger = card("tab:t4", sc::kAgentCard, sc::CardStatus::Blocked, "p4", "unlisted");
  stranger.name = "Waiting on review";
  stranger.tool = "codex";
  auto group = canvas().cards().front();
  group.children.push_back(stranger);
  view->update(h.app(), [&](AgentCanvas& c, auto& cx) { c.set_cards({group}, cx); });
  window->draw();
  window->draw();
  EXPECT_FALSE(window->find("glyph.card.tab:t2")) << "no tool, no hover";
  const struct {
    const char* glyph;
    const char* name;
    const char* phrase;
  } cases[] = {
      {"glyph.card.tab:t1", "Claude Code \u00b7 claude:work", "Done, not seen yet"},
      {"glyph.card.tab:t4", "Codex", "Needs you"},
  };
  for (const auto& c : cases) {
    const auto glyph = window->bounds(c.glyph);
    ASSERT_TRUE(glyph) << c.glyph;
    window->mouse_move(glyph->center());
    EXPECT_TRUE(h.run_until([&] {
      window->draw();
      return window->find_text(c.name).has_value();
    })) << c.glyph;
    EXPECT_TRUE(window->find_text(c.name)) << c.glyph;
    EXPECT_TRUE(window->find_text(c.phrase)) << c.glyph;
    if (std::string_view(c.glyph) == "glyph.card.tab:t1") {
      ASSERT_TRUE(window->save_png(png("canvas-glyph-hover")));
    }
    window->mouse_move({2, 700});
    ASSERT_TRUE(h.run_until([&] {
      window->draw();
      return !window->find_text(c.phrase).has_value();
    })) << c.glyph;
  }
}

// After a split the open request names the pane the split added, so the new shell takes the focus;
// when the answer holds nothing new, no pane is named and the tab opens where it stands.
TEST(CanvasSplit, TheNewPaneIsTheFirstAnsweredPaneTheTabDidNotHave) {
  auto tab_with = [](std::vector<std::string> ids) {
    records::TabSummary t;
    t.id = "t1";
    for (auto& id : ids) {
      records::PaneSummary p;
      p.id = std::move(id);
      t.panes.push_back(std::move(p));
    }
    return t;
  };
  struct Case {
    const char* what;
    std::vector<std::string> old;
    std::vector<std::string> answered;
    std::optional<std::string> named;
  };
  const std::vector<Case> cases{
      {"added in the middle", {"p1", "p2"}, {"p1", "p3", "p2"}, "p3"},
      {"added at the end", {"p1", "p2"}, {"p1", "p2", "p3"}, "p3"},
      {"nothing new", {"p1", "p2"}, {"p1", "p2"}, std::nullopt},
      {"fewer panes than before", {"p1", "p2"}, {"p2"}, std::nullopt},
      {"answer without panes", {"p1", "p2"}, {}, std::nullopt},
      {"captured tab without panes", {}, {"p4", "p5"}, "p4"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(views::canvas::new_pane_of(tab_with(c.answered), c.old), c.named) << c.what;
}

// The space overview and the listing page pass their canvas's requests on as their own: a refresh
// as the tabs event, a card's open at its tab, pane and conversation, a group card's as its space.
TEST(CanvasEvents, PagesPassTheCanvasRequestsOnAsTheirOwn) {
  using views::canvas::CanvasEvent;
  const auto refresh = views::pages::page_event_of(CanvasEvent{CanvasEvent::Refresh{}});
  EXPECT_TRUE(std::holds_alternative<views::page_event::TabsChanged>(refresh.event));

  const auto card = views::pages::page_event_of(CanvasEvent{CanvasEvent::Open{"s1", "t1", "p2", "c1"}});
  const auto* at = std::get_if<views::page_event::OpenSpace>(&card.event);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->space, "s1");
  EXPECT_EQ(at->tab, "t1");
  EXPECT_EQ(at->pane, "p2");
  EXPECT_EQ(at->conversation, "c1");

  const auto group = views::pages::page_event_of(CanvasEvent{CanvasEvent::Open{"s2", std::nullopt, std::nullopt, std::nullopt}});
  const auto* page = std::get_if<views::page_event::Open>(&group.event);
  ASSERT_TRUE(page);
  const auto* space = std::get_if<views::page_location::Space>(&page->location);
  ASSERT_TRUE(space);
  EXPECT_EQ(space->space, "s2");
}

}  // namespace
