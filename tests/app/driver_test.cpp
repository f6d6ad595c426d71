/*
 * Checks the driver in stages: a command line is parsed into input steps, the steps run on a test
 * window, and a reader feeds lines from a file into a channel. The runner takes its lines from
 * such a channel too, and both it and the reader end when their source goes away.
 */
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/driver.hpp"
#include "ui/testing.hpp"
#include "support/wait.hpp"
#include "ui/ui.hpp"

namespace driver_test {

namespace {

using namespace ::driver;
using Steps = std::vector<DriverStep>;
using ui::MouseButton;

// Marks are not steps: the parser hands them to the callback, so they are missing from the
// returned list. Without a vector they are dropped.
Steps parse(std::string_view line, std::vector<std::string>* marks = nullptr) {
  return parse_line(line, [marks](std::string_view text) {
    if (marks) marks->emplace_back(text);
  });
}

TEST(Driver, CommandLinesBecomeSteps) {
  struct Case {
    const char* line;
    Steps steps;
  };
  // Unknown or uppercase verbs give no steps, while missing or bad numbers read as 0. A double
  // click is two full clicks whose second carries count 2. After "type" one space is removed and
  // the rest is typed, so two spaces type one. Waits are cut to whole numbers and held in range:
  // 250.9 gives 250, -5 and NaN give 0. "drop" splits its paths at blanks, so "/tmp/b c" counts as
  // two, but "clickid" takes the rest of the line as one id.
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"MOVE 1 2", {}},
      {"teleport 1 2", {}},
      {"move 10", {Move{10, 0, false}}},
      {"move a b", {Move{0, 0, false}}},
      {"move\t3   4", {Move{3, 4, false}}},
      {"hold 1 2", {Move{1, 2, true}}},
      {"press 1 2", {Move{1, 2, false}, Press{MouseButton::Left, 1, 2, 1}}},
      {"release 1 2", {Release{MouseButton::Left, 1, 2, 1}}},
      {"click 100 200",
       {Move{100, 200, false}, Press{MouseButton::Left, 100, 200, 1}, Release{MouseButton::Left, 100, 200, 1}}},
      {"dclick 5 5",
       {Move{5, 5, false}, Press{MouseButton::Left, 5, 5, 1}, Release{MouseButton::Left, 5, 5, 1}, Move{5, 5, false},
        Press{MouseButton::Left, 5, 5, 2}, Release{MouseButton::Left, 5, 5, 2}}},
      {"rclick 1 1", {Move{1, 1, false}, Press{MouseButton::Right, 1, 1, 1}, Release{MouseButton::Right, 1, 1, 1}}},
      {"forward 1 1",
       {Move{1, 1, false}, Press{MouseButton::Forward, 1, 1, 1}, Release{MouseButton::Forward, 1, 1, 1}}},
      {"scroll 300 400 -3", {Move{300, 400, false}, ScrollLines{300, 400, -3, false}}},
      {"cscroll 300 400 -3", {Move{300, 400, false}, ScrollLines{300, 400, -3, true}}},
      {"pscroll 1 2 +2.5e1", {Move{1, 2, false}, ScrollPixels{1, 2, 25}}},
      {"key ctrl-shift-t extra", {Keystroke{"ctrl-shift-t"}}},
      {"key", {}},
      {"type Hi", {Char{U'H'}, Char{U'i'}}},
      {"type  x", {Char{U' '}, Char{U'x'}}},
      {"type", {}},
      {"type É", {Char{U'É'}}},
      {"type a\U0001F600bc", {Char{U'a'}, Char{U'\U0001F600'}, Char{U'b'}, Char{U'c'}}},
      {"wait 250.9", {Wait{250}}},
      {"wait -5", {Wait{0}}},
      {"wait nan", {Wait{0}}},
      {"wait inf", {Wait{UINT64_MAX}}},
      {"resize 800 600", {Resize{800, 600}}},
      {"drop 5 6 /tmp/a.txt /tmp/b c", {Move{5, 6, false}, Drop{5, 6, "/tmp/a.txt\n/tmp/b\nc"}}},
      {"drop 5 6", {}},
      {"clickid menu-row-Change icon…", {ClickOn{MouseButton::Left, "menu-row-Change icon…"}}},
      {"rclickid row.d", {ClickOn{MouseButton::Right, "row.d"}}},
      {"clickid", {}},
      {"dragid issue-card-status:todo/1 issues-column-frame-status:done",
       {DragOn{"issue-card-status:todo/1", "issues-column-frame-status:done"}}},
      {"dragid row.a group.b 0 6", {DragOn{"row.a", "group.b", 0, 6}}},
      {"dragid only-one", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.line), c.steps) << c.line;
}

