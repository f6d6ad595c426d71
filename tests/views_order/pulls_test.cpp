/*
 * Checks the orders in which pull request checks, log matches, threads, groups of written files
 * and chat messages are listed. The inputs are put in out of order, and the tests compare the
 * positions, ids or names that come back, so both the sorting and the dropping of entries show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "views/chat/detail/model.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/pages/pull_checks/check_text.hpp"

namespace pulls_test {

namespace {

using namespace views::order::pulls;
using records::CheckState;

TEST(PullOrders, ChecksFailedFirstAndLogLinesByStep) {
  std::vector<records::PullRequestCheck> checks(5);
  const CheckState states[] = {CheckState::Passed, CheckState::Failed, CheckState::Queued, CheckState::Failed,
                               CheckState::Skipped};
  for (std::size_t i = 0; i < 5; ++i) checks[i].state = states[i];
  // Equal states keep their input order: the failed checks 1 and 3 lead, then queued 2, passed 0
  // and skipped 4.
  EXPECT_EQ(state::pull_checks::order_checks_by_state(checks), (std::vector<std::size_t>{1, 3, 2, 0, 4}));
  EXPECT_TRUE(state::pull_checks::order_checks_by_state({}).empty());
  std::vector<records::PullRequestCheck> all(7);
  const CheckState every[] = {CheckState::Passed, CheckState::Skipped,   CheckState::Queued, CheckState::Failed,
                              CheckState::Passed, CheckState::Cancelled, CheckState::Running};
  for (std::size_t i = 0; i < all.size(); ++i) all[i].state = every[i];
  // With more states the ranking reads failed, cancelled, running, queued, passed, skipped.
  EXPECT_EQ(state::pull_checks::order_checks_by_state(all), (std::vector<std::size_t>{3, 5, 6, 2, 0, 4, 1}));

  std::vector<records::CheckLogStep> steps(2);
  steps[0].number = 7;
  steps[1].number = 3;
  // A match is a step's number and a line index within it. The steps are searched as given, so
  // step 7 comes before step 3.
  for (const char* t : {"ok", "an Error here", "\u00C9RROR"}) steps[0].lines.push_back({0, {}, t, {}, 0, {}});
  for (const char* t : {"ERROR", "error"}) steps[1].lines.push_back({0, {}, t, {}, 0, {}});
  // "\u00C9RROR" folds to "\u00C9rror" only: the É is no E.
  EXPECT_EQ(find_log_matches(steps, "  ERROR "), (std::vector<LogMatch>{{7, 1}, {3, 0}, {3, 1}}));
  // The query is trimmed first; a blank one matches nothing rather than every line.
  EXPECT_TRUE(find_log_matches(steps, "   ").empty());
  EXPECT_EQ(find_log_matches(steps, "\u00C9r"), (std::vector<LogMatch>{{7, 2}}));  // É as written, R folded
  EXPECT_TRUE(find_log_matches(steps, "\u00E9r").empty());
}

TEST(PullOrders, ThreadsAuthorsAndWrittenFiles) {
  const auto thread = [](std::string id, std::string path, std::optional<std::uint32_t> line, bool placed = true) {
    records::PullRequestThread t;
    t.id = std::move(id);
    t.path = std::move(path);
    t.line = line;
    t.placed = placed;
    return t;
  };
  const std::vector<records::PullRequestThread> threads = {
      thread("b10", "b", 10), thread("a9", "a", 9),  thread("b-none", "b", std::nullopt), thread("a10", "a", 10),
      thread("b1", "b", 1),   thread("loose", "a", 2, false), thread("other", "c", 1),
  };
  const std::vector<std::string> files = {"b", "a"};
  std::vector<std::string> ids;
  // Files set the outer order, b before a; within a file the thread without a line leads, then
  // lines by number, 9 before 10. The thread that is not placed and the one on the unlisted file c
  // are dropped.
  for (const auto* t : list_threads_for_navigation(files, threads)) ids.push_back(t->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"b-none", "b1", "b10", "a9", "a10"}));

  using state::written_files::OutsideGroup;
  std::vector<OutsideGroup> groups = {
      {"", "~/src", {}}, {"", "/tmp", {{"Makefile", "m"}, {"main.txt", "t"}}}, {"", "~", {}}};
  // Sorts the files inside each group too: main.txt goes before Makefile, which a plain byte
  // comparison would turn round.
  state::written_files::sort_groups(groups);
  EXPECT_EQ(groups[0].display, "/tmp");
  EXPECT_EQ(groups[1].display, "~");
  EXPECT_EQ(groups[2].display, "~/src");
  EXPECT_EQ(groups[0].files[0].name, "main.txt");
}

TEST(ChatOrder, MessagesBySequenceThenId) {
  std::map<std::string, records::ChatMessage> messages;
  EXPECT_TRUE(views::chat::messages_in_order(messages).empty());
  // Sequence numbers compare unsigned: one past the signed range comes last.
  for (auto [id, seq] : std::vector<std::pair<std::string, std::uint64_t>>{
           {"z", 1}, {"b7", 3}, {"a9", 3}, {"m", 2}, {"top", std::uint64_t{1} << 63}})
  {
    records::ChatMessage m;
    m.id = id;
    m.seq = seq;
    messages[id] = m;
  }
  std::vector<std::string> ids;
  for (const auto* m : views::chat::messages_in_order(messages)) ids.push_back(m->id);
  // Sequence outranks id, so z with 1 leads; a9 and b7 share 3 and fall back to their ids.
  EXPECT_EQ(ids, (std::vector<std::string>{"z", "m", "a9", "b7", "top"}));
}

}  // namespace

}  // namespace pulls_test
