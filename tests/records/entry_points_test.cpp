// The value entry points of records whose fields other files declare: what the array form must
// hold and what the defaults are, as the answers of host operations arrive.

#include "records/answers.hpp"
#include "records/dashboards.hpp"
#include "records/diffs.hpp"
#include "records/discovery.hpp"
#include "records/hosts.hpp"
#include "records/icons.hpp"
#include "records/imports.hpp"
#include "records/issues.hpp"
#include "records/preferences.hpp"
#include "records/pulls.hpp"
#include "records/tabs.hpp"
#include "records/updates.hpp"
#include "records/writing.hpp"
#include "read_support.hpp"

namespace {

using namespace records;
using records_test::ErrorCase;
using records_test::value_error;
using records_test::value_read;

// One layout text serves both forms of the tab record, as position 8 of the array and as the
// layout member of the object, so a change to what a layout must hold is made in one place.
constexpr std::string_view kLayout = R"({"kind":"pane","paneId":"p"})";

// Returns the first entries of one full TabSummary array, so a test can cut the record short at a
// chosen position. The count must lie between 0 and 13, the size of the table, since it is used
// directly as the loop bound. A count of 2 gives ["t1","s1"].
std::string tab_array(int elements) {
  // Entries stand in the record's array order, so the number in a length error can be looked up
  // here, counting from 0: 5 is the label source, 6 the naming, 7 the panes, 8 the layout, 10 the
  // parent tab, 11 the preview flag and 12 the creator.
  const std::string all[] = {R"("t1")",
                             R"("s1")",
                             "3",
                             "null",
                             R"("3")",
                             R"("name")",
                             R"("both")",
                             "[]",
                             std::string(kLayout),
                             "null",
                             R"("t0")",
                             "true",
                             R"({"tabId":"t0"})"};
  std::string json = "[";
  for (int i = 0; i < elements; ++i) json += (i ? "," : "") + all[i];
  return json + "]";
}

TEST(EntryPoints, TabSummaryPositionsAndDefaults) {
  // The full array gives the label source and naming words that differ from the defaults, so these
  // checks fail if either position is skipped or read into the other.
  const auto whole = value_read<TabSummary>(tab_array(13));
  EXPECT_EQ(whole.label_source, LabelSource::Name);
  EXPECT_EQ(whole.naming, TabNaming::Both);
  EXPECT_EQ(whole.parent_tab_id, "t0");
  EXPECT_TRUE(whole.preview);
  // Stops the test here if the creator is empty, because the next line dereferences it.
  ASSERT_TRUE(whole.created_by);
  EXPECT_EQ(whole.created_by->tab_id, "t0");

  // Ten elements end at position 9, so parent, preview and creator are all absent. They are the
  // tail of the record and each falls back to its default, which is why a shorter array still
  // reads.
  const auto ten = value_read<TabSummary>(tab_array(10));
  EXPECT_FALSE(ten.parent_tab_id);
  EXPECT_FALSE(ten.preview);
  EXPECT_FALSE(ten.created_by);
  // The length in the message is the position of the first element that has no default, not the
  // size of the input. With five elements, positions 5 and 6 are filled from their defaults and
  // position 7, the panes, is the first that cannot be, hence 7.
  EXPECT_EQ(value_error<TabSummary>(tab_array(5)),
            "invalid length 7, expected struct TabSummary with 13 elements");
  EXPECT_EQ(value_error<TabSummary>(R"("t1")"), "invalid type: string \"t1\", expected struct TabSummary");

  // The object leaves out the label source and the naming, which shows the values that absent
  // fields take: Number and Agent. These are the same two defaults that let the five-element array
  // above get as far as position 7.
  const auto object = value_read<TabSummary>(
      R"({"id":"t","spaceId":"s","number":1,"label":"1","panes":[],"layout":)" + std::string(kLayout) + "}");
  EXPECT_EQ(object.label_source, LabelSource::Number);
  EXPECT_EQ(object.naming, TabNaming::Agent);
}

TEST(EntryPoints, SmallAnswersAroundATab) {
  // An absent key, a null member and a null element all mean that no tab is left. The empty array
  // below is different: the array form needs its one position filled, even if only with null.
  for (std::string_view json : {"{}", R"({"tab":null})", "[null]"}) {
    EXPECT_FALSE(value_read<ClosedPane>(json).tab) << json;
  }
  EXPECT_EQ(value_error<ClosedPane>("[]"), "invalid length 0, expected struct ClosedPane with 1 element");
  EXPECT_TRUE(value_read<ClosedPane>("[" + tab_array(13) + "]").tab);
  // The nested tab fails with its own message, so 7 and 13 count positions in TabSummary and not
  // in the one-element ClosedPane around it.
  EXPECT_EQ(value_error<ClosedPane>("[" + tab_array(5) + "]"),
            "invalid length 7, expected struct TabSummary with 13 elements");
  // The same gap is reported in two ways: the object form names the key that is absent, while the
  // array form has no keys and gives the position, here 1, together with the record's field count.
  EXPECT_EQ(value_error<DraftStarted>(R"({"id":"d"})"), "missing field `tab`");
  EXPECT_EQ(value_error<DraftStarted>(R"(["d"])"),
            "invalid length 1, expected struct DraftStarted with 2 elements");
  EXPECT_EQ(value_error<FreeTerminalSpace>(R"({"spaceId":"s"})"), "missing field `tab`");
  EXPECT_EQ(value_error<FreeTerminalSpace>(R"(["s"])"),
            "invalid length 1, expected struct FreeTerminalSpace with 2 elements");
}

TEST(EntryPoints, AllDefaultAndMostlyDefaultRecords) {
  // With every field defaulted, both empty forms must equal a default-constructed record, so a
  // default in the reader that differs from the one in the struct fails here.
  for (std::string_view json : {"[]", "{}"}) EXPECT_EQ(value_read<UpdateStatus>(json), UpdateStatus{});
  // Only the first of the 18 positions has to be present, and the other 17 are filled from their
  // defaults.
  const auto prefs = value_read<Preferences>(R"(["agent"])");
  EXPECT_EQ(prefs.tab_naming, "agent");
  EXPECT_FALSE(prefs.agent_limit);
  // A default stands in for an absent position only. An explicit null is handed to the field's own
  // reader, and the second field takes a string, so the read fails instead of falling back.
  EXPECT_EQ(value_error<Preferences>(R"(["agent",null])"), "invalid type: null, expected a string");
  // Two elements are given but the error says 3: position 2 has a default and is passed over, and
  // position 3 has none. Supplying position 2 in the next check leaves the message as it was,
  // which confirms that the gap is at position 3.
  EXPECT_EQ(value_error<AgentWaiting>(R"(["queued","make"])"),
            "invalid length 3, expected struct AgentWaiting with 4 elements");
  EXPECT_EQ(value_error<AgentWaiting>(R"(["queued","make",2])"),
            "invalid length 3, expected struct AgentWaiting with 4 elements");
}

TEST(EntryPoints, DiscoveryDepthIsAnUnsigned32BitNumber) {
  // The depth is the second position. The largest u32, 4294967295, reads, and an empty expected
  // text stands for success. One more, or a negative number, is an integer out of range and so an
  // invalid value, while a fraction is already the wrong type.
  const ErrorCase cases[] = {
      {R"([[],4294967295,"all",[]])", ""},
      {R"([[],4294967296,"all",[]])", "invalid value: integer `4294967296`, expected u32"},
      {R"([[],-1,"all",[]])", "invalid value: integer `-1`, expected u32"},
      {R"([[],1.5,"all",[]])", "invalid type: floating point `1.5`, expected u32"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_error<DiscoveryConfig>(c.input), c.error) << c.input;
}

TEST(EntryPoints, HostConnectionReport) {
  // Target, time and failure may be left out of the object form and then stay empty. The array
  // form below does not allow that for the same fields.
  const auto path = value_read<HostPathReport>(R"({"kind":"lan","status":"ok"})");
  EXPECT_EQ(path, (HostPathReport{"lan", std::nullopt, "ok", std::nullopt, std::nullopt}));
  // Every position of the array form must be there: the status is taken for the target.
  EXPECT_EQ(value_error<HostPathReport>(R"(["lan","ok"])"),
            "invalid length 2, expected struct HostPathReport with 5 elements");
  // Here the status sits in its proper place, position 2, yet the read still fails at position 3:
  // the time may be null but its element has to be there.
  EXPECT_EQ(value_error<HostPathReport>(R"(["lan",null,"ok"])"),
            "invalid length 3, expected struct HostPathReport with 5 elements");

  // Array and object forms may be mixed within one list and nested in each other. The first path
  // is an array that holds its failure as a further array, and the second is an object with its
  // optional members left out.
  const auto report = value_read<HostConnectionReport>(
      R"({"paths":[["relay",null,"failed",12,["Relay down","Retry"]],
                   {"kind":"relay","status":"not-set-up"}],
          "warning":null})");
  // Checked with ASSERT because the lines after it index into the list.
  ASSERT_EQ(report.paths.size(), 2u);
  EXPECT_EQ(report.paths[0].ms, 12u);
  EXPECT_EQ(report.paths[0].failure, (HostConnectionFailure{"Relay down", "Retry"}));
  EXPECT_FALSE(report.warning);
  // An absent warning and a null one both read as empty, and an empty path list is valid, so this
  // equals the default record.
  EXPECT_EQ(value_read<HostConnectionReport>(R"({"paths":[]})"), HostConnectionReport{});
  // The paths have no default in the object form, although an empty list is accepted. A
  // well-formed warning does not make up for the absent key.
  EXPECT_EQ(value_error<HostConnectionReport>(R"({"warning":{"summary":"s","action":"a"}})"),
            "missing field `paths`");
  // A nested record's error passes up unchanged.
  EXPECT_EQ(value_error<HostConnectionReport>(R"({"paths":[{"kind":"lan"}]})"), "missing field `status`");
}

