/*
 * Checks the words and ranks that tell what an agent is doing: its name, its status phrase, its
 * place in a queue and its done mark. The same facts are tested at several levels, first as plain
 * values, then through conversation records and last through a pane that refers to a conversation.
 * At each level a fixed order of precedence picks one state when several apply. Times are measured
 * against one fixed instant, so no result depends on the clock.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "views/model/agent_status/agent_status.hpp"
#include "views/model/agents/agent_tools.hpp"

namespace {

namespace as = state::agent_status;
using records::AgentActivity;
using records::AgentWaiting;
using records::WaitingKind;

// The present moment in milliseconds for each test here. The functions take it as an argument and
// do not read the clock themselves.
constexpr std::int64_t kNow = 1'700'000'000'000;

// The wait is given by its age, which is turned into a start time before kNow. A negative age
// therefore means a start in the future.
AgentWaiting wait(WaitingKind kind, std::int64_t ms_ago, std::optional<std::uint32_t> position = {},
                  std::string command = "make -j8 'all'") {
  return AgentWaiting{kind, std::move(command), position, kNow - ms_ago};
}

// A key is split into tool id, display name and seat name. Only a key without a colon gets "Active
// seat": "claude:" has a colon with nothing after it, so its seat name is empty. Later colons
// belong to the seat, as in a:b:c, and an unknown id serves as its own display name.
TEST(AgentStatus, SeatKeysSplitAtTheFirstColonAndNameTheTool) {
  struct Case {
    std::string key;
    state::AgentSeat seat;
  };
  const Case cases[] = {
      {"codex:work", {"codex", "Codex", "work"}},
      {"gemini", {"gemini", "Gemini CLI", "Active seat"}},
      {"foo:bar", {"foo", "foo", "bar"}},
      {":x", {"", "", "x"}},
      {"a:b:c", {"a", "a", "b:c"}},
      {"claude:", {"claude", "Claude Code", ""}},
      {"Claude", {"Claude", "Claude", "Active seat"}},  // exact ids only
  };
  for (const auto& c : cases) EXPECT_EQ(state::parse_agent_seat(c.key), c.seat) << c.key;
}

TEST(AgentStatus, TheSeatIsNamedByTheAccountsEmailElseItsNameElseTheSeatKey) {
  using Opt = std::optional<std::string>;
  struct Case {
    std::optional<records::Account> account;
    std::string label;
  };
  // An empty e-mail or name counts as missing and the next choice is tried, down to the seat key,
  // which is there even without an account.
  const std::vector<Case> cases = {
      {std::nullopt, "claude:work"},
      {records::Account{Opt("dev@acme.example"), Opt("Dana"), std::nullopt}, "dev@acme.example"},
      {records::Account{Opt(""), Opt("Dana"), std::nullopt}, "Dana"},
      {records::Account{std::nullopt, Opt(""), std::nullopt}, "claude:work"},
  };
  for (const auto& c : cases) {
    records::AgentContext context;
    context.seat = "claude:work";
    context.account = c.account;
    EXPECT_EQ(records::AgentContext::seat_label(context), c.label) << c.label;
  }
}

// The seat wins over the tool whenever it is set, even if it is the empty string, and then the
// label is empty too. That differs from the account names above, where an empty text is passed
// over.
TEST(AgentStatus, NameLabelsComeFromTheSeatElseTheTool) {
  using O = std::optional<std::string_view>;
  struct Case {
    O seat, tool;
    std::string label;
  };
  // A key with a colon is shown in full after the display name so that two seats of one tool can
  // be told apart; a bare tool id needs only the name.
  const Case cases[] = {
      {"claude", {}, "Claude Code"},
      {{}, "gemini", "Gemini CLI"},
      {{}, {}, "Agent"},
      {"kimi:home", {}, "Kimi \u00b7 kimi:home"},
      {"kimi:home", "codex", "Kimi \u00b7 kimi:home"},
      {{}, "codex:work", "Codex \u00b7 codex:work"},
      {"claude", "codex:work", "Claude Code"},
      {"foo", {}, "foo"},
      {"", "codex", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(as::make_name_label(c.seat, c.tool), c.label)
        << c.seat.value_or("-") << " / " << c.tool.value_or("-");
}

// The order is ended, lost, stopped, working or blocked, waiting for a slot, done but not seen,
// and idle. Several cases set facts that contradict each other to prove which one wins.
TEST(AgentStatus, StatusPhraseTakesTheFirstStateThatApplies) {
  const std::string eighty(80, 'x');
  // 78 letters, a blank and two more letters make 81 characters. Shortening keeps 79 to leave room
  // for the ellipsis, and the blank at the end of those is removed, so 78 letters remain before
  // it.
  std::string eighty_one = std::string(78, 'y') + " zz";  // the cut lands after a blank
  struct Case {
    std::string name;
    as::AgentStatusFacts s;
    std::string phrase;
  };
  // Starts from default facts and lets the case change only what it is about; the default activity
  // is idle.
  auto snap = [](auto&& edit) {
    as::AgentStatusFacts s;
    edit(s);
    return s;
  };
  // An exit code is added only when there is one, and -1 is printed like any other. An action of
  // white space alone counts as none. A queued wait without a position is worded as the first in
  // line, and a wait of kind Other does not hide the done mark.
  const Case cases[] = {
      {"ended and lost", snap([](auto& s) { s.ended = records::ConversationEnded{1, {}}; s.lost = true; }), "Ended"},
      {"ended with -1", snap([](auto& s) { s.ended = records::ConversationEnded{1, -1}; s.stopped = true; }), "Ended (exit -1)"},
      {"lost and stopped", snap([](auto& s) { s.lost = true; s.stopped = true; s.activity = AgentActivity::Working; }),
       "Lost: it stopped reporting"},
      {"stopped", snap([](auto& s) { s.stopped = true; s.activity = AgentActivity::Blocked; }), "Stopped"},
      {"working, blank action", snap([](auto& s) { s.activity = AgentActivity::Working; s.last_action = " \n\t "; }),
       "Working"},
      {"working, two lines", snap([](auto& s) { s.activity = AgentActivity::Working; s.last_action = "  Bash:\n  make  "; }),
       "Working: Bash: make"},
      {"working, 80 chars", snap([&](auto& s) { s.activity = AgentActivity::Working; s.last_action = eighty; }),
       "Working: " + eighty},
      {"working, 81 chars", snap([&](auto& s) { s.activity = AgentActivity::Working; s.last_action = eighty_one; }),
       "Working: " + std::string(78, 'y') + "\u2026"},
      {"blocked while queued", snap([](auto& s) { s.activity = AgentActivity::Blocked; s.waiting = wait(WaitingKind::Queued, 0); }),
       "Needs you"},
      {"queued 61 s, 2nd", snap([](auto& s) { s.waiting = wait(WaitingKind::Queued, 61'000, 2); s.done_not_seen = true; }),
       "Waiting for a build slot: make -j8 'all' (2nd in line, 1 min)"},
      {"queued, no position", snap([](auto& s) { s.waiting = wait(WaitingKind::Queued, 5'000); }),
       "Waiting for a build slot: make -j8 'all' (1st in line, 5s)"},
      {"other wait, done", snap([](auto& s) { s.waiting = wait(WaitingKind::Other, 0); s.done_not_seen = true; }),
       "Done, not seen yet"},
      {"idle", as::AgentStatusFacts{}, "Idle"},
  };
  for (const auto& c : cases) EXPECT_EQ(as::describe_phrase(c.s, kNow), c.phrase) << c.name;
}

// Elapsed time is rounded to the nearest second and then cut down to whole minutes. So 59,400 ms
// is 59s, 59,500 ms is already 60 seconds and reads "1 min", and 3,599 seconds read "59 min".
// 96,000,000 ms are 26 hours and 2,400 seconds, hence "26h 40 min", with no unit above the hour.
TEST(AgentStatus, WaitingPhraseWordsTheElapsedTimeAndThePlaceInLine) {
  struct Case {
    AgentWaiting w;
    std::string phrase;
  };
  // Both beginnings end with the open bracket, so each case spells out only the place and the
  // time.
  const std::string q = "Waiting for a build slot: make -j8 'all' (";
  const std::string b = "Running in background: make -j8 'all' (";
  // The smallest possible start time would overflow the subtraction from now; the elapsed time
  // stops at the largest 64-bit value instead, which gives the hours shown. A start in the future
  // counts as zero seconds. For the place in line, 11, 12, 13 and 111 take "th" while 21 takes
  // "st": the last two digits have to be looked at before the last one.
  const Case cases[] = {
      {wait(WaitingKind::Background, 59'400), b + "59s)"},
      {wait(WaitingKind::Background, 59'500), b + "1 min)"},
      {wait(WaitingKind::Background, 3'599'000), b + "59 min)"},
      {wait(WaitingKind::Background, 3'600'000), b + "1h)"},
      {wait(WaitingKind::Background, 3'660'000), b + "1h 1 min)"},
      {wait(WaitingKind::Background, 96'000'000), b + "26h 40 min)"},
      {wait(WaitingKind::Other, -5'000), b + "0s)"},  // started in the future
      {AgentWaiting{WaitingKind::Background, "x", {}, std::numeric_limits<std::int64_t>::min()}, "Running in background: x (2562047788015h 12 min)"},
      {wait(WaitingKind::Queued, 0, 3), q + "3rd in line, 0s)"},
      {wait(WaitingKind::Queued, 0, 4), q + "4th in line, 0s)"},
      {wait(WaitingKind::Queued, 0, 11), q + "11th in line, 0s)"},
      {wait(WaitingKind::Queued, 0, 12), q + "12th in line, 0s)"},
      {wait(WaitingKind::Queued, 0, 13), q + "13th in line, 0s)"},
      {wait(WaitingKind::Queued, 0, 21), q + "21st in line, 0s)"},
      {wait(WaitingKind::Queued, 0, 100), q + "100th in line, 0s)"},
      {wait(WaitingKind::Queued, 0, 111), q + "111th in line, 0s)"},
      {wait(WaitingKind::Queued, 0, 0), q + "0th in line, 0s)"},
  };
  for (const auto& c : cases) EXPECT_EQ(as::describe_waiting(c.w, kNow), c.phrase);
}

TEST(AgentStatus, ActivityTextIsOneLineOfAtMostEightyCharacters) {
  std::string wide;
  for (int i = 0; i < 81; ++i) wide += "\u00e9";  // two bytes each: counted as characters
  // A run of white space becomes one blank and the ends are trimmed, with the em space and the
  // no-break space treated like the ASCII ones. A line break therefore cannot split the status
  // line.
  EXPECT_EQ(as::shorten_activity_text("\u2003 Read:\r\n\u00a0src/main.cpp \n"), "Read: src/main.cpp");
  // 81 characters are one too many: 79 are kept and the ellipsis is the 80th. Counting bytes would
  // have cut this text at about half that length.
  EXPECT_EQ(as::shorten_activity_text(wide), [] {
    std::string s;
    for (int i = 0; i < 79; ++i) s += "\u00e9";
    return s + "\u2026";
  }());
  EXPECT_EQ(as::shorten_activity_text(""), "");
}

// The arguments are the numbers that need you, work, are idle and are done, and the parts keep
// that order. The verb changes with the number, and when nothing is left to count the text is
// empty instead of "0".
TEST(AgentStatus, CountsJoinTheNonZeroParts) {
  EXPECT_EQ(as::summarize_counts(1, 0, 0, 0), "1 needs you");
  EXPECT_EQ(as::summarize_counts(2, 1, 0, 3), "2 need you \u00b7 1 working \u00b7 3 done");
  EXPECT_EQ(as::summarize_counts(0, 0, 4, 0), "4 idle");
  EXPECT_EQ(as::summarize_counts(0, 0, 0, 0), "");
}

// One record is changed step by step, and each expectation depends on what the earlier steps left
// in it, so the order of the blocks matters.
TEST(AgentStatus, ConversationsAreDescribedFromTheirRecord) {
  records::ConversationSummary c;
  c.seat = "codex:work";
  c.terminal_open = true;
  c.steps = {{"plan", true, false}, {"build", true, false}};
  EXPECT_EQ(records::ConversationSummary::describe_status(c, std::nullopt, kNow), (as::AgentStatusLabel{"Codex \u00b7 codex:work", "Done, not seen yet", std::nullopt}));

  // Finished steps are news only until they have been seen; after that the same record is idle.
  c.seen = true;
  EXPECT_EQ(records::ConversationSummary::describe_status(c, std::nullopt, kNow).phrase, "Idle");

  // The done mark is brought back first, so the next check shows that a background wait goes
  // before it.
  c.seen = false;
  c.waiting = wait(WaitingKind::Background, 2'000);
  EXPECT_EQ(records::ConversationSummary::describe_status(c, std::nullopt, kNow).phrase, "Running in background: make -j8 'all' (2s)");

  c.waiting = wait(WaitingKind::Other, 2'000);  // counts as no wait: done again
  EXPECT_EQ(records::ConversationSummary::describe_status(c, std::nullopt, kNow).phrase, "Done, not seen yet");

  // A closed terminal outranks the finished steps, which are still marked as not seen.
  c.terminal_open = false;
  EXPECT_EQ(records::ConversationSummary::describe_status(c, std::nullopt, kNow).phrase, "Stopped");
  // The end outranks the closed terminal. An exit code of 0 is printed, unlike a missing one,
  // which leaves just "Ended".
  c.ended = records::ConversationEnded{kNow, 0};
  EXPECT_EQ(records::ConversationSummary::describe_status(c, std::nullopt, kNow).phrase, "Ended (exit 0)");

  // Only a call with neither seat nor tool is worded "Agent"; the host's empty seat stays empty.
  c.seat.clear();
  EXPECT_EQ(records::ConversationSummary::describe_status(c, std::nullopt, kNow).name, "");
  EXPECT_EQ(as::describe_row(std::nullopt, std::nullopt, {}, kNow).name, "Agent");
}

TEST(AgentStatus, ShortNamesStopAtTheFirstColon) {
  struct Case {
    const char* name;
    const char* want;
  };
  const Case cases[] = {
      {"Claude Code \u00b7 claude:work", "Claude Code \u00b7 claude"},
      {"Codex", "Codex"},
      {"a:b:c", "a"},
      {":lead", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(as::AgentStatusLabel::short_name({c.name, "Idle", std::nullopt}), c.want) << c.name;
}

// Every view classifies an agent the same way: the waiting marks and the done mark only while idle,
// and a wait of kind "other" is no wait.
TEST(AgentStatus, ConversationsClassifyIntoOneRowState) {
  using State = as::AgentRowState;
  struct Case {
    const char* name;
    AgentActivity activity;
    std::optional<WaitingKind> waiting;
    std::vector<bool> steps;
    bool seen;
    State want;
  };
  // Done needs at least one step, each of them finished, and a conversation not yet seen; an empty
  // list of steps is idle. Activity is looked at first, so a working agent stays Working even with
  // finished steps or a queued wait.
  const Case cases[] = {
      {"working with every step done", AgentActivity::Working, {}, {true, true}, false, State::Working},
      {"idle, all done, unseen", AgentActivity::Idle, {}, {true, true}, false, State::Done},
      {"idle, all done, seen", AgentActivity::Idle, {}, {true}, true, State::Idle},
      {"idle without steps", AgentActivity::Idle, {}, {}, false, State::Idle},
      {"idle, a step open", AgentActivity::Idle, {}, {true, false}, false, State::Idle},
      {"queued", AgentActivity::Idle, WaitingKind::Queued, {true}, false, State::Queued},
      {"background", AgentActivity::Idle, WaitingKind::Background, {}, false, State::Background},
      {"other waiting, done", AgentActivity::Idle, WaitingKind::Other, {true}, false, State::Done},
      {"other waiting", AgentActivity::Blocked, WaitingKind::Other, {}, false, State::NeedsYou},
      {"queued but working", AgentActivity::Working, WaitingKind::Queued, {}, false, State::Working},
  };
  for (const auto& k : cases) {
    records::ConversationSummary c;
    c.activity = k.activity;
    // The wait is set only when the case names a kind, since having no wait and having one of kind
    // Other are separate inputs.
    if (k.waiting) c.waiting = wait(*k.waiting, 0);
    for (bool done : k.steps) c.steps.push_back(records::ConversationStep{"", done, false});
    c.seen = k.seen;
    EXPECT_EQ(as::classify(c), k.want) << k.name;
    // The separate done check has to agree with the classification in both directions, or two
    // views could show the same conversation differently.
    EXPECT_EQ(as::is_done_unseen(c), k.want == State::Done) << k.name;
  }
}

// A pane's done mark is its conversation's, found by the exact id.
TEST(AgentStatus, APaneIsDoneUnseenThroughItsConversation) {
  records::ConversationSummary done;
  done.id = "c1";
  done.activity = AgentActivity::Idle;
  done.steps = {{"A", true, false}, {"B", true, false}, {"C", true, false}};
  // The second record is a copy that differs in its id and its seen flag, so a different answer
  // for c1 and c2 can only come from those.
  records::ConversationSummary seen = done;
  seen.id = "c2";
  seen.seen = true;
  const std::vector<records::ConversationSummary> list{done, seen};
  struct Case {
    const char* name;
    std::optional<std::string> conversation;
    bool want;
  };
  // A pane without a conversation, or with an id that is not in the list, is simply not done. The
  // comparison is case-sensitive, so C1 does not find c1.
  const Case cases[] = {
      {"no conversation", std::nullopt, false},
      {"done, not seen", "c1", true},
      {"done and seen", "c2", false},
      {"not listed", "c3", false},
      {"another case", "C1", false},
  };
  for (const auto& k : cases) {
    records::PaneSummary pane;
    pane.conversation_id = k.conversation;
    EXPECT_EQ(records::PaneSummary::is_done_unseen(pane, list), k.want) << k.name;
  }
}

// The status orders name the live activities by the same ranks both ways.
TEST(AgentStatus, LiveRanksRoundTrip) {
  // Going from activity to rank and back loses nothing for these three activities.
  for (auto a : {AgentActivity::Blocked, AgentActivity::Working, AgentActivity::Idle})
    EXPECT_EQ(as::rank_activity(as::live_rank(a)), a);
  EXPECT_EQ(as::live_rank(AgentActivity::Blocked), as::StatusRank::Blocked);
  EXPECT_EQ(as::live_rank(AgentActivity::Idle), as::StatusRank::Idle);
  // The other way is not one to one: NotRunning has no activity of its own and is read as Idle,
  // whose own rank is a different one. A rank that has been turned into an activity can therefore
  // not always be recovered.
  EXPECT_EQ(as::rank_activity(as::StatusRank::NotRunning), AgentActivity::Idle);
}

}  // namespace
