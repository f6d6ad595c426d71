/*
 * Checks the short texts that rows, menus and settings show, along with the reading of image sizes
 * from file headers. Many tests run a table of inputs on either side of a threshold, and the age,
 * duration and countdown functions are given both times, so their results do not depend on when
 * the tests run. The clock test builds its times through the local calendar instead. Recent menu
 * choices are shared between calls, so their test clears them before and after. The image headers
 * are put together byte by byte with two small helpers, and the later variants are copies with a
 * few bytes changed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <limits>

#include "views/model/held_messages/held_messages.hpp"
#include "views/pages/app_settings/optimization_text/optimization_text.hpp"
#include "views/model/duration_text/duration_text.hpp"
#include "views/model/image_size/image_size.hpp"
#include "views/model/number_text/number_text.hpp"
#include "views/model/relative_time/relative_time.hpp"
#include "views/editor/slash_menu/slash_menu.hpp"

namespace {

using state::relative_time::format_ago;

TEST(RelativeTime, AgesAtEachThreshold) {
  constexpr std::int64_t now = 1'700'000'000'000;
  // Each unit holds until the next one is full and is cut down, so one millisecond short of an
  // hour is still 59m. Times in the future count as now. Weeks end at 35 days: 3,024,000,000
  // milliseconds before November 14 is October 10, shown as a date and without a year because the
  // year is the same.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "now"},           {-5'000, "now"},         {59'999, "now"},          {60'000, "1m"},
      {119'999, "1m"},      {3'599'999, "59m"},      {3'600'000, "1h"},        {86'399'999, "23h"},
      {86'400'000, "1d"},   {604'799'999, "6d"},     {604'800'000, "1w"},      {3'023'999'999, "4w"},
      {3'024'000'000, "Oct 10"},
  };
  for (const auto& [age, text] : cases) EXPECT_EQ(format_ago(now - age, now), text) << age;
}

TEST(RelativeTime, OldDatesAreUtcWithTheYearWhenItDiffers) {
  // 2024-03-05 23:30 UTC, 40 days before a now in the same year, and then in the previous year.
  constexpr std::int64_t march5 = 1'709'681'400'000;
  // At 23:30 UTC any zone half an hour or more to the east is already on March 6, so a conversion
  // to local time would fail there.
  EXPECT_EQ(format_ago(march5, march5 + 40LL * 86'400'000), "Mar 5");
  // 2024-12-30 against 2025-02-10: under a year apart, yet another year.
  EXPECT_EQ(format_ago(1'735'516'800'000, 1'739'145'600'000), "Dec 30, 2024");
  // Instants before 1970 still name their day.
  EXPECT_EQ(format_ago(-86'400'000, 1'739'145'600'000), "Dec 31, 1969");
  // The difference between these two times does not fit in 64 bits. Only some text is asked for,
  // not a particular one.
  EXPECT_EQ(format_ago(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()).empty(),
            false);
}

TEST(RelativeTime, FloatingTimesBecomeWholeMillisecondsSaturating) {
  using state::relative_time::whole_millis;
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max(), kMin = std::numeric_limits<std::int64_t>::min();
  // The fraction is dropped towards zero, so -12.9 gives -12, and NaN gives 0. Converting a double
  // outside the integer's range is undefined in C++, so such values must be clamped before the
  // cast; 9.3e18 is just above the largest value, about 9.22e18.
  const std::pair<double, std::int64_t> cases[] = {
      {12.9, 12}, {-12.9, -12}, {std::nan(""), 0}, {1e300, kMax}, {9.3e18, kMax},
      {-std::numeric_limits<double>::infinity(), kMin}, {std::numeric_limits<double>::infinity(), kMax},
  };
  for (const auto& [ms, whole] : cases) EXPECT_EQ(whole_millis(ms), whole) << ms;
}

TEST(RelativeTime, MonthDayAndClock) {
  // The month and day only, never a year; in local time the day is one either side of UTC's.
  const std::string text = state::relative_time::format_month_day(1'709'681'400'000);
  EXPECT_TRUE(text == "Mar 5" || text == "Mar 6" || text == "Mar 4") << text;
  // The bound is in milliseconds, so a clock that counted seconds would fall far below it.
  EXPECT_GT(state::relative_time::now_millis(), 1'700'000'000'000);

  // The clock time in local time, 12-hour with AM or PM and no leading zero in the hour.
  const auto local_ms = [](int hour, int minute) {
    std::tm tm{};
    tm.tm_year = 124, tm.tm_mon = 2, tm.tm_mday = 5, tm.tm_hour = hour, tm.tm_min = minute, tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm)) * 1000 + 999;
  };
  // Midnight and noon both show 12, and only AM or PM tells them apart.
  const std::pair<std::int64_t, const char*> clocks[] = {
      {local_ms(15, 7), "3:07 PM"}, {local_ms(0, 0), "12:00 AM"}, {local_ms(9, 30), "9:30 AM"}, {local_ms(12, 5), "12:05 PM"},
      // Past what the local calendar holds: nothing rather than some other time.
      {INT64_MAX, ""}, {INT64_MIN, ""}};
  for (const auto& [ms, text] : clocks) EXPECT_EQ(state::relative_time::format_clock_time(ms), text) << ms;
}

// A number with one decimal at most and its unit glued on; an empty unit leaves the number alone.
TEST(NumberText, OneDecimalAndTheSuffix) {
  // Rounding comes before a zero decimal is dropped: 9.96 rounds to 10.0 and becomes "10M", and
  // 0.04 becomes "0M".
  const struct {
    double value;
    const char* suffix;
    const char* text;
  } cases[] = {
      {2.0, "k", "2k"}, {2.5, "k", "2.5k"}, {0.04, "M", "0M"}, {-1.0, "", "-1"}, {12.34, "k", "12.3k"}, {9.96, "M", "10M"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(state::number_text::format_with_suffix(c.value, c.suffix), c.text) << c.value << c.suffix;
}

TEST(NumberText, DigitsGroupedByThrees) {
  // A comma appears from the fourth digit on. The last value is the largest an unsigned 64-bit
  // number holds.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {100000, "100,000"},
      {18446744073709551615ull, "18,446,744,073,709,551,615"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(::text::group_thousands(value), text) << value;
}

TEST(DurationText, Spans) {
  // At most two units are shown, and a second one that is zero is left out: 7,500,000 milliseconds
  // give "2h 5m", but 86,400,000 give only "1d". Minutes stand alone, without their seconds, and a
  // negative span counts as zero.
  const std::pair<std::int64_t, const char*> cases[] = {
      {-5'000, "0s"},     {59'999, "59s"},           {60'000, "1m"},          {3'599'999, "59m"},
      {3'600'000, "1h"},  {7'500'000, "2h 5m"},      {86'400'000, "1d"},      {90'000'000, "1d 1h"},
      {172'800'000, "2d"}, {273'600'000, "3d 4h"},
  };
  for (const auto& [span, text] : cases) EXPECT_EQ(::duration_text::format_span(1'000, 1'000 + span), text) << span;
}

TEST(HeldMessageTexts, DeliverySentences) {
  using namespace state::held_messages;
  // The words are matched exactly, so "Now" with a capital is unknown and gets the same general
  // sentence as an empty word.
  const std::pair<const char*, const char*> words[] = {
      {"now", "Goes to the agent in a moment: its prompt is empty"},
      {"at-reset", "Waits for its account's usage limit to reset"},
      {"at-stop", "Waits for the agent to finish its turn"},
      {"at-prompt", "Waits for your next prompt, where you have a draft"},
      {"needs-you", "Needs you: no account has room"},
      {"Now", "Waits until the agent is idle with an empty prompt"},
      {"", "Waits until the agent is idle with an empty prompt"},
  };
  for (const auto& [word, sentence] : words) EXPECT_EQ(explain_delivery(word), sentence) << word;
  EXPECT_EQ(describe_delivery("needs-you", std::nullopt, 1000), "Needs you: no account has room");
  // Times here are in seconds. The reset is added only to the needs-you sentence, and only when
  // one is given; at-stop ignores the same reset time.
  EXPECT_EQ(describe_delivery("needs-you", 900.0, 1000), "Needs you: no account has room, resets now");
  EXPECT_EQ(describe_delivery("needs-you", 1000 + 7500.0, 1000), "Needs you: no account has room, resets in 2h 5m");
  EXPECT_EQ(describe_delivery("at-stop", 1000 + 7500.0, 1000), "Waits for the agent to finish its turn");
  // The time left is cut to whole seconds first, so 0.9 already means now, while 59 seconds is
  // less than a minute. After that leftovers are dropped: 3659 seconds is one hour, and one second
  // more adds "1m".
  const std::pair<double, const char*> countdowns[] = {
      {0.5, "resets now"}, {30, "resets in <1m"}, {45 * 60, "resets in 45m"}, {3 * 3600, "resets in 3h"},
      {2 * 86400 + 5 * 3600, "resets in 2d 5h"}, {2 * 86400, "resets in 2d"},
      {0.9, "resets now"}, {59, "resets in <1m"}, {60, "resets in 1m"}, {3600, "resets in 1h"},
      {3659, "resets in 1h"}, {3660, "resets in 1h 1m"}, {86400, "resets in 1d"}, {90000, "resets in 1d 1h"},
      {93599, "resets in 1d 1h"}};
  for (const auto& [left, text] : countdowns) EXPECT_EQ(format_reset_countdown(100 + left, 100), text) << left;
  // Far-off resets count their whole seconds up to the largest signed 64-bit number, no sooner.
  EXPECT_EQ(format_reset_countdown(9.1e18, 0), "resets in 105324074074074d 1h");
  // 1e30 seconds is held at the largest signed 64-bit number, which is 106751991167300 whole days
  // and 15 hours.
  EXPECT_EQ(format_reset_countdown(1e30, 0), "resets in 106751991167300d 15h");
  EXPECT_EQ(format_reset_countdown(0, 100), "resets now");
  // A reset time that is not a number, like one in the past, reads as due now.
  EXPECT_EQ(format_reset_countdown(std::nan(""), 0), "resets now");
}

TEST(HeldMessageTexts, OrderAndPreview) {
  using namespace state::held_messages;
  std::vector<records::InboxMessage> messages(4);
  messages[0].id = "c", messages[0].created_at = 30;
  messages[1].id = "a", messages[1].created_at = 10;
  messages[2].id = "b", messages[2].created_at = 10;
  messages[3].id = "z", messages[3].created_at = -0.0;
  std::vector<std::string> ids;
  // The sorted list holds references into messages, as get() shows, so messages has to outlive it.
  // The ids are copied out for the comparison.
  for (const auto& m : sort_by_created(messages)) ids.push_back(m.get().id);
  EXPECT_EQ(ids, (std::vector<std::string>{"z", "a", "b", "c"}));
  // The place counts from 1: b is third of four. An id that is not found, including one that
  // differs only in case, has no place at all.
  EXPECT_EQ(position_of(messages, "b"), (std::pair<std::size_t, std::size_t>{3, 4}));
  EXPECT_EQ(position_of(messages, "B"), std::nullopt);
  EXPECT_EQ(position_of({}, "b"), std::nullopt);

  // Each run of white space becomes one space, with the no-break space counted as white space, and
  // the ends are trimmed.
  EXPECT_EQ(one_line_preview("  run\tthe \n\n tests\u00a0now  "), "run the tests now");
  EXPECT_EQ(one_line_preview(" \n\t"), "");
  const std::string eighty(80, 'x');
  EXPECT_EQ(one_line_preview(eighty), eighty);
  // The limit counts characters and includes the ellipsis: eighty pass unchanged, but with é as
  // the 81st the text is cut to 79 and the ellipsis makes eighty again.
  const std::string cut = one_line_preview(eighty + "\u00e9");
  EXPECT_EQ(cut, std::string(79, 'x') + "\u2026");
}

TEST(RtkStatusText, SavingsSentences) {
  // Without a binary the status reads as not installed, whatever else the record holds by default.
  records::RtkStatus missing;
  const auto none = missing.describe();
  EXPECT_EQ(none.label, "Not installed");
  EXPECT_EQ(none.tone, 2);
  EXPECT_EQ(none.hint, "Install it in a terminal, then check again. vasdel never installs it for you.");

  records::RtkStatus rtk;
  rtk.binary = "/usr/bin/rtk";
  // A binary without stats still names its path and says that no savings were reported, so absent
  // stats are not shown as zeros.
  EXPECT_EQ(rtk.describe().detail,
            "rtk at /usr/bin/rtk; vasdel adds its hook to each Claude Code agent it launches. It has not reported any "
            "savings on this host yet.");
  EXPECT_EQ(rtk.describe().tone, 0);
  rtk.stats = records::RtkStats{1204, 3'200'000, 41};
  EXPECT_EQ(rtk.describe().detail,
            "rtk at /usr/bin/rtk; vasdel adds its hook to each Claude Code agent it launches. 1,204 commands rewritten, "
            "3.2M tokens kept out of the context (41% of their output), on this host.");
  struct Case {
    double commands, tokens, percent;
    const char* tail;
  };
  // Counts are rounded before the noun is chosen, so 1.4 is "1 command". The unit is chosen before
  // rounding, so 999,999 tokens read 1000k and not 1M. A percentage of zero or less drops the
  // brackets, while 0.4 keeps them and shows 0%. Negative counts and NaN are shown as 0.
  const Case cases[] = {
      {1.4, 999.4, 0, " 1 command rewritten, 999 tokens kept out of the context, on this host."},
      {999.5, 999'999, -3, " 1,000 commands rewritten, 1000k tokens kept out of the context, on this host."},
      {-7, 12'345, 0.4, " 0 commands rewritten, 12.3k tokens kept out of the context (0% of their output), on this host."},
      {2'480, 1'000'000, 0, " 2,480 commands rewritten, 1M tokens kept out of the context, on this host."},
      {std::nan(""), -5, 0, " 0 commands rewritten, 0 tokens kept out of the context, on this host."},
  };
  for (const auto& c : cases) {
    rtk.stats = records::RtkStats{c.commands, c.tokens, c.percent};
    // Only the end is compared, since the sentence before it is the same in each case.
    EXPECT_TRUE(rtk.describe().detail.ends_with(c.tail)) << rtk.describe().detail;
  }
}

TEST(SlashMenu, EntriesInTheirOrder) {
  const auto entries = state::slash_menu::entries();
  // The checks below go by position, so adding or moving an entry means changing these numbers as
  // well.
  ASSERT_EQ(entries.size(), 19u);
  EXPECT_EQ(entries.front().id, "text");
  EXPECT_EQ(entries[2].action, (state::slash_menu::SlashAction{state::slash_menu::SlashKind::Heading, 2}));
  EXPECT_EQ(entries[10].action.kind, state::slash_menu::SlashKind::SubList);
  EXPECT_EQ(entries[16].subtitle, "Today\u2019s date");
  EXPECT_EQ(entries.back().hint, "Ctrl+J");
}

TEST(SlashMenu, Triggers) {
  using state::slash_menu::find_trigger;
  using state::slash_menu::Trigger;
  struct Case {
    std::string text;
    std::size_t caret;
    char trigger;
    std::optional<Trigger> found;
  };
  const std::string forty(40, 'q');
  // Carets and positions are byte offsets. The trigger must open the text or follow white space,
  // and nothing between it and the caret may be a space: "/a /b" finds only the second slash, at
  // 3. The query may have forty characters but not 41. The wide space U+3000 takes three bytes, so
  // the slash after it is at 3. A caret inside a character or past the end finds nothing.
  const Case cases[] = {
      {"/", 1, '/', Trigger{0, ""}},
      {"hello /he", 9, '/', Trigger{6, "he"}},
      {"a/b", 3, '/', std::nullopt},
      {"x /a b", 6, '/', std::nullopt},
      {"/" + forty, 41, '/', Trigger{0, forty}},
      {"/" + forty + "q", 42, '/', std::nullopt},
      {"/a /b", 5, '/', Trigger{3, "b"}},
      {"line\n@ann", 9, '@', Trigger{5, "ann"}},
      {"\u3000/x", 5, '/', Trigger{3, "x"}},
      {"\u00e9/x", 4, '/', std::nullopt},
      {"/\u00e9", 2, '/', std::nullopt},  // inside a character
      {"/a", 3, '/', std::nullopt},
      {"abc", 3, '/', std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_trigger(c.text, c.caret, c.trigger), c.found) << c.text;
}

TEST(SlashMenu, RecentChoices) {
  using namespace state::slash_menu;
  // The recent list outlives a single test, so it is emptied first; otherwise earlier choices
  // would show up in it.
  reset_recent();
  record_use("h1");
  record_use("table");
  record_use("h1");
  // Using h1 again moves it to the front instead of listing it twice.
  EXPECT_EQ(recent_ids(), (std::vector<std::string>{"h1", "table"}));
  for (const char* id : {"a", "b", "c", "d", "e", "f", "g"}) record_use(id);
  // The list holds eight ids. Seven new ones push h1 to the last place and table, the oldest,
  // drops out.
  EXPECT_EQ(recent_ids(), (std::vector<std::string>{"g", "f", "e", "d", "c", "b", "a", "h1"}));
  reset_recent();
}

// Fills up with zeros to size, but never cuts: a size below the number of values, such as the
// default 0, leaves them all.
std::vector<std::uint8_t> bytes(std::initializer_list<int> values, std::size_t size = 0) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  if (out.size() < size) out.resize(size, 0);
  return out;
}
// Overwrites bytes in place without growing b, so b must already reach to the end of the text.
void put(std::vector<std::uint8_t>& b, std::size_t at, std::string_view text) {
  for (char c : text) b[at++] = static_cast<std::uint8_t>(c);
}

TEST(ImageSize, Headers) {
  using state::image_size::ImageKind;
  using state::image_size::ImageSize;
  using state::image_size::sniff;
  auto png = bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 24);
  // PNG stores width and then height as four bytes each with the highest first: 0x0140 is 320 and
  // 0x00F0 is 240. The other size bytes stay zero.
  png[18] = 0x01, png[19] = 0x40, png[22] = 0x00, png[23] = 0xF0;
  EXPECT_EQ(sniff(png), (ImageSize{320, ImageKind::Png, 240}));
  EXPECT_EQ(sniff(std::span(png).first(18)), std::nullopt);  // a PNG too short tries nothing else

  // GIF stores the lowest byte first, so 0x10, 0x01 is 0x0110, or 272.
  auto gif = bytes({'G', 'I', 'F', '8', '9', 'a', 0x10, 0x01, 0x20, 0x00});
  EXPECT_EQ(sniff(gif), (ImageSize{272, ImageKind::Gif, 32}));

  // Fill bytes, a Huffman table skipped by its length, then a progressive frame.
  auto jpeg = bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xC4, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xC2, 0x00, 0x11, 0x08, 0x01,
                     0xE0, 0x02, 0x80, 0x03, 0x00, 0x00});
  EXPECT_EQ(sniff(jpeg), (ImageSize{640, ImageKind::Jpeg, 480}));
  // Eleven bytes end just before the frame's marker code, so no size has been reached.
  EXPECT_EQ(sniff(std::span(jpeg).first(11)), std::nullopt);
  auto not_marker = jpeg;
  not_marker[2] = 0x00;
  EXPECT_EQ(sniff(not_marker), std::nullopt);

  auto lossy = bytes({}, 31);
  put(lossy, 0, "RIFF"), put(lossy, 8, "WEBP"), put(lossy, 12, "VP8 ");
  // The lossy form keeps the size in the low 14 bits of two bytes each, lowest byte first. 0xC190
  // has its two top bits set, and they must be masked off to leave 0x190.
  lossy[26] = 0x90, lossy[27] = 0xC1, lossy[28] = 0x20, lossy[29] = 0x01;
  EXPECT_EQ(sniff(lossy), (ImageSize{0x190, ImageKind::WebP, 0x120}));
  EXPECT_EQ(sniff(std::span(lossy).first(30)), std::nullopt);
  auto lossless = lossy;
  lossless[15] = 'L';
  // The lossless form stores each side less one, in 14 bits apiece: 99 in the low bits stands for
  // a width of 100, and 49 above it for a height of 50.
  const std::uint32_t v = (99u) | (49u << 14);  // 100 x 50
  for (int k = 0; k < 4; ++k) lossless[21 + k] = static_cast<std::uint8_t>(v >> (8 * k));
  EXPECT_EQ(sniff(lossless), (ImageSize{100, ImageKind::WebP, 50}));
  auto extended = lossy;
  extended[15] = 'X';
  // The extended form also stores each side less one, but in three bytes, lowest first: 0x0001FF
  // gives 0x200 and 0x0F gives 0x10. All six bytes are set because the copy still holds the lossy
  // size in some of them.
  extended[24] = 0xFF, extended[25] = 0x01, extended[26] = 0, extended[27] = 0x0F, extended[28] = 0, extended[29] = 0;
  EXPECT_EQ(sniff(extended), (ImageSize{0x200, ImageKind::WebP, 0x10}));
  // A WebP chunk with an unknown fourth letter gives no size, even though the bytes of the lossy
  // size are still there.
  auto other = lossy;
  other[15] = 'Q';
  EXPECT_EQ(sniff(other), std::nullopt);

  // Input too short to hold any signature gives no size.
  EXPECT_EQ(sniff({}), std::nullopt);
  EXPECT_EQ(sniff(bytes({0xFF})), std::nullopt);
}

}  // namespace
