#include <gtest/gtest.h>

#include "api/failure.hpp"
#include "records/unreadable.hpp"
#include "remote/http.hpp"

namespace failure_test {

// Every kind of failure a host call can end with, worded for the user: the host's own words, a
// host that answered with a failure, an answer that came but could not be taken, and a host that
// did not answer. A request line and a parser's words are no user's: they stay in the log.
TEST(FailureWords, EachKindOfFailureIsToldApart) {
  struct Case {
    const char* name;
    core::AppError error;
    const char* reason;
    const char* detailed;
    const char* load = nullptr;  // what a page that could not load says, when it differs from `reason`
  };
  const Case cases[] = {
      {"a refusal with the host's message", core::AppError(core::HostApiError::status(409, "the title is taken")),
       "the title is taken", "the title is taken", nullptr},
      {"a host error", core::AppError(core::HostApiError::status(500, "disk full")), "the host ran into an error",
       "the host ran into an error (disk full)", "the host ran into an error (disk full)"},
      {"a host error without words", core::AppError(core::HostApiError::status(500, "")), "the host ran into an error",
       "the host ran into an error (status 500)", nullptr},
      // A gateway in front of the host (a hub, a proxy) could not reach it: the host did not answer.
      {"a gateway that could not reach the host", core::AppError(core::HostApiError::status(502, "Build box is unreachable")),
       "the server did not answer", "the server did not answer (Build box is unreachable)",
       "the server did not answer (Build box is unreachable)"},
      {"a gateway's time-out without words", core::AppError(core::HostApiError::status(504, "")), "the server did not answer",
       "the server did not answer (status 504)", nullptr},
      {"a refusal without words", core::AppError(core::HostApiError::status(404, "")), "the host refused the request",
       "the host refused the request (status 404)", nullptr},
      {"an answer of the wrong shape", records::unreadable_answer(json::Error{"invalid type: integer `3`, expected a string", 1, 9}),
       "the host's answer could not be read",
       "the host's answer could not be read", nullptr},
      {"an answer cut short", records::unreadable_answer(std::string("the host closed the connection before the whole answer")),
       "the host's answer could not be read",
       "the host's answer could not be read", nullptr},
      {"a refusal that carried no words", core::AppError(core::HostApiError::status(307, "GET /api/workspaces failed with 307")),
       "the host refused the request", "the host refused the request (status 307)", nullptr},
      {"a failure that carried no words", core::AppError(core::HostApiError::status(500, "POST /api/issues failed with 500")),
       "the host ran into an error", "the host ran into an error (status 500)", nullptr},
      {"a refusal that reads like a request but is the host's", core::AppError(core::HostApiError::status(409, "Sync failed with 409")),
       "Sync failed with 409", "Sync failed with 409", nullptr},
      {"an answer too large", remote::http::too_large_error(std::size_t(32) << 20),
       "the host's answer is larger than 32\u00a0MiB", "the host's answer is larger than 32\u00a0MiB", nullptr},
      {"no answer", core::AppError("Connection refused"), "the server did not answer",
       "the server did not answer (Connection refused)", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(api::failure_reason(c.error), c.reason);
    EXPECT_EQ(api::failure_with_detail(c.error), c.detailed);
    EXPECT_EQ(api::load_failure_reason(c.error), c.load ? c.load : c.reason);
  }
  EXPECT_EQ(api::failure_sentence(records::unreadable_answer(json::Error{"EOF while parsing a string", 1, 590})),
            "The host's answer could not be read.");
  EXPECT_EQ(api::load_failure_sentence("workspaces", core::AppError(core::HostApiError::status(307, "GET /api/workspaces failed with 307"))),
            "Could not load workspaces: the host refused the request.");
  EXPECT_EQ(api::failure_sentence(core::AppError(core::HostApiError::status(403, "no access to this repository"))),
            "no access to this repository");
  // The program's own refusal of what was typed is no host that did not answer.
  EXPECT_EQ(api::failure_sentence(api::plain_refusal("Name the label.")), "Name the label.");
  // A sentence made of a failure that reached the host stands too, even over the host's own words
  // (which it holds), and the log keeps that failure.
  const auto worded = api::worded_failure("Could not rename the group: that name is taken.",
                                          core::AppError(core::HostApiError::status(409, "that name is taken")));
  EXPECT_EQ(api::failure_sentence(worded), "Could not rename the group: that name is taken.");
  EXPECT_NE(worded.chain().find("that name is taken"), std::string::npos);
  EXPECT_EQ(api::failure_sentence(core::AppError("Name the label.")), "The server did not answer (Name the label.).");
  // A page that could not load: the host's own words after a failure of its own, never a parser's.
  EXPECT_EQ(api::load_failure_sentence("the checks", core::AppError(core::HostApiError::status(502, "Bad gateway from GitHub"))),
            "Could not load the checks: the server did not answer (Bad gateway from GitHub).");
  EXPECT_EQ(api::load_failure_sentence("this pull request", records::unreadable_answer(json::Error{"EOF while parsing a string", 1, 590})),
            "Could not load this pull request: the host's answer could not be read.");
  EXPECT_EQ(api::load_failure_sentence("the checks", core::AppError(core::HostApiError::status(403, "no access"))),
            "Could not load the checks: no access.");
  // The same, as a sentence under a "Not loaded" title.
  EXPECT_EQ(api::load_failure_text(core::AppError(core::HostApiError::status(500, "Internal server error"))),
            "The host ran into an error (Internal server error).");
  EXPECT_EQ(api::load_failure_text(records::unreadable_answer(json::Error{"expected value", 1, 1})),
            "The host's answer could not be read.");
  EXPECT_EQ(api::load_failure_text(core::AppError("This computer is not answering")), "The server did not answer.");
  // A request the host took and kept past its time: it is there, it did not answer in time.
  const core::AppError late = records::unanswered_in_time("no answer within 45000 ms");
  EXPECT_EQ(api::failure_reason(late), "the host did not answer in time");
  // The time it was given is no words for a user.
  EXPECT_EQ(api::failure_with_detail(late), "the host did not answer in time");
  EXPECT_EQ(api::failure_sentence(late), "The host did not answer in time.");
  EXPECT_EQ(api::load_failure_sentence("agents", late), "Could not load agents: the host did not answer in time.");
  EXPECT_FALSE(api::is_unreached(late));
  EXPECT_TRUE(api::is_unreached(core::AppError("Connection refused")));
  EXPECT_FALSE(api::is_unreached(core::AppError(core::HostApiError::status(503, "busy"))));
  EXPECT_EQ(api::load_failure_text(core::AppError(core::HostApiError::status(403, "not allowed here"))), "not allowed here");
  const core::AppError revoked(core::HostApiError::unauthorized());
  EXPECT_EQ(api::failure_reason(revoked), revoked.message());
}

// A place that shows a failure's own text shows the host's and a transport's words as they came;
// a parser's words and the request line made up for an answer without words never.
TEST(FailureWords, AFailuresOwnTextLeavesOutWhatSaysNothingToAUser) {
  const std::pair<core::AppError, const char*> cases[] = {
      {core::AppError(core::HostApiError::status(500, "git: not a repository")), "git: not a repository"},
      {core::AppError("Connection refused"), "Connection refused"},
      {records::unreadable_answer(json::Error{"expected value", 1, 1}), "The host's answer could not be read."},
      {core::AppError(core::HostApiError::status(404, "GET /api/spaces/s1/branches failed with 404")),
       "The host refused the request (status 404)."},
      {core::AppError(core::HostApiError::status(502, "POST /api/pairing-offers failed with 502")),
       "The server did not answer (status 502)."},
      {records::unanswered_in_time("no answer within 45000 ms"), "The host did not answer in time."},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(api::shown_error_text(error), text) << error.message();
}

}  // namespace failure_test
