// The test host's faults (`vasdel-test-host --faults`): each one reaches the client as the
// misbehaviour it names, only on the routes its rule matches, and a list that does not read is
// refused with the reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "api/client_issues.hpp"
#include "api_test_support.hpp"
#include "support/fake_host_faults.hpp"

namespace host_faults_test {

using api_test::HostFixture;

constexpr const char* kSeed = R"({"issues": {"w1": [
  {"id": "i1", "identifier": "ACM-1", "workspaceId": "w1", "number": 1, "title": "New blog theme",
   "status": "backlog", "priority": "none", "labelIds": [], "parentId": null, "links": [], "position": 1.0,
   "dueDate": null, "estimate": null, "createdBy": "dana", "reviewedAt": null, "createdAt": 1, "updatedAt": 1,
   "completedAt": null, "archivedAt": null}]}})";

std::string listed(const api::client::Client& c) {
  auto r = api::client::list_issues(c, "w1");
  if (!r) return "error: " + r.error().message();
  return r->empty() ? "none" : r->front().title;
}

using HostFaults = HostFixture;

TEST_F(HostFaults, EachFaultReachesTheClientAsItsMisbehaviour) {
  ASSERT_TRUE(host->seed(kSeed));
  struct Case {
    const char* rules;
    const char* expected;  // what the list reads, or the start of its error
  };
  const Case cases[] = {
      {"", "New blog theme"},
      {"GET /api/issue=status:500", "New blog theme"},              // no rule matches
      {"POST /api/issues=status:500", "New blog theme"},           // another method
      {"/api/issues=delay:50", "New blog theme"},
      {"GET /api/iss*=slow:4000", "New blog theme"},               // the whole body, a little at a time
      {"GET /api/issues=status:503:The host is restarting", "error: The host is restarting"},
      {"* /api/*=status:404", "error: "},
      {"GET /api/issues=truncated", "error: "},
      {"GET /api/issues=cut", "error: "},
      {"GET /api/issues=wrong-types", "error: "},
      {"GET /api/issues=not-json", "error: "},
      {"GET /api/issues=huge", "error: the host's answer is larger than 32\u00a0MiB"},
      {"GET /api/issues=overlong", "New blog theme"},
      {"GET /api/issues=unasked", "New blog theme"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rules);
    ASSERT_EQ(host->set_faults(c.rules), "");
    const std::string got = listed(client);
    EXPECT_TRUE(got.starts_with(c.expected)) << got;
    if (std::string_view(c.expected) == "error: ") {
      EXPECT_GT(got.size(), 7u) << "the error says what happened";
    }
  }
}

