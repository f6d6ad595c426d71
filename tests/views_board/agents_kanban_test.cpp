// The agents board in the views' harness over the fake host: its columns and cards from pushed
// records, the header's running count, lanes, keys, drags with the moves they send, the finish
// question and a host that refuses.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "json/json.hpp"
#include "support/test_folder.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/host_session.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"
#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder

namespace agents_kanban_test {

namespace {

using test_support::Response;
using views::pages::agents_kanban::AgentsKanban;
namespace ab = state::agent_board;

constexpr const char* kHost = R"({
  "preferences": {"tabNaming": "agent", "agentLimit": 4},
  "agent-options": {"providers": [], "defaultTool": "claude",
    "seats": [{"tool": "claude", "seat": "claude-work"}, {"tool": "claude", "seat": "claude-home"},
              {"tool": "codex", "seat": "codex-work"}]},
  "issues": {"w1": [
    {"id": "i1", "identifier": "ACM-1", "workspaceId": "w1", "number": 1, "title": "Fix the login redirect", "status": "todo",
     "priority": "high", "labelIds": [], "links": [], "position": 1.0, "createdBy": "dana", "createdAt": 1, "updatedAt": 1},
    {"id": "i2", "identifier": "ACM-2", "workspaceId": "w1", "number": 2, "title": "Rate-limit the search API", "status": "todo",
     "priority": "low", "labelIds": [], "links": [], "position": 2.0, "createdBy": "dana", "createdAt": 1, "updatedAt": 1},
    {"id": "i3", "identifier": "ACM-3", "workspaceId": "w1", "number": 3, "title": "Write the release notes", "status": "backlog",
     "priority": "urgent", "labelIds": [], "links": [{"kind": "branch", "spaceId": "s2", "name": "notes"}], "position": 3.0,
     "createdBy": "dana", "createdAt": 1, "updatedAt": 1},
    {"id": "i4", "identifier": "ACM-4", "workspaceId": "w1", "number": 4, "title": "Move billing to the new queue",
     "status": "in_progress", "priority": "medium", "labelIds": [],
     "links": [{"kind": "conversation", "id": "c-work"}, {"kind": "pr", "spaceId": "s1", "number": 42,
                "url": "https://github.com/acme/api/pull/42"}],
     "position": 4.0, "createdBy": "dana", "createdAt": 1, "updatedAt": 1},
    {"id": "i5", "identifier": "ACM-5", "workspaceId": "w1", "number": 5, "title": "Ship the onboarding checklist",
     "status": "in_review", "priority": "none", "labelIds": [],
     "links": [{"kind": "pr", "spaceId": "s1", "number": 7, "url": "https://github.com/acme/api/pull/7"}],
     "position": 5.0, "createdBy": "dana", "createdAt": 1, "updatedAt": 1}
  ]}
})";

records::SpaceSummary space(std::string id, std::string name) {
  records::SpaceSummary s;
  s.id = std::move(id);
  s.name = std::move(name);
  return s;
}

records::ConversationSummary conversation(std::string id, std::string space, records::AgentActivity activity, std::string title) {
  records::ConversationSummary c;
  c.id = std::move(id);
  c.space_id = std::move(space);
  c.seat = "claude-work";
  c.activity = activity;
  c.terminal_open = true;
  c.title = std::move(title);
  c.last_activity_at = core::unix_millis(core::wall_now()) - 120'000;
  return c;
}

// The issues as the board's owner pushes them: one shared list.
std::shared_ptr<const std::vector<records::IssueEntry>> shared(std::vector<records::IssueEntry> issues) {
  return std::make_shared<const std::vector<records::IssueEntry>>(std::move(issues));
}

std::vector<records::IssueEntry> read_issues() {
  auto value = json::parse(kHost);
  std::vector<records::IssueEntry> out;
  for (const auto& v : value->find("issues")->find("w1")->as_array()) {
    auto issue = json::read<records::IssueEntry>(json::Value(v));
    EXPECT_TRUE(issue.has_value());
    out.push_back(std::move(*issue));
  }
  return out;
}

class AgentsKanbanTest : public ::testing::Test {
 protected:
  AgentsKanbanTest() {
    prefs = dir / "agents-view.json";
    EXPECT_TRUE(h.host.seed(kHost));
    h.host.route("GET", "/api/preferences", [](auto&) { return Response::json(R"({"tabNaming": "agent", "agentLimit": 4})"); });
  }

