#include <gtest/gtest.h>

#include "views/root/navigation/history.hpp"

namespace {

using namespace std::chrono_literals;
using state::history::HistoryEntry;
using state::history::PageHistory;
namespace sp = records::saved_page;

HistoryEntry at(std::string workspace, records::SavedPage page) { return {std::move(workspace), std::move(page)}; }

TEST(PageHistory, VisitsBackAndForward) {
  PageHistory h;
  const auto t0 = core::now();
  state::history::record_visit(h, at("w", sp::Home{}), t0);
  state::history::record_visit(h, at("w", sp::Graph{}), t0 + 1s);
  state::history::record_visit(h, at("w", sp::Pipeline{}), t0 + 2s);
  ASSERT_EQ(h.back.size(), 2u);

  auto target = state::history::navigate(h, true, t0 + 3s);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->page, records::SavedPage(sp::Graph{}));
  // The step's page is reported as shown: nothing more is recorded for it.
  state::history::record_visit(h, at("w", sp::Graph{}), t0 + 3100ms);
  EXPECT_EQ(h.back.size(), 1u);
  EXPECT_EQ(h.forward.size(), 1u);

  target = state::history::navigate(h, false, t0 + 4s);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->page, records::SavedPage(sp::Pipeline{}));
  EXPECT_FALSE(state::history::navigate(h, false, t0 + 5s));
}

TEST(PageHistory, QuickVisitsAreReplacedAndAVisitClearsForward) {
  PageHistory h;
  const auto t0 = core::now();
  state::history::record_visit(h, at("w", sp::Home{}), t0);
  state::history::record_visit(h, at("w", sp::Graph{}), t0 + 1s);
  state::history::record_visit(h, at("w", sp::Pipeline{}), t0 + 1200ms);  // Graph shown for 0.2 s
  ASSERT_EQ(h.back.size(), 1u);
  EXPECT_EQ(h.back[0].page, records::SavedPage(sp::Home{}));

  (void)state::history::navigate(h, true, t0 + 3s);
  state::history::record_visit(h, at("w", sp::Home{}), t0 + 3100ms);
  EXPECT_EQ(h.forward.size(), 1u);
  state::history::record_visit(h, at("w2", sp::Issues{"active"}), t0 + 5s);
  EXPECT_TRUE(h.forward.empty());
}

TEST(PageHistory, BackKeepsAtMostAHundred) {
  PageHistory h;
  auto t = core::now();
  for (int i = 0; i < 130; ++i) {
    state::history::record_visit(h, at("w", sp::Issue{std::to_string(i)}), t);
    t += 1s;
  }
  EXPECT_EQ(h.back.size(), state::history::kMaxBack);
  EXPECT_EQ(h.back.front().page, records::SavedPage(sp::Issue{"29"}));
}

}  // namespace
