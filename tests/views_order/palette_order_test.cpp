#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "state/palette_ranking.hpp"

namespace palette_order_test {

namespace {

using namespace state::palette_ranking;

PaletteKey key(EntryKind kind, std::int64_t time, std::optional<ConversationState> state = std::nullopt) {
  PaletteKey k;
  k.kind = kind;
  k.time = time;
  k.state = state;
  return k;
}

std::vector<std::size_t> sorted_hits(const std::vector<PaletteKey>& keys, std::vector<PaletteHit> hits) {
  std::ranges::stable_sort(hits, [&](const PaletteHit& a, const PaletteHit& b) { return hit_sorts_before(keys, a, b); });
  std::vector<std::size_t> out;
  for (const auto& h : hits) out.push_back(h.entry);
  return out;
}

TEST(PaletteOrder, HitsByScoreThenStateThenActivityThenPlace) {
  const std::vector<PaletteKey> keys = {
      key(EntryKind::Action, 0),
      key(EntryKind::Conversation, 50, ConversationState::NeedsYou),
      key(EntryKind::Action, 0),
      key(EntryKind::Conversation, 9'000, ConversationState::Running),
      key(EntryKind::Issue, 4'000'000'000'000),  // in the future: later than any past time
  };
  struct Case {
    const char* what;
    std::vector<PaletteHit> hits;
    std::vector<std::size_t> expected;
  } cases[] = {
      // Both read as the first state; the conversation's activity is later than the command's 0.
      {"blocked conversation beside a command", {{0, 1.f}, {1, 1.f}}, {1, 0}},
      {"commands keep their place", {{2, 1.f}, {0, 1.f}}, {0, 2}},
      {"a negative score after zero", {{1, -0.5f}, {0, 0.f}}, {0, 1}},
      {"-0 after +0", {{1, -0.f}, {2, 0.f}}, {2, 1}},
      {"state before activity; no state reads as the first", {{3, 2.f}, {1, 2.f}, {4, 2.f}}, {4, 1, 3}},
      {"score first", {{1, 1.f}, {0, 3.f}}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sorted_hits(keys, c.hits), c.expected);
  }
}

TEST(PaletteOrder, EntriesWithoutTextAndTheRowsCut) {
  const std::int64_t month = 30LL * 86'400'000;
  const std::int64_t now = 100 * month;
  std::vector<PaletteKey> keys = {
      key(EntryKind::Conversation, now - 1'000, ConversationState::Running),
      key(EntryKind::Conversation, now - month, ConversationState::NeedsYou),
      key(EntryKind::Conversation, now - kWeekMs, ConversationState::Recent),
      key(EntryKind::Conversation, now - kWeekMs - 1, ConversationState::Recent),
      key(EntryKind::Conversation, now, ConversationState::Stopped),
  };
  std::vector<std::size_t> order = {0, 1, 2, 3, 4};
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) { return entry_sorts_before(keys, a, b); });
  EXPECT_EQ(order, (std::vector<std::size_t>{1, 0, 2, 3, 4}));
  // No text and no filter: the idle conversation exactly a week old stays, one a millisecond older goes.
  std::vector<std::size_t> listed;
  for (const auto& row : rank(keys, "", true, now)) listed.push_back(row.index);
  EXPECT_EQ(listed, (std::vector<std::size_t>{1, 0, 2}));

  keys.clear();
  for (int i = 0; i < 60; ++i) keys.push_back(key(EntryKind::Issue, i % 2 ? 5 : 7));
  const auto issues = rank(keys, "#", true, now);
  ASSERT_EQ(issues.size(), kMaxRows);
  EXPECT_EQ(issues[0].index, 0u);
  EXPECT_EQ(issues[1].index, 2u);
  EXPECT_TRUE(rank({}, "", true, now).empty());
}

// The sort that reads each hit's key once agrees with the comparison on random hits: scores that
// tie, both zeros, infinities and NaNs of either sign; entries without a state or of any state,
// equal times, and an entry hit twice.
TEST(PaletteOrder, SortingByKeysAgreesWithTheComparison) {
  std::mt19937 rng(17);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const float specials[] = {0.f, -0.f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(), 1.5f, -2.f};
  for (int run = 0; run < 2000; ++run) {
    std::vector<PaletteKey> keys(1 + pick(20));
    for (auto& k : keys) {
      k.time = static_cast<std::int64_t>(pick(4)) * (pick(5) == 0 ? -1 : 1'000);
      if (pick(2)) k.state = static_cast<ConversationState>(pick(4));
    }
    std::vector<PaletteHit> hits(pick(25));
    for (auto& h : hits) h = {pick(keys.size()), pick(3) ? static_cast<float>(pick(4)) : specials[pick(8)]};
    auto expected = hits;
    std::ranges::stable_sort(expected, [&](const PaletteHit& a, const PaletteHit& b) { return hit_sorts_before(keys, a, b); });
    auto top = hits;
    sort_hits(keys, hits);
    ASSERT_EQ(hits.size(), expected.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
      ASSERT_EQ(hits[i].entry, expected[i].entry) << "run " << run << " row " << i;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(hits[i].score), std::bit_cast<std::uint32_t>(expected[i].score)) << "run " << run;
    }
    // The short list the palette shows: the first rows of the same order, none of the rest.
    const std::size_t limit = pick(hits.size() + 3);
    keep_top_hits(keys, top, limit);
    ASSERT_EQ(top.size(), std::min(limit, expected.size())) << "run " << run;
    for (std::size_t i = 0; i < top.size(); ++i) {
      ASSERT_EQ(top[i].entry, expected[i].entry) << "run " << run << " row " << i << " of " << limit;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(top[i].score), std::bit_cast<std::uint32_t>(expected[i].score)) << "run " << run;
    }
  }
}

}  // namespace

}  // namespace palette_order_test
