/*
 * Follows agent news through fixed cases, from host records to what the user is shown. Records
 * become watches, detect_events compares them with the memory of the previous pass and returns
 * events, withdrawn tags and the next memory, and route_events turns events into cards or
 * notifications. Small builders fill in just the fields a case needs, and tables of cases name the
 * failing row through SCOPED_TRACE. Two tests switch the process-wide app mode to Studio and back
 * to Dev, because titles depend on it and the other expectations use the Dev wording.
 */
#include <gtest/gtest.h>

#include "state/page_prefs.hpp"
#include "views/common/notifications.hpp"
#include "views/notices/detail/rules.hpp"

namespace rules_test {

namespace {

using namespace views::notifications;
using records::AgentActivity;

// Every call without a seq gets 1, so two blocked passes built this way count as the same wait; a
// case about a renewed request must pass different values.
AgentWatch conv(std::string id, AgentActivity activity, std::uint64_t seq = 1) {
  AgentWatch a;
  a.has_seq = true;
  a.seq = seq;
  a.agent_id = std::move(id);
  a.name = "Fix login";
  a.activity = activity;
  return a;
}

// Leaves has_seq alone, so a terminal agent that stays blocked has no number by which a second
// request could be told from the first.
AgentWatch shell(std::string pane, AgentActivity activity) {
  AgentWatch a;
  a.agent_id = std::move(pane);
  a.name = "claude";
  a.detail = "in web";
  a.activity = activity;
  return a;
}

// The number is not read from the url: a caller whose url ends in anything but 12 has to pass it,
// or the expected title will not match.
PullWatch pull(std::string url, PullState state, std::uint32_t number = 12) {
  return PullWatch{std::move(url), "Add dark mode", "c1", number, state};
}

// One name per event in the order raised, repeats included, so a comparison checks count, kind and
// order at once.
std::vector<std::string> kinds(const DetectResult& r) {
  std::vector<std::string> out;
  for (const auto& e : r.events) out.emplace_back(event_kind_name(e.kind));
  return out;
}

// Runs two passes: `before` to make the memory, then `after`.
DetectResult two_passes(std::vector<AgentWatch> before, std::vector<AgentWatch> after) {
  auto first = detect_events(std::nullopt, before, {}, {});
  // Only the second result is returned. The first pass has no memory to compare with, so it serves
  // purely to record the starting state.
  return detect_events(first.memory, after, {}, {});
}

// Each watch here is in a state that would raise an event if it were new to an existing memory, so
// the silence of the first pass comes from the missing memory and that of the second from nothing
// having changed.
TEST(DetectEvents, FirstPassOnlyRecordsAndAStillStateRaisesNothing) {
  std::vector<AgentWatch> blocked{conv("a", AgentActivity::Blocked), conv("b", AgentActivity::Blocked),
                                  shell("p1", AgentActivity::Blocked)};
  auto first = detect_events(std::nullopt, blocked, {pull("https://github.com/o/r/pull/1", PullState::Ready)},
                             {PipelineWatch{"g1", "v1.2", "on_main", "c1"}});
  EXPECT_TRUE(first.events.empty());
  EXPECT_TRUE(first.withdraw.empty());
  EXPECT_EQ(first.memory.agents.size(), 3u);
  auto second = detect_events(first.memory, blocked, {pull("https://github.com/o/r/pull/1", PullState::Ready)},
                              {PipelineWatch{"g1", "v1.2", "on_main", "c1"}});
  EXPECT_TRUE(second.events.empty());
  EXPECT_TRUE(second.withdraw.empty());
}

TEST(DetectEvents, AgentTransitions) {
  // Title and body are compared only when an event was raised, so rows that expect none leave them
  // empty.
  struct Case {
    const char* name;
    AgentWatch before, after;
    std::vector<std::string> kinds;
    std::vector<std::string> withdraw;
    std::string title, body;
  };
  auto seen = conv("a", AgentActivity::Idle);
  seen.seen = true;
  // Idle with something still queued: the turn ended but the agent will go on, so no finished
  // event is expected.
  auto waiting_idle = conv("a", AgentActivity::Idle);
  waiting_idle.waiting = true;
  auto with_action = conv("a", AgentActivity::Idle);
  with_action.detail = "Bash: make test";
  // Seq 5 is chosen for the two still-blocked rows: from 5 to 5 is the same wait and stays silent,
  // from 4 to 5 is a later one and raises again.
  auto permission = conv("a", AgentActivity::Blocked, 5);
  permission.request_id = "r1";
  permission.request_summary = "Run rm -rf build";
  permission.is_permission = true;
  // Differs from the permission in its flag and text alone, so the change of title from "needs
  // permission" to "asks you" can come only from the flag.
  auto question = permission;
  question.is_permission = false;
  question.request_summary = "Which branch?";
  auto unseen_idle = conv("a", AgentActivity::Idle);
  const std::vector<Case> cases{
      {"working to idle", conv("a", AgentActivity::Working), with_action, {"finished"}, {}, "Fix login finished",
       "Bash: make test"},
      {"working to idle without detail", conv("a", AgentActivity::Working), unseen_idle, {"finished"}, {},
       "Fix login finished", "Its turn ended"},
      {"blocked to idle", conv("a", AgentActivity::Blocked), unseen_idle, {"finished"}, {"vasdel:needsYou:a"},
       "Fix login finished", "Its turn ended"},
      {"idle and opened", unseen_idle, seen, {}, {"vasdel:finished:a"}, "", ""},
      {"idle to idle", unseen_idle, unseen_idle, {}, {}, "", ""},
      {"finished but queued", conv("a", AgentActivity::Working), waiting_idle, {}, {}, "", ""},
      {"working to permission", conv("a", AgentActivity::Working), permission, {"needsYou"}, {},
       "Fix login needs permission", "Run rm -rf build"},
      {"working to question", conv("a", AgentActivity::Working), question, {"needsYou"}, {}, "Fix login asks you",
       "Which branch?"},
      {"working to blocked without request", conv("a", AgentActivity::Working), conv("a", AgentActivity::Blocked),
       {"needsYou"}, {}, "Fix login is waiting for you", "Waiting for your answer"},
      {"still blocked, same seq", conv("a", AgentActivity::Blocked, 5), permission, {}, {}, "", ""},
      {"still blocked, later seq", conv("a", AgentActivity::Blocked, 4), permission, {"needsYou"}, {},
       "Fix login needs permission", "Run rm -rf build"},
      {"terminal stays blocked", shell("p", AgentActivity::Blocked), shell("p", AgentActivity::Blocked), {}, {}, "",
       ""},
      {"terminal finishes", shell("p", AgentActivity::Working), shell("p", AgentActivity::Idle), {"finished"}, {},
       "claude finished", "in web"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh pair of passes for each row, so no memory leaks from one case into the next.
    auto r = two_passes({c.before}, {c.after});
    EXPECT_EQ(kinds(r), c.kinds);
    EXPECT_EQ(r.withdraw, c.withdraw);
    // Guards the indexing below. An event that is missing by mistake has already been reported by
    // the comparison of kinds.
    if (!r.events.empty()) {
      EXPECT_EQ(r.events[0].title, c.title);
      EXPECT_EQ(r.events[0].body, c.body);
      EXPECT_EQ(r.events[0].target, c.after.agent_id);
    }
  }
}

TEST(DetectEvents, NewAgentAlreadyBlockedRaisesAndGoneAgentsAreForgotten) {
  // Agent b is unknown to the memory, yet it raises, because a memory exists; on a first pass the
  // same watch would only be recorded. Agent a is not listed any more and so drops out.
  auto r = two_passes({conv("a", AgentActivity::Working)}, {conv("b", AgentActivity::Blocked)});
  EXPECT_EQ(kinds(r), std::vector<std::string>{"needsYou"});
  EXPECT_FALSE(r.memory.agents.contains("a"));
}

TEST(DetectEvents, RequestsAndBatches) {
  const std::string gh = "https://github.com/o/r/pull/12", gl = "https://gitlab.com/o/r/-/merge_requests/7";
  // Starting states for the changes below: a failed pull, a merge request in neither state, one
  // batch to test and one to release.
  auto first = detect_events(std::nullopt, {}, {pull(gh, PullState::Failed), pull(gl, PullState::Other, 7)},
                             {PipelineWatch{"g1", "v1.2", "awaiting_test", "c1"}, PipelineWatch{"g2", "v2", "on_main", {}}});
  // The first pull goes from Failed to Ready, the merge request from Other to Failed, pull 3 is
  // new, pull 4 belongs to no conversation, g1 moves on to on_main and g2 stays where it was.
  auto second = detect_events(first.memory, {},
                              {pull(gh, PullState::Ready), pull(gl, PullState::Failed, 7),
                               pull("https://github.com/o/r/pull/3", PullState::Ready, 3),
                               PullWatch{"https://github.com/o/r/pull/4", "t", std::nullopt, 4, PullState::Ready}},
                              {PipelineWatch{"g1", "v1.2", "on_main", "c1"}, PipelineWatch{"g2", "v2", "on_main", {}}});
  // Three from the pulls and one from g1; the unchanged g2 and the pull without a conversation add
  // nothing. Pulls come before batches, which the indexes below rely on.
  ASSERT_EQ(second.events.size(), 4u);
  EXPECT_EQ(second.events[0].title, "PR #12 is ready");
  EXPECT_EQ(second.events[0].body, "Add dark mode");
  EXPECT_EQ(second.events[0].target, "c1");
  EXPECT_EQ(second.events[1].title, "MR !7 failed its checks");
  EXPECT_EQ(second.events[2].title, "PR #3 is ready");  // seen first on this pass
  EXPECT_EQ(second.events[3].title, "v1.2 is ready to release");
  EXPECT_EQ(second.events[3].body, "The pipeline waits for you");
  // Only states that had a notice are withdrawn. The merge request left Other, which never had
  // one, while g1 loses its old notice although a new one is raised for the same key.
  EXPECT_EQ(second.withdraw, (std::vector<std::string>{"vasdel:checksFailed:" + gh, "vasdel:ownerGate:g1"}));
  EXPECT_FALSE(second.memory.pulls.contains("https://github.com/o/r/pull/4"));  // no agent, not kept

  (void)state::page_prefs::exchange_app_mode(records::AppMode::Studio);
  // Starts again from the first memory, which the second pass was given to read and not to keep,
  // so the same change from Failed to Ready is seen once more. The title is worded inside this
  // call, so the mode must be set before it.
  auto studio = detect_events(first.memory, {}, {pull(gh, PullState::Ready)}, {});
  (void)state::page_prefs::exchange_app_mode(records::AppMode::Dev);
  // Comes after the mode is set back to Dev: an assert that failed earlier would leave the test
  // with Studio still on for those that follow.
  ASSERT_EQ(studio.events.size(), 1u);
  EXPECT_EQ(studio.events[0].title, "Update #12 is ready");
}

TEST(DetectEvents, DraftWithPassingChecksIsNeitherReadyNorFailed) {
  using records::ChecksState;
  using records::PullRequestStatus;
  EXPECT_EQ(pull_state(PullRequestStatus::Draft, ChecksState::Passing), PullState::Other);
  // Failing checks outweigh being a draft, while passing ones do not make a draft ready.
  EXPECT_EQ(pull_state(PullRequestStatus::Draft, ChecksState::Failing), PullState::Failed);
  // No checks at all counts as nothing standing in the way, unlike checks that are still pending.
  EXPECT_EQ(pull_state(PullRequestStatus::Open, std::nullopt), PullState::Ready);
  EXPECT_EQ(pull_state(PullRequestStatus::Open, ChecksState::Pending), PullState::Other);
  // A merged pull is neither, even with failing checks, so it can raise no event and only have an
  // earlier notice withdrawn.
  EXPECT_EQ(pull_state(PullRequestStatus::Merged, ChecksState::Failing), PullState::Other);
}

// What the comparison sees of each host record: a conversation's last action before its summary,
// its pending request, whether it is queued; a terminal agent by its pane, its title or else its
// tool, "In a terminal, tab " and its location.
TEST(DetectEvents, WatchesAreBuiltFromTheHostsRecords) {
  records::ConversationSummary c;
  c.id = "c1";
  c.title = "Fix login";
  // This time becomes the seq, so later activity is what lets a blocked conversation raise again.
  c.last_activity_at = 42;
  c.summary = "Runs the tests";
  c.activity = AgentActivity::Blocked;
  c.seen = true;
  auto w = watch_conversation(c);
  EXPECT_TRUE(w.has_seq);
  EXPECT_EQ(w.seq, 42u);
  EXPECT_EQ(w.agent_id, "c1");
  EXPECT_EQ(w.name, "Fix login");
  // The summary stands in only because no last action is set yet; once there is one, further down,
  // it takes over.
  EXPECT_EQ(w.detail, "Runs the tests");
  EXPECT_FALSE(w.request_id);
  EXPECT_EQ(w.request_summary, "");
  EXPECT_FALSE(w.waiting);
  EXPECT_TRUE(w.seen);
  EXPECT_EQ(w.activity, AgentActivity::Blocked);
  c.last_action = "Bash: make test";
  c.pending_request = records::PendingRequest{"r1", "permission", "Run make"};
  // An empty value is enough, since being queued is told by its presence and not by its content.
  c.waiting = records::AgentWaiting{};
  w = watch_conversation(c);
  EXPECT_EQ(w.detail, "Bash: make test");
  EXPECT_EQ(w.request_id, "r1");
  EXPECT_EQ(w.request_summary, "Run make");
  EXPECT_TRUE(w.is_permission);
  EXPECT_TRUE(w.waiting);
  c.pending_request = records::PendingRequest{"r2", "Permission", "Which one?"};
  EXPECT_FALSE(watch_conversation(c).is_permission);  // the kind compared exactly

  records::ShellAgent a;
  a.pane_id = "p1";
  a.tool = "codex";
  a.location = "web";
  a.activity = AgentActivity::Working;
  auto t = watch_shell_agent(a);
  // Without a seq a terminal agent cannot raise a second needs-you event while it stays blocked.
  EXPECT_FALSE(t.has_seq);
  EXPECT_EQ(t.seq, 0u);
  EXPECT_EQ(t.agent_id, "p1");
  // The tool's name is used because the title is not set yet; setting it below changes the name to
  // "Tidy".
  EXPECT_EQ(t.name, "codex");
  EXPECT_EQ(t.detail, "In a terminal, tab web");
  EXPECT_FALSE(t.request_id);
  a.title = "Tidy";
  EXPECT_EQ(watch_shell_agent(a).name, "Tidy");

  // Conversations first, then terminal agents.
  const std::vector<records::ConversationSummary> cs{c};
  const std::vector<records::ShellAgent> as{a};
  const auto all = build_candidates(cs, as);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].agent_id, "c1");
  EXPECT_EQ(all[1].agent_id, "p1");
}

// The target falls back to the id, which suits agents. For a pull the id is its url, so a test
// that cares passes the conversation as the target.
AgentEvent event(EventKind kind, std::string id, std::optional<std::string> target = std::nullopt) {
  AgentEvent e;
  e.kind = kind;
  // Copied and not moved, because the title and the target below still need the id.
  e.id = id;
  e.title = id + " title";
  e.target = target ? target : std::optional<std::string>(id);
  return e;
}

TEST(MayAnnounce, PreferencesHoldBackAndTheAgentsSets) {
  using Candidate = Notifications::AnnounceCandidate;
  // The state handed to may_announce holds pointers to these sets, so they have to outlive every
  // call in the loops.
  const std::set<std::string> muted{"m"}, shown{"s"};
  struct Case {
    const char* name;
    bool on, kind_switch, suppress, check_shown;
    // Empty means that the news concerns no agent, in which case neither set can hold it back.
    std::optional<std::string_view> subject;
    bool announced;
  };
  const std::vector<Case> cases{
      {"all on, an agent of no set", true, true, false, false, "a", true},
      {"switched off, every kind on", false, true, false, false, "a", false},
      {"its kind off", true, false, false, false, "a", false},
      {"held back", true, true, true, false, "a", false},
      {"no agent passes the sets", true, true, false, true, std::nullopt, true},
      {"muted", true, true, false, false, "m", false},
      {"on screen, not checked", true, true, false, false, "s", true},
      {"on screen, checked", true, true, false, true, "s", false},
  };
  // Runs the 8 rows for each of the 5 kinds, 40 checks in all, so a kind wired to another one's
  // switch shows up.
  for (std::uint8_t kind = 0; kind <= 4; ++kind) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(kind));
      NotifyPrefs prefs;
      prefs.on = c.on;
      // The position in this array is the kind's number, so its order has to follow the numbering
      // that may_announce uses.
      bool* switches[] = {&prefs.needs_you, &prefs.finished, &prefs.pull_ready, &prefs.checks_failed,
                          &prefs.owner_gate};
      *switches[kind] = c.kind_switch;
      const Notifications::AnnounceState state{c.suppress, &muted, c.check_shown, &shown};
      EXPECT_EQ(Notifications::may_announce(prefs, state, Candidate{kind, c.subject}), c.announced);
    }
  }
}