TEST(Driver, DragMovesInTwelveHeldStepsWithPauses) {
  const auto steps = parse("drag 0 0 120 60");
  // 27 is a move, a press, twelve pairs of move and wait, and a release.
  ASSERT_EQ(steps.size(), 27u);
  EXPECT_EQ(steps[0], DriverStep(Move{0, 0, false}));
  EXPECT_EQ(steps[1], DriverStep(Press{MouseButton::Left, 0, 0, 1}));
  // Step i lies i twelfths along the way: 120/12 is 10 and 60/12 is 5, so i = 3 is at (30, 15), in
  // entry 6 with its wait in entry 7.
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(steps[2 * i], DriverStep(Move{10.0f * i, 5.0f * i, true})) << i;
    EXPECT_EQ(steps[2 * i + 1], DriverStep(Wait{16}));
  }
  EXPECT_EQ(steps[26], DriverStep(Release{MouseButton::Left, 120, 60, 1}));
}

TEST(Driver, MarksKeepTheRestOfTheLineExactly) {
  // Just the one space after the verb is removed, so "mark  two  spaces " keeps its second space
  // and the trailing one.
  std::vector<std::string> marks;
  EXPECT_TRUE(parse("mark step 3", &marks).empty());
  EXPECT_TRUE(parse("mark", &marks).empty());
  EXPECT_TRUE(parse("mark  two  spaces ", &marks).empty());
  EXPECT_EQ(marks, (std::vector<std::string>{"step 3", "", " two  spaces "}));
}

