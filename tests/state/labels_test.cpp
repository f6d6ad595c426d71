/*
 * Checks the texts shown for conversations and panes, and the command that resumes a conversation.
 * A conversation's label follows the source recorded in its tab, and its display form replaces an
 * empty label with a fixed text. The seat and pane tests change one object step by step, so their
 * expectations depend on the order of the statements.
 */
#include <gtest/gtest.h>

#include "views/model/labels/conversation_labels.hpp"

namespace labels_test {

namespace {
using namespace state::labels;
using records::ConversationTab;
using records::LabelSource;

ConversationSummary conversation(std::string title, std::optional<ConversationTab> tab) {
  ConversationSummary c;
  c.title = std::move(title);
  c.tab = std::move(tab);
  return c;
}

// The pane is counted from zero here but shown from one.
ConversationTab tab(LabelSource source, std::string label, std::uint32_t number, std::uint32_t pane) {
  ConversationTab t;
  t.label_source = source;
  t.label = std::move(label);
  t.number = number;
  t.pane = pane;
  return t;
}

TEST(Labels, ConversationLabels) {
  using S = LabelSource;
  struct Case {
    ConversationSummary c;
    std::string label, display;
  };
  // The tab's source decides which text counts. A Name source with an empty label does not fall
  // back to the title "t". A Number source ignores the label "x": number 3 in pane 0 gives "Tab
  // 3", and in pane 1 it adds a 2. An Agent source takes the title.
  const Case cases[] = {
      {conversation("Fix build", std::nullopt), "Fix build", "Fix build"},
      {conversation("", std::nullopt), "", "New conversation"},
      {conversation("t", tab(S::Name, "", 1, 0)), "", "New conversation"},
      {conversation("t", tab(S::Name, "Mine", 1, 0)), "Mine", "Mine"},
      {conversation("t", tab(S::Number, "x", 3, 0)), "Tab 3", "Tab 3"},
      {conversation("t", tab(S::Number, "x", 3, 1)), "Tab 3 \u203a 2", "Tab 3 \u203a 2"},
      {conversation("Agent title", tab(S::Agent, "x", 3, 1)), "Agent title", "Agent title"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(records::ConversationSummary::format_label(c.c), c.label);
    EXPECT_EQ(records::ConversationSummary::display_label(c.c), c.display);
  }
}

TEST(Labels, SeatsAndResume) {
  ConversationSummary c;
  c.seat = "claude";
  c.agent_session_id = "abc";
  EXPECT_EQ(ConversationSummary::take_seat_prefix(c), "claude");
  EXPECT_EQ(ConversationSummary::resume_command(c, true), "claude --resume abc");
  c.seat = "codex:work:2";
  // The prefix ends at the first colon, so both later parts of the seat are cut off.
  EXPECT_EQ(ConversationSummary::take_seat_prefix(c), "codex");
  EXPECT_EQ(ConversationSummary::resume_command(c, true), "codex --resume abc");
  // With false the whole seat goes to the seats runner; with true only its prefix is used, as the
  // command itself.
  EXPECT_EQ(ConversationSummary::resume_command(c, false), "seats run codex:work:2 --resume abc");
  // A conversation whose agent never reported its session still gives the command, open-ended.
  c.agent_session_id.clear();
  EXPECT_EQ(ConversationSummary::resume_command(c, true), "codex --resume ");
  EXPECT_EQ(ConversationSummary::resume_command(c, false), "seats run codex:work:2 --resume ");
}

TEST(Labels, PaneNames) {
  PaneSummary pane;
  pane.label = "label";
  // A pane's label alone gives it no name.
  EXPECT_EQ(PaneSummary::choose_display_name(pane, false), std::nullopt);
  pane.file = records::PaneFileRef{"/a/f.rs", "f.rs"};
  EXPECT_EQ(PaneSummary::choose_display_name(pane, false), "f.rs");
  pane.title = "t";
  EXPECT_EQ(PaneSummary::choose_display_name(pane, false), "t");
  // The flag passes over the title, so the file name is used again; an explicit name, set next,
  // wins even so.
  EXPECT_EQ(PaneSummary::choose_display_name(pane, true), "f.rs");
  pane.name = "n";
  EXPECT_EQ(PaneSummary::choose_display_name(pane, true), "n");
}

}  // namespace

}  // namespace labels_test