  void open(ui::Size size = {1640, 760}) {
    auto rooted = h.open_in_root<AgentsKanban>(
        [&](auto& cx) { return AgentsKanban(views::host_api(h.app()), prefs, cx); }, size);
    board = rooted.view;
    root = rooted.root;
    window.emplace(std::move(rooted.window));
    recorder.emplace(h.app(), *board, events);
    ASSERT_TRUE(h.run_until([&] { return kanban().settings().agent_options.has_value() && kanban().settings().running_limit; }));
  }

  void push_sample() {
    std::vector<records::SpaceSummary> spaces = {space("s1", "api"), space("s2", "web")};
    std::vector<records::ConversationSummary> conversations = {
        conversation("c-work", "s1", records::AgentActivity::Working, "Billing queue"),
        conversation("c-ask", "s1", records::AgentActivity::Blocked, "Deploy the preview"),
        conversation("c-idle", "s2", records::AgentActivity::Idle, ""),
    };
    conversations[0].steps = {{"a", true, false}, {"b", false, true}};
    conversations[0].last_action = "Edited billing/queue.ts";
    records::ShellAgent shell;
    shell.space_id = "s2";
    shell.tab_id = "t9";
    shell.pane_id = "p9";
    shell.location = "3";
    shell.tool = "codex";
    shell.activity = records::AgentActivity::Working;
    shell.title = "Codex in web";
    board->update(h.app(), [&](AgentsKanban& k, auto& cx) {
      k.set_agents(spaces, conversations, {shell}, std::nullopt, cx);
      pushed = shared(read_issues());
      k.set_issues(pushed, cx);
    });
    window->draw();
  }

  const AgentsKanban& kanban() { return board->read(h.app()); }
  ui::Point centre(const std::string& id) {
    const auto b = window->bounds(id);
    EXPECT_TRUE(b) << id;
    return b ? ui::Point{b->left() + b->size.width / 2, b->top() + b->size.height / 2} : ui::Point{};
  }
  // Presses on a card and moves through `path` in steps, leaving the button held.
  void drag_to(const std::string& from, ui::Point to, std::vector<ui::Point> through = {}) {
    auto at = centre(from);
    window->mouse_down(at);
    through.push_back(to);
    for (const auto& next : through) {
      for (int i = 1; i <= 8; ++i) {
        const float t = static_cast<float>(i) / 8.f;
        window->mouse_move({at.x + (next.x - at.x) * t, at.y + (next.y - at.y) * t}, ui::MouseButton::Left);
        window->draw();
      }
      at = next;
    }
  }
  // Into a column body from below, where no card is: the drop goes to the end of the column.
  void drag_to_end(const std::string& from, const std::string& body) {
    const auto b = window->bounds(body);
    ASSERT_TRUE(b) << body;
    const auto start = centre(from);
    const float below = 700;
    drag_to(from, {b->left() + b->size.width / 2, b->bottom() - 2},
            {{start.x, below}, {b->left() + b->size.width / 2, below}});
  }
  // Follows the end of a column body as the gap it opens makes it taller.
  ui::Point settle_at_end(const std::string& body) {
    ui::Point at{};
    for (int i = 0; i < 4; ++i) {
      const auto b = window->bounds(body);
      EXPECT_TRUE(b) << body;
      if (!b) break;
      at = {b->left() + b->size.width / 2, b->bottom() - 2};
      window->mouse_move(at, ui::MouseButton::Left);
      window->draw();
    }
    return at;
  }
  void release(ui::Point at) {
    window->mouse_up(at);
    window->draw();
  }
  // Whether the board shows the card in the column, in either of its lists.
  bool in_column(ab::ColumnKind column, const std::string& key) {
    const auto& col = kanban().columns().at(static_cast<std::size_t>(column));
    const auto has = [&](const auto& cards) {
      return std::any_of(cards.begin(), cards.end(), [&](const auto& card) { return card.id == key; });
    };
    return has(col.cards) || has(col.idle_cards);
  }
  std::vector<std::string> notices() { return views_test::notice_messages(root->read(h.app())); }
  std::vector<std::string> bodies(std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& r : h.host.requests())
      if (r.starts_with(prefix)) out.push_back(r);
    return out;
  }

  test_support::TestFolder folder{"vasdel-agents-kanban-test"};
  const std::filesystem::path& dir = folder.path;
  std::filesystem::path prefs;
  views_test::ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<AgentsKanban>> board;
  // The list `push_sample` pushed last.
  std::shared_ptr<const std::vector<records::IssueEntry>> pushed;
  std::optional<ui::View<ui::kit::Root>> root;
  std::vector<views::PageEvent> events;
  std::optional<views_test::PageEventRecorder> recorder;
};

