/*
 * Pins how pull request records are read from JSON: which keys may be missing, what fills them,
 * and the exact wording of each refusal. Good input goes through read_ok and is checked field by
 * field, while tables of input and message go through expect_errors, where an empty message means
 * the input reads. Objects are also accepted as arrays of values in member order, and arrays cut
 * short show which places have a default. One test repeats some inputs through value_error,
 * because reading from a parsed value treats repeated keys and some wrong types differently from
 * reading the text.
 */
#include "records/pulls.hpp"
#include "read_support.hpp"

namespace records {
namespace {

using records_test::ErrorCase;
using records_test::expect_errors;
using records_test::read_error;
using records_test::value_error;
using records_test::read_ok;

// These six keys are enough for a summary to read; the other twelve members must have a default or
// be optional.
constexpr std::string_view kMinimalSummary =
    R"({"number":7,"title":"Fix","url":"https://f/pr/7","status":"open","branch":"fix","updatedAt":1700000000000})";

TEST(PullRequestSummary, MinimalObjectTakesDefaults) {
  const auto s = read_ok<PullRequestSummary>(kMinimalSummary);
  EXPECT_EQ(s.number, 7u);
  // A missing base branch reads as an empty string, not as an absent value, so callers must test
  // for emptiness.
  EXPECT_EQ(s.base_branch, "");
  EXPECT_FALSE(s.author || s.author_avatar_url || s.checkout || s.conversation_id || s.review_decision ||
               s.checks || s.check_counts);
  EXPECT_FALSE(s.mine || s.review_requested);
  EXPECT_TRUE(s.failing_checks.empty() && s.reviews.empty());
}

// Keys are checked as they are met, and missing ones are reported after the object ends. So
// {"title":5} complains about the type of the title although the number is missing too.
TEST(PullRequestSummary, Quirks) {
  // The length in an array's message is the place, counted from 0, of the first value that is
  // missing and has no default. Five values give 6: place 5, the base branch, has a default, but
  // place 6 does not. Optional members may be left out of an object yet still need a null in an
  // array. With ten values the remaining eight of the 18 take defaults. 4294967295 is the largest
  // u32 and reads; 1.0 is refused because it is written as a float, even though it is whole.
  expect_errors<PullRequestSummary>({
      {R"({"number":1,"url":"u","status":"open","branch":"b"})", "missing field `title`"},
      {R"({"number":1,"title":"t","url":"u","status":"open","branch":"b"})", "missing field `updatedAt`"},
      {R"({"title":5})", "invalid type: integer `5`, expected a string"},
      {R"([1,"t","u","open","b"])", "invalid length 6, expected struct PullRequestSummary with 18 elements"},
      {R"([1,"t","u","open","b","",null,null,5,null])", ""},
      {R"({"number":1,"number":2})", "duplicate field `number`"},
      {R"({"number":4294967295,"title":"t","url":"u","status":"open","branch":"b","updatedAt":-5,"labels":[1,{"a":[]}]})",
       ""},
      {R"({"number":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"number":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"number":1.0})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"number":"7"})", "invalid type: string \"7\", expected u32"},
      {R"({"updatedAt":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"status":"Open"})", "unknown variant `Open`, expected one of `open`, `draft`, `merged`, `closed`"},
      {R"({"baseBranch":null})", "invalid type: null, expected a string"},
      {R"({"mine":null})", "invalid type: null, expected a boolean"},
      {R"({"failingChecks":null})", "invalid type: null, expected a sequence"},
      {R"({"reviewDecision":"rejected"})",
       "unknown variant `rejected`, expected one of `approved`, `changes-requested`, `review-required`"},
      {R"({"reviews":[{"author":"a","verdict":"dismissed"}]})",
       "unknown variant `dismissed`, expected one of `approved`, `changes-requested`, `commented`"},
      {R"({"checkCounts":{"passed":1,"failed":0}})", "missing field `pending`"},
      {R"({"failingChecks":[{"url":"u"}]})", "missing field `name`"},
  });
}

TEST(PullRequestSummary, OptionalsAndNesting) {
  // Objects and arrays can be mixed at any depth, even within one list: the first failing check is
  // an object with just a name, the second an array.
  const auto s = read_ok<PullRequestSummary>(
      R"({"number":1,"title":"t","url":"u","status":"draft","branch":"b","updatedAt":1,"author":null,"checks":null,
          "reviewDecision":"changes-requested","checkout":["s1","fix-1"],"checkCounts":[3,1,0],
          "failingChecks":[{"name":"lint"},["test","https://ci"]],"reviews":[["ann","approved"]]})");
  EXPECT_EQ(s.status, PullRequestStatus::Draft);
  EXPECT_EQ(s.author, std::nullopt);
  EXPECT_EQ(s.review_decision, ReviewDecision::ChangesRequested);
  EXPECT_EQ(s.checkout, (PullRequestCheckout{"s1", "fix-1"}));
  // Array values follow member order, so [3,1,0] means 3 passed, 1 failed and 0 pending.
  // Reordering the members of the record would silently change what such arrays mean.
  EXPECT_EQ(s.check_counts, (CheckCounts{3, 1, 0}));
  EXPECT_EQ(s.failing_checks[1], (FailingCheck{"test", "https://ci"}));
  EXPECT_EQ(s.reviews[0], (PullRequestReview{"ann", ReviewVerdict::Approved}));
}

TEST(PullRequestGroup, DefaultsAndArrayForm) {
  const auto g = read_ok<PullRequestGroup>(R"({"spaceId":"s","pullRequests":[]})");
  // Github stands in for a missing forge, but not for a null one, which is refused below.
  EXPECT_EQ(g.forge, Forge::Github);
  EXPECT_FALSE(g.error || g.refreshed_at);
  // The third place is the error. Two values fail with length 2 because that place must be filled,
  // at least with null, whereas the two places after it have defaults.
  const auto a = read_ok<PullRequestGroup>(R"(["s",[],"boom"])");
  EXPECT_EQ(a.error, "boom");
  EXPECT_EQ(a.forge, Forge::Github);
  expect_errors<PullRequestGroup>({
      {R"({"spaceId":"s","pullRequests":[],"forge":"gitlab","refreshedAt":null})", ""},
      {R"({"spaceId":"s","pullRequests":[],"forge":null})", "expected value"},
      {R"(["s",[]])", "invalid length 2, expected struct PullRequestGroup with 5 elements"},
      {R"({"spaceId":"s","pullRequests":[{"number":1}]})", "missing field `title`"},
  });
}

TEST(PullRequestGroup, ReadFromParsedValue) {
  // A parsed answer has merged its repeated keys: the last value wins without an error.
  EXPECT_EQ(value_error<PullRequestSummary>(
                R"({"number":1,"number":2,"title":"t","url":"u","status":"open","branch":"b","updatedAt":1})"),
            "");
  // Wrong types and missing fields are worded the same here as when reading the text.
  EXPECT_EQ(value_error<PullRequestSummary>(R"({"title":5})"),
            "invalid type: integer `5`, expected a string");
  // When several required fields are missing, the first in member order is named.
  EXPECT_EQ(value_error<PullRequestSummary>(R"({})"), "missing field `number`");
  // The text reader says "expected value" for the same null forge, so code that compares messages
  // must know which way the answer was read.
  EXPECT_EQ(value_error<PullRequestGroup>(R"({"spaceId":"s","pullRequests":[],"forge":null})"),
            "invalid type: null, expected string or map");
  // The failure lies three lists deep, and its message still carries no path to it.
  EXPECT_EQ(value_error<std::vector<PullRequestGroup>>(
                R"([{"spaceId":"s","pullRequests":[{"number":1,"title":"t","url":"u","status":"open",
                "branch":"b","updatedAt":1,"failingChecks":[{}]}]}])"),
            "missing field `name`");
}

