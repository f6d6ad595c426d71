// A click on a system notification or one of its buttons: an answer to the waiting agent when the
// button is exactly "allow" or "deny" and everything it needs is known, else the window comes
// forward with the tag remembered.
#include <gtest/gtest.h>

#include "../views/view_harness.hpp"  // NOLINT: the views harness is shared by folder
#include "views/host_session.hpp"
#include "views/common/notifications.hpp"

namespace {

using views::notifications::Notifications;
using views::notifications::PendingAnswer;

// One blocked conversation, c1, whose only message carries the permission perm-1, still pending.
// The pending entry in the test below names the same two ids, so an answer it sends matches
// something the host holds.
constexpr const char* kHost = R"({
  "conversations": [{"id": "c1", "seat": "claude:default", "agentSessionId": "s1", "mode": "chat", "spaceId": "web",
                     "title": "Push", "activity": "blocked", "steps": [], "terminalOpen": false, "lastActivityAt": 1}],
  "conversation-state": {"c1": {"chat": {"seq": 1, "pending": ["perm-1"], "messages": [
    {"id": "m1", "conversationId": "c1", "seq": 1, "role": "assistant", "createdAt": 1,
     "parts": [{"kind": "permission", "id": "perm-1", "tool": "Bash", "input": {"command": "git push"}, "status": "pending"}]}]}}}
})";

// Each row gets its own harness, so neither the remembered tag nor the count of requests leaks
// from one row into the next.
TEST(NotificationActivation, OnlyAnExactAnswerButtonWithEverythingKnownAnswersTheAgent) {
  struct Case {
    const char* name;
    const char* tag;
    std::optional<std::string> action;
    bool with_request;
    bool with_connection;
    bool answered;
    std::optional<std::string> activated;
  };
  const Case cases[] = {
      {"deny answers", "n1", "deny", true, true, true, std::nullopt},
      {"allow answers", "n1", "allow", true, true, true, std::nullopt},
      {"a plain click", "n1", std::nullopt, true, true, false, "n1"},
      {"letter case differs", "n1", "Allow", true, true, false, "n1"},
      {"another button", "n1", "open", true, true, false, "n1"},
      {"no connection yet", "n1", "allow", true, false, false, "n1"},
      {"an informing notification", "n1", "allow", false, true, false, "n1"},
      {"a tag no longer shown", "gone", "allow", true, true, false, std::nullopt},
  };
  for (const auto& c : cases) {
    views_test::ViewHarness h;
    ASSERT_TRUE(h.host.seed(kHost));
    auto& n = Notifications::ensure_global(h.app());
    // A tag left from before tells three outcomes apart: an answer keeps "earlier", a click that
    // brings the window forward replaces it with "n1", and a click on a tag without an entry,
    // "gone", clears it.
    n.activated_tag = "earlier";
    // An entry without a request id stands for a notification that only informs: even "allow" has
    // nothing to answer there, so it counts as a plain click.
    n.pending["n1"] = PendingAnswer{"c1", c.with_request ? std::optional<std::string>("perm-1") : std::nullopt};
    if (c.with_connection) n.connection = views::host_api(h.app());
    // The result says at once whether the click was taken as an answer; the POST itself goes out
    // later, which is why the branch below has to wait for it.
    EXPECT_EQ(Notifications::respond_to_activation(h.app(), c.tag, c.action), c.answered) << c.name;
    if (c.answered) {
      ASSERT_TRUE(h.run_until([&] { return h.requests_to("POST /api/conversations/c1/chat/answers") == 1; })) << c.name;
      const auto seen = h.host.seen_requests();
      // The button's text goes into the body unchanged as the behavior, so "deny" gives
      // {"requestId":"perm-1","behavior":"deny"}.
      EXPECT_EQ(seen.back().body, std::string(R"({"requestId":"perm-1","behavior":")") + *c.action + "\"}") << c.name;
      EXPECT_EQ(Notifications::ensure_global(h.app()).activated_tag, "earlier") << c.name << ": an answer leaves the tag";
    } else {
      // Pending work runs out first, since a count of zero taken at once would also pass if a
      // request were still on its way.
      h.run_until_idle();
      EXPECT_EQ(h.requests_to("POST /api/conversations/c1/chat/answers"), 0u) << c.name;
      EXPECT_EQ(Notifications::ensure_global(h.app()).activated_tag, c.activated) << c.name;
    }
    EXPECT_TRUE(Notifications::ensure_global(h.app()).pending.contains("n1")) << c.name << ": the entry stays until withdrawn";
  }
}

// Muted agents are held as a set of ids, so one unmute undoes any number of mutes, and unmuting c2
// must neither add it nor disturb c1.
TEST(NotificationActivation, MutingTwiceKeepsOneEntryAndUnmutingAnUnmutedAgentChangesNothing) {
  views_test::ViewHarness h;
  Notifications::set_agent_muted(h.app(), "c1", true);
  Notifications::set_agent_muted(h.app(), "c1", true);
  Notifications::set_agent_muted(h.app(), "c2", false);
  EXPECT_EQ(Notifications::ensure_global(h.app()).muted_agents, (std::set<std::string>{"c1"}));
  Notifications::set_agent_muted(h.app(), "c1", false);
  EXPECT_TRUE(Notifications::ensure_global(h.app()).muted_agents.empty());
}

}  // namespace