TEST_F(AgentsKanbanTest, EmptyThenColumnsCardsAndTheRunningCount) {
  open();
  window->draw();
  EXPECT_TRUE(window->find_text("Nothing on the board"));
  EXPECT_TRUE(window->find_text("Issues of this workspace and the agents working on them show here, one column per state."));
  EXPECT_FALSE(window->find("kanban-header"));
  h.save_both_themes(*window, VASDEL_BINARY_DIR "/views-board-empty");

  push_sample();
  const auto& cols = kanban().columns();
  ASSERT_EQ(cols.size(), ab::kColumnCount);
  // Todo by priority, the working issue carries its agent, the terminal agent stands alone.
  std::vector<std::string> todo;
  for (const auto& c : cols[1].cards) todo.push_back(c.id);
  EXPECT_EQ(todo, (std::vector<std::string>{"issue:i1", "issue:i2"}));
  EXPECT_TRUE(window->find("kanban-card-issue:i4"));
  EXPECT_TRUE(window->find("kanban-card-c-ask"));
  EXPECT_TRUE(window->find("kanban-card-p9"));
  EXPECT_FALSE(window->find("kanban-card-c-work")) << "it stands on its issue's card";
  EXPECT_TRUE(window->find("kanban-lock-issue:i4"));
  EXPECT_FALSE(window->find("kanban-lock-issue:i1"));
  EXPECT_TRUE(window->find_text("Started by hand \u00b7 tab 3"));
  EXPECT_TRUE(window->find_text("1/2"));
  EXPECT_TRUE(window->find_text("Edited billing/queue.ts"));
  // The idle conversation without a title rests folded in Working's "Idle" group.
  EXPECT_TRUE(window->find("kanban-idle-all"));
  EXPECT_FALSE(window->find("kanban-card-c-idle"));
  // Live: c-work, c-ask, c-idle, p9 of a limit of 4: close to it.
  const auto wip = window->find("kanban-wip");
  ASSERT_TRUE(wip);
  EXPECT_TRUE(window->find_text("4 of 4 agents running"));
  // While the host could list no agents, the board does not say how many run, nor count them
  // in the columns where they stand; the issues' own columns keep their counts.
  board->update(h.app(), [&](AgentsKanban& k, auto& cx) { k.set_agents_known(false, cx); });
  window->draw();
  EXPECT_FALSE(window->find("kanban-wip"));
  EXPECT_FALSE(window->find_text("4 of 4 agents running"));
  board->update(h.app(), [&](AgentsKanban& k, auto& cx) { k.set_agents_known(true, cx); });
  window->draw();
  EXPECT_TRUE(window->find_text("4 of 4 agents running"));
  // The columns stand side by side, each body under its header.
  const auto backlog = window->bounds("kanban-column-backlog-all");
  const auto todo_body = window->bounds("kanban-column-todo-all");
  ASSERT_TRUE(backlog && todo_body);
  EXPECT_LT(backlog->right(), todo_body->left());
  EXPECT_NEAR(backlog->top(), todo_body->top(), 0.5f);
  EXPECT_GE(backlog->size.width, 256.f);

  ASSERT_TRUE(window->click("kanban-idle-all"));
  window->draw();
  EXPECT_TRUE(window->find("kanban-card-c-idle"));
  EXPECT_TRUE(window->find_text("New conversation"));
  EXPECT_TRUE(kanban().idle_open());
  h.save_both_themes(*window, VASDEL_BINARY_DIR "/views-board");
  window->resize({720, 520});
  window->draw();
  (void)window->save_png(VASDEL_BINARY_DIR "/views-board-narrow.png");
  // Columns past the right edge: the bar along the board's bottom spans it, and a press at its
  // right end brings them into sight.
  const auto scroll = window->bounds("kanban-scroll");
  const auto bar = window->bounds("kanban-scrollbar");
  const auto first = window->bounds("kanban-column-backlog-all");
  ASSERT_TRUE(scroll && bar && first);
  EXPECT_EQ(bar->bottom(), scroll->bottom());
  EXPECT_EQ(bar->size.width, scroll->size.width);
  const ui::Point end{bar->right() - 1, bar->top() + bar->size.height / 2};
  window->mouse_down(end);
  window->mouse_up(end);
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    const auto moved = window->bounds("kanban-column-backlog-all");
    return moved && moved->left() < first->left() - 200;
  }));
  // Cards below the window's foot: the bar over the board's right edge, pressed at its foot,
  // brings them up.
  window->resize({720, 220});
  window->draw();
  const auto header = window->bounds("kanban-column-header-0");
  const auto vbar = window->bounds("kanban-vscrollbar");
  const auto board = window->bounds("kanban-scroll");
  const auto before = window->bounds("kanban-column-backlog-all");
  ASSERT_TRUE(vbar && board && before);
  EXPECT_NEAR(vbar->right(), board->right(), 0.5f);
  EXPECT_LE(vbar->bottom(), bar->top() + 0.5f) << "the bars cross";
  const ui::Point foot{vbar->center().x, vbar->bottom() - 1};
  window->mouse_down(foot);
  window->mouse_up(foot);
  EXPECT_TRUE(h.run_until([&] {
    window->draw();
    const auto moved = window->bounds("kanban-column-backlog-all");
    return moved && moved->top() < before->top() - 40;
  })) << "the cards below came up";
  // The column headers stay over their columns, at the board's top, while the cards go up.
  const auto kept = window->bounds("kanban-column-header-0");
  ASSERT_TRUE(header && kept);
  EXPECT_EQ(kept->top(), header->top());
  EXPECT_NEAR(kept->left(), window->bounds("kanban-column-backlog-all")->left(), 0.5f);
}