// A held answer waits for the test, not for a time: the list comes once it is let go, and the
// next request, with the rule cleared, is answered at once.
TEST_F(HostFaults, AHeldAnswerComesWhenTheTestLetsItGo) {
  ASSERT_TRUE(host->seed(kSeed));
  ASSERT_EQ(host->set_faults("GET /api/issues=held"), "");
  auto got = std::async(std::launch::async, [&] { return listed(client); });
  const auto asked = [&] {
    const auto seen = host->requests();
    return std::ranges::any_of(seen, [](const std::string& r) { return r.starts_with("GET /api/issues"); });
  };
  while (!asked()) std::this_thread::yield();
  EXPECT_EQ(got.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "answered while held";
  // Let go first: the host may still be reading the request's rule as the test sees it come.
  EXPECT_EQ(host->release_held(), 1u);
  ASSERT_EQ(host->set_faults(""), "");
  EXPECT_EQ(got.get(), "New blog theme");
  EXPECT_EQ(host->release_held(), 0u);
  EXPECT_EQ(listed(client), "New blog theme");
}

// A host that sends more than it is asked for (bytes beyond an answer's length, an answer nobody
// asked for ahead of the next one): no request takes another's answer. A list read as it comes
// that met an answer nobody asked for ahead of its own may be told so (its first records are
// gone already), and the next read, over a fresh connection, gets its list.
TEST_F(HostFaults, MoreThanWasAskedForIsNeverTakenForTheNextAnswer) {
  ASSERT_TRUE(host->seed(kSeed));
  for (const char* rules : {"GET /api/issues=overlong", "GET /api/issues=unasked"}) {
    SCOPED_TRACE(rules);
    ASSERT_EQ(host->set_faults(rules), "");
    EXPECT_EQ(listed(client), "New blog theme");
    ASSERT_EQ(host->set_faults(""), "");
    const std::string next = listed(client);
    EXPECT_TRUE(next == "New blog theme" || next.starts_with("error: the host sent more than one answer")) << next;
    EXPECT_EQ(listed(client), "New blog theme");
    // A whole read (not taken as it comes) is asked again at once, and gets its own answer.
    ASSERT_EQ(host->set_faults(rules), "");
    EXPECT_EQ(listed(client), "New blog theme");
    ASSERT_EQ(host->set_faults(""), "");
    const auto whole = api::client::read_body(client, "/api/issues?workspace=w1");
    ASSERT_TRUE(whole) << whole.error().message();
    EXPECT_NE(whole->find("New blog theme"), std::string::npos) << *whole;
  }
}

TEST(FaultLists, AReadableListGivesItsRulesAndAnotherSaysWhatIsWrong) {
  const auto read = test_support::parse_faults(
      "GET /api/issues=truncated, /api/spaces/*/pull-requests/*=slow:3000,POST *=status:503:Down: back soon,"
      "* /api/x=slow");
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.faults.size(), 4u);
  EXPECT_EQ(read.faults[1].method, "GET");
  EXPECT_EQ(read.faults[1].pattern, "/api/spaces/*/pull-requests/*");
  EXPECT_EQ(read.faults[1].number, 3000u);
  EXPECT_EQ(read.faults[2].number, 503u);
  EXPECT_EQ(read.faults[2].text, "Down: back soon");
  EXPECT_EQ(read.faults[3].method, "*");
  EXPECT_EQ(read.faults[3].number, 1u);

  const std::pair<const char*, const char*> refused[] = {
      {"/api/issues", "fault 1 (\"/api/issues\"): no \"=\" between the route and the fault"},
      {"GET /api/a=never,GET api/b=never", "fault 2 (\"GET api/b=never\"): the route must be a path"},
      {"/api/a=sometimes", "fault 1 (\"/api/a=sometimes\"): no fault \"sometimes\""},
      {"/api/a=delay", "fault 1 (\"/api/a=delay\"): a delay needs its milliseconds"},
      {"/api/a=slow:0", "fault 1 (\"/api/a=slow:0\"): a slow answer needs its bytes a second"},
      {"/api/a=status:99", "fault 1 (\"/api/a=status:99\"): a status needs its code"},
      {"/api/a=never:5", "fault 1 (\"/api/a=never:5\"): the fault \"never\" takes nothing after it"},
      {"/api/a=held:5", "fault 1 (\"/api/a=held:5\"): the fault \"held\" takes nothing after it"},
  };
  for (const auto& [rules, error] : refused) {
    const auto r = test_support::parse_faults(rules);
    EXPECT_TRUE(r.error.starts_with(error)) << rules << ": " << r.error;
    EXPECT_TRUE(r.faults.empty()) << rules;
  }

  const std::tuple<const char*, const char*, bool> globs[] = {
      {"/api/issues", "/api/issues", true},         {"/api/issues", "/api/issues/1", false},
      {"/api/*", "/api/spaces/s1/tabs", true},      {"/api/spaces/*/tabs", "/api/spaces/s1/tabs", true},
      {"/api/spaces/*/tabs", "/api/spaces/s1/tab", false}, {"*", "/", true},
      {"/api/*/x*", "/api/a/b/xyz", true},          {"/api/*/x*", "/api/a/b/y", false},
  };
  for (const auto& [pattern, path, match] : globs) EXPECT_EQ(test_support::glob_match(pattern, path), match) << pattern << " " << path;
}

}  // namespace host_faults_test
