// The agents board over 2,000 issues spread over the six columns (a few hundred with agents), in a
// 1600 × 900 window: an unchanged frame (rendered again and painted), a frame scrolled by a wheel
// step beside it, a frame while an issue is dragged from one slot to the next (the drop target
// moves, the board renders again and, as the window does, paints the squares that look
// different), and the rebuild after the owner pushes a changed list. Goals: the scrolled frame
// within 1.5× of the unchanged one; the drag frame under 8 ms.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "remote/connection.hpp"
#include "ui/platform/qt_paint.hpp"
#include "support/fake_host.hpp"
#include "ui/testing.hpp"
#include "views/blocks/assets.hpp"
#include "views/host_session.hpp"
#include "views/pages/agents_kanban/agents_kanban.hpp"

namespace {

using views::pages::agents_kanban::AgentsKanban;

struct BoardData {
  std::vector<records::SpaceSummary> spaces;
  std::vector<records::ConversationSummary> conversations;
  std::vector<records::IssueEntry> issues;
};

BoardData board_data(std::size_t count) {
  BoardData d;
  for (int s = 0; s < 8; ++s) {
    records::SpaceSummary space;
    space.id = fmt::format("s{}", s);
    space.name = fmt::format("service-{}", s);
    d.spaces.push_back(space);
  }
  constexpr records::IssueStatus kStatuses[] = {records::IssueStatus::Backlog, records::IssueStatus::Todo,
                                                records::IssueStatus::InProgress, records::IssueStatus::InReview,
                                                records::IssueStatus::Done};
  constexpr records::IssuePriority kPriorities[] = {records::IssuePriority::None, records::IssuePriority::Urgent,
                                                    records::IssuePriority::High, records::IssuePriority::Medium,
                                                    records::IssuePriority::Low};
  for (std::size_t i = 0; i < count; ++i) {
    records::IssueEntry issue;
    issue.id = fmt::format("i{}", i);
    issue.identifier = fmt::format("ACM-{}", i + 1);
    issue.workspace_id = "w1";
    issue.number = i + 1;
    issue.title = fmt::format("Make the {} handler retry on timeouts ({})", i % 37, i);
    issue.status = kStatuses[i % 5];
    issue.priority = kPriorities[(i / 5) % 5];
    issue.position = static_cast<double>(i);
    if (issue.status == records::IssueStatus::Done) issue.completed_at = static_cast<std::int64_t>(i);
    issue.links.push_back(records::IssueLink::Branch{fmt::format("s{}", i % 8), fmt::format("fix/retry-{}", i)});
    // Every 7th issue has an agent on it.
    if (i % 7 == 0) {
      records::ConversationSummary c;
      c.id = fmt::format("c{}", i);
      c.space_id = fmt::format("s{}", i % 8);
      c.seat = "claude:work";
      c.title = issue.title;
      c.terminal_open = true;
      c.activity = static_cast<records::AgentActivity>(i % 3);
      c.last_action = "Edited src/retry.ts";
      c.last_activity_at = 1'765'900'000'000 - static_cast<std::int64_t>(i) * 60'000;
      d.conversations.push_back(c);
      issue.links.push_back(records::IssueLink::Conversation{c.id});
    }
    d.issues.push_back(std::move(issue));
  }
  return d;
}

struct Bench {
  test_support::FakeHost host;
  ui::harness::TestApp t;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<AgentsKanban>> board;
  BoardData data = board_data(2000);

  Bench() {
    host.route("GET", "/api/preferences", [](const test_support::Request&) {
      return test_support::Response::json(R"({"tabNaming": "agent", "agentLimit": 400})");
    });
    views::ui::install_assets(t.app());
    records::Host h;
    h.id = host.options().id;
    h.urls = {host.url()};
    views::set_host_session(t.app(), views::HostSession{h, remote::connection::build_api_client({}, h)});
    auto [w, v] = t.open<AgentsKanban>({1600, 900}, [&](ui::Context<AgentsKanban>& cx) {
      return AgentsKanban(views::host_api(t.app()), std::filesystem::path(), cx);
    });
    window.emplace(w);
    board = v;
    board->update(t.app(), [&](AgentsKanban& k, ui::Context<AgentsKanban>& cx) {
      k.set_agents(data.spaces, data.conversations, {}, std::nullopt, cx);
      k.set_issues(std::make_shared<const std::vector<records::IssueEntry>>(data.issues), cx);
    });
    t.run_until_idle();
    window->draw();
  }
  void wheel(ui::Point at, float dy) {
    window->window().dispatch_input(
        ui::ScrollWheelEvent{at, {ui::ScrollDelta::Unit::Pixels, {0, dy}}, {}, ui::TouchPhase::Moved});
    window->draw();
  }
  QImage image{1600, 900, QImage::Format_ARGB32_Premultiplied};
  void paint() {
    image.fill(Qt::black);
    QPainter p(&image);
    ui::platform::paint_scene(p, window->window().scene(), 1.0f);
  }
  // What the window does with a frame: the squares that look different from the last painted
  // frame are painted again, over it. Returns the share of the window painted.
  ui::platform::SceneTiles shown;
  double paint_changed() {
    auto now = ui::platform::hash_scene_tiles(window->window().scene(), {1600, 900});
    const QRegion changed = ui::platform::changed_tiles(shown, now);
    shown = std::move(now);
    if (changed.isEmpty()) return 0;
    QPainter p(&image);
    ui::platform::paint_scene_region(p, window->window().scene(), 1.0f, changed, {1600, 900});
    double area = 0;
    for (const QRect& r : changed) area += static_cast<double>(r.width()) * r.height();
    return area / (1600.0 * 900.0);
  }
  ui::Point centre(const std::string& id) const {
    const auto b = window->bounds(id).value();
    return {b.left() + b.size.width / 2, b.top() + b.size.height / 2};
  }
};

void BM_BoardUnchangedFrame(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.window->window().repaint();
    b.window->draw();
    b.paint();
  }
}
BENCHMARK(BM_BoardUnchangedFrame)->Unit(benchmark::kMillisecond);