TEST(EntryPoints, AnswersHoldingDiffTokensAndIssues) {
  // The first code line mixes an object token with an array token, and the second has no tokens.
  // The empty line must survive as an empty entry, or the lines after it would shift up by one.
  const auto code = value_read<HighlightedCode>(
      R"({"foreground":"#fff","lines":[[{"text":"fn","color":"#f00"},["main","#0f0"]],[]]})");
  ASSERT_EQ(code.lines.size(), 2u);
  EXPECT_EQ(code.lines[0][1].text, "main");
  EXPECT_EQ(code.lines[0][1].color, "#0f0");
  EXPECT_TRUE(code.lines[1].empty());
  // Each entry of lines has to be a list of tokens. A token placed there directly is refused for
  // its shape, before its absent color could matter.
  EXPECT_EQ(value_error<HighlightedCode>(R"({"foreground":"#fff","lines":[{"text":"x"}]})"),
            "invalid type: map, expected a sequence");
  // The outer record has all four of its fields, so the error can only come from the issue inside,
  // whose id is present and whose identifier is the first required field found absent.
  EXPECT_EQ(value_error<StartedIssue>(R"({"issue":{"id":"i"},"spaceId":"s","tabId":"t",
                                          "conversationId":"c"})"),
            "missing field `identifier`");
  EXPECT_EQ(value_error<StartedIssue>(R"([])"),
            "invalid length 0, expected struct StartedIssue with 4 elements");
}

TEST(EntryPoints, WritingUsageEntryNumbers) {
  // Four of the seven positions are enough, and the two token counts and the cost start at zero.
  // The time is a floating-point field that also accepts a whole number, so 7 reads as 7.0.
  const auto entry = value_read<WritingUsageEntry>(R"([7,"openai","m","fix"])");
  EXPECT_EQ(entry.at, 7.0);
  EXPECT_EQ(entry.input_tokens, 0u);
  EXPECT_EQ(entry.output_tokens, 0u);
  EXPECT_EQ(entry.cost_usd, 0.0);
}

// Every record an answer may carry as an array: an empty array is the all-default record when
// nothing must be present, else the first missing position with the record's name and field count.
TEST(EntryPoints, EveryRecordNamesItsFieldCountInTheArrayForm) {
  // Success gives an empty text, which names no record, so the checks that expect it stream the
  // record's name into the failure output.
  EXPECT_EQ(value_error<ImportResult>("[]"), "") << "ImportResult";
  // The length is 0 in these errors because the very first field has no default. The count after
  // it covers every field, defaulted ones included, so a field added to a record changes the
  // number expected here.
  EXPECT_EQ(value_error<ImportOutcome>("[]"), "invalid length 0, expected struct ImportOutcome with 8 elements");
  EXPECT_EQ(value_error<PairingOffer>("[]"), "invalid length 0, expected struct PairingOffer with 3 elements");
  EXPECT_EQ(value_error<DiffToken>("[]"), "invalid length 0, expected struct DiffToken with 2 elements");
  EXPECT_EQ(value_error<HighlightedCode>("[]"), "invalid length 0, expected struct HighlightedCode with 2 elements");
  EXPECT_EQ(value_error<PullRequestCheckout>("[]"), "invalid length 0, expected struct PullRequestCheckout with 2 elements");
  EXPECT_EQ(value_error<PullRequestSummary>("[]"), "invalid length 0, expected struct PullRequestSummary with 18 elements");
  EXPECT_EQ(value_error<CheckCounts>("[]"), "invalid length 0, expected struct CheckCounts with 3 elements");
  EXPECT_EQ(value_error<FailingCheck>("[]"), "invalid length 0, expected struct FailingCheck with 2 elements");
  EXPECT_EQ(value_error<PullRequestReview>("[]"), "invalid length 0, expected struct PullRequestReview with 2 elements");
  EXPECT_EQ(value_error<PullRequestGroup>("[]"), "invalid length 0, expected struct PullRequestGroup with 5 elements");
  EXPECT_EQ(value_error<RefreshedPullRequests>("[]"), "invalid length 0, expected struct RefreshedPullRequests with 2 elements");
  EXPECT_EQ(value_error<IssueEntry>("[]"), "invalid length 0, expected struct IssueEntry with 19 elements");
  EXPECT_EQ(value_error<IssueLabel>("[]"), "invalid length 0, expected struct IssueLabel with 6 elements");
  EXPECT_EQ(value_error<TerminalPathHit>("[]"), "") << "TerminalPathHit";
  EXPECT_EQ(value_error<FileSaveResult>("[]"), "") << "FileSaveResult";
  EXPECT_EQ(value_error<StartedIssue>("[]"), "invalid length 0, expected struct StartedIssue with 4 elements");
  EXPECT_EQ(value_error<RenderedDiagram>("[]"), "invalid length 0, expected struct RenderedDiagram with 3 elements");
  EXPECT_EQ(value_error<WritingSettings>("[]"), "invalid length 0, expected struct WritingSettings with 8 elements");
  EXPECT_EQ(value_error<AddedRunner>("[]"), "invalid length 0, expected struct AddedRunner with 2 elements");
  EXPECT_EQ(value_error<Dashboard>("[]"), "invalid length 0, expected struct Dashboard with 9 elements");
  EXPECT_EQ(value_error<HostConnectionFailure>("[]"), "invalid length 0, expected struct HostConnectionFailure with 2 elements");
  EXPECT_EQ(value_error<HostPathReport>("[]"), "invalid length 0, expected struct HostPathReport with 5 elements");
  EXPECT_EQ(value_error<HostConnectionReport>("[]"), "invalid length 0, expected struct HostConnectionReport with 2 elements");
  EXPECT_EQ(value_error<IconCustom>("[]"), "invalid length 0, expected struct IconCustom with 3 elements");
  EXPECT_EQ(value_error<WritingKey>("[]"), "invalid length 0, expected struct WritingKey with 2 elements");
  EXPECT_EQ(value_error<WritingAgentTool>("[]"), "invalid length 0, expected struct WritingAgentTool with 3 elements");
  EXPECT_EQ(value_error<WritingAgent>("[]"), "invalid length 0, expected struct WritingAgent with 3 elements");
  // The count stays 7 although four elements are enough to read this record, as the test before
  // this one shows.
  EXPECT_EQ(value_error<WritingUsageEntry>("[]"), "invalid length 0, expected struct WritingUsageEntry with 7 elements");
  EXPECT_EQ(value_error<WritingUsage>("[]"), "invalid length 0, expected struct WritingUsage with 4 elements");
  EXPECT_EQ(value_error<WritingStatus>("[]"), "invalid length 0, expected struct WritingStatus with 8 elements");
  EXPECT_EQ(value_error<DiscoveryConfig>("[]"), "invalid length 0, expected struct DiscoveryConfig with 4 elements");
  EXPECT_EQ(value_error<FreeTerminal>("[]"), "invalid length 0, expected struct FreeTerminal with 5 elements");
  EXPECT_EQ(value_error<FreeTerminalSpace>("[]"), "invalid length 0, expected struct FreeTerminalSpace with 2 elements");
  EXPECT_EQ(value_error<IconAppearance>("[]"), "invalid length 0, expected struct IconAppearance with 5 elements");
  // This says 18 although a single element is enough, so the count must not be taken for the
  // number of required fields.
  EXPECT_EQ(value_error<Preferences>("[]"), "invalid length 0, expected struct Preferences with 18 elements");
  EXPECT_EQ(value_error<UpdateStatus>("[]"), "") << "UpdateStatus";
  EXPECT_EQ(value_error<SelfUpdate>("[]"), "") << "SelfUpdate";
  EXPECT_EQ(value_error<SelfUpdateProgress>("[]"), "") << "SelfUpdateProgress";
  EXPECT_EQ(value_error<ChangelogSummary>("[]"), "") << "ChangelogSummary";
  EXPECT_EQ(value_error<RunningRelease>("[]"), "") << "RunningRelease";
  EXPECT_EQ(value_error<ReleaseChange>("[]"), "invalid length 0, expected struct ReleaseChange with 6 elements");
  EXPECT_EQ(value_error<LatestRelease>("[]"), "invalid length 0, expected struct LatestRelease with 5 elements");
  EXPECT_EQ(value_error<AgentWaiting>("[]"), "invalid length 0, expected struct AgentWaiting with 4 elements");
  // A creator may be wholly empty, which is why the tab array above can give it a tab id and
  // nothing else.
  EXPECT_EQ(value_error<Creator>("[]"), "") << "Creator";
  EXPECT_EQ(value_error<PaneSummary>("[]"), "invalid length 0, expected struct PaneSummary with 11 elements");
  EXPECT_EQ(value_error<PaneFileRef>("[]"), "invalid length 0, expected struct PaneFileRef with 2 elements");
  EXPECT_EQ(value_error<AgentResumed>("[]"), "invalid length 0, expected struct AgentResumed with 3 elements");
  EXPECT_EQ(value_error<TabSummary>("[]"), "invalid length 0, expected struct TabSummary with 13 elements");
  // The message uses the singular for a one-field record, here and for ClosedPane below.
  EXPECT_EQ(value_error<Created>("[]"), "invalid length 0, expected struct Created with 1 element");
  EXPECT_EQ(value_error<ClosedPane>("[]"), "invalid length 0, expected struct ClosedPane with 1 element");
  EXPECT_EQ(value_error<DraftStarted>("[]"), "invalid length 0, expected struct DraftStarted with 2 elements");
  EXPECT_EQ(value_error<HubHost>("[]"), "invalid length 0, expected struct HubHost with 10 elements");
}

}  // namespace
