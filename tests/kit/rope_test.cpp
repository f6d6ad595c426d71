/*
 * Checks the rope's text and line queries against a plain std::string, first on a fixed text of
 * numbered lines, then after 3000 edits applied to both. The generator's seed is fixed, so a
 * failing step fails again on the next run.
 */
#include <gtest/gtest.h>

#include <random>

#include "ui/kit/rope.hpp"

namespace rope_test {

namespace {

using ui::kit::Rope;

TEST(Rope, LineIndexOverChunkBoundaries) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
  Rope r(text);
  EXPECT_GT(r.chunk_count(), 5u);
  EXPECT_EQ(r.size(), text.size());
  EXPECT_EQ(r.line_count(), 3001u);
  EXPECT_EQ(r.line(0), "line 0");
  EXPECT_EQ(r.line(1234), "line 1234");
  EXPECT_EQ(r.line(2999), "line 2999");
  EXPECT_EQ(r.line(3000), "");
  const std::size_t at = text.find("line 2000\n");
  EXPECT_EQ(r.line_start(2000), at);
  EXPECT_EQ(r.line_of(at), 2000u);
  EXPECT_EQ(r.line_of(at + 4), 2000u);
  EXPECT_EQ(r.line_of(text.size()), 3000u);
}

TEST(Rope, EditsMatchAPlainStringUnderRandomOperations) {
  std::mt19937 rng(7);
  std::string model;
  Rope r;
  for (int step = 0; step < 3000; ++step) {
    const std::size_t pos = model.empty() ? 0 : rng() % (model.size() + 1);
    if (rng() % 3 != 0 || model.empty()) {
      std::string ins;
      const int n = static_cast<int>(rng() % (step % 50 == 0 ? 9000 : 12));
      for (int i = 0; i < n; ++i) ins += (rng() % 7 == 0) ? '\n' : static_cast<char>('a' + rng() % 26);
      model.insert(pos, ins);
      r.insert(pos, ins);
    } else {
      // pos + len may run past the end; std::string::erase cuts the length there, and the rope has
      // to match.
      const std::size_t len = rng() % 40;
      model.erase(pos, len);
      r.erase(pos, len);
    }
    ASSERT_EQ(r.size(), model.size());
  }
  EXPECT_EQ(r.to_string(), model);
  EXPECT_EQ(r.line_count(), static_cast<std::size_t>(std::count(model.begin(), model.end(), '\n')) + 1);
  std::size_t start = 0, line = 0;
  // i goes one past the last character so that the last line, which no newline closes, is checked
  // too.
  for (std::size_t i = 0; i <= model.size(); ++i) {
    if (i == model.size() || model[i] == '\n') {
      ASSERT_EQ(r.line_start(line), start) << line;
      ASSERT_EQ(r.line_end(line), i) << line;
      ASSERT_EQ(r.line_end_at(start), i) << line;
      ASSERT_EQ(r.line_end_at(start + (i - start) / 2), i) << line;
      start = i + 1;
      ++line;
    }
  }
  EXPECT_EQ(r.substr(10, 100), model.substr(10, 100));
}

}  // namespace

}  // namespace rope_test