// One wheel step over the columns and the one frame it asks for (the pointer stays where it is,
// so no move draws a frame of its own), painted.
void BM_BoardScrollFrame(benchmark::State& state) {
  Bench b;
  const auto at = b.centre("kanban-scroll");
  b.window->mouse_move(at);
  float dy = 0;
  for (auto _ : state) {
    dy = dy < 0 ? 120 : -120;
    b.wheel(at, dy);
    b.paint();
  }
}
BENCHMARK(BM_BoardScrollFrame)->Unit(benchmark::kMillisecond);

// The scrolled frame and the unchanged one (drawn again and painted) in turn, in one run:
// `vs_unchanged` is their ratio.
void BM_BoardScrollVsUnchanged(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Bench b;
  const auto at = b.centre("kanban-scroll");
  b.window->mouse_move(at);
  b.paint();
  double scrolled = 0, unchanged = 0;
  float dy = 0;
  for (auto _ : state) {
    dy = dy < 0 ? 120 : -120;
    auto t0 = Clock::now();
    b.wheel(at, dy);
    b.paint();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    t0 = Clock::now();
    b.window->window().repaint();
    b.window->draw();
    b.paint();
    unchanged += std::chrono::duration<double>(Clock::now() - t0).count();
    scrolled += s;
    state.SetIterationTime(s);
    benchmark::DoNotOptimize(b.image.constBits());
  }
  state.counters["vs_unchanged"] = scrolled / unchanged;
}
BENCHMARK(BM_BoardScrollVsUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond);

// An issue of Backlog held over Todo, moving between its first two cards: each move changes
// where the card would land, and the board is drawn again and painted.
void BM_BoardDragFrame(benchmark::State& state) {
  Bench b;
  const auto& todo = b.board->read(b.t.app()).columns()[1].cards;
  const auto first = b.centre("kanban-slot-" + todo[0].id);
  const auto second = b.centre("kanban-slot-" + todo[1].id);
  const auto from = b.centre("kanban-card-" + b.board->read(b.t.app()).columns()[0].cards[0].id);
  b.window->mouse_down(from);
  b.window->mouse_move({from.x + 20, from.y + 20}, ui::MouseButton::Left);
  b.window->draw();
  b.paint_changed();
  bool flip = false;
  double painted = 0, redrawn = 0;
  for (auto _ : state) {
    flip = !flip;
    // The move draws its frame as a window does on a pointer event; a second draw here would
    // time two frames.
    b.window->mouse_move(flip ? first : second, ui::MouseButton::Left);
    redrawn += b.window->draw_if_dirty();
    painted += b.paint_changed();
  }
  state.counters["painted_share"] = painted / static_cast<double>(state.iterations());
  state.counters["redrawn"] = redrawn / static_cast<double>(state.iterations());
  b.window->mouse_up(second);
}
BENCHMARK(BM_BoardDragFrame)->Unit(benchmark::kMillisecond);

// The owner pushes a list in which one issue changed: the board is rebuilt and drawn.
void BM_BoardRebuild2000(benchmark::State& state) {
  Bench b;
  auto issues = b.data.issues;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    issues[1].title = flip ? "Renamed" : "Renamed again";
    b.board->update(b.t.app(), [&](AgentsKanban& k, ui::Context<AgentsKanban>& cx) { k.set_issues(std::make_shared<const std::vector<records::IssueEntry>>(issues), cx); });
    b.window->draw();
  }
}
BENCHMARK(BM_BoardRebuild2000)->Unit(benchmark::kMillisecond);

}  // namespace
