#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "api/shell_socket.hpp"
#include "remote/connection.hpp"
#include "support/raw_websocket.hpp"
#include "support/scripted_server.hpp"
#include "theme/theme.hpp"
#include "ui/kit/root.hpp"
#include "views/host_session.hpp"
#include "views/terminal/terminal_view.hpp"
#include "views/terminal/detail/image_preview.hpp"
#include "views/terminal/terminal_keys.hpp"
#include "views/view_harness.hpp"

namespace terminal_view_test {

namespace {

using namespace std::chrono_literals;
using views::terminal::TerminalView;

TerminalView shell_view(const std::string& pane, ui::Context<TerminalView>& cx) {
  auto client = views::host_api(cx.app());
  return TerminalView(
      [client, pane](std::uint16_t cols, std::uint16_t rows) {
        return api::client::pane_shell_attach_path(client, pane, cols, rows);
      },
      cx);
}

// The text of every visible row, joined with newlines.
std::string screen_text(const TerminalView& v) {
  std::string out;
  const auto t = v.term();
  for (std::size_t r = 0; r < t->screen_lines(); ++r) {
    out += t->line_text(static_cast<int>(r) - static_cast<int>(t->display_offset()));
    out += '\n';
  }
  return out;
}

std::filesystem::path png(const std::string& name) {
  return std::filesystem::path(VASDEL_BINARY_DIR) / "views-terminal" / (name + ".png");
}

// A host socket that keeps the first `count` text frames a view sends it, and ends the socket then.
struct TextFrameHost {
  explicit TextFrameHost(std::size_t count)
      : server([this, count](int fd) {
          namespace raw_ws = test_support::raw_websocket;
          if (!raw_ws::accept(fd)) return;
          while (auto frame = raw_ws::read_frame(fd)) {
            if (frame->opcode == 0x8) return;
            std::lock_guard lock(mutex);
            if (frame->opcode == 0x1) texts.push_back(frame->payload);
            if (texts.size() == count) return;
          }
        }) {}
  std::vector<std::string> received() {
    std::lock_guard lock(mutex);
    return texts;
  }
  std::mutex mutex;
  std::vector<std::string> texts;
  test_support::ScriptedServer server;
};

struct TerminalViewTest : ::testing::Test {
  views_test::ViewHarness h;
  // A shell view of pane "p8" whose socket goes to `host`.
  std::pair<ui::harness::TestWindow, ui::View<TerminalView>> open_shell_on(TextFrameHost& host) {
    auto client = remote::connection::build_api_client({}, records::Host::new_local(host.server.url()));
    return h.open<TerminalView>(
        [client](auto& cx) {
          return TerminalView([client](std::uint16_t c, std::uint16_t r) {
            return api::client::pane_shell_attach_path(client, "p8", c, r);
          }, cx);
        },
        {640, 360});
  }
  void SetUp() override { std::filesystem::create_directories(png("x").parent_path()); }
  // A shell view of `pane` over the fake host, in a window of 640 × 360 drawn once.
  std::pair<ui::harness::TestWindow, ui::View<TerminalView>> open_shell(const std::string& pane) {
    auto opened = h.open<TerminalView>([pane](auto& cx) { return shell_view(pane, cx); }, {640, 360});
    opened.first.draw();
    return opened;
  }
  // Waits for the shell's prompt, then gives the view the keyboard.
  bool at_prompt(std::pair<ui::harness::TestWindow, ui::View<TerminalView>>& opened) {
    if (!wait_screen(opened, "$")) return false;
    opened.first.window().focus(h.app().read(opened.second).focus_handle());
    return true;
  }
  bool wait_screen(std::pair<ui::harness::TestWindow, ui::View<TerminalView>>& opened, const std::string& needle,
                   std::chrono::milliseconds limit = 10s) {
    return h.run_until(
        [&] {
          opened.first.draw_if_dirty();
          return screen_text(h.app().read(opened.second)).find(needle) != std::string::npos;
        },
        limit);
  }
  // Shows `text` in `view` and gives it pane "pp"'s path checks, whose opened paths (with the edit
  // flag) land in `opened`; then draws.
  void show_pane_text(ui::harness::TestWindow& window, const ui::View<TerminalView>& view, std::string_view text,
                      std::vector<std::pair<std::string, bool>>& opened) {
    h.app().update(view, [&](TerminalView& v, ui::Context<TerminalView>& cx) {
      v.feed_output(text);
      v.set_link_opener(views::terminal::PathContext{
          "pp", views::host_api(cx.app()),
          [&opened](const records::TerminalPathHit& hit, bool edit, ui::Window&, ui::App&) {
            opened.emplace_back(hit.path, edit);
          }});
      cx.notify();
    });
    window.draw();
  }
  // The middle of a cell of the terminal's grid, in window pixels.
  ui::Point cell_centre(ui::harness::TestWindow& window, const ui::View<TerminalView>& view, std::size_t col,
                        std::size_t row) {
    const auto bounds = *window.bounds("terminal");
    const auto& v = h.app().read(view);
    const float cw = bounds.size.width / v.cols(), lh = bounds.size.height / v.rows();
    return ui::Point{bounds.origin.x + (static_cast<float>(col) + 0.5f) * cw,
                     bounds.origin.y + (static_cast<float>(row) + 0.5f) * lh};
  }
};

TEST_F(TerminalViewTest, TypesIntoARealShellAndPaintsTheEcho) {
  auto opened = open_shell("p1");
  auto& [window, view] = opened;
  const auto& v = h.app().read(view);
  // The grid follows the bounds; the first connect asks for a fresh stream.
  ASSERT_TRUE(h.run_until([&] { return v.attached(); }));
  EXPECT_GT(v.cols(), 40);
  EXPECT_GT(v.rows(), 10);
  EXPECT_TRUE(h.run_until([&] {
    return h.requests_to(fmt::format("WS /api/panes/p1/shell?cols={}&rows={}&resume=", v.cols(), v.rows())) == 1;
  }));
  ASSERT_TRUE(wait_screen(opened, "$")) << screen_text(v) << fmt::format("{}", fmt::join(h.host.requests(), "\n"));
  ASSERT_TRUE(v.resume_point().has_value());

  window.window().focus(v.focus_handle());
  window.type("echo hello-$((6*7))");
  window.key("enter");
  ASSERT_TRUE(wait_screen(opened, "hello-42")) << screen_text(v);
  window.draw();
  ASSERT_TRUE(window.save_png(png("echo")));
  // The painted frame shows the grid in the theme's terminal background.
  const auto colors = theme::get_or_build_current(h.app());
  const auto pixels = window.pixels();
  const auto bg = pixels.at(630, 350);
  EXPECT_NEAR(bg.r, colors->terminal_background().x, 0.02);
}

TEST_F(TerminalViewTest, AForcedNudgeResizesEvenAfterTheSizeWasSent) {
  auto opened = open_shell("p1");
  auto& [window, view] = opened;
  const auto& v = h.app().read(view);
  ASSERT_TRUE(h.run_until([&] { return v.attached(); }));
  const std::pair<std::uint16_t, std::uint16_t> size{v.cols(), v.rows()};
  // The connect's own nudge has run once output came: the size is sent and a plain nudge sends
  // nothing more.
  ASSERT_TRUE(wait_screen(opened, "$"));
  ASSERT_TRUE(h.run_until([&] { return v.sent_size() == size; }));
  view.update(h.app(), [](TerminalView& t, auto& tcx) { t.nudge_redraw_by_resize(tcx); });
  EXPECT_EQ(v.sent_size(), size);
  // The forced one sends a row fewer at once, then the true size again.
  view.update(h.app(), [](TerminalView& t, auto& tcx) { t.restart_redraw_nudge(tcx); });
  EXPECT_EQ(v.sent_size(), (std::pair<std::uint16_t, std::uint16_t>{size.first, static_cast<std::uint16_t>(size.second - 1)}));
  EXPECT_TRUE(h.run_until([&] { return v.sent_size() == size; }));
}

// Output that scrolls the whole screen away between frames is drawn a few frames a second rather
// than at every batch; the frame that shows where it ended is still drawn without anything else
// asking for one.
TEST_F(TerminalViewTest, AFloodIsDrawnAFewFramesASecondAndItsEndIsDrawn) {
  auto opened = open_shell("flood");
  auto& [window, view] = opened;
  const auto& v = h.app().read(view);
  ASSERT_TRUE(h.run_until([&] { return v.attached(); }));
  ASSERT_TRUE(at_prompt(opened));
  window.type("seq 1 300000; echo flood-$((6*7))");
  // The typed line's echo draws frames of its own: the count starts once it is all shown.
  ASSERT_TRUE(wait_screen(opened, "echo flood-$((6*7))"));
  window.key("enter");
  const auto drawn_end = [&] {
    for (const auto& op : window.window().scene().ops())
      if (const auto* t = std::get_if<ui::draw::Text>(&op); t && t->layout->text.starts_with("flood-42")) return true;
    return false;
  };
  const auto first_frame = window.window().frame_count();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(h.run_until([&] { return drawn_end(); }, 60s)) << screen_text(v);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  const auto frames = static_cast<long long>(window.window().frame_count() - first_frame);
  // At most one frame in each 50 ms of the flood, and a few for the prompt and the typing.
  EXPECT_LE(frames, elapsed.count() / 50 + 12) << elapsed.count() << " ms";
}

TEST_F(TerminalViewTest, ReopeningResumesWithoutDuplicatesOrLoss) {
  std::string before;
  std::optional<views::terminal::ResumePoint> resume;
  {
    auto opened = open_shell("p2");
    const auto& v = h.app().read(opened.second);
    ASSERT_TRUE(at_prompt(opened));
    opened.first.type("for i in 1 2 3; do echo line-$i; done");
    opened.first.key("enter");
    ASSERT_TRUE(wait_screen(opened, "line-3\n"));
    before = screen_text(v);
    resume = v.resume_point();
  }
  // A new view for the same pane replays the kept output once.
  auto opened = open_shell("p2");
  const auto& v = h.app().read(opened.second);
  ASSERT_TRUE(wait_screen(opened, "line-3"));
  // A command's output comes after whatever the pane sent before it, a second replay included.
  opened.first.window().focus(v.focus_handle());
  opened.first.type("echo after-$((6*7))");
  opened.first.key("enter");
  ASSERT_TRUE(wait_screen(opened, "after-42")) << screen_text(v);
  const std::string after = screen_text(v);
  for (const char* line : {"line-1\n", "line-2\n", "line-3\n"}) {
    const auto first = after.find(line);
    ASSERT_NE(first, std::string::npos) << after;
    EXPECT_EQ(after.find(line, first + 1), std::string::npos) << "twice: " << line << "\n" << after;
  }
  ASSERT_TRUE(v.resume_point());
  EXPECT_EQ(v.resume_point()->stream, resume->stream);
}

TEST_F(TerminalViewTest, SelectionByDoubleClickCopiesAndPastesBack) {
  auto opened = open_shell("p3");
  auto& [window, view] = opened;
  auto& app = h.app();
  ASSERT_TRUE(at_prompt(opened));
  window.type("echo alpha beta-gamma delta");
  window.key("enter");
  ASSERT_TRUE(wait_screen(opened, "\nalpha beta-gamma delta"));
  window.draw();
  // Find the output row, double-click on "beta-gamma".
  const auto& v = app.read(view);
  const std::string screen = screen_text(v);
  std::size_t row = 0, col = 0;
  {
    std::size_t at = 0, r = 0;
    for (;;) {
      const auto nl = screen.find('\n', at);
      const std::string line = screen.substr(at, nl - at);
      if (line.starts_with("alpha")) {
        row = r;
        col = line.find("gamma");
        break;
      }
      at = nl + 1;
      ++r;
    }
  }
  const auto bounds = window.bounds("terminal");
  ASSERT_TRUE(bounds);
  const float cw = bounds->size.width / v.cols();
  const float lh = bounds->size.height / v.rows();
  const ui::Point p{bounds->origin.x + (static_cast<float>(col) + 0.3f) * cw,
                    bounds->origin.y + (static_cast<float>(row) + 0.5f) * lh};
  window.mouse_down(p, ui::MouseButton::Left, 1);
  window.mouse_up(p, ui::MouseButton::Left, 1);
  EXPECT_FALSE(v.term()->has_selection()) << "a click without a move leaves no selection";
  window.mouse_down(p, ui::MouseButton::Left, 2);
  window.mouse_up(p, ui::MouseButton::Left, 2);
  ASSERT_TRUE(v.term()->has_selection());
  EXPECT_EQ(v.term()->selection_to_string(), "beta-gamma");
  window.draw();
  ASSERT_TRUE(window.save_png(png("selection")));
  ASSERT_TRUE(window.key("ctrl-shift-c"));
  EXPECT_EQ(app.clipboard().read_text(), "beta-gamma");
  // Paste it back as a command argument.
  window.type("echo pasted:");
  ASSERT_TRUE(window.key("ctrl-shift-v"));
  window.key("enter");
  ASSERT_TRUE(wait_screen(opened, "\npasted:beta-gamma")) << screen_text(v);

  // Triple click selects the whole line.
  window.mouse_down(p, ui::MouseButton::Left, 3);
  window.mouse_up(p, ui::MouseButton::Left, 3);
  EXPECT_EQ(app.read(view).term()->selection_to_string(), "alpha beta-gamma delta");
}

}  // namespace

namespace {

TEST_F(TerminalViewTest, ALostLinkReconnectsAndResumesFromItsOffset) {
  auto opened = open_shell("p4");
  auto& [window, view] = opened;
  auto& app = h.app();
  ASSERT_TRUE(at_prompt(opened));
  window.type("echo one-$((1+1))");
  window.key("enter");
  ASSERT_TRUE(wait_screen(opened, "\none-2"));
  const auto before = *app.read(view).resume_point();
  // The link drops (not final): the view reconnects after 250 ms asking for the rest.
  app.update(view, [](TerminalView& v, ui::Context<TerminalView>& cx) {
    std::vector<api::shell_socket::ShellEvent> events;
    events.push_back({api::shell_socket::ShellEvent::Ended{"disconnected", false}});
    v.handle_socket_events(std::move(events), cx);
  });
  EXPECT_FALSE(app.read(view).attached());
  const std::string resumed = fmt::format("&resume={}:{}", before.stream, before.offset);
  ASSERT_TRUE(h.run_until([&] {
    for (const auto& r : h.host.requests())
      if (r.ends_with(resumed)) return true;
    return false;
  })) << fmt::format("{}", fmt::join(h.host.requests(), "\n"));
  window.type("echo two-$((1+2))");
  window.key("enter");
  ASSERT_TRUE(wait_screen(opened, "\ntwo-3"));
  const std::string screen = screen_text(app.read(view));
  const auto first = screen.find("\none-2");
  EXPECT_EQ(screen.find("\none-2", first + 1), std::string::npos) << screen;
  EXPECT_EQ(app.read(view).resume_point()->stream, before.stream);
  EXPECT_GT(app.read(view).resume_point()->offset, before.offset);
}


// Keys typed while the link to the host is down never reach the terminal: the pane says so as
// soon as something is typed, rather than looking live, and the word goes once the link is back.
TEST_F(TerminalViewTest, KeysTypedWhileTheLinkIsDownAreToldAsNotSent) {
  auto opened = open_shell("p5");
  auto& [window, view] = opened;
  auto& app = h.app();
  ASSERT_TRUE(at_prompt(opened));
  app.update(view, [](TerminalView& v, ui::Context<TerminalView>& cx) {
    std::vector<api::shell_socket::ShellEvent> events;
    events.push_back({api::shell_socket::ShellEvent::Ended{"disconnected", false}});
    v.handle_socket_events(std::move(events), cx);
  });
  window.draw();
  EXPECT_FALSE(window.find("terminal-link-lost")) << "a drop alone is mended quietly";
  window.type("echo after");
  window.draw();
  EXPECT_TRUE(window.find("terminal-link-lost"));
  EXPECT_TRUE(window.find_text("Not connected to the host: what you type is not sent. Reconnecting\u2026"));
  // The window's "Reconnecting…" pill floats over the window's foot once the host is stuck; the
  // note keeps to the pane's top so the pill never hides it.
  const auto note = *window.bounds("terminal-link-lost");
  const auto grid = *window.bounds("terminal");
  EXPECT_LT(note.origin.y + note.size.height, grid.origin.y + grid.size.height / 2)
      << "note at y " << note.origin.y << " in a grid " << grid.size.height << " high";
  ASSERT_TRUE(h.run_until([&] {
    window.draw_if_dirty();
    return !window.find("terminal-link-lost");
  }));
  EXPECT_TRUE(app.read(view).attached());
}
// A host that drops the link again and again: while the links end before bringing anything the
// view waits longer each time (250, 500, 1000, 2000 ms ...), and a link that brought a message puts
// the wait back to the shortest, so a host that answers and drops is asked again every 250 ms.
TEST_F(TerminalViewTest, ALinkThatDropsAgainAndAgainReconnectsWithDelaysThatAMessageResets) {
  namespace raw_ws = test_support::raw_websocket;
  using Clock = std::chrono::steady_clock;
  struct Case {
    const char* name;
    bool says_hello;
  };
  for (const Case c : {Case{"silent", false}, Case{"hello each time", true}}) {
    SCOPED_TRACE(c.name);
    std::mutex mutex;
    std::vector<Clock::time_point> attaches;
    auto attach_times = [&] {
      std::lock_guard lock(mutex);
      return attaches;
    };
    test_support::ScriptedServer server(
        [&](int fd) {
          if (!raw_ws::accept(fd)) return;
          {
            std::lock_guard lock(mutex);
            attaches.push_back(Clock::now());
          }
          if (!c.says_hello) return;
          // Between the size the view sends first and the redraw nudge that answers the output, so
          // that the link ends only once the message has reached the view.
          if (!raw_ws::read_frame(fd)) return;
          test_support::ScriptedServer::write(fd, raw_ws::frame(0x1, "hello"));
          (void)raw_ws::read_frame(fd);
        },
        1000);
    auto client = remote::connection::build_api_client({}, records::Host::new_local(server.url()));
    auto opened = h.open<TerminalView>(
        [client](auto& cx) {
          return TerminalView([client](std::uint16_t c, std::uint16_t r) {
            return api::client::pane_shell_attach_path(client, "p9", c, r);
          }, cx);
        },
        {640, 360});
    opened.first.draw();
    if (!c.says_hello) {
      // The window is the first three seconds after the first attach; it closes with the first
      // attach past it. At the shortest delay a dozen would fall in it; growing delays let four in.
      constexpr auto kWindow = 3s;
      ASSERT_TRUE(h.run_until([&] {
        const auto times = attach_times();
        return !times.empty() && times.back() - times.front() >= kWindow;
      })) << attach_times().size() << " attaches";
      const auto times = attach_times();
      const auto in_window =
          std::count_if(times.begin(), times.end(), [&](Clock::time_point t) { return t - times.front() < kWindow; });
      EXPECT_LE(in_window, 4);
      // Each gap holds its delay, less the 5 % a coarse timer may fire early.
      for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], std::chrono::milliseconds(225 << std::min<std::size_t>(i - 1, 4)))
            << "gap " << i;
    } else {
      ASSERT_TRUE(h.run_until([&] { return attach_times().size() >= 6; })) << attach_times().size() << " attaches";
      const auto times = attach_times();
      // Five growing waits would take 7.75 s before the sixth attach; the shortest ones take 1.25 s.
      EXPECT_LT(times[5] - times[0], std::chrono::milliseconds(250 + 500 + 1000 + 2000 + 4000));
      for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 225ms) << "gap " << i;
    }
  }
}

