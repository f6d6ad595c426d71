/*
 * Checks how enumerations are read from JSON and written back, through both the value reader and
 * the text reader, since the two can word the same failure differently. Closed enumerations reject
 * a word they do not know and list the ones they accept, while catch-all enumerations turn it into
 * a fallback member. Either kind also accepts an object with one member whose key is the word and
 * whose value is null. The last test pins the exact words that go out.
 */
#include "records/enums_common.hpp"
#include "read_support.hpp"

namespace {

using namespace records;
using records_test::ErrorCase;
using records_test::read_error;
using records_test::value_error;

// The tail shared by every ReviewDecision error. Three or more words are listed after "one of"; a
// pair is joined with "or", as the Forge check shows.
constexpr std::string_view kDecisions = "expected one of `approved`, `changes-requested`, `review-required`";

TEST(Enumerations, WordsMatchWholeAndCaseSensitively) {
  EXPECT_EQ(records_test::value_read<ReviewDecision>(R"("changes-requested")"),
            ReviewDecision::ChangesRequested);
  // Each entry is a near miss: wrong case, a space on either side, a prefix of a real word, and
  // nothing at all. Trimming, case folding or prefix matching in the reader would let one of them
  // through.
  for (std::string_view word : {"Approved", " approved", "approved ", "changes-request", ""}) {
    const std::string json = "\"" + std::string(word) + "\"";
    const std::string message = "unknown variant `" + std::string(word) + "`, " + std::string(kDecisions);
    EXPECT_EQ(value_error<ReviewDecision>(json), message);
    EXPECT_EQ(read_error<ReviewDecision>(json), message);
  }
  EXPECT_EQ(value_error<PullRequestStatus>(R"("opened")"),
            "unknown variant `opened`, expected one of `open`, `draft`, `merged`, `closed`");
  // Spelling differs between enumerations: this one joins words with an underscore where
  // ReviewDecision uses a hyphen, so the hyphenated form is refused.
  EXPECT_EQ(value_error<IssueStatus>(R"("in-progress")"),
            "unknown variant `in-progress`, expected one of `backlog`, `todo`, `in_progress`, "
            "`in_review`, `done`, `canceled`");
  EXPECT_EQ(value_error<Forge>(R"("bitbucket")"),
            "unknown variant `bitbucket`, expected `github` or `gitlab`");
}

TEST(Enumerations, CatchAllsNeverFailOnAWord) {
  struct Case {
    std::string_view input;
    IconSource source;
  };
  // Only inherited reads as something other than the fallback here. The word none, the empty word,
  // custom with a trailing space and an unknown key in the object form all become Default without
  // an error.
  for (const Case& c :
       {Case{R"("inherited")", IconSource::Inherited}, Case{R"("default")", IconSource::Default},
        Case{R"("none")", IconSource::Default}, Case{R"("")", IconSource::Default},
        Case{R"("custom ")", IconSource::Default}, Case{R"({"whatever":null})", IconSource::Default}}) {
    EXPECT_EQ(records_test::value_read<IconSource>(c.input), c.source) << c.input;
    EXPECT_EQ(records_test::read_ok<IconSource>(c.input), c.source) << c.input;
  }
  EXPECT_EQ(records_test::value_read<WaitingKind>(R"("blocked")"), WaitingKind::Other);
  EXPECT_EQ(records_test::value_read<WaitingKind>(R"({"blocked":null})"), WaitingKind::Other);
  EXPECT_EQ(records_test::read_ok<RunnerState>(R"("awaiting-token")"), RunnerState::AwaitingToken);
  // A prefix of a known word counts as unknown. Writing the word unknown itself, as below, gives
  // the same member.
  EXPECT_EQ(records_test::read_ok<RunnerState>(R"("awaiting")"), RunnerState::Unknown);
  EXPECT_EQ(records_test::read_ok<RunnerState>(R"("unknown")"), RunnerState::Unknown);
  EXPECT_EQ(records_test::read_ok<GraphEdgeKind>(R"("contains")"), GraphEdgeKind::Contains);
  EXPECT_EQ(records_test::read_ok<GraphEdgeKind>(R"("contain")"), GraphEdgeKind::Other);
  EXPECT_EQ(records_test::read_ok<PipelineStage>(R"("shipped")"), PipelineStage::Other);
  // A catch-all takes words, not other kinds of value.
  EXPECT_EQ(value_error<WaitingKind>("7"), "invalid type: integer `7`, expected string or map");
}

TEST(Enumerations, OneMemberObjectForm) {
  // The text reader must also allow spaces around the key, the colon and the null.
  EXPECT_EQ(records_test::value_read<PullRequestStatus>(R"({"merged":null})"), PullRequestStatus::Merged);
  EXPECT_EQ(records_test::read_ok<PullRequestStatus>(R"({ "merged" : null })"), PullRequestStatus::Merged);
  EXPECT_EQ(records_test::value_read<ReviewDecision>(R"({"approved":null})"), ReviewDecision::Approved);

  // Once the key is known its value has to be null, and even an empty object is refused. An object
  // must have exactly one member, so zero and two fail alike.
  const ErrorCase from_value[] = {
      {R"({"merged":true})", "invalid type: boolean `true`, expected unit"},
      {R"({"merged":{}})", "invalid type: map, expected unit"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"open":null,"draft":null})", "invalid value: map, expected map with a single key"},
      // The key is looked at before the value.
      {R"({"bogus":1})", "unknown variant `bogus`, expected one of `open`, `draft`, `merged`, `closed`"},
      {R"(null)", "invalid type: null, expected string or map"},
      {R"(["open"])", "invalid type: sequence, expected string or map"},
  };
  for (const auto& c : from_value) {
    EXPECT_EQ(value_error<PullRequestStatus>(c.input), c.error) << c.input;
  }
  // The text reader gives the same message for a wrong member value, but a wrong shape yields only
  // the short "expected value" where the value reader describes what it found.
  const ErrorCase from_text[] = {
      {R"({"merged":true})", "invalid type: boolean `true`, expected unit"},
      {R"({})", "expected value"},
      {R"({"open":null,"draft":null})", "expected value"},
      {R"(null)", "expected value"},
      {R"(3)", "expected value"},
  };
  for (const auto& c : from_text) {
    EXPECT_EQ(read_error<PullRequestStatus>(c.input), c.error) << c.input;
  }
}

TEST(Enumerations, WrittenAsTheirWords) {
  // Underscores and hyphens must come out as each enumeration reads them: in_progress, but
  // too-large.
  EXPECT_EQ(json::write_compact(IssueStatus(IssueStatus::InProgress)), R"("in_progress")");
  EXPECT_EQ(json::write_compact(DocumentLinkKind::Space), R"("space")");
  EXPECT_EQ(json::write_compact(FilePreviewKind::TooLarge), R"("too-large")");
  EXPECT_EQ(json::write_compact(NotifyWhen::NotOnScreen), R"("not_on_screen")");
  EXPECT_EQ(json::write_compact(IconSource::Default), R"("default")");
  // A provider picked in the writing settings goes to the host as its name.
  for (const auto& [provider, name] : {std::pair{WritingProvider::Agent, R"("agent")"},
                                       std::pair{WritingProvider::Anthropic, R"("anthropic")"},
                                       std::pair{WritingProvider::Openai, R"("openai")"},
                                       std::pair{WritingProvider::Ollama, R"("ollama")"}})
    EXPECT_EQ(json::write_compact(WritingProvider(provider).to_json_value()), name);
}

}  // namespace
