#include "views/frame_timing.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>

#include "core/clock.hpp"
#include "ui/testing.hpp"

namespace {

using namespace std::chrono_literals;

// Ends its render with the invisible timing element the main window ends with while frames are
// timed, so that the line comes from a real paint.
struct TimedFrame {
  ui::AnyElement render(ui::Window&, ui::Context<TimedFrame>&) {
    return ui::div().size_full().child(
        ui::canvas([](ui::Bounds, ui::Window& w, ui::App&) { views::app::print_frame_timing(w); }));
  }
};

// A painted frame with a mark writes one line, from the mark to the paint and with the pages' time,
// and takes the mark, so the next frame without a render's mark writes nothing; a frame without a
// mark writes nothing at all.
TEST(FrameTimingLine, APaintedFrameWithAMarkWritesOneLineAndTakesTheMark) {
  struct Case {
    const char* name;
    std::optional<std::chrono::milliseconds> marked_ago;
    std::chrono::microseconds page_time;
    const char* page;  // the page figure of the line; none: no line
  };
  const Case cases[] = {
      {"marked with page time", 40ms, 12'500us, "12.50"},
      {"marked without page time", 5ms, 0us, "0.00"},
      {"page time rounded to two decimals", 1ms, 3'456us, "3.46"},
      {"not marked", std::nullopt, 7'000us, nullptr},
  };
  const std::regex line(R"(FRAME (\d+\.\d\d) page=(\d+\.\d\d)\n)");
  ui::harness::TestApp t;
  auto [w, view] = t.open<TimedFrame>({200, 100}, [](ui::Context<TimedFrame>&) { return TimedFrame{}; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& timing = views::frame_timing();
    timing = views::FrameTiming{};
    if (c.marked_ago) timing.frame_started_at = core::now() - *c.marked_ago;
    timing.page_build_time = c.page_time;

    testing::internal::CaptureStderr();
    w.draw();
    const std::string written = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(views::frame_timing().frame_started_at.has_value());
    if (!c.page) {
      EXPECT_EQ(written, "");
      continue;
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_match(written, m, line)) << written;
    EXPECT_GE(std::stod(m[1].str()), static_cast<double>(c.marked_ago->count())) << written;
    EXPECT_EQ(m[2].str(), c.page) << written;

    testing::internal::CaptureStderr();
    w.draw();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a frame after the taken mark";
  }
}

}  // namespace