// A host that follows a little output with a frame over what a frame may carry: the view says
// why in the pane and ends there, since asking again would bring the same frame again.
TEST_F(TerminalViewTest, ARefusedFrameIsToldInThePaneAndNotAskedForAgain) {
  namespace raw_ws = test_support::raw_websocket;
  std::atomic<int> attaches{0};
  test_support::ScriptedServer server(
      [&](int fd) {
        if (!raw_ws::accept(fd)) return;
        ++attaches;
        test_support::ScriptedServer::write(fd, raw_ws::frame(0x1, "hello"));
        test_support::ScriptedServer::write(fd, raw_ws::frame_head(0x2, std::size_t(17) << 20));
        // Read up to the client's close: the size and the nudge it sends first come before it, and
        // a socket closed with them unread is reset, which the client can meet before the frame.
        for (auto f = raw_ws::read_frame(fd); f && f->opcode != 0x8; f = raw_ws::read_frame(fd)) {
        }
      },
      2);
  auto client = remote::connection::build_api_client({}, records::Host::new_local(server.url()));
  auto opened = h.open<TerminalView>(
      [client](auto& cx) {
        return TerminalView([client](std::uint16_t c, std::uint16_t r) {
          return api::client::pane_shell_attach_path(client, "p9", c, r);
        }, cx);
      },
      {1600, 360});  // the whole line on one row
  opened.first.draw();
  ASSERT_TRUE(wait_screen(opened, "reopen the tab to start again")) << screen_text(h.app().read(opened.second));
  const std::string screen = screen_text(h.app().read(opened.second));
  EXPECT_NE(screen.find("hello"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[the host sent more at once than the terminal takes: a frame over 16"), std::string::npos)
      << screen;
  // Ended for good: no reconnection is on its way.
  EXPECT_TRUE(h.app().read(opened.second).ended());
  EXPECT_FALSE(h.app().read(opened.second).attached());
  EXPECT_EQ(attaches.load(), 1);
}

// A new socket gets the view's size before anything else; the redraw nudge that follows goes a row
// down and back, so the program repaints at that size.
TEST_F(TerminalViewTest, ANewSocketSendsTheGridSizeFirstAndThenTheRedrawNudge) {
  TextFrameHost host(3);
  const auto received = [&] { return host.received(); };
  auto opened = open_shell_on(host);
  opened.first.draw();
  ASSERT_TRUE(h.run_until([&] { return received().size() >= 3; })) << fmt::format("{}", fmt::join(received(), "\n"));
  const auto& v = h.app().read(opened.second);
  auto resize = [](int cols, int rows) { return fmt::format(R"({{"type":"resize","cols":{},"rows":{}}})", cols, rows); };
  EXPECT_EQ(received(), (std::vector<std::string>{resize(v.cols(), v.rows()), resize(v.cols(), v.rows() - 1),
                                                  resize(v.cols(), v.rows())}));
  EXPECT_EQ(v.sent_size(), (std::pair<std::uint16_t, std::uint16_t>{v.cols(), v.rows()}));
}

// A view put back in its place while shown sends its size again after the recheck's pause; a
// hidden one leaves the size it sent alone.
TEST_F(TerminalViewTest, AReattachedViewSendsItsSizeAgainOnlyWhileShown) {
  TextFrameHost host(4);
  const auto received = [&] { return host.received(); };
  auto opened = open_shell_on(host);
  opened.first.draw();
  // The first size and the redraw nudge's two.
  ASSERT_TRUE(h.run_until([&] { return received().size() >= 3 && h.app().read(opened.second).sent_size(); }));

  // Shown: the size goes out again once the pause is over.
  h.app().update(opened.second, [](TerminalView& v, ui::Context<TerminalView>& cx) { v.recheck_if_shown(cx); });
  EXPECT_FALSE(h.app().read(opened.second).sent_size()) << "to be sent again";
  ASSERT_TRUE(h.run_until([&] { return received().size() >= 4; })) << fmt::format("{}", fmt::join(received(), "\n"));
  const auto& v = h.app().read(opened.second);
  EXPECT_EQ(received().back(), fmt::format(R"({{"type":"resize","cols":{},"rows":{}}})", v.cols(), v.rows()));

  // Hidden: the size it sent stands.
  const auto sent = h.app().read(opened.second).sent_size();
  ASSERT_TRUE(sent);
  h.app().update(opened.second, [](TerminalView& tv, ui::Context<TerminalView>& cx) {
    tv.set_shown(false, cx);
    tv.recheck_if_shown(cx);
  });
  EXPECT_EQ(h.app().read(opened.second).sent_size(), sent);
}

TEST_F(TerminalViewTest, ZoomKeysChangeTheFontAndScrollbackKeysMoveTheView) {
  auto opened = open_shell("p5");
  auto& [window, view] = opened;
  auto& app = h.app();
  ASSERT_TRUE(at_prompt(opened));
  const float start = app.read(view).font_points();
  const auto cols = app.read(view).cols();
  ASSERT_TRUE(window.window().dispatch_action(ui::AnyAction::of(views::terminal::ZoomIn{})));
  EXPECT_EQ(app.read(view).font_points(), std::round(start) + 1);
  EXPECT_TRUE(h.run_until([&] {
    window.draw();
    return app.read(view).cols() < cols;
  }));
  EXPECT_LT(app.read(view).cols(), cols) << "a larger font fits fewer columns";
  ASSERT_TRUE(window.window().dispatch_action(ui::AnyAction::of(views::terminal::ZoomReset{})));
  EXPECT_EQ(app.read(view).font_points(), 11.0f);

  // Fill the scrollback, then Shift+PageUp shows older lines and typing returns to the bottom.
  window.type("seq 1 200");
  window.key("enter");
  ASSERT_TRUE(wait_screen(opened, "\n200\n"));
  EXPECT_EQ(app.read(view).term()->display_offset(), 0u);
  window.key("shift-pageup");
  EXPECT_EQ(app.read(view).term()->display_offset(), app.read(view).term()->screen_lines());
  window.key("shift-home");
  EXPECT_EQ(app.read(view).term()->display_offset(), app.read(view).term()->history_size());
  window.type("x");
  EXPECT_EQ(app.read(view).term()->display_offset(), 0u);
}

TEST_F(TerminalViewTest, ColoursAndWideCharactersPaint) {
  auto opened = h.open<TerminalView>([](auto& cx) { return TerminalView(nullptr, cx); }, {640, 200});
  auto& [window, view] = opened;
  window.draw();
  ASSERT_TRUE(h.run_until_step_done());
  h.app().update(view, [](TerminalView& v, ui::Context<TerminalView>& cx) {
    v.feed_output("plain \x1b[1mbold\x1b[0m \x1b[31mred\x1b[0m \x1b[42;30m green bg \x1b[0m \x1b[7minverse\x1b[0m "
                  "\x1b[2mdim\x1b[0m \x1b[4munder\x1b[0m \x1b[38;5;208m256\x1b[0m \x1b[38;2;0;120;255mrgb\x1b[0m\r\n"
                  "wide: \xe4\xb8\xad\xe6\x96\x87 emoji: \xf0\x9f\x98\x80 done\r\n");
    cx.notify();
  });
  window.draw();
  ASSERT_TRUE(window.save_png(png("colours-dark")));
  const auto& v = h.app().read(view);
  EXPECT_EQ(v.term()->line_text(1), "wide: \xe4\xb8\xad\xe6\x96\x87 emoji: \xf0\x9f\x98\x80 done");
}

}  // namespace

namespace {

// Ctrl over the text: a web link, a program's hyperlink and a path the host confirms for the pane
// are underlined; a ctrl-click opens the link in the browser and hands the path to the owner.
TEST_F(TerminalViewTest, CtrlFindsLinksAndPathsAndAClickOpensThem) {
  h.host.route("POST", "/api/panes/pp/paths", [](auto&) {
    return test_support::Response::json(
        R"([{"text": "src/app.ts", "path": "/home/dana/webapp/src/app.ts", "openable": true, "editable": true}])");
  });
  auto opened = h.open<TerminalView>([](auto& cx) { return TerminalView(nullptr, cx); }, {640, 200});
  auto& [window, view] = opened;
  window.draw();
  ASSERT_TRUE(h.run_until_step_done());
  std::vector<std::pair<std::string, bool>> opened_paths;
  show_pane_text(window, view,
                 "see https://example.com/docs. now\r\n"
                 "error in src/app.ts:12:3 here\r\n"
                 "\x1b]8;;https://osc.example/x\x1b\\click me\x1b]8;;\x1b\\ after\r\n",
                 opened_paths);
  const auto& v = h.app().read(view);
  auto at = [&](std::size_t col, std::size_t row) { return cell_centre(window, view, col, row); };
  auto hover = [&](std::size_t col, std::size_t row, bool ctrl) {
    h.app().update(view, [&](TerminalView& tv, ui::Context<TerminalView>& cx) { tv.scan_visible_links(at(col, row), ctrl, cx); });
  };
  using U = views::terminal::HoverUnderline;

  hover(8, 0, true);
  EXPECT_EQ(v.hover_text(), "https://example.com/docs");
  EXPECT_EQ(v.hover_underline(), (U{0, 4, 28}));
  hover(8, 0, false);  // ctrl let go
  EXPECT_FALSE(v.hover_underline());
  hover(2, 2, true);
  EXPECT_EQ(v.hover_text(), "https://osc.example/x");
  EXPECT_EQ(v.hover_underline(), (U{2, 0, 8}));

  // A path is underlined once the host confirms it, without the pointer moving again.
  hover(12, 1, true);
  EXPECT_FALSE(v.hover_underline());
  ASSERT_TRUE(h.run_until([&] { return v.hover_underline().has_value(); }));
  EXPECT_EQ(v.hover_underline(), (U{1, 9, 24}));
  window.draw();
  ASSERT_TRUE(window.save_png(png("path-hover")));
  hover(12, 1, true);  // answered a moment ago: not asked again
  EXPECT_EQ(h.requests_to("POST /api/panes/pp/paths"), 1u);

  const auto focused = [&] { return v.focus_handle().is_focused(window.window()); };
  ASSERT_FALSE(focused());
  core::Modifiers ctrl;
  ctrl.control = true;
  window.mouse_down(at(12, 1), ui::MouseButton::Left, 1, ctrl);
  EXPECT_FALSE(focused()) << "a press that opened a path ends there";
  ctrl.shift = true;
  window.mouse_down(at(12, 1), ui::MouseButton::Left, 1, ctrl);
  EXPECT_EQ(opened_paths, (std::vector<std::pair<std::string, bool>>{{"/home/dana/webapp/src/app.ts", false},
                                                                      {"/home/dana/webapp/src/app.ts", true}}));
  ctrl.shift = false;
  window.mouse_down(at(8, 0), ui::MouseButton::Left, 1, ctrl);
  const auto* opener = dynamic_cast<ui::FakeOpener*>(h.app().services().opener.get());
  ASSERT_TRUE(opener);
  ASSERT_EQ(opener->calls().size(), 1u);
  EXPECT_EQ(opener->calls()[0].target, "https://example.com/docs");
  EXPECT_FALSE(v.term()->has_selection());
  EXPECT_FALSE(focused());
  // A ctrl-click where nothing opens is a press like any other.
  window.mouse_down(at(30, 3), ui::MouseButton::Left, 1, ctrl);
  window.mouse_up(at(30, 3), ui::MouseButton::Left, 1, ctrl);
  EXPECT_TRUE(focused());
}

}  // namespace

namespace {

// A host that fails the check of a path is asked once per move of the pointer, not again and
// again while ctrl is held still; the path stays without an underline.
TEST_F(TerminalViewTest, AFailedPathCheckIsNotRepeatedUntilThePointerMoves) {
  h.host.route("POST", "/api/panes/pp/paths", [](auto&) { return test_support::Response::error(500, "disk gone"); });
  auto opened = h.open<TerminalView>([](auto& cx) { return TerminalView(nullptr, cx); }, {640, 200});
  auto& [window, view] = opened;
  window.draw();
  std::vector<std::pair<std::string, bool>> opened_paths;
  show_pane_text(window, view, "error in src/app.ts:12:3 here\r\n", opened_paths);
  const auto& v = h.app().read(view);
  const auto hover = [&] {
    h.app().update(view, [&](TerminalView& tv, ui::Context<TerminalView>& cx) {
      tv.scan_visible_links(cell_centre(window, view, 12, 0), true, cx);
    });
  };
  hover();
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/panes/pp/paths") >= 1 && !v.checking_paths(); }));
  EXPECT_EQ(h.requests_to("POST /api/panes/pp/paths"), 1u);
  EXPECT_FALSE(v.hover_underline());
  hover();  // the pointer moved: the path may be checked again
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/panes/pp/paths") >= 2 && !v.checking_paths(); }));
  EXPECT_EQ(h.requests_to("POST /api/panes/pp/paths"), 2u);
}

TEST(TerminalImagePreview, SizeIsCappedByTheZoomedMaximumAndTheWindowOnEachSide) {
  const struct {
    float zoom;
    ui::Size window;
    ui::Size preview;
  } cases[] = {
      {1.0f, {1000, 800}, {800, 560}},    // the window limits both sides
      {1.5f, {2560, 1440}, {1800, 1008}}, // the zoomed maximum limits the width only
      {1.0f, {4000, 4000}, {1200, 900}},
  };
  for (const auto& c : cases) {
    const auto got = views::terminal::image_preview_size(c.zoom, c.window);
    EXPECT_FLOAT_EQ(got.width, c.preview.width) << c.window.width;
    EXPECT_FLOAT_EQ(got.height, c.preview.height) << c.window.height;
  }
  EXPECT_EQ(views::terminal::file_name_of("/w/out/shot.png"), "shot.png");
  EXPECT_EQ(views::terminal::file_name_of("shot.png"), "shot.png");
}

// A ctrl-click on an image path the host confirms fetches the picture for the pane and shows it
// over the window (told from its bytes when the answer's type names no image), with the file's
// name and "Open beside"; an answer that is no picture shows nothing.
TEST_F(TerminalViewTest, CtrlClickOnAnImagePathShowsItsPreview) {
  h.host.route("POST", "/api/panes/pp/paths", [](auto&) {
    return test_support::Response::json(R"([
      {"text": "out/notes.png", "path": "/w/out/notes.png", "kind": "image", "openable": true},
      {"text": "out/shot.png", "path": "/w/out/shot.png", "kind": "image", "openable": true, "editable": true}])");
  });
  h.host.route("GET", "/api/panes/pp/path-image", [](const test_support::Request& r) {
    if (r.query_value("path") == "/w/out/shot.png")
      return test_support::Response::text(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    return test_support::Response::text("just words");
  });
  std::optional<ui::View<TerminalView>> view;
  std::optional<ui::View<ui::kit::Root>> root;
  auto rooted = h.open_in_root<TerminalView>([](auto& cx) { return TerminalView(nullptr, cx); }, {1000, 800});
  view = rooted.view;
  root = rooted.root;
  auto window = std::move(rooted.window);
  std::vector<std::pair<std::string, bool>> opened_paths;
  show_pane_text(window, *view, "see out/notes.png and out/shot.png\r\n", opened_paths);
  const auto& v = h.app().read(*view);
  auto at = [&](std::size_t col) { return cell_centre(window, *view, col, 0); };
  h.app().update(*view, [&](TerminalView& tv, ui::Context<TerminalView>& cx) { tv.scan_visible_links(at(8), true, cx); });
  ASSERT_TRUE(h.run_until([&] { return v.hover_underline().has_value(); }));
  core::Modifiers ctrl;
  ctrl.control = true;

  window.mouse_down(at(8), ui::MouseButton::Left, 1, ctrl);
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/panes/pp/path-image?path=%2Fw%2Fout%2Fnotes.png") == 1; }));
  h.run_until_idle();
  EXPECT_FALSE(h.app().read(*root).has_image_preview()) << "no picture in the answer";

  window.mouse_down(at(26), ui::MouseButton::Left, 1, ctrl);
  ASSERT_TRUE(h.run_until([&] { return h.app().read(*root).has_image_preview(); }));
  EXPECT_TRUE(opened_paths.empty()) << "an image is previewed, not handed to the pane's owner";
  window.draw();
  EXPECT_TRUE(window.find_text("shot.png"));
  ASSERT_TRUE(window.click("image-preview-action"));
  EXPECT_EQ(opened_paths, (std::vector<std::pair<std::string, bool>>{{"/w/out/shot.png", false}}));
  EXPECT_TRUE(h.run_until([&] { return !h.app().read(*root).has_image_preview(); })) << "the action closes it";
}

}  // namespace

}  // namespace terminal_view_test