TEST(RouteEvents, CardsOrNotificationsByWindowPreferencesAndScreen) {
  // The last two numbers are what one needs-you event for agent "a" should become; no row expects
  // both a card and a notification.
  struct Case {
    const char* name;
    bool active, cards, needs_you_switch, quiet;
    std::set<std::string> muted, on_screen;
    std::size_t n_cards, n_notifications;
  };
  // Quiet holds back notifications but not cards. Being on screen counts only while the window is
  // active: the same agent still notifies when it is inactive. A kind switched off in an active
  // window gives no card and does not fall back to a notification.
  const std::vector<Case> cases{
      {"active: a card", true, true, true, false, {}, {}, 1, 0},
      {"active, switch off: nothing", true, true, false, false, {}, {}, 0, 0},
      {"inactive: a notification", false, true, true, false, {}, {}, 0, 1},
      {"inactive, quiet: nothing", false, true, true, true, {}, {}, 0, 0},
      {"active, quiet: cards still come", true, true, true, true, {}, {}, 1, 0},
      {"muted: nothing", true, true, true, false, {"a"}, {}, 0, 0},
      {"muted, inactive: nothing", false, true, true, false, {"a"}, {}, 0, 0},
      {"on screen, cards off: nothing", true, false, true, false, {}, {"a"}, 0, 0},
      {"on screen, inactive: notifies", false, false, true, false, {}, {"a"}, 0, 1},
      {"on screen, cards on: nothing", true, true, true, false, {}, {"a"}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NotifyPrefs prefs;
    prefs.cards = c.cards;
    prefs.needs_you = c.needs_you_switch;
    // Filled by position, and the last two are both bool, so swapping active and quiet would
    // compile without complaint.
    RouteContext cx{c.on_screen, c.muted, c.active, c.quiet};
    auto r = route_events({event(EventKind::NeedsYou, "a")}, prefs, cx);
    EXPECT_EQ(r.cards.size(), c.n_cards);
    EXPECT_EQ(r.notifications.size(), c.n_notifications);
    if (c.n_cards) { EXPECT_EQ(r.cards[0], (RouteCard{"a", true})); }
  }
}

TEST(RouteEvents, GroupsAndTheirWording) {
  NotifyPrefs prefs;
  RouteContext inactive;
  // Three needs-you events are the most that stay separate here; the fourth turns them all into
  // one.
  std::vector<AgentEvent> three{event(EventKind::NeedsYou, "a"), event(EventKind::NeedsYou, "b"),
                                event(EventKind::NeedsYou, "c")};
  EXPECT_EQ(route_events(three, prefs, inactive).notifications.size(), 3u);
  auto four = three;
  four.push_back(event(EventKind::NeedsYou, "d"));
  auto grouped = route_events(four, prefs, inactive).notifications;
  ASSERT_EQ(grouped.size(), 1u);
  // The word group takes the place of an id in the tag, because the notification stands for
  // several agents; for the same reason it has no target to open.
  EXPECT_EQ(grouped[0].tag, "vasdel:needsYou:group");
  EXPECT_EQ(grouped[0].title, "4 agents need you");
  // One title per line in the order the events came, made from the "a title" pattern of the event
  // builder.
  EXPECT_EQ(grouped[0].body, "a title\nb title\nc title\nd title");
  EXPECT_FALSE(grouped[0].target);

  std::vector<AgentEvent> pulls{event(EventKind::PullReady, "https://gitlab.com/o/r/-/merge_requests/1", "c1"),
                                event(EventKind::PullReady, "https://github.com/o/r/pull/2", "c2")};
  // Two ready pulls are already joined, where needs-you events stay apart up to three. With one
  // url from each host the wording names both sorts.
  EXPECT_EQ(route_events(pulls, prefs, inactive).notifications.at(0).title, "2 pull & merge requests are ready");
  (void)state::page_prefs::exchange_app_mode(records::AppMode::Studio);
  // The wording is chosen during this call, so the result is kept and the mode set back before
  // anything is checked.
  auto studio = route_events(pulls, prefs, inactive);
  (void)state::page_prefs::exchange_app_mode(records::AppMode::Dev);
  EXPECT_EQ(studio.notifications.at(0).title, "2 updates to review are ready");
  std::vector<AgentEvent> merges{event(EventKind::ChecksFailed, "https://gitlab.com/o/r/-/merge_requests/3", "c1"),
                                 event(EventKind::ChecksFailed, "https://gitlab.com/o/r/-/merge_requests/4", "c2")};
  // Both urls are merge requests, so the title names that sort alone. Using at makes an empty
  // result throw, which gtest reports as a failure, instead of reading past the end.
  EXPECT_EQ(route_events(merges, prefs, inactive).notifications.at(0).title, "2 merge requests failed their checks");

  // Kinds come out in their fixed order, whatever order the events came in.
  auto mixed = route_events({event(EventKind::OwnerGate, "g"), event(EventKind::Finished, "f")}, prefs, inactive);
  // One event of each kind is not grouped, so both tags end in the event's own id.
  ASSERT_EQ(mixed.notifications.size(), 2u);
  EXPECT_EQ(mixed.notifications[0].tag, "vasdel:finished:f");
  EXPECT_EQ(mixed.notifications[1].tag, "vasdel:ownerGate:g");
}

TEST(RouteEvents, OnlyPermissionsCarryARequestToAnswer) {
  auto permission = event(EventKind::NeedsYou, "a");
  permission.request_id = "r1";
  permission.is_permission = true;
  // The copy keeps the request id "r1", so the flag alone decides whether the notification carries
  // it.
  auto question = permission;
  question.is_permission = false;
  EXPECT_EQ(notification_for_event(permission).request_id, "r1");
  EXPECT_FALSE(notification_for_event(question).request_id);
}

}  // namespace

}  // namespace rules_test