TEST(PullRequestSet, Quirks) {
  // The list of repositories is required but may be empty.
  expect_errors<PullRequestSet>({
      {R"({})", "missing field `repositories`"},
      {R"({"repositories":[]})", ""},
      {R"({"repositories":[{"repositoryId":"r","pullRequests":[]}]})", "missing field `label`"},
  });
  // Seven values are enough: the forge and the error, at places 7 and 8, both have defaults. This
  // differs from PullRequestGroup, where the error needs its place filled.
  const auto e = read_ok<PullRequestSetEntry>(R"(["s",4,"t","u","merged","head","main"])");
  EXPECT_EQ(e.forge, Forge::Github);
  EXPECT_EQ(e.error, std::nullopt);
  // Six values stop at place 6, the base branch, which has no default. An explicit null is fine
  // for the error at the end.
  expect_errors<PullRequestSetEntry>({
      {R"(["s",4,"t","u","merged","head"])", "invalid length 6, expected struct PullRequestSetEntry with 9 elements"},
      {R"({"spaceId":"s","number":4,"title":"t","url":"u","status":"merged","baseBranch":"m"})",
       "missing field `headBranch`"},
      {R"(["s",4,"t","u","open","h","m","bitbucket"])", "unknown variant `bitbucket`, expected `github` or `gitlab`"},
      {R"(["s",4,"t","u","open","h","m","gitlab",null])", ""},
  });
}