TEST(Driver, NumbersFollowTheFloatSyntax) {
  EXPECT_EQ(parse_number("12"), 12.0f);
  EXPECT_EQ(parse_number("-1.5e2"), -150.0f);
  EXPECT_EQ(parse_number("+7"), 7.0f);
  EXPECT_TRUE(std::isinf(parse_number("Infinity")));
  EXPECT_TRUE(std::isnan(parse_number("NaN")));
  // The whole text must be a number: "1x" gives 0 and not 1, and a leading space or a hex prefix
  // is refused as well.
  for (const char* bad : {"", "+", "+-1", "1x", "0x10", " 1"}) EXPECT_EQ(parse_number(bad), 0.0f) << bad;
  // Past the float range: infinity, and an exponent too small gives zero.
  EXPECT_EQ(parse_number("1e39"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(parse_number("-1e400"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(parse_number("1e-50"), 0.0f);
  EXPECT_EQ(parse_number("1e-400"), 0.0f);
  // An infinite wait becomes the largest integer, since converting infinity to an integer has no
  // defined result.
  EXPECT_EQ(wait_millis(parse_number("1e39")), std::numeric_limits<std::uint64_t>::max());
}

// Records what reaches the window.
struct Pad {
  std::vector<std::string> log;
  ui::AnyElement render(ui::Window&, ui::Context<Pad>& cx) {
    return ui::div()
        .id("pad")
        .size_full()
        .on_mouse_down(MouseButton::Left, cx.listener([](Pad& p, const ui::MouseDownEvent& e, ui::Window&, ui::Context<Pad>&) {
          p.log.push_back("down " + std::to_string(e.click_count));
        }))
        .on_mouse_up(MouseButton::Left, cx.listener([](Pad& p, const ui::MouseUpEvent& e, ui::Window&, ui::Context<Pad>&) {
          p.log.push_back("up " + std::to_string(e.click_count));
        }))
        .on_drop<ui::ExternalPaths>([weak = cx.weak_view()](const ui::ExternalPaths& d, ui::Window&, ui::App& a) {
          (void)weak.update(a, [&](Pad& p, ui::Context<Pad>&) {
            // All paths go into one entry, so a drop of two files shows as a single event.
            std::string line = "drop";
            for (const auto& path : d.paths) line += " " + path;
            p.log.push_back(line);
          });
        })
        .on_key_down(cx.listener([](Pad& p, const ui::KeyDownEvent& e, ui::Window&, ui::Context<Pad>&) {
          p.log.push_back("key " + e.keystroke.unparse());
        }));
  }
};

TEST(Driver, LinesRunInOrderOnTheWindowAndTheTaskEndsWithTheChannel) {
  ui::harness::TestApp t;
  auto [w, view] = t.open<Pad>({200, 100}, [](ui::Context<Pad>&) { return Pad{}; });
  auto [tx, rx] = core::channel<std::string>();
  std::vector<std::string> marks;
  // The runner takes over the receiving end, so the test keeps only the sender to steer it.
  auto task = run(std::move(rx), w.handle(), ui::AsyncApp(t.app()),
                  [&](std::string_view m) { marks.emplace_back(m); });
  task.schedule_start();
  // A click or drag on ids lands wherever the elements were drawn; an id that is not drawn is passed
  // over.
  for (const char* line : {"mark begin", "dclick 10 10", "clickid no-such-element", "clickid pad", "dragid pad no-such-element",
                           "dragid pad pad", "key ctrl-shift-t",
                           "key not-a-key", "type A",
                           "drop 20 20 /tmp/one.txt /tmp/two.txt", "resize 150 80", "mark end"}) {
    (void)tx.send(line);
  }
  // Dropping the sender closes the channel. The runner still works through the queued lines and
  // then finishes; with the sender alive it would keep waiting.
  tx = {};
  t.run_until_idle();
  EXPECT_TRUE(task.is_ready());
  EXPECT_EQ(marks, (std::vector<std::string>{"begin", "end"}));
  // The double click gives the first four entries, "clickid pad" two, and the drag from pad to pad
  // two more. The ids that are not drawn and "not-a-key" add nothing, and the lines after them
  // still run. A typed A arrives as shift-a.
  EXPECT_EQ(t.app().read(view).log,
            (std::vector<std::string>{"down 1", "up 1", "down 2", "up 2", "down 1", "up 1", "down 1", "up 1",
                                      "key ctrl-shift-t",
                                      "key shift-a",
                                      "drop /tmp/one.txt /tmp/two.txt"}));
  EXPECT_EQ(w.window().viewport_size(), (ui::Size{150, 80}));
}

TEST(Driver, TheReaderFollowsTheFileAndEndsWhenItIsGone) {
  // The process id keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("vasdel-driver-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "commands";
  {
    std::ofstream out(path, std::ios::binary);
    // The \r must be stripped from the first line, and the byte \xff can't occur in UTF-8, which
    // makes the second line unreadable.
    out << "move 1 2\r\nbad \xff line\nnever\n";
  }
  auto [tx, rx] = core::channel<std::string>();
  // The thread owns the sender; mutable lets the lambda move it on. The path is captured by
  // reference, so the thread must be joined before it goes out of scope.
  std::thread reader([&, tx = std::move(tx)]() mutable { read_command_lines(path, std::move(tx)); });
  // A regular file is read again from its start; take a few rounds, then remove it.
  std::vector<std::string> lines;
  // One round yields one line, so three lines prove that the file was read more than once.
  const bool read_rounds = test_support::wait_until([&] {
    while (auto l = rx.try_recv()) lines.push_back(*l);
    return lines.size() >= 3;
  });
  // Removing the file is what ends the reader, so it has to come before the join, which would
  // otherwise wait forever.
  std::filesystem::remove_all(dir);
  // Joined before the assertion, because a failed one returns at once and destroying a running
  // thread ends the process.
  reader.join();
  ASSERT_TRUE(read_rounds) << "read " << lines.size() << " lines";
  EXPECT_EQ(lines[0], "move 1 2");
  EXPECT_EQ(lines[1], "move 1 2");  // the bad line ends the read before "never"
}

}  // namespace

}  // namespace driver_test