// A row of the board's agent markers, in the order given.
struct Markers {
  ui::WeakView<AgentsKanban> board;
  std::vector<std::size_t> order;
  ui::AnyElement render(ui::Window&, ui::Context<Markers>& cx) {
    auto row = ui::div().flex_row().gap(ui::px(20)).p(ui::px(30));
    std::span<const std::size_t> remaining(order);
    auto view = board.upgrade();
    while (auto marker = views::pages::agents_kanban::next_agent_marker(view->read(cx.app()), remaining, cx.app(), board))
      row = std::move(row).child(std::move(*marker));
    return ui::AnyElement(std::move(row));
  }
  static constexpr std::string_view kTypeName = "BoardMarkers";
};

// One marker per agent, in the order asked for: its id, a tooltip with its name and status, and
// a click that opens the agent where it runs.
// The "Idle" header's icons grow with the UI zoom like its text and gaps: the label starts twice
// as far in at 200 %, the 0.5 rem padding aside.
TEST_F(AgentsKanbanTest, TheIdleHeaderScalesWithTheZoom) {
  open();
  push_sample();
  const auto label_offset = [&] {
    window->draw();
    const auto header = window->bounds("kanban-idle-all");
    const auto label = window->find_text("Idle");
    EXPECT_TRUE(header && label);
    return header && label ? label->bounds.left() - header->left() : 0.0f;
  };
  const float at_100 = label_offset();
  theme::set_ui_zoom_percent(h.app(), 200);
  board->update(h.app(), [](AgentsKanban&, auto& cx) { cx.notify(); });
  const float at_200 = label_offset();
  EXPECT_NEAR(at_200 - 8, 2 * (at_100 - 8), 1.0f);
}

TEST_F(AgentsKanbanTest, AgentMarkersNameTheirAgentAndOpenIt) {
  open();
  push_sample();
  const auto& agents = kanban().agents();
  ASSERT_FALSE(agents.empty());
  std::vector<std::size_t> order(agents.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[order.size() - 1 - i] = i;
  auto markers = h.t.open_any({600, 200}, [&](ui::Window& win, ui::App& app) {
    auto v = app.new_view<Markers>([&](auto&) { return Markers{board->downgrade(), order}; });
    return ui::AnyView(ui::kit::make_root(win, app, ui::AnyView(v)));
  });
  markers.draw();
  // In the order given, each its own id.
  for (std::size_t i = 1; i < order.size(); ++i) {
    const auto a = markers.bounds("kanban-agent-" + agents[order[i - 1]].id);
    const auto b = markers.bounds("kanban-agent-" + agents[order[i]].id);
    ASSERT_TRUE(a && b);
    EXPECT_LT(a->left(), b->left());
  }
  // The blocked conversation's tooltip: its label, then its name and status.
  markers.mouse_move(markers.bounds("kanban-agent-c-ask")->center());
  EXPECT_TRUE(h.run_until([&] {
    markers.draw();
    bool status = false;
    for (const auto& e : markers.all()) status |= e.text == "claude-work \u00b7 Needs you";
    return markers.find_text("Deploy the preview").has_value() && status;
  }));
  // A click opens the agent in its space; the terminal agent by its tab.
  ASSERT_TRUE(markers.click("kanban-agent-c-ask"));
  h.run_until_idle();
  ASSERT_FALSE(events.empty());
  const auto* opened = std::get_if<views::page_event::OpenSpace>(&events.back().event);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->conversation, std::optional<std::string>("c-ask"));
  ASSERT_TRUE(markers.click("kanban-agent-p9"));
  h.run_until_idle();
  const auto* shell = std::get_if<views::page_event::OpenSpace>(&events.back().event);
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->tab, std::optional<std::string>("t9"));
  (void)markers.save_png(std::string(VASDEL_BINARY_DIR) + "/views-board-agent-markers.png");
}

