/*
 * Drives a terminal view through its input-method calls while a real shell runs behind it. Marked
 * text lives in the view and is only painted; a commit clears it and sends its text to the shell,
 * whose answer is then read back from the screen. The steps build on each other, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "api/shell_socket.hpp"
#include "views/host_session.hpp"
#include "views/terminal/terminal_view.hpp"
#include "views/view_harness.hpp"

namespace {

using namespace std::chrono_literals;
using views::terminal::TerminalView;

// Joins the screen's rows with line breaks, so a word that wraps at the right edge is not found
// whole.
std::string screen_text(const TerminalView& v) {
  std::string out;
  for (std::size_t r = 0; r < v.term()->screen_lines(); ++r) out += v.term()->line_text(static_cast<int>(r)) + "\n";
  return out;
}

TEST(TerminalInputMethod, ACompositionShowsAtTheCursorAndItsCommitIsTyped) {
  views_test::ViewHarness h;
  auto opened = h.open<TerminalView>(
      [](auto& cx) {
        auto client = views::host_api(cx.app());
        return TerminalView(
            [client](std::uint16_t c, std::uint16_t r) { return api::client::pane_shell_attach_path(client, "ime", c, r); },
            cx);
      },
      {480, 200});
  auto& [window, view] = opened;
  window.draw();
  const auto& v = h.app().read(view);
  ASSERT_TRUE(h.run_until([&] {
    window.draw_if_dirty();
    return screen_text(v).find('$') != std::string::npos;
  }));
  // Focus changes how the cursor is drawn, so it is set before the reference picture is taken.
  // Otherwise the pictures would differ even if no composition were painted.
  window.window().focus(v.focus_handle());
  window.draw();
  const auto before = window.pixels();

  h.app().update(view, [&](TerminalView& tv, ui::Context<TerminalView>& cx) {
    tv.replace_and_mark_text_in_range(std::nullopt, "\xe3\x81\x8b", std::nullopt, window.window(), cx);
  });
  EXPECT_EQ(v.marked_text(), std::optional<std::string>("\xe3\x81\x8b"));
  auto range = h.app().update(view, [&](TerminalView& tv, ui::Context<TerminalView>& cx) {
    return tv.marked_text_range(window.window(), cx);
  });
  // The range counts UTF-16 units: the character takes three bytes in UTF-8 but one unit here.
  EXPECT_EQ(range, (ui::Utf16Range{0, 1}));
  window.draw();
  std::filesystem::create_directories(std::filesystem::path(VASDEL_BINARY_DIR) / "views-terminal");
  ASSERT_TRUE(window.save_png(std::filesystem::path(VASDEL_BINARY_DIR) / "views-terminal" / "composition.png"));
  EXPECT_NE(window.pixels().rgba, before.rgba) << "the composition is painted";
  // The input method is placed under the cursor's cell.
  auto bounds = h.app().update(view, [&](TerminalView& tv, ui::Context<TerminalView>& cx) {
    return tv.bounds_for_range({0, 1}, window.window(), cx);
  });
  ASSERT_TRUE(bounds);
  EXPECT_GT(bounds->origin.x, 0);

  // The commit goes to the shell like typed keys and the composition goes away.
  h.app().update(view, [&](TerminalView& tv, ui::Context<TerminalView>& cx) {
    // The typed line holds only the sum, so "ime-42" can appear only once the shell has worked it
    // out; the echo of the input would not match.
    tv.replace_text_in_range(std::nullopt, "echo ime-$((2*21))\r", window.window(), cx);
  });
  EXPECT_FALSE(v.marked_text());
  EXPECT_TRUE(h.run_until([&] {
    window.draw_if_dirty();
    return screen_text(v).find("ime-42") != std::string::npos;
  })) << screen_text(v);

  // A key that types drops a composition left over.
  h.app().update(view, [&](TerminalView& tv, ui::Context<TerminalView>& cx) {
    tv.replace_and_mark_text_in_range(std::nullopt, "x", std::nullopt, window.window(), cx);
  });
  window.key("enter");
  EXPECT_FALSE(v.marked_text());
}

}  // namespace
