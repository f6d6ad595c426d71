// An answer that is not the record a list expects (a wrong type, a missing field, text that is
// not JSON) is named as unreadable, whatever the list; a host that refuses or fails is not.

#include <gtest/gtest.h>

#include "api/client_issues.hpp"
#include "api/client_pulls.hpp"
#include "api/record_requests.hpp"
#include "api_test_support.hpp"
#include "records/unreadable.hpp"

namespace {

using api_test::HostFixture;
using test_support::Request;
using test_support::Response;

using UnreadableAnswers = HostFixture;

// Crosses three lists with five answers, so the verdict is shown to depend on the answer and not
// on the list that was asked for.
TEST_F(UnreadableAnswers, EveryListNamesAnAnswerOfTheWrongShape) {
  struct List {
    const char* name;
    const char* route;
    std::function<std::optional<core::AppError>(const api::client::Client&)> call;
  };
  // The calls return different success types; keeping just the error lets them share one function
  // type in the table.
  auto error_of = [](const auto& r) -> std::optional<core::AppError> {
    if (r) return std::nullopt;
    return r.error();
  };
  const std::vector<List> lists{
      {"issues", "/api/issues", [&](const auto& c) { return error_of(api::client::list_issues(c, "w1")); }},
      {"pull requests", "/api/pull-requests",
       [&](const auto& c) { return error_of(api::client::list_pull_request_groups(c, "w1")); }},
      {"conversations", "/api/conversations",
       [&](const auto& c) { return error_of(api::client::list_conversations_at(c, "/api/conversations")); }},
  };
  struct Answer {
    const char* name;
    Response response;
    bool unreadable;
  };
  // The first is valid JSON of the wrong outer type, the second a list whose element is no record,
  // the third is cut off. The last two are errors as well, but ones the host reported itself.
  const std::vector<Answer> answers{
      {"an object for a list", Response::json(R"({"items": []})"), true},
      {"a record of the wrong type", Response::json(R"([17])"), true},
      {"not JSON", Response::json(R"([{"id": )"), true},
      {"a refusal", Response::error(404, "no such workspace"), false},
      {"a failure", Response::error(500, "disk full"), false},
  };
  for (const auto& list : lists) {
    for (const auto& answer : answers) {
      SCOPED_TRACE(std::string(list.name) + ", " + answer.name);
      // The same path is registered again for the next answer, so the newest route has to win. The
      // handler keeps its own copy of the response.
      host->route("GET", list.route, [r = answer.response](const Request&) { return r; });
      const auto error = list.call(client);
      // Stops here when a call succeeded, because the next line dereferences the error.
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(records::is_unreadable_answer(*error), answer.unreadable) << error->message();
    }
  }
}

}  // namespace
