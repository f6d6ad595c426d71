// The studio section's conversation history: grouped by day, pinned first, filtered by a label query.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/conversation_lists.hpp"
#include "views/model/conversation_history/conversation_history.hpp"

namespace conversation_history_test {

namespace {

using records::ConversationSummary;
namespace ch = state::conversation_history;

ConversationSummary conversation(std::string id, std::string title, std::int64_t at, std::string space = "s") {
  return test_support::conversation_at(std::move(id), std::move(title), at, std::move(space));
}
std::vector<std::string> ids(const std::vector<ConversationSummary>& list) {
  return test_support::conversation_ids(list);
}

TEST(ConversationHistory, GroupsByDayStartsAndPinsFirst) {
  const std::array<std::int64_t, 3> starts = {1000, 900, 400};
  const std::vector<ConversationSummary> list = {
      conversation("a", "Fix login", 1000),   conversation("b", "Release notes", 999),
      conversation("c", "Refactor", 900),     conversation("d", "Old idea", 400),
      conversation("e", "Ancient", 399),      conversation("f", "Pinned one", 10),
      conversation("g", "Fix logout", 1000),
  };
  const auto h = ch::group_conversations(list, {"f", "missing"}, "  ", starts);
  EXPECT_EQ(ids(h.pinned), (std::vector<std::string>{"f"}));
  ASSERT_EQ(h.groups.size(), 4u);
  EXPECT_EQ(h.groups[0].first, ch::HistoryGroup::Today);
  EXPECT_EQ(ids(h.groups[0].second), (std::vector<std::string>{"a", "g"}));  // equal times keep their order
  EXPECT_EQ(ids(h.groups[1].second), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(ids(h.groups[2].second), (std::vector<std::string>{"d"}));
  EXPECT_EQ(ids(h.groups[3].second), (std::vector<std::string>{"e"}));

  const auto fix = ch::group_conversations(list, {"f"}, " fix ", starts);
  EXPECT_TRUE(fix.pinned.empty());
  ASSERT_EQ(fix.groups.size(), 1u);
  EXPECT_EQ(ids(fix.groups[0].second), (std::vector<std::string>{"a", "g"}));
  EXPECT_TRUE(ch::group_conversations(list, {}, "zzz", starts).groups.empty());
}

// The studio's search reads the label the row shows: a tab named by its number answers to "Tab".
TEST(ConversationHistory, TheLabelQueryKeepsWhatTheLabelMatches) {
  std::vector<ConversationSummary> list = {conversation("a", "Fix login", 3), conversation("b", "Release notes", 2),
                                           conversation("c", "Refactor", 1)};
  list[2].tab = records::ConversationTab{.id = "t2", .number = 2, .label = "", .label_source = records::LabelSource::Number, .pane = 0};
  const struct {
    std::string_view query;
    std::vector<std::string> kept;
  } cases[] = {
      {"", {"a", "b", "c"}},
      {"notes", {"b"}},
      {"tab 2", {"c"}},
      {"refactor", {}},
      {"zzz", {}},
  };
  for (const auto& k : cases) EXPECT_EQ(ids(records::ConversationSummary::select_by_label_query(list, k.query)), k.kept) << k.query;
}

// The host lists conversations in its own order: each day's rows, and the pinned ones, read newest
// first whatever order they came in.
TEST(ConversationHistory, SortsByLastActivityWhateverTheHostsOrder) {
  const std::array<std::int64_t, 3> starts = {1000, 900, 400};
  const std::vector<ConversationSummary> list = {
      conversation("today-old", "", 1001), conversation("older", "", 5),        conversation("pin-old", "", 3),
      conversation("today-new", "", 1500), conversation("yest-old", "", 901),  conversation("yest-new", "", 990),
      conversation("pin-new", "", 2000),   conversation("today-mid", "", 1200), conversation("older-new", "", 50),
  };
  const auto h = ch::group_conversations(list, {"pin-old", "pin-new"}, "", starts);
  EXPECT_EQ(ids(h.pinned), (std::vector<std::string>{"pin-new", "pin-old"}));
  ASSERT_EQ(h.groups.size(), 3u);
  EXPECT_EQ(h.groups[0].first, ch::HistoryGroup::Today);
  EXPECT_EQ(ids(h.groups[0].second), (std::vector<std::string>{"today-new", "today-mid", "today-old"}));
  EXPECT_EQ(ids(h.groups[1].second), (std::vector<std::string>{"yest-new", "yest-old"}));
  EXPECT_EQ(h.groups[2].first, ch::HistoryGroup::Older);
  EXPECT_EQ(ids(h.groups[2].second), (std::vector<std::string>{"older-new", "older"}));
}

// Newest first, and conversations of one time in the order the host gave them, every field kept:
// the same as a stable sort of the summaries themselves.
TEST(ConversationHistory, SortByLastActivityKeepsTiesInTheHostsOrder) {
  const std::vector<std::vector<std::int64_t>> cases = {
      {}, {7}, {1, 2, 3}, {3, 2, 1}, {5, 5, 5, 5}, {2, 9, 2, 9, 2}, {0, -4, 12, 12, -4, 0, 7}};
  for (const auto& times : cases) {
    std::vector<ConversationSummary> list;
    for (std::size_t i = 0; i < times.size(); ++i) {
      list.push_back(conversation("c" + std::to_string(i), "title " + std::to_string(i), times[i]));
      list.back().last_action = "action " + std::to_string(i);
    }
    auto expected = list;
    std::ranges::stable_sort(expected, [](const auto& a, const auto& b) { return a.last_activity_at > b.last_activity_at; });
    records::ConversationSummary::sort_by_last_activity(list);
    EXPECT_EQ(list, expected) << ::testing::PrintToString(times);
  }
}

TEST(ConversationHistory, DayStartsAreLocalMidnights) {
  const std::int64_t now = 1'765'000'000'000;  // a December afternoon
  const auto today = ch::day_start_before(now, 0);
  EXPECT_LE(today, now);
  EXPECT_GT(today, now - 86'400'000);
  EXPECT_EQ(ch::day_start_before(today, 0), today);
  const auto six = ch::day_start_before(now, 6);
  EXPECT_NEAR(static_cast<double>(today - six), 6 * 86'400'000.0, 3'600'000.0);  // a clock change at most
}

// The zone is the process's: each case sets it and the fixture puts the old one back.
class DayStarts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) ::setenv("TZ", saved_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  static void zone(const char* name) {
    ::setenv("TZ", name, 1);
    ::tzset();
  }
  std::optional<std::string> saved_;
};

TEST_F(DayStarts, LocalMidnightsDaysBeforeTheReference) {
  struct Case {
    const char* what;
    const char* zone;
    std::int64_t reference;
    std::uint32_t days;
    std::int64_t expected;
  };
  const std::int64_t berlin = 1'710'495'000'000;  // 2024-03-15 10:30 in Berlin
  const std::vector<Case> cases = {
      {"today", "Europe/Berlin", berlin, 0, 1'710'457'200'000},
      {"yesterday", "Europe/Berlin", berlin, 1, 1'710'370'800'000},
      {"six days ago", "Europe/Berlin", berlin, 6, 1'709'938'800'000},
      // 23:30 UTC is already the next day in Tokyo: its start, not the UTC day's.
      {"east of UTC", "Asia/Tokyo", 1'710'545'400'000, 0, 1'710'514'800'000},
      // Back over the spring change: 6 days of 23 hours and 24 hours, still a midnight.
      {"over a clock change", "Europe/Berlin", 1'712'052'000'000, 6, 1'711'494'000'000},
      // The clocks went from 23:59:59 to 01:00 on 2018-11-04 there: no midnight, whole days back.
      {"a skipped midnight", "America/Sao_Paulo", 1'541'340'000'000, 0, 1'541'340'000'000},
      {"a skipped midnight a day back", "America/Sao_Paulo", 1'541'426'400'000, 1, 1'541'340'000'000},
      // Back from 01:00 to 00:00 on 2023-11-05: the first of the two midnights.
      {"a midnight twice", "America/Havana", 1'699'203'600'000, 0, 1'699'156'800'000},
      {"at midnight itself", "Europe/Berlin", 1'710'457'200'000, 0, 1'710'457'200'000},
      // A reference off the calendar gives whole days back.
      {"a reference past the calendar's end", "UTC", std::numeric_limits<std::int64_t>::max(), 1,
       std::numeric_limits<std::int64_t>::max() - 86'400'000},
      {"the first instant there is", "UTC", std::numeric_limits<std::int64_t>::min(), 6,
       std::numeric_limits<std::int64_t>::min()},
  };
  for (const auto& c : cases) {
    zone(c.zone);
    EXPECT_EQ(ch::day_start_before(c.reference, c.days), c.expected) << c.what;
  }
}

// Days back past the calendar's start have no date to give: the program ends, saying why.
TEST_F(DayStarts, DaysBackPastTheCalendarsStartEndTheProgram) {
  zone("UTC");
  EXPECT_DEATH((void)ch::day_start_before(0, 4'294'967'295u), "NaiveDate - TimeDelta` overflowed");
}

}  // namespace

}  // namespace conversation_history_test
