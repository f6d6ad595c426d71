#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "views/terminal/detail/output_feed.hpp"

namespace output_feed_test {

namespace {

using namespace std::chrono_literals;
using api::shell_socket::ShellEvent;
using views::terminal::OutputFeed;
using views::terminal::OutputNote;
using views::terminal::ResumePoint;

std::string header(bool resumed, std::uint64_t offset = 7) {
  return "\x1b_vasdel-attach;" +
         fmt::format(R"({{"stream":"s1","offset":{},"resumed":{},"size":{{"cols":40,"rows":10}}}})", offset,
                     resumed ? "true" : "false") +
         "\x1b\\";
}

ShellEvent data(std::string bytes) { return ShellEvent{ShellEvent::Data{std::move(bytes)}}; }

std::string line(const OutputFeed& feed, int n) { return feed.lock()->line_text(n); }

struct Fixture {
  std::shared_ptr<views::terminal::TerminalListener> listener = std::make_shared<views::terminal::TerminalListener>();
  std::shared_ptr<OutputFeed> feed = std::make_shared<OutputFeed>(listener, 40, 10);
};

// What a second link's header does to the screen the first one left: a stream that starts over
// clears it, a resumed one continues it, and a link without a header starts over with no resume point.
TEST(OutputFeed, ASecondLinksHeaderKeepsOrClearsTheScreen) {
  struct Case {
    const char* name;
    std::string second_first_piece;
    bool restarted;
    std::string first_line;
    std::optional<ResumePoint> resume;
  };
  const std::vector<Case> cases = {
      {"started over", header(false, 0) + "fresh", true, "fresh", ResumePoint{"s1", 0}},
      {"resumed", header(true, 12) + " more", false, "old more", ResumePoint{"s1", 12}},
      {"no header", " plain", true, " plain", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    const auto first = f.feed->start_link();
    ASSERT_TRUE(f.feed->take_in(first, data(header(false) + "old")));
    EXPECT_EQ(f.feed->resume_point(), (ResumePoint{"s1", 7}));
    (void)f.feed->take();
    const auto second = f.feed->start_link();
    ASSERT_TRUE(f.feed->take_in(second, data(c.second_first_piece)));
    EXPECT_EQ(line(*f.feed, 0), c.first_line);
    EXPECT_EQ(f.feed->resume_point(), c.resume);
    const auto taken = f.feed->take();
    ASSERT_FALSE(taken.notes.empty());
    ASSERT_EQ(taken.notes.front().kind, OutputNote::Kind::Header);
    EXPECT_EQ(taken.notes.front().header.restarted, c.restarted);
    EXPECT_EQ(taken.notes.front().header.split, c.resume.has_value());
  }
}

// The resume point counts UTF-16 units of the output after the header, piece by piece, a
// character split between two pieces counted once; line feeds and bytes add up in one note.
TEST(OutputFeed, OutputAfterTheHeaderMovesTheResumePointAndAddsUp) {
  Fixture f;
  const auto link = f.feed->start_link();
  ASSERT_TRUE(f.feed->take_in(link, data(header(false, 100) + "not counted\r\n")));
  ASSERT_TRUE(f.feed->take_in(link, data("a\xc3\xa9\r\n\xf0\x9f")));
  ASSERT_TRUE(f.feed->take_in(link, data("\x98\x80" "b\r\n")));
  EXPECT_EQ(f.feed->resume_point(), (ResumePoint{"s1", 100 + 6 + 3}));
  const auto taken = f.feed->take();
  ASSERT_EQ(taken.notes.size(), 2u);
  EXPECT_EQ(taken.notes[1].kind, OutputNote::Kind::Output);
  EXPECT_EQ(taken.notes[1].output.lines, 3u);
  EXPECT_EQ(taken.notes[1].output.bytes, 13u + 7 + 5);
  EXPECT_EQ(line(*f.feed, 2), "\xf0\x9f\x98\x80" "b");
}

// A replaced link takes nothing in any more, and its end is not handed to the view; what it
// changed before stays noted.
TEST(OutputFeed, AReplacedLinkTakesNothingInAndItsEndIsDropped) {
  Fixture f;
  const auto old_link = f.feed->start_link();
  ASSERT_TRUE(f.feed->take_in(old_link, data(header(false) + "one\x1b[?2031h")));
  ASSERT_TRUE(f.feed->take_in(old_link, ShellEvent{ShellEvent::Ended{"gone", false}}));
  const auto new_link = f.feed->start_link();
  EXPECT_FALSE(f.feed->take_in(old_link, data("late")));
  EXPECT_EQ(line(*f.feed, 0), "one");
  const auto taken = f.feed->take();
  for (const auto& n : taken.notes) EXPECT_NE(n.kind, OutputNote::Kind::Ended);
  ASSERT_EQ(taken.notes.size(), 2u);
  EXPECT_TRUE(taken.notes[1].output.scheme_switched);
  EXPECT_TRUE(taken.notes[1].output.scheme_on);
  EXPECT_TRUE(f.feed->take_in(new_link, data(header(true) + "two")));
  EXPECT_EQ(line(*f.feed, 0), "onetwo");
}

// A message longer than the piece the lock is let go after is taken in whole, and a scheme
// switch split between two messages is found.
TEST(OutputFeed, LongMessagesAndSplitSwitchesAreTakenInWhole) {
  Fixture f;
  const auto link = f.feed->start_link();
  ASSERT_TRUE(f.feed->take_in(link, data(header(false))));
  std::string long_text;
  for (int i = 0; i < 5000; ++i) long_text += fmt::format("line {}\r\n", i);
  ASSERT_GT(long_text.size(), 32u * 1024);
  ASSERT_TRUE(f.feed->take_in(link, data(long_text + "\x1b[?20")));
  ASSERT_TRUE(f.feed->take_in(link, data("31h")));
  EXPECT_EQ(line(*f.feed, 8), "line 4999");
  const auto taken = f.feed->take();
  ASSERT_EQ(taken.notes.size(), 2u);
  EXPECT_EQ(taken.notes[1].output.lines, 5000u);
  EXPECT_TRUE(taken.notes[1].output.scheme_switched);
  ASSERT_EQ(taken.notes[1].output.timed.size(), 1u) << "the long message's taking-in is timed, the short one's not";
  EXPECT_EQ(taken.notes[1].output.timed[0].first, long_text.size() + 5);
}

// A batch of a link's events taken in one by one, as the view's receiver hands them over: the
// notes come in their order, the link's end among them, and the take hands over the core's
// replies with them.
TEST(OutputFeed, ABatchTakenInEventByEventIsNotedInOrderWithTheCoresReplies) {
  Fixture f;
  const auto link = f.feed->start_link();
  EXPECT_TRUE(f.feed->take_in(link, data(header(false) + "hello\x1b[c")));
  EXPECT_TRUE(f.feed->take_in(link, data(" world")));
  EXPECT_TRUE(f.feed->take_in(link, ShellEvent{ShellEvent::Ended{"closed", true}}));
  const auto taken = f.feed->take();
  EXPECT_EQ(line(*f.feed, 0), "hello world");
  ASSERT_EQ(taken.notes.size(), 3u);
  EXPECT_EQ(taken.notes[2].kind, OutputNote::Kind::Ended);
  EXPECT_EQ(taken.notes[2].ended.reason, "closed");
  ASSERT_EQ(taken.requests.size(), 1u) << "the device attributes query's reply";
  EXPECT_TRUE(f.feed->take().notes.empty()) << "a take hands each note over once";
}

}  // namespace

}  // namespace output_feed_test
