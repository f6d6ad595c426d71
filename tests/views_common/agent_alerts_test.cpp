// Which agent changes call for an alert sound, and when the sound settings let one play.
#include <gtest/gtest.h>

#include <vector>

#include "views/common/sounds/agent_alerts.hpp"
#include "views/root/vasdel_app.hpp"

namespace agent_alerts_test {

namespace {

using namespace views::sounds;
constexpr auto kIdle = records::AgentActivity::Idle;
constexpr auto kWorking = records::AgentActivity::Working;
constexpr auto kBlocked = records::AgentActivity::Blocked;

// Builds an entry always named "api", so two of them count as the same agent at two checks and
// only the finish time, the lost flag and the activity differ.
AttentionEntry agent(std::optional<std::int64_t> finished_at, bool lost, records::AgentActivity activity) {
  return {"api", finished_at, lost, activity};
}

// Each row compares one agent's earlier and present entries. Becoming lost or blocked asks for the
// user, and this wins over a finish seen in the same step, as in the first row. A moved finish
// time counts only while the agent is idle, so 5 to 9 while working gives nothing.
TEST(AgentAlerts, ChangesBetweenTwoChecks) {
  struct Case {
    const char* what;
    AttentionEntry before, now;
    std::optional<SoundEvent> alert;
  };
  const Case cases[] = {
      {"starts waiting and changes status at once", agent(5, false, kWorking), agent(5, true, kIdle), SoundEvent::NeedsYou},
      {"still waiting", agent(5, true, kBlocked), agent(5, true, kBlocked), std::nullopt},
      {"idle, time unmoved", agent(5, false, kIdle), agent(5, false, kIdle), std::nullopt},
      {"idle, time moved", agent(5, false, kIdle), agent(6, false, kIdle), SoundEvent::Finished},
      {"idle, time was absent", agent(std::nullopt, false, kIdle), agent(1, false, kIdle), SoundEvent::Finished},
      {"idle, time now absent", agent(5, false, kIdle), agent(std::nullopt, false, kIdle), std::nullopt},
      {"working, time moved", agent(5, false, kWorking), agent(9, false, kWorking), std::nullopt},
      {"stops working", agent(5, false, kWorking), agent(5, false, kIdle), SoundEvent::Finished},
      {"starts working", agent(5, false, kIdle), agent(5, false, kWorking), std::nullopt},
      {"starts asking for the user", agent(5, false, kWorking), agent(5, false, kBlocked), SoundEvent::NeedsYou},
  };
  for (const auto& c : cases) {
    // Another agent stands first in the previous list, so the entry to compare has to be found by
    // name and not by position.
    const std::vector<AttentionEntry> previous = {{"web", 0, false, kWorking}, c.before};
    const auto got = agent_alert_for(c.now, previous);
    // This must stop the test on a mismatch, because the comparison below reads the expected alert
    // whenever one was given.
    ASSERT_EQ(got.has_value(), c.alert.has_value()) << c.what;
    if (got) {
      EXPECT_EQ(*got, (AgentAlert{"api", *c.alert})) << c.what;
    }
  }
  // An agent the previous check did not see, or saw under another name's bytes, gives nothing.
  EXPECT_FALSE(agent_alert_for({"API", 9, true, kBlocked}, std::vector<AttentionEntry>{agent(0, false, kIdle)}));
  // With an empty previous list even a lost and blocked agent is silent, as there is no earlier
  // state it could have changed from.
  EXPECT_FALSE(agent_alert_for(agent(9, true, kBlocked), {}));
}

TEST(AgentAlerts, SettingsAndWindow) {
  // Times of day are minutes since midnight, so 23:30 is 1410 and 8:00 is 480.
  const auto at = [](int h, int m) { return h * 60 + m; };
  records::SoundPrefs quiet;
  quiet.when = records::NotifyWhen::Always;
  // The start is later than the end, so the quiet hours run over midnight. The start belongs to
  // them and the end does not: 22:00 (1320) is refused, while 21:59 (1319) and 8:00 (480) are
  // allowed.
  quiet.quiet = {true, "22:00", "08:00"};
  const AgentAlert finished{"api", SoundEvent::Finished};
  for (const auto& [minute, allowed] : std::vector<std::pair<int, bool>>{
           {at(23, 30), false}, {at(7, 59), false}, {at(8, 0), true}, {at(21, 59), true}, {at(22, 0), false}})
    EXPECT_EQ(alert_allowed(quiet, {true, minute, {}}, finished), allowed) << minute;
  // Equal start and end make an empty range and not a whole day, so even 8:00 itself may sound.
  quiet.quiet = {true, "08:00", "08:00"};
  EXPECT_TRUE(alert_allowed(quiet, {true, at(8, 0), {}}, finished));
  // A start that can't be read as a time turns the range off; 8:30 is allowed although it lies
  // before the readable end.
  quiet.quiet = {true, "8 o'clock", "09:00"};
  EXPECT_TRUE(alert_allowed(quiet, {true, at(8, 30), {}}, finished));
  // With the start before the end the range stays within one day, and noon (720) falls between 540
  // and 1020.
  quiet.quiet = {true, "09:00", "17:00"};
  EXPECT_FALSE(alert_allowed(quiet, {true, at(12, 0), {}}, finished));
  quiet.quiet.on = false;
  EXPECT_TRUE(alert_allowed(quiet, {true, at(12, 0), {}}, finished));

  // Fresh settings, so the quiet hours set above play no part in the checks that follow.
  records::SoundPrefs prefs;
  prefs.muted = true;
  EXPECT_FALSE(alert_allowed(prefs, {false, 0, {}}, finished));
  prefs.muted = false;
  // Each kind of alert has its own switch: turning off the finished sound leaves the one for an
  // agent that needs the user.
  prefs.finished.on = false;
  EXPECT_FALSE(alert_allowed(prefs, {false, 0, {}}, finished));
  EXPECT_TRUE(alert_allowed(prefs, {false, 0, {}}, {"api", SoundEvent::NeedsYou}));
  // Switched back on because the table below uses the finished alert, which would otherwise be
  // refused in each row.
  prefs.finished.on = true;

  struct When {
    records::NotifyWhen when;
    bool focused, shown, allowed;
  };
  // Unfocused looks at the window's focus alone. NotOnScreen refuses only when the window has
  // focus and the agent is on screen in it, so an agent shown in a window without focus still
  // sounds.
  const When table[] = {
      {records::NotifyWhen::Always, true, true, true},
      {records::NotifyWhen::Unfocused, true, false, false},
      {records::NotifyWhen::Unfocused, false, true, true},
      {records::NotifyWhen::NotOnScreen, false, true, true},
      {records::NotifyWhen::NotOnScreen, true, true, false},
      {records::NotifyWhen::NotOnScreen, true, false, true},
  };
  for (const auto& w : table) {
    prefs.when = w.when;
    AlertWindowState window{w.focused, 0, {}};
    if (w.shown) window.on_screen.insert("api");
    EXPECT_EQ(alert_allowed(prefs, window, finished), w.allowed)
        << static_cast<int>(w.when) << " " << w.focused << " " << w.shown;
  }
}

// The check the window runs after each sidebar change: entries from the host's records, alerts
// against the previous check, one sound for all of them.
TEST(AgentAlerts, OneCheckOfTheListedAgents) {
  using namespace std::chrono_literals;
  // A set lost_at becomes the lost flag and its time is dropped. The conversation done sets no
  // activity and so shows the default, idle.
  records::ConversationSummary lost, done;
  lost.id = "c-lost";
  lost.lost_at = 7;
  lost.activity = records::AgentActivity::Working;
  done.id = "c-done";
  done.finished_at = 42;
  records::ShellAgent shell;
  shell.pane_id = "p-1";
  shell.activity = records::AgentActivity::Blocked;
  shell.tab_id = "t1";
  const std::vector<records::ConversationSummary> conversations{lost, done};
  const std::vector<records::ShellAgent> shells{shell};
  // Conversations come first and shells after them, each in its given order. A shell is named by
  // its pane id, not its tab id, and here has neither a finish time nor the lost flag.
  EXPECT_EQ(views::VasdelApp::build_status_snapshot(conversations, shells),
            (std::vector<AttentionEntry>{{"c-lost", std::nullopt, true, kWorking}, {"c-done", 42, false, kIdle},
                                             {"p-1", std::nullopt, false, kBlocked}}));

  // Listed in another order than the present check: the alerts must still pair up by name and come
  // out in the order of the present entries. The finish time of c-done moves from 40 to 42.
  const std::vector<AttentionEntry> before{{"c-done", 40, false, kIdle}, {"p-1", std::nullopt, false, kWorking},
                                               {"c-lost", std::nullopt, false, kWorking}};
  const auto now = views::VasdelApp::build_status_snapshot(conversations, shells);
  // No previous check at all is different from a list with changes: the first check only gives a
  // starting point and raises nothing.
  EXPECT_TRUE(agent_alerts_since(now, std::nullopt, {}).empty());
  EXPECT_EQ(agent_alerts_since(now, before, {}),
            (std::vector<AgentAlert>{{"c-lost", SoundEvent::NeedsYou}, {"c-done", SoundEvent::Finished},
                                     {"p-1", SoundEvent::NeedsYou}}));
  // The last argument names the muted agents, which are left out before any sound is chosen.
  EXPECT_EQ(agent_alerts_since(now, before, {"c-lost", "p-1"}),
            (std::vector<AgentAlert>{{"c-done", SoundEvent::Finished}}));
  // Of two previous entries with one name, the first is the one compared.
  std::vector<AttentionEntry> twice = before;
  // The entry put in front already has 42, the present finish time, so c-done has not changed.
  // Reading the later one with 40 would raise a finished alert.
  twice.insert(twice.begin(), {"c-done", 42, false, kIdle});
  EXPECT_EQ(agent_alerts_since(now, twice, {"c-lost", "p-1"}), std::vector<AgentAlert>{});

  // One fixed instant serves as the present in all rows, so the gaps to the last sound are exact
  // and don't depend on how fast the test runs.
  const core::Instant t = core::now();
  records::SoundPrefs prefs;
  prefs.when = records::NotifyWhen::NotOnScreen;
  const std::vector<AgentAlert> both{{"c-done", SoundEvent::Finished}, {"p-1", SoundEvent::NeedsYou}};
  const AlertWindowState away{false, 600, {}};
  // The window has focus and shows p-1, so under NotOnScreen only c-done may still sound.
  AlertWindowState shown{true, 600, {"p-1"}};
  struct Case {
    const char* what;
    AlertWindowState window;
    std::optional<core::Instant> last;
    std::optional<SoundEvent> sound;
  };
  // The finished alert stands first in the list, yet needs-you is chosen, so the kind decides and
  // not the order. Alerts the settings refuse are dropped before that choice, which leaves the
  // finished sound in the second row. The pause after a sound ends at exactly 2 s: 1.9 s is still
  // silent.
  const Case cases[] = {
      {"needs-you wins", away, std::nullopt, SoundEvent::NeedsYou},
      {"the agent needing you is on screen", shown, std::nullopt, SoundEvent::Finished},
      {"1 s after the last sound", away, t - 1s, std::nullopt},
      {"1.9 s after", away, t - 1900ms, std::nullopt},
      {"2 s after", away, t - 2s, SoundEvent::NeedsYou},
  };
  for (const auto& c : cases) EXPECT_EQ(alert_sound_for(prefs, c.window, both, c.last, t), c.sound) << c.what;
  // Both agents are now on screen in a focused window, so no alert is left to choose from.
  shown.on_screen.insert("c-done");
  EXPECT_EQ(alert_sound_for(prefs, shown, both, std::nullopt, t), std::nullopt);
  // With the stronger kind switched off, the finished alert takes its place instead of the whole
  // check going silent.
  prefs.needs_you.on = false;
  EXPECT_EQ(alert_sound_for(prefs, away, both, std::nullopt, t), SoundEvent::Finished);
  prefs.muted = true;
  EXPECT_EQ(alert_sound_for(prefs, away, both, std::nullopt, t), std::nullopt);
  EXPECT_EQ(alert_sound_for(records::SoundPrefs{}, away, {}, std::nullopt, t), std::nullopt);
}

}  // namespace

}  // namespace agent_alerts_test
