#include <gtest/gtest.h>

#include "views/notices/detail/animation.hpp"
#include "views/notices/detail/notice_card.hpp"
#include "views/notices/notice_stack.hpp"
#include "views/common/sounds/sounds.hpp"

namespace pile_test {

namespace {

using namespace views::notices;
using namespace std::chrono_literals;

TEST(Pile, CollapsedCardsPeekAboveTheFrontAndExpandedOnesStandApart) {
  // Three cards 80, 120 and 60 high, all on screen.
  const std::vector<float> heights{80, 120, 60};
  const auto collapsed = stack_card_layout(heights, false, 3, 80);
  ASSERT_EQ(collapsed.size(), 3u);
  // Behind the front card every card takes its height, shrinks by 5 % a step and hides its content.
  EXPECT_EQ(collapsed[0], (NoticeCardPlacement{0, 0, 1, 80, 1, 1, 0, true}));
  EXPECT_EQ(collapsed[1], (NoticeCardPlacement{-14, 0, 0.95f, 80, 1, 0, 94, true}));
  EXPECT_EQ(collapsed[2], (NoticeCardPlacement{-28, 0, 0.9f, 80, 1, 0, 228, true}));
  EXPECT_FLOAT_EQ(stack_height(heights, false, 3), 28 + 80);

  // Expanded, each card stands on the ones before it with a gap of 14, at its own height.
  const auto expanded = stack_card_layout(heights, true, 3, 80);
  EXPECT_EQ(expanded[0], (NoticeCardPlacement{0, 0, 1, 80, 1, 1, 0, true}));
  EXPECT_EQ(expanded[1], (NoticeCardPlacement{-94, 0, 1, 120, 1, 1, 94, true}));
  EXPECT_EQ(expanded[2], (NoticeCardPlacement{-228, 0, 1, 60, 1, 1, 228, true}));
  EXPECT_FLOAT_EQ(stack_height(heights, true, 3), 28 + 80 + 120 + 60);

  // Beyond the visible count a card is placed but invisible, and the stack counts only the shown ones.
  const std::vector<float> two{100, 60};
  const auto one = stack_card_layout(two, false, 1, 100);
  EXPECT_FLOAT_EQ(one[1].opacity, 0);
  EXPECT_FALSE(one[1].shown);
  EXPECT_TRUE(one[0].shown);
  EXPECT_FLOAT_EQ(stack_height(two, false, 1), 100);
  EXPECT_TRUE(stack_card_layout({}, true, 3, 0).empty());
  EXPECT_FLOAT_EQ(stack_height({}, true, 3), 0);
}

TEST(Pile, SwipesThrowByDistanceOrSpeedAndBackwardDragsAreDamped) {
  struct Case {
    float distance;
    double ms;
    bool thrown;
  };
  for (const Case& c : std::vector<Case>{{30, 400, false}, {30, 200, true}, {50, 5000, true}, {0, 1, false},
                                         {-60, 10, false}, {44, 1000, false}}) {
    SCOPED_TRACE(c.distance);
    EXPECT_EQ(is_throw(c.distance, c.ms), c.thrown);
  }
  EXPECT_FLOAT_EQ(damp_drag(30), 30);
  EXPECT_LT(std::fabs(damp_drag(-40)), 40.0f / 3);  // -40 / (2 + 1.5)
  EXPECT_LT(damp_drag(-40), 0);
}

TEST(Pile, TracksEaseFromWhereTheyStandAndIgnoreTinyRetargets) {
  const core::Instant t0 = core::now();
  auto track = AnimationTrack::at(0, t0);
  EXPECT_TRUE(track.retarget(100, 400ms, t0));
  EXPECT_FLOAT_EQ(track.value(t0), 0);
  const float mid = track.value(t0 + 200ms);
  EXPECT_GT(mid, 50);  // the curve front-loads the move
  EXPECT_LT(mid, 100);
  EXPECT_FLOAT_EQ(track.value(t0 + 400ms), 100);
  EXPECT_FALSE(track.retarget(100.005f, 400ms, t0 + 200ms));
  EXPECT_TRUE(track.retarget(0, 400ms, t0 + 200ms));  // turns back from where it is
  EXPECT_FLOAT_EQ(track.value(t0 + 200ms), mid);
  // The stack's curve is the CSS "ease": halfway through the time the value has gone about 80 %.
  auto half = AnimationTrack::at(0, t0);
  EXPECT_TRUE(half.retarget(1, 400ms, t0));
  EXPECT_NEAR(half.value(t0 + 200ms), 0.8024f, 1e-3);
}

records::ConversationSummary conversation(records::ConversationMode mode) {
  records::ConversationSummary c;
  c.id = "c1";
  c.mode = mode;
  return c;
}

records::chat_part::Permission permission(const char* input) {
  records::chat_part::Permission p;
  p.id = "p1";
  p.input = json::parse(input).value();
  p.summary = "Push";
  p.status = "pending";
  return p;
}

TEST(CardRules, WhatACardOffers) {
  using records::ConversationMode;
  auto terminal_permission = conversation(ConversationMode::Terminal);
  terminal_permission.attention = records::AttentionKind::Permission;
  terminal_permission.last_action = "Bash: make test";
  terminal_permission.last_command = "make test\n  -j8";
  const CardAgent chat = conversation(ConversationMode::Chat);
  const CardAgent shell = records::ShellAgent{};
  const std::optional<records::ChatPart> perm = permission(R"({"command": "  "})");
  records::chat_part::Question q;
  q.status = "pending";
  const std::optional<records::ChatPart> question = q;

  // Answer mode: a needs-you card whose agent waits on a permission.
  EXPECT_TRUE(card_answer_mode(true, terminal_permission, std::nullopt));
  EXPECT_FALSE(card_answer_mode(false, terminal_permission, std::nullopt));
  EXPECT_TRUE(card_answer_mode(true, chat, perm));
  EXPECT_FALSE(card_answer_mode(true, chat, question));
  EXPECT_FALSE(card_answer_mode(true, shell, std::nullopt));
  // The reply row: never beside Allow/Deny, never while an answer is out, never for a waiting chat.
  EXPECT_FALSE(card_reply_visible(false, false, true, chat));
  EXPECT_TRUE(card_reply_visible(false, false, false, chat));
  EXPECT_TRUE(card_reply_visible(false, false, true, shell));
  EXPECT_FALSE(card_reply_visible(false, true, false, shell));
  EXPECT_FALSE(card_reply_visible(true, false, false, shell));

  // A blank permission command falls back to the last shell command, each line feed one space.
  const auto cmd = card_command(terminal_permission, perm);
  ASSERT_TRUE(cmd);
  EXPECT_EQ(cmd->one_line, "make test   -j8");
  EXPECT_EQ(cmd->whole, "make test\n  -j8");
  EXPECT_EQ(card_command(chat, permission(R"({"command": "rm -rf build"})"))->one_line, "rm -rf build");
  EXPECT_FALSE(card_command(chat, permission(R"({"command": " \n \n"})")));
  auto read_action = conversation(ConversationMode::Terminal);
  read_action.last_action = "Read: src/main.cpp";
  EXPECT_EQ(card_command(read_action, std::nullopt)->one_line, "src/main.cpp");
  // The preview's one line: the source's lines joined by one space each, as they are; an empty
  // source is no command.
  EXPECT_FALSE(card_preview_text(false, "ls", std::nullopt, std::nullopt));
  struct OneLine {
    const char* message;
    const char* last_command;
    const char* one_line;  // nullptr: no command
  };
  const OneLine one_lines[] = {
      {"git add .\ngit commit", "", "git add . git commit"},
      {" git add .\n\n   git commit\n", "", " git add .     git commit "},
      {"make\t\r\ninstall", "", "make\t\r install"},
      {"ls", "", "ls"},
      {"  ", " cd web &&\n npm test", " cd web &&  npm test"},
  };
  for (const OneLine& c : one_lines) {
    SCOPED_TRACE(c.message);
    const auto got = card_preview_text(true, c.message, std::string("Bash: x"), std::string(c.last_command));
    ASSERT_EQ(got.has_value(), c.one_line != nullptr);
    if (got) {
      EXPECT_EQ(got->one_line, c.one_line);
    }
  }
  EXPECT_FALSE(card_preview_text(true, "  ", std::string("Bash: "), std::string("")));
  EXPECT_EQ(card_preview_text(true, " git add .\n\n   git commit\n", std::nullopt, std::nullopt)->whole,
            "git add .\n\n   git commit");
  EXPECT_FALSE(card_preview_text(true, "  ", std::nullopt, std::nullopt));
  EXPECT_EQ(card_preview_text(true, "  ", std::string("Bash: make"), std::string(""))->one_line, "make");

  // The body: a question's text, else the summary.
  EXPECT_EQ(card_body_text(chat, question), "It asks you something.");
  auto with_summary = conversation(ConversationMode::Chat);
  with_summary.summary = "Refactors auth";
  EXPECT_EQ(card_body_text(with_summary, std::nullopt), "Refactors auth");
  EXPECT_FALSE(card_body_text(shell, std::nullopt));
  // A terminal conversation's request is what the host says it asks, before its summary: the
  // card's Allow and Deny answer it. A blank one leaves the summary, a question looked up in a
  // chat says it instead, and with neither nor a summary there is no body.
  auto asking = conversation(ConversationMode::Terminal);
  asking.summary = "Upgrades the cluster";
  asking.pending_request = records::PendingRequest{"r1", "permission", "Apply the cluster upgrade"};
  EXPECT_EQ(card_body_text(asking, std::nullopt), "Apply the cluster upgrade");
  EXPECT_EQ(card_body_text(asking, question), "It asks you something.");
  asking.pending_request = records::PendingRequest{"r2", "question", "  "};
  EXPECT_EQ(card_body_text(asking, std::nullopt), "Upgrades the cluster");
  asking.summary = "  ";
  EXPECT_FALSE(card_body_text(asking, std::nullopt));
  EXPECT_EQ(card_request_summary(perm), "Push");
}

TEST(CardRules, TheLastPendingRequestOfTheChatWins) {
  records::ChatHistory h;
  records::ChatMessage m1, m2;
  m1.parts.push_back(permission("{}"));
  records::chat_part::Question answered;
  answered.status = "answered";
  records::chat_part::Question pending;
  pending.status = "pending";
  m2.parts.push_back(pending);
  m2.parts.push_back(answered);
  h.messages = {m1, m2};
  auto found = views::notices::find_pending_request(h.messages);
  ASSERT_TRUE(found);
  EXPECT_TRUE(std::holds_alternative<records::chat_part::Question>(*found));
  EXPECT_FALSE(views::notices::find_pending_request({}));

  // Two pending questions and a later pending permission: the permission.
  records::ChatMessage m3;
  m3.parts.push_back(permission("{}"));
  h.messages = {m2, m2, m3};
  found = views::notices::find_pending_request(h.messages);
  ASSERT_TRUE(found);
  EXPECT_TRUE(std::holds_alternative<records::chat_part::Permission>(*found));

  // The status is compared exactly, and a tool call waiting is never what the card answers.
  records::chat_part::Question capital;
  capital.status = "Pending";
  records::chat_part::Tool tool;
  tool.status = "pending";
  records::ChatMessage m4;
  m4.parts.push_back(capital);
  m4.parts.push_back(tool);
  h.messages = {m4};
  EXPECT_FALSE(views::notices::find_pending_request(h.messages));
}

// The pile lays out the cards measured at least once and not leaving, newest first.
TEST(Pile, OnlyMeasuredCardsThatStayAreLaidOut) {
  std::vector<NoticeEntry> notices(4);
  for (std::size_t i = 0; i < notices.size(); ++i) notices[i].agent_id = "a" + std::to_string(i);
  std::unordered_map<std::string, float> heights{{"a0", 90}, {"a2", 70}, {"a3", 80}};
  EXPECT_EQ(NoticeStack::measured_indices(notices, heights), (std::vector<std::size_t>{0, 2, 3}));
  // Its first measurement puts a just pushed card in its place.
  heights["a1"] = 60;
  EXPECT_EQ(NoticeStack::measured_indices(notices, heights), (std::vector<std::size_t>{0, 1, 2, 3}));
  // A leaving card keeps its height but no place.
  notices[2].exit_started = core::now();
  EXPECT_EQ(NoticeStack::measured_indices(notices, heights), (std::vector<std::size_t>{0, 1, 3}));
  EXPECT_TRUE(NoticeStack::measured_indices(notices, {}).empty());
  // Each laid-out card stacks its measured height and its border above and below, in place order.
  const std::vector<std::size_t> places{0, 1, 3};
  EXPECT_EQ(NoticeStack::stacked_heights(notices, places, heights), (std::vector<float>{92, 62, 82}));
}

}  // namespace

}  // namespace pile_test