TEST_F(AgentsKanbanTest, LanesBySpaceAreKeptInTheFile) {
  open();
  push_sample();
  ASSERT_TRUE(window->click("kanban-lanes"));
  window->draw();
  EXPECT_TRUE(kanban().lanes());
  // In order of first appearance, column by column (the backlog issue's branch is in s2), the
  // cards without a space last.
  const auto api = window->bounds("kanban-lane-s1");
  const auto web = window->bounds("kanban-lane-s2");
  const auto none = window->bounds("kanban-lane-none");
  ASSERT_TRUE(api && web && none);
  EXPECT_LT(web->top(), api->top());
  EXPECT_LT(api->top(), none->top());
  EXPECT_TRUE(window->find_text("No space"));
  EXPECT_TRUE(window->find("kanban-card-issue:i3")) << "its branch link puts it in the lane of s2";
  EXPECT_TRUE(window->find("kanban-column-backlog-s2"));
  h.save_both_themes(*window, VASDEL_BINARY_DIR "/views-board-lanes");

  std::ifstream in(prefs);
  std::stringstream text;
  text << in.rdbuf();
  const auto stored = json::parse(text.str());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->find("lanes")->as_bool(), true);
  EXPECT_EQ(stored->find("idle_open")->as_bool(), false);

  // A new board reads it back.
  board.reset();
  root.reset();
  recorder.reset();
  open();
  EXPECT_TRUE(kanban().lanes());
}

// A worktree is listed inside its repository's space; its agents' lane is named after it, not
// taken for a space that is gone.
TEST_F(AgentsKanbanTest, AWorktreesLaneIsNamedAfterTheWorktree) {
  open();
  records::SpaceSummary repository = space("s1", "api");
  records::SpaceSummary worktree = space("s1-fix", "api-fix-login");
  worktree.kind = records::SpaceKind::Worktree;
  repository.children.push_back(worktree);
  board->update(h.app(), [&](AgentsKanban& k, auto& cx) {
    k.set_agents({repository}, {conversation("c-fix", "s1-fix", records::AgentActivity::Working, "Fix the redirect")}, {},
                 std::nullopt, cx);
    k.set_issues(shared({}), cx);
  });
  window->draw();
  ASSERT_TRUE(window->click("kanban-lanes"));
  window->draw();
  ASSERT_TRUE(h.run_until([&] {
    window->draw();
    return window->find("kanban-lane-s1-fix").has_value();
  }));
  EXPECT_TRUE(window->find_text("api-fix-login"));
  EXPECT_FALSE(window->find_text("Removed space"));
}

TEST_F(AgentsKanbanTest, KeysMoveTheSelectionOpenAndStart) {
  open();
  push_sample();
  window->window().focus(ui::FocusHandle());  // nothing focused inside: the root takes the keys
  auto press = [&](const std::string& key) {
    board->update(h.app(), [&](AgentsKanban& k, auto& cx) {
      ui::KeyDownEvent e;
      auto stroke = core::Keystroke::parse(key);
      ASSERT_TRUE(stroke);
      e.keystroke = *stroke;
      k.on_key_down(e, window->window(), cx);
    });
  };
  press("down");
  EXPECT_EQ(kanban().selected(), "issue:i3");
  press("right");
  EXPECT_EQ(kanban().selected(), "issue:i1");
  press("shift-down");
  EXPECT_EQ(kanban().selected(), "issue:i2");
  press("ctrl-up");
  EXPECT_EQ(kanban().selected(), "issue:i2") << "a chord is left to other handlers";
  press("enter");
  ASSERT_EQ(events.size(), 1u);
  const auto* open_issue = std::get_if<views::page_event::Open>(&events[0].event);
  ASSERT_TRUE(open_issue);
  EXPECT_EQ(std::get<views::page_location::Issue>(open_issue->location).id, "ACM-2");
  press("s");
  ASSERT_EQ(events.size(), 2u);
  const auto* start = std::get_if<views::page_event::StartAgent>(&events[1].event);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->issue.id, "i2");
  EXPECT_EQ(start->seats, (std::vector<std::string>{"claude-work", "claude-home"}));
  EXPECT_EQ(start->seat, "claude-home") << "claude-work runs three live agents";
  // The issue a working agent follows: "s" does nothing, enter opens it.
  press("right");
  press("up");
  EXPECT_EQ(kanban().selected(), "c-ask");
  press("right");
  EXPECT_EQ(kanban().selected(), "issue:i4");
  press("s");
  EXPECT_EQ(events.size(), 2u);
  // A terminal agent's card opens its tab, without a conversation.
  press("down");
  EXPECT_EQ(kanban().selected(), "p9");
  press("enter");
  ASSERT_EQ(events.size(), 3u);
  const auto* open_agent = std::get_if<views::page_event::OpenSpace>(&events[2].event);
  ASSERT_TRUE(open_agent);
  EXPECT_EQ(open_agent->space, "s2");
  EXPECT_EQ(open_agent->tab, "t9");
  EXPECT_EQ(open_agent->conversation, std::nullopt);
  EXPECT_TRUE(window->find("kanban-card-p9"));
  window->draw();

  // Through the window: a press on the board gives it the keys.
  window->mouse_down(centre("kanban-header"));
  window->mouse_up(centre("kanban-header"));
  window->draw();
  EXPECT_TRUE(window->key("up"));
  window->draw();
  EXPECT_EQ(kanban().selected(), "issue:i4");
}