TEST(PullRequestView, Quirks) {
  constexpr std::string_view kView =
      R"({"spaceId":"s","forge":"github","number":3,"title":"t","body":"  \n","url":"u","status":"open",
          "baseBranch":"main","headBranch":"f","baseSha":"a","headSha":"b","createdAt":1,"updatedAt":2,
          "checks":{"passed":1,"failed":0,"pending":0,"skipped":0},"timeline":[]})";
  // The checkList key is absent and gives an empty list; author and checkout are absent and stay
  // unset.
  const auto v = read_ok<PullRequestView>(kView);
  EXPECT_FALSE(v.author || v.checkout);
  EXPECT_TRUE(v.check_list.empty());
  // Fifteen values give length 16, not 15, because the check list at place 15 has a default and
  // the timeline at 16 has none. Seventeen still fail, since the last optional needs a null;
  // eighteen read. 9223372036854775808 is 2^63, one past the largest i64.
  expect_errors<PullRequestView>({
      {R"(["s","github",3,"t","b","u","open",null,"m","f","a","b",1,2,[0,0,0,0]])",
       "invalid length 16, expected struct PullRequestView with 18 elements"},
      {R"(["s","github",3,"t","b","u","open",null,"m","f","a","b",1,2,[0,0,0,0],[],[]])",
       "invalid length 17, expected struct PullRequestView with 18 elements"},
      {R"(["s","github",3,"t","b","u","open",null,"m","f","a","b",1,2,[0,0,0,0],[],[],null])", ""},
      {R"({"checkList":null})", "invalid type: null, expected a sequence"},
      {R"({"createdAt":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"checkList":[{"name":"c","state":"success"}]})",
       "unknown variant `success`, expected one of `passed`, `failed`, `cancelled`, `running`, `queued`, `skipped`"},
      {R"({"checkList":[{"name":"c","state":"Passed"}]})",
       "unknown variant `Passed`, expected one of `passed`, `failed`, `cancelled`, `running`, `queued`, `skipped`"},
      {R"({"checkList":[["c",null,"passed"]]})", "invalid length 3, expected struct PullRequestCheck with 5 elements"},
      {R"({"timeline":[{"id":"1","kind":"comment","body":""}]})", "missing field `createdAt`"},
  });
  // A check needs just its name and state as an object, but the array form above fails with three
  // values because its optional members need their places.
  const auto check = read_ok<PullRequestCheck>(R"({"name":"build","state":"cancelled"})");
  EXPECT_FALSE(check.workflow || check.url || check.description);
}

