// Lists of words and numbers several views share: one text per value, in order.
#include <gtest/gtest.h>

#include "views/model/word_lists/word_lists.hpp"
#include "records/agents.hpp"

namespace {

namespace wl = state::word_lists;
using Texts = std::vector<std::string>;

// Covers list helpers that turn each value into one text and keep the order, so an empty input
// text still yields an entry.
TEST(WordLists, OneTextPerValue) {
  EXPECT_EQ(records::AgentProviderOption::format_effort_labels({"xhigh", "high", "low", "", "étendu", "ßig", "\ufb01ne"}),
            (Texts{"Extra high", "High", "Low", "", "Étendu", "SSig", "FIne"}));
  state::CommandSpec open;
  open.id = "file.open";
  open.title = "Open file";
  // An id without a matching command stands in for its own title.
  EXPECT_EQ(views::pages::shortcuts_settings::command_titles({"file.open", "nope"}, {open}), (Texts{"Open file", "nope"}));
  // Each line feed becomes a space, but the carriage return before it stays.
  EXPECT_EQ(strings::replace_line_feeds({"a\r\nb\n"}), (Texts{"a\r b "}));
  EXPECT_EQ(strings::bullet_lines({"one", ""}), (Texts{"- one", "- "}));
  EXPECT_EQ(strings::prefixed_numbers({0, 42}, "#"), (Texts{"#0", "#42"}));
  EXPECT_EQ(strings::text_colon_numbers({3000, 8080}, "localhost"), (Texts{"localhost:3000", "localhost:8080"}));
  EXPECT_EQ(strings::colon_numbers({65535}), (Texts{":65535"}));
  EXPECT_EQ(wl::activity_debug_word(records::AgentActivity::Blocked), "Blocked");
  std::string summary = "fix:";
  // The word is appended to what the string already holds, without a separator.
  wl::AgentActivity::write_debug_word(records::AgentActivity::Working, summary);
  EXPECT_EQ(summary, "fix:Working");
  using S = records::IssueStatus;
  using P = records::IssuePriority;
  // The order the issues page groups by status and by priority.
  EXPECT_EQ(wl::IssueStatus::words_of(std::vector<S>{S::InReview, S::InProgress, S::Todo, S::Backlog, S::Done, S::Canceled}),
            (Texts{"in_review", "in_progress", "todo", "backlog", "done", "canceled"}));
  EXPECT_EQ(wl::IssuePriority::words_of(std::vector<P>{P::Urgent, P::High, P::Medium, P::Low, P::None}),
            (Texts{"urgent", "high", "medium", "low", "none"}));
  EXPECT_TRUE(wl::IssueStatus::words_of(std::vector<S>{}).empty());
  // Empty strings become JSON strings like the others and are not left out.
  EXPECT_EQ(json_writer::string_values({"a", ""}), (std::vector<json::Value>{json::Value("a"), json::Value("")}));
  EXPECT_EQ(strings::into_owned_list({"x", "y z"}), (Texts{"x", "y z"}));
  // The list is given with its highest scores first, and the helper takes texts from the front. A
  // limit of 5 over three entries returns all three instead of running past the end, and 0 returns
  // none.
  const std::vector<std::pair<int, std::string>> ranked = {{9, "a"}, {5, "b"}, {1, "c"}};
  auto text = [](const std::string& s) { return s; };
  EXPECT_EQ(views::palette::take_top_texts(ranked, 5, text), (Texts{"a", "b", "c"}));
  EXPECT_EQ(views::palette::take_top_texts(ranked, 2, text), (Texts{"a", "b"}));
  EXPECT_TRUE(views::palette::take_top_texts(ranked, 0, text).empty());
}

}  // namespace