TEST_F(AgentsKanbanTest, DraggingAnIssueShowsWhereItLandsAndSendsTheMove) {
  open();
  push_sample();
  // Todo's urgent... ACM-3 (urgent, backlog) onto Todo below ACM-2 (low): it takes low.
  const auto todo = window->bounds("kanban-column-todo-all");
  ASSERT_TRUE(todo);
  drag_to_end("kanban-card-issue:i3", "kanban-column-todo-all");
  const auto settled = settle_at_end("kanban-column-todo-all");
  ASSERT_TRUE(kanban().drop_target());
  EXPECT_EQ(kanban().drop_target()->column, ab::ColumnKind::Todo);
  EXPECT_EQ(kanban().drop_target()->position, 2u);
  EXPECT_TRUE(window->find("kanban-gap"));
  EXPECT_TRUE(window->window().has_active_drag());
  (void)window->save_png(VASDEL_BINARY_DIR "/views-board-drag.png");
  release(settled);
  // The board moves nothing itself: the card stays where its owner's list has it until the owner
  // pushes the host's list again.
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/issues/i3/move") == 1; }));
  h.run_until_idle();
  EXPECT_TRUE(in_column(ab::ColumnKind::Backlog, "issue:i3"));
  EXPECT_FALSE(in_column(ab::ColumnKind::Todo, "issue:i3"));
  EXPECT_EQ(h.requests_to("PATCH /api/issues/i3"), 0u) << "a status change is no reorder";
  EXPECT_FALSE(kanban().drop_target());
  EXPECT_FALSE(window->find("kanban-gap"));

  // Within Todo: ACM-1 (high) dropped below ACM-2 (low) at the end takes low, then moves last.
  drag_to_end("kanban-card-issue:i1", "kanban-column-todo-all");
  release(settle_at_end("kanban-column-todo-all"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/issues/i1/move") == 1; }));
  EXPECT_EQ(h.requests_to("PATCH /api/issues/i1"), 1u);
  const auto stored = json::parse(h.host.records_text("issues").value_or(""));
  ASSERT_TRUE(stored);
  std::string priority, status;
  for (const auto& i : stored->find("w1")->as_array()) {
    if (i.find("id")->as_string() == "i1") priority = i.find("priority")->as_string();
    if (i.find("id")->as_string() == "i3") status = i.find("status")->as_string();
  }
  EXPECT_EQ(priority, "low");
  EXPECT_EQ(status, "todo");
  EXPECT_TRUE(notices().empty());
}

// The blank under a column's last card is that column: a card dropped there lands at its end.
TEST_F(AgentsKanbanTest, ADropUnderAColumnsLastCardLandsInThatColumn) {
  open();
  push_sample();
  const auto todo = window->bounds("kanban-column-todo-all");
  const auto scroll = window->bounds("kanban-scroll");
  ASSERT_TRUE(todo && scroll);
  const ui::Point blank{todo->left() + todo->size.width / 2, scroll->bottom() - 24};
  const auto last_card = window->bounds("kanban-card-issue:i2");
  ASSERT_TRUE(last_card);
  ASSERT_GT(blank.y, last_card->bottom() + 200) << "the point is well under the cards";
  drag_to("kanban-card-issue:i3", blank);
  ASSERT_TRUE(kanban().drop_target());
  EXPECT_EQ(kanban().drop_target()->column, ab::ColumnKind::Todo);
  release(blank);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/issues/i3/move") == 1; }));
}

TEST_F(AgentsKanbanTest, DropsThatDoNotMoveTheIssue) {
  open();
  push_sample();
  auto body = [&](const char* id) {
    const auto b = window->bounds(id);
    EXPECT_TRUE(b) << id;
    return ui::Point{b->left() + b->size.width / 2, b->bottom() - 2};
  };
  // A card that follows its agent shows no target anywhere.
  drag_to("kanban-card-issue:i4", body("kanban-column-backlog-all"));
  EXPECT_FALSE(kanban().drop_target());
  release(body("kanban-column-backlog-all"));
  // "Needs you" takes nothing.
  drag_to_end("kanban-card-issue:i1", "kanban-column-needs-you-all");
  ASSERT_TRUE(kanban().drop_target()) << "the last column it could land in, passed on the way";
  EXPECT_EQ(kanban().drop_target()->column, ab::ColumnKind::Todo);
  release(body("kanban-column-needs-you-all"));
  h.run_until_idle();
  EXPECT_EQ(h.requests_to("POST /api/issues/"), 0u);
  // "Working" starts an agent on the least busy seat instead of moving.
  drag_to_end("kanban-card-issue:i1", "kanban-column-working-all");
  ASSERT_TRUE(kanban().drop_target());
  EXPECT_TRUE(window->find_text("Starts an agent on claude-home"));
  EXPECT_FALSE(window->find("kanban-gap"));
  release(body("kanban-column-working-all"));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<views::page_event::StartAgent>(events[0].event));
  // "Done" asks first; Cancel leaves the issue where it was.
  drag_to_end("kanban-card-issue:i5", "kanban-column-done-all");
  release(body("kanban-column-done-all"));
  EXPECT_TRUE(window->find_text("Finish ACM-5?"));
  EXPECT_TRUE(window->find_text("Its pull request #7 should be merged or closed on the forge first."));
  (void)window->save_png(VASDEL_BINARY_DIR "/views-board-finish.png");
  ASSERT_TRUE(window->click("done-cancel"));
  window->draw();
  h.run_until_idle();
  EXPECT_EQ(h.requests_to("POST /api/issues/"), 0u);
  EXPECT_EQ(h.requests_to("PATCH /api/issues/"), 0u);
  // Merged, mark done: the move with that status and no place.
  drag_to_end("kanban-card-issue:i5", "kanban-column-done-all");
  release(body("kanban-column-done-all"));
  ASSERT_TRUE(window->click("done-merged"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/issues/i5/move") == 1; }));
}

TEST_F(AgentsKanbanTest, ARefusedMoveSaysSoAndTheSameIssuesChangeNothing) {
  struct Case {
    const char* name;
    Response answer;
    std::string notice;
  };
  const Case cases[] = {
      {"refused", Response::error(409, "the issue is archived"), "Issue move not saved: the issue is archived"},
      {"malformed", Response::json(R"({"id": )"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    open();
    push_sample();
    h.host.route("POST", "/api/issues/{id}/move", [r = c.answer](auto&) { return r; });
    drag_to_end("kanban-card-issue:i2", "kanban-column-backlog-all");
    release(settle_at_end("kanban-column-backlog-all"));
    ASSERT_TRUE(h.run_until([&] { return !notices().empty(); }));
    if (!c.notice.empty()) EXPECT_EQ(notices().front(), c.notice);
    else EXPECT_TRUE(notices().front().starts_with("Issue move not saved: ")) << notices().front();
    // Refused, the card is where its owner's list has it.
    EXPECT_TRUE(in_column(ab::ColumnKind::Todo, "issue:i2"));
    EXPECT_FALSE(in_column(ab::ColumnKind::Backlog, "issue:i2"));
    EXPECT_EQ(kanban().columns()[1].cards.size(), 2u);

    // The owner's list is as it pushed it.
    EXPECT_EQ(*pushed, read_issues());
    const auto before = kanban().rebuilds();
    board->update(h.app(), [&](AgentsKanban& k, auto& cx) { k.set_issues(pushed, cx); });
    EXPECT_EQ(kanban().rebuilds(), before) << "the same list again changes nothing";
    board->update(h.app(), [&](AgentsKanban& k, auto& cx) {
      k.set_issues(std::make_shared<const std::vector<records::IssueEntry>>(*pushed), cx);
    });
    EXPECT_EQ(kanban().rebuilds(), before) << "nor does a fresh copy of the list shown";
    EXPECT_EQ(kanban().columns()[1].cards.size(), 2u);
    // The owner taking its list back leaves no card of the old list behind.
    board->update(h.app(), [&](AgentsKanban& k, auto& cx) { k.set_issues(nullptr, cx); });
    EXPECT_EQ(kanban().rebuilds(), before + 1) << "no list is a change of its own";
    EXPECT_FALSE(in_column(ab::ColumnKind::Todo, "issue:i2"));
    board->update(h.app(), [&](AgentsKanban& k, auto& cx) { k.set_issues(pushed, cx); });
    EXPECT_EQ(kanban().rebuilds(), before + 2) << "the list pushed again after none is shown again";
    EXPECT_TRUE(in_column(ab::ColumnKind::Todo, "issue:i2"));
    board.reset();
    root.reset();
    recorder.reset();
  }
}

}  // namespace

namespace {

// A long column builds only the cards near sight; scrolling down builds the ones it reaches.
TEST_F(AgentsKanbanTest, ALongColumnBuildsTheCardsInSight) {
  open({1640, 900});
  std::vector<records::IssueEntry> issues;
  for (int i = 0; i < 300; ++i) {
    records::IssueEntry issue;
    issue.id = "b" + std::to_string(i);
    issue.identifier = "ACM-" + std::to_string(100 + i);
    issue.title = "Backlog item " + std::to_string(i);
    issue.position = i;
    issues.push_back(issue);
  }
  board->update(h.app(), [&](AgentsKanban& k, auto& cx) {
    k.set_agents({space("s1", "api")}, {}, {}, std::nullopt, cx);
    k.set_issues(shared(issues), cx);
  });
  window->draw();
  window->draw();
  EXPECT_TRUE(window->find("kanban-card-issue:b0"));
  EXPECT_FALSE(window->find("kanban-card-issue:b299")) << "far below sight";
  const auto body = window->bounds("kanban-column-backlog-all");
  ASSERT_TRUE(body);
  EXPECT_GT(body->size.height, 300 * 50.f) << "the stand-ins keep the column's height";
  {
    // While a card is held the board builds less beyond sight; its stand-ins must not ask for a
    // frame that builds nothing new, or every frame of the drag would ask for the next.
    const auto from = centre("kanban-card-issue:b1");
    window->mouse_down(from);
    for (float dy : {20.f, 60.f, 90.f}) {
      window->mouse_move({from.x + 10, from.y + dy}, ui::MouseButton::Left);
      window->draw();
    }
    EXPECT_TRUE(window->window().has_active_drag());
    EXPECT_FALSE(window->window().is_dirty()) << "a drag frame asked for another";
    window->mouse_up(from);
    window->draw();
  }
  const auto at = centre("kanban-scroll");
  for (int i = 0; i < 400 && !window->find("kanban-card-issue:b299"); ++i) {
    window->scroll_pixels(at, {0, -400});
    window->draw();
  }
  EXPECT_TRUE(window->find("kanban-card-issue:b299"));
  EXPECT_FALSE(window->find("kanban-card-issue:b0"));
}

}  // namespace

namespace {

// Done keeps the 30 latest and says how many more there are, in the one lane only; an issue card
// of a board over several workspaces names its workspace.
TEST_F(AgentsKanbanTest, DoneIsCutAndIssueCardsNameTheirWorkspace) {
  open();
  std::vector<records::IssueEntry> issues;
  for (int i = 0; i < 31; ++i) {
    records::IssueEntry issue;
    issue.id = "d" + std::to_string(i);
    issue.identifier = "ACM-" + std::to_string(200 + i);
    issue.workspace_id = "w1";
    issue.title = "Shipped item " + std::to_string(i);
    issue.status = records::IssueStatus::Done;
    issue.completed_at = i;
    issues.push_back(issue);
  }
  board->update(h.app(), [&](AgentsKanban& k, auto& cx) {
    k.set_agents({space("s1", "api")}, {}, {}, std::unordered_map<std::string, std::string>{{"w1", "Acme"}}, cx);
    k.set_issues(shared(issues), cx);
  });
  window->draw();
  EXPECT_EQ(kanban().columns()[5].cards.size(), 30u);
  EXPECT_TRUE(window->find_text("and 1 more"));
  EXPECT_FALSE(window->find("kanban-card-issue:d0")) << "the oldest is left out";
  EXPECT_TRUE(window->find("kanban-card-issue:d30"));
  EXPECT_FALSE(window->find_all_text("Acme").empty()) << "each issue card names its workspace";
  ASSERT_TRUE(window->click("kanban-lanes"));
  window->draw();
  EXPECT_FALSE(window->find_text("and 1 more")) << "no count in a lane";
}

}  // namespace

}  // namespace agents_kanban_test
