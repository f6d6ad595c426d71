/*
 * Checks how a pool of recently used keys orders and trims itself. touch() moves a key to the
 * recent end of `order`; set_wanted() stores the wanted keys, puts them at that end and returns
 * the keys it dropped from the old end.
 */
#include "views/terminal/detail/terminal_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<std::string> keys(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i < to; ++i) out.push_back("k" + std::to_string(i));
  return out;
}

TerminalPool pool_of(const std::vector<std::string>& touched) {
  TerminalPool pool;
  for (const auto& k : touched) pool.touch(k);
  return pool;
}

TEST(TerminalPool, TouchMovesAKeyToTheEndWithoutDuplicating) {
  auto pool = pool_of({"a", "b", "c"});
  pool.touch("a");
  EXPECT_EQ(pool.order, (std::vector<std::string>{"b", "c", "a"}));
}

TEST(TerminalPool, TrimDropsTheLeastRecentlyUsedKeysThatAreNotWanted) {
  const struct {
    const char* name;
    std::vector<std::string> touched;
    std::vector<std::string> wanted;
    std::vector<std::string> removed;
  } cases[] = {
      {"ten keys, nothing wanted", keys(0, 10), {}, {"k0", "k1"}},
      {"nine wanted among twelve", keys(0, 12), keys(3, 12), {"k0", "k1", "k2"}},
      {"wanted keys among the oldest", keys(0, 12), {"k0", "k1"}, {"k2", "k3", "k4", "k5"}},
      {"every key wanted", keys(0, 12), keys(0, 12), {}},
      {"a wanted key not seen before", keys(0, 8), {"new"}, {"k0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pool = pool_of(c.touched);
    EXPECT_EQ(pool.set_wanted(c.wanted), c.removed);
    EXPECT_EQ(pool.wanted, c.wanted);
    // Eight keys stay, or as many as are wanted if that is more. Eight touched keys plus the
    // unseen "new" make nine, so "k0" goes; with nine wanted among twelve, nine stay.
    EXPECT_EQ(pool.order.size(), std::max<std::size_t>(8, c.wanted.size()));
    // Stops the test before `end() - size` below could step in front of the first element.
    ASSERT_GE(pool.order.size(), c.wanted.size());
    EXPECT_TRUE(std::equal(c.wanted.begin(), c.wanted.end(), pool.order.end() - c.wanted.size()))
        << "the wanted keys are the most recent, in their order";
  }
}

}  // namespace
