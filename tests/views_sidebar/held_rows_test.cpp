// An item's rows with the messages the host holds for it: where the held rows go, their order,
// positions and previews, and a conversation's activity lines built from them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "views/sidebar/agent_row_lines.hpp"
#include "views/sidebar/detail/held_rows.hpp"

namespace {

using views::sidebar::EntryRow;
using views::sidebar::GroupRow;
using views::sidebar::HeldMessageRow;
using views::sidebar::HeldRowsEntry;
using views::sidebar::HeldRowsRow;

// The sender is left unset, which is what makes a row built from this message show the fallback
// "An agent".
records::InboxMessage message(std::string id, double created_at, std::string text = "hello") {
  records::InboxMessage m;
  m.id = std::move(id);
  m.created_at = created_at;
  m.text = std::move(text);
  return m;
}

// "e0", "e1*" (marked), "g[0,2]", "h:id:position" with "/last" on the last held row.
std::vector<std::string> shape(const std::vector<HeldRowsRow>& rows) {
  // Flattens each variant row to a short string, so a whole list compares in one EXPECT_EQ and a
  // failure prints readable rows.
  std::vector<std::string> out;
  for (const auto& row : rows) {
    if (const auto* e = std::get_if<EntryRow>(&row)) {
      out.push_back("e" + std::to_string(e->index) + (e->marked ? "*" : ""));
    } else if (const auto* g = std::get_if<GroupRow>(&row)) {
      std::string s = "g[";
      for (std::size_t i = 0; i < g->indices.size(); ++i) s += (i ? "," : "") + std::to_string(g->indices[i]);
      out.push_back(s + "]");
    } else {
      // std::get throws on any other alternative, so a new kind of row needs its own branch above
      // this one.
      const auto& h = std::get<HeldMessageRow>(row);
      out.push_back("h:" + h.id + ":" + std::to_string(h.position) + (h.last ? "/last" : ""));
    }
  }
  return out;
}

TEST(HeldRows, HeldMessagesGoUnderTheMarkedEntryOldestFirst) {
  using Strings = std::vector<std::string>;
  // Given newest first, so the expected "old" before "new" can only come from ordering by
  // created_at, not from input order.
  const std::vector<records::InboxMessage> two{message("new", 2000), message("old", 1000)};
  struct Case {
    const char* name;
    std::vector<HeldRowsEntry> entries;
    bool mark;
    std::vector<records::InboxMessage> held;
    Strings want;
  };
  // Each entry is {grouped, current}. Grouped entries leave the main list and are gathered by
  // their original index in one last row: with entry 0 grouped and entry 2 current, the rows are
  // e1, e2*, both held rows, then g[0]. The NaN case matters because NaN compares false with
  // everything, so a plain less-than would not give a sort a valid order; it is expected last,
  // after infinity.
  const Case cases[] = {
      {"second current, marked", {{false, false}, {false, true}, {false, false}}, true, two,
       {"e0", "e1*", "h:old:1", "h:new:2/last", "e2"}},
      {"mark flag clear: first, none marked", {{false, false}, {false, true}, {false, false}}, false, two,
       {"h:old:1", "h:new:2/last", "e0", "e1", "e2"}},
      {"all grouped: one group row after them", {{true, true}, {true, false}}, true, two,
       {"h:old:1", "h:new:2/last", "g[0,1]"}},
      {"a grouped current entry is never the marked one", {{true, true}, {false, false}, {false, true}}, true, two,
       {"e1", "e2*", "h:old:1", "h:new:2/last", "g[0]"}},
      {"the first current entry wins", {{false, true}, {false, true}}, true, {message("a", 5)},
       {"e0*", "h:a:1/last", "e1"}},
      {"no held messages", {{false, false}, {true, false}, {false, true}}, true, {}, {"e0", "e2*", "g[1]"}},
      {"no entries", {}, true, {message("a", 5)}, {"h:a:1/last"}},
      {"equal times keep their order", {}, false, {message("x", 7), message("y", 7)}, {"h:x:1", "h:y:2/last"}},
      {"every float has a place", {}, false,
       {message("nan", std::numeric_limits<double>::quiet_NaN()), message("inf", INFINITY), message("neg", -1)},
       {"h:neg:1", "h:inf:2", "h:nan:3/last"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shape(views::sidebar::build_rows_with_held_messages(c.entries, c.mark, c.held)), c.want) << c.name;
}

TEST(HeldRows, AHeldRowNamesItsSenderAndPreviewsItsFirstLine) {
  // The first two lines are blank or only a space, so the preview comes from the third, with its
  // indent dropped and each run of spaces or tabs made one space.
  auto m = message("m1", 1000, "\n \n  Rebase   on main\tfirst\nthen push");
  auto rows = views::sidebar::build_rows_with_held_messages({}, false, std::vector{m});
  auto row = std::get<HeldMessageRow>(rows.at(0));
  EXPECT_EQ(row.sender, "An agent");
  EXPECT_EQ(row.preview, "Rebase on main first");
  EXPECT_EQ(row.time, 1000);

  m.from.name = "Reviewer";
  // In UTF-8 this is 81 bytes but 80 characters, so a limit counted in bytes would wrongly cut it.
  m.text = std::string(79, 'a') + "\u00e9";  // exactly 80 characters stay whole
  row = std::get<HeldMessageRow>(views::sidebar::build_rows_with_held_messages({}, false, std::vector{m}).at(0));
  EXPECT_EQ(row.sender, "Reviewer");
  EXPECT_EQ(row.preview, m.text);
  // Now 81 characters: the first 79 stay and the ellipsis is the 80th, so the é goes too.
  m.text += "b";
  row = std::get<HeldMessageRow>(views::sidebar::build_rows_with_held_messages({}, false, std::vector{m}).at(0));
  EXPECT_EQ(row.preview, std::string(79, 'a') + "\u2026");
}

TEST(HeldRows, AConversationsLinesAreItsStepsWithItsHeldMessagesUnderTheCurrentOne) {
  records::ConversationSummary c;
  // Each step is {text, done, current}. The five lines are "fix", m1, m2, "test" and one line
  // gathering the done "read" and "plan".
  c.steps = {{"read", true, false}, {"fix", false, true}, {"test", false, false}, {"plan", true, false}};
  const std::vector<records::InboxMessage> held{message("m2", 20), message("m1", 10)};
  auto lines = views::sidebar::build_agent_row_lines(c, held);
  ASSERT_EQ(lines.size(), 5u);
  const auto* fix = std::get_if<views::sidebar::Step>(&lines[0]);
  ASSERT_TRUE(fix);
  // The step number indexes c.steps, done steps included: "read" holds 0, so "fix" is 1 and "test"
  // below is 2.
  EXPECT_EQ(fix->step, 1u);
  EXPECT_TRUE(fix->current);
  EXPECT_EQ(std::get<HeldMessageRow>(lines[1]).id, "m1");
  EXPECT_EQ(std::get<HeldMessageRow>(lines[2]).id, "m2");
  EXPECT_EQ(std::get<views::sidebar::Step>(lines[3]).step, 2u);
  const auto& done = std::get<views::sidebar::DoneSteps>(lines[4]);
  ASSERT_EQ(done.steps.size(), 2u);
  EXPECT_EQ(done.steps[0].text, "read");
  EXPECT_EQ(done.steps[1].text, "plan");

  // An ended agent is on no step: its held messages come first.
  c.ended = records::ConversationEnded{5, std::nullopt};
  // "fix" still carries its current flag in c.steps, yet its line must not show it once the
  // conversation has ended. This assignment also replaces the rows that `fix` and `done` refer to,
  // so neither may be used from here on.
  lines = views::sidebar::build_agent_row_lines(c, held);
  EXPECT_EQ(std::get<HeldMessageRow>(lines[0]).id, "m1");
  EXPECT_FALSE(std::get<views::sidebar::Step>(lines[2]).current);
}

TEST(HeldMessages, RowsFromInboxMessages) {
  records::InboxMessage m;
  m.id = "m1";
  m.text = "\n  \n  please   look at\tthe build \nsecond line";
  m.created_at = 1000;
  // The arguments are a zero-based index and the count of held messages: (0, 1) gives position 1
  // and last, while (1, 3) below gives position 2 with one more to follow.
  auto row = m.make_held_row(0, 1);
  EXPECT_EQ(row.sender, "An agent");
  EXPECT_EQ(row.preview, "please look at the build");
  EXPECT_EQ(row.position, 1u);
  EXPECT_TRUE(row.last);
  m.from.name = "reviewer";
  m.text = std::string(100, 'x');
  row = m.make_held_row(1, 3);
  EXPECT_EQ(row.sender, "reviewer");
  EXPECT_EQ(row.preview, std::string(79, 'x') + "\u2026");
  EXPECT_EQ(row.position, 2u);
  EXPECT_FALSE(row.last);
}

}  // namespace