TEST(ForgeRecords, UsersTotalsAndTimeline) {
  expect_errors<ForgeUser>({
      {R"(["ann"])", "invalid length 1, expected struct ForgeUser with 2 elements"},
      {R"(["ann",null])", ""},
  });
  expect_errors<PullRequestChecks>({
      {R"({"passed":1,"failed":0,"pending":0})", "missing field `skipped`"},
      {R"([1,2,3,4])", ""},
      {R"({"passed":"1"})", "invalid type: string \"1\", expected u32"},
  });
  // A review entry that names no verdict falls back to the neutral phrase "reviewed".
  const auto e = read_ok<PullRequestTimelineEntry>(R"({"id":"1","kind":"review","author":null,"body":"b","createdAt":5})");
  EXPECT_EQ(e.author, std::nullopt);
  EXPECT_TRUE(e.is_review());
  EXPECT_EQ(e.review_phrase(), "reviewed");
}

TEST(PullRequestThreads, Quirks) {
  const auto threads = read_ok<std::vector<PullRequestThread>>(
      R"([{"id":"t","path":"a.rs","side":"old","resolved":false,"outdated":true,"placed":false,
           "comments":[{"id":"c","author":null,"body":"x","createdAt":-3}]}])");
  // Stops the test here if the list has another size, since the lines below index its first
  // element.
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_FALSE(threads[0].line || threads[0].start_line);
  // Without a line number the location is made of the side and the outdated mark alone.
  EXPECT_EQ(threads[0].location_text(), "old outdated");
  EXPECT_EQ(threads[0].comments[0].created_at, -3);
  // A bad value inside a comment is reported before the thread's own missing keys. In the array
  // form the list of comments, at place 8, must be present even if it is empty.
  expect_errors<std::vector<PullRequestThread>>({
      {"[]", ""},
      {"{}", "invalid type: map, expected a sequence"},
      {R"([{"id":"t","path":"a","side":"Old"}])", "unknown variant `Old`, expected `old` or `new`"},
      {R"([{"id":"t","path":"a","side":"new","resolved":true,"outdated":false,"placed":true,"comments":[]}])", ""},
      {R"([["t","a","new",null,null,true,false,true]])",
       "invalid length 8, expected struct PullRequestThread with 9 elements"},
      {R"([{"comments":[{"id":"c","body":"x","createdAt":1.5}]}])", "invalid type: floating point `1.5`, expected i64"},
      {R"([{"comments":[["c",null,"x",1]]}])", "invalid length 4, expected struct ThreadComment with 5 elements"},
  });
}

TEST(PullRequestCommits, Quirks) {
  const auto c = read_ok<PullRequestCommitEntry>(R"({"sha":"a","title":"t","authoredAt":1})");
  EXPECT_EQ(c.body, "");
  EXPECT_TRUE(c.authors.empty());
  // The counters are unsigned, so a sum of 0 here stands for three missing keys that each read as
  // 0.
  EXPECT_EQ(c.additions + c.deletions + c.files, 0u);
  // Five values are enough, because the counters after authoredAt have defaults; four stop at
  // place 4, authoredAt itself. A person's optional members need their places, so three values out
  // of four fail.
  expect_errors<std::vector<PullRequestCommitEntry>>({
      {R"([{"sha":"a","title":"t","authoredAt":1,"authors":[{"name":"Ann"}]}])", "missing field `email`"},
      {R"([{"sha":"a","title":"t","authoredAt":1,"body":null}])", "invalid type: null, expected a string"},
      {R"([{"sha":"a","title":"t","authoredAt":1,"files":4294967296}])",
       "invalid value: integer `4294967296`, expected u32"},
      {R"([["a","t","",[],1]])", ""},
      {R"([["a","t","",[]]])", "invalid length 4, expected struct PullRequestCommitEntry with 8 elements"},
      {R"([{"sha":"a","title":"t","authoredAt":1,"authors":[["Ann","a@x",null]]}])",
       "invalid length 3, expected struct CommitPerson with 4 elements"},
  });
}

}  // namespace
}  // namespace records
