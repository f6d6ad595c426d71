/*
 * Feeds JSON text to the record readers and pins what they accept, what a left-out field becomes
 * and how a refusal is worded. Records may arrive as objects with named fields or as arrays in
 * field order, nested in any mixture, and the two forms differ in what may be left out. read_ok
 * returns the record for input that must be read, while expect_errors pairs inputs with the
 * messages they should give. The messages are compared as text, so a change of wording in a reader
 * shows up here.
 */
#include "records/pipeline.hpp"
#include "records/runners.hpp"
#include "records/writing.hpp"
#include "read_support.hpp"

namespace records {
namespace {

using records_test::expect_errors;
using records_test::read_ok;

// Carries just the fields a runner must have, so that the test can see what the others become when
// absent.
constexpr std::string_view kRunner =
    R"({"hostId":"h","name":"r1","repo":"o/n","labels":[],"arch":"arm64","ephemeral":true,"state":"idle"})";

TEST(Runners, SummaryQuirks) {
  const auto r = read_ok<RunnerSummary>(kRunner);
  // Optional fields that are absent stay unset instead of turning into zero or empty text.
  EXPECT_FALSE(r.github_id || r.managed_by || r.pid || r.since || r.work_bytes || r.current_job);
  EXPECT_TRUE(r.jobs.empty());
  EXPECT_EQ(r.limits, RunnerLimits{});
  EXPECT_EQ(r.arch_label(), "ARM64");
  // A state that is not known is read as Unknown rather than refused, so one new word does not
  // lose the whole runner. A null state is still an error, as the table below shows.
  EXPECT_EQ(read_ok<RunnerSummary>(R"({"hostId":"h","name":"r","repo":"o/n","labels":[],"arch":"x","ephemeral":false,
                                      "state":"awaiting_token"})").state,
            RunnerState::Unknown);
  // Most objects here lack required fields, yet the message is about the bad value: values are
  // checked as they are read, and missing fields only once the object ends. The defaults for jobs
  // and limits stand in for an absent key, not for null. 4294967296 is one more than a u32 can
  // hold.
  expect_errors<RunnerSummary>({
      {R"({"hostId":"h","name":"r","repo":"o/n","arch":"x","ephemeral":false,"state":"idle"})", "missing field `labels`"},
      {R"({"jobs":null})", "invalid type: null, expected a sequence"},
      {R"({"limits":null})", "invalid type: null, expected struct RunnerLimits"},
      {R"({"state":null})", "expected value"},
      {R"({"pid":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"githubId":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"since":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"(["h","r","o/n",[],"x",false,"busy",null,null,null,null,null,null])", ""},
      {R"(["h","r","o/n",[],"x",false,"busy",null,null,null,null,null])",
       "invalid length 12, expected struct RunnerSummary with 15 elements"},
  });
  const auto limited = read_ok<RunnerSummary>(
      R"({"hostId":"h","name":"r","repo":"o/n","labels":["gpu"],"arch":"x64","ephemeral":false,"state":"busy",
          "limits":{"cpuQuotaPercent":200},"currentJob":null})");
  // A whole number in the JSON is accepted for a floating-point field, and the limit not sent
  // stays unset.
  EXPECT_EQ(limited.limits.cpu_quota_percent, 200.0);
  EXPECT_EQ(limited.limits.memory_max_percent, std::nullopt);
}

TEST(Runners, JobsAndLimits) {
  const auto job = read_ok<RunnerJob>(
      R"({"repo":"o/n","runId":1,"attempt":1,"job":"build","workflow":"CI","event":"push","startedAt":1,
          "finishedAt":null,"url":"u","conclusion":"timed_out"})");
  // An absent "refused" reads as false, and a null finish time as unset.
  EXPECT_FALSE(job.refused || job.finished_at);
  // The conclusion is kept as the text that was sent.
  EXPECT_EQ(job.conclusion, "timed_out");
  // 1e3 is refused for an integer field because its notation makes it floating point, whole or
  // not. The array holds 8 elements but the message says 9: the number is the zero-based place of
  // the first missing element without a default, and place 8 has one.
  expect_errors<RunnerJob>({
      {R"({"refused":null})", "invalid type: null, expected a boolean"},
      {R"({"attempt":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"runId":1e3})", "invalid type: floating point `1000.0`, expected u64"},
      {R"({"startedAt":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"(["o/n",1,1,"j","w","e",1,null])", "invalid length 9, expected struct RunnerJob with 13 elements"},
  });
  // As an array both places must be filled, if only with null, whereas an object may leave either
  // limit out.
  expect_errors<RunnerLimits>({
      {"[null,null]", ""},
      {"[null]", "invalid length 1, expected struct RunnerLimits with 2 elements"},
      {"{}", ""},
  });
  EXPECT_EQ(read_ok<RunnerLimits>(R"({"memoryMaxPercent":12.5})").memory_max_percent, 12.5);
}

TEST(Runners, OverviewQuirks) {
  const auto o = read_ok<RunnersOverview>(R"({"manager":false,"managerId":"","gh":{"ok":false}})");
  EXPECT_TRUE(o.hosts.empty());
  EXPECT_FALSE(o.gh.user || o.gh.reason);
  // Messages carry no path, so a fault deep inside a host's status reads just like one at the top
  // level. The one-element "gh" array fails although an object with "ok" alone is enough, because
  // optional fields still need their places in an array.
  expect_errors<RunnersOverview>({
      {R"({"manager":false,"managerId":""})", "missing field `gh`"},
      {R"({"gh":null})", "invalid type: null, expected struct RunnersGh"},
      {R"({"hosts":null})", "invalid type: null, expected a sequence"},
      {R"([true,"m",[false,null,null]])", ""},
      {R"({"gh":{"user":null}})", "missing field `ok`"},
      {R"({"gh":[false]})", "invalid length 1, expected struct RunnersGh with 3 elements"},
      {R"({"hosts":[{"host":["h","n","ssh",null]}]})", "invalid length 4, expected struct RunnerHostRef with 5 elements"},
      {R"({"hosts":[{"host":{"id":"h","name":"n"}}]})", "missing field `transport`"},
      {R"({"hosts":[{"stale":null}]})", "invalid type: null, expected a boolean"},
      {R"({"hosts":[{"runners":null}]})", "invalid type: null, expected a sequence"},
      {R"({"hosts":[{"status":{"version":"1","arch":"x","user":"u"}}]})", "missing field `docker`"},
      {R"({"hosts":[{"status":{"docker":{"rootless":true}}}]})", "missing field `running`"},
      {R"({"hosts":[{"runners":[{"state":7}]}]})", "expected value"},
  });
  // An object sits inside an array here, which is allowed. The elements left off the end take
  // their defaults: not stale, and no runners.
  const auto host = read_ok<RunnerHostSummary>(R"([{"id":"h","name":"n","transport":"local"},null,null])");
  EXPECT_FALSE(host.stale || host.status || host.error || host.host.ssh || host.host.run_as);
  EXPECT_TRUE(host.runners.empty());
  const auto status = read_ok<RunnerHostStatus>(
      R"({"version":"1","arch":"x64","user":"","runnerVersion":null,"docker":[false,true]})");
  // The array fills the two flags in the order in which the record declares them.
  EXPECT_EQ(status.docker, (RunnerDocker{false, true}));
}

TEST(Pipeline, Quirks) {
  // No field of the view is required, so an empty object and an empty array both give the default
  // view.
  EXPECT_EQ(read_ok<PipelineView>("{}"), PipelineView{});
  EXPECT_EQ(read_ok<PipelineView>("[]"), PipelineView{});
  const auto item = read_ok<PipelineItem>(R"([["i","VAS-1","t"],"ready"])");
  EXPECT_EQ(item.stage, PipelineStage::Ready);
  EXPECT_FALSE(item.pull_request || item.waiting || item.batch_id);
  // A stage may also be written as an object with the stage's name as its one key and null as the
  // value.
  EXPECT_EQ(read_ok<PipelineItem>(R"({"issue":["i","x","t"],"stage":{"ready":null}})").stage, PipelineStage::Ready);
  // An unknown stage becomes Other, while an unknown checks state such as "green" in the table
  // below is refused with the list of allowed words.
  EXPECT_EQ(read_ok<PipelineItem>(R"({"issue":["i","x","t"],"stage":"shipping"})").stage, PipelineStage::Other);
  // The short batch arrays show how the length is counted. With one element the place after it has
  // a default, so the first gap that matters is place 2. With four elements, places 4 to 6 have
  // defaults and the message says 7. With three, place 3 is required at once.
  expect_errors<PipelineView>({
      {R"({"items":null})", "invalid type: null, expected a sequence"},
      {R"({"items":[{"issue":["i","x","t"],"stage":null}]})", "expected value"},
      {R"({"items":[[["i","x","t"]]]})", "invalid length 1, expected struct PipelineItem with 7 elements"},
      {R"({"items":[{"issue":["i","x","t"],"stage":"ready","pullRequest":{}}]})", "missing field `number`"},
      {R"({"items":[{"issue":["i","x","t"],"stage":"ready","pullRequest":[1,"u","open",false,"green"]}]})",
       "unknown variant `green`, expected one of `passing`, `failing`, `pending`"},
      {R"({"items":[{"issue":["i","x","t"],"stage":"ready","pullRequest":{"number":1,"url":"u","state":"s","isDraft":null}}]})",
       "invalid type: null, expected a boolean"},
      {R"({"batches":[{"id":"b","version":"1","branch":"b","state":"s","spaceId":null}]})",
       "invalid type: null, expected a string"},
      {R"({"batches":[["b","s","1","br",[7,7],null,0,"mystery"]]})", ""},
      {R"({"batches":[["b","s","1","br",[7,7],null,0]]})", "invalid length 7, expected struct IntegrationBatch with 8 elements"},
      {R"({"batches":[["b","s","1","br"]]})", "invalid length 7, expected struct IntegrationBatch with 8 elements"},
      {R"({"batches":[["b"]]})", "invalid length 2, expected struct IntegrationBatch with 8 elements"},
      {R"({"batches":[[]]})", "invalid length 0, expected struct IntegrationBatch with 8 elements"},
      {R"({"batches":[["b","s","1"]]})", "invalid length 3, expected struct IntegrationBatch with 8 elements"},
  });
  const auto batch = read_ok<IntegrationBatch>(R"({"id":"b","version":"1","branch":"br","state":"x","prNumbers":[7,7],
                                                  "batchPr":0})");
  // An absent space id becomes empty text, although an explicit null is refused in the table
  // above.
  EXPECT_EQ(batch.space_id, "");
  // Repeated numbers are kept as sent; the reader does not remove duplicates.
  EXPECT_EQ(batch.pr_numbers, (std::vector<std::uint32_t>{7, 7}));
  // Zero counts as a value and is not turned into an unset field.
  EXPECT_EQ(batch.batch_pr, 0u);
  EXPECT_EQ(batch.state_label(), "Unknown");
  // 4294967295 is the largest u32 and is accepted. For "checks" a null means unset, unlike the
  // draft flag, which refuses it.
  const auto pr = read_ok<PipelinePullRequest>(R"({"number":4294967295,"url":"u","state":"open","checks":null})");
  EXPECT_FALSE(pr.is_draft || pr.checks);
}

// Holds the two required parts, settings and usage, with as little in each as the reader accepts.
constexpr std::string_view kStatus =
    R"({"settings":{"provider":"anthropic"},"usage":{"month":"2026-12","spentUsd":0,"requests":0}})";

TEST(Writing, Quirks) {
  const auto s = read_ok<WritingStatus>(kStatus);
  EXPECT_FALSE(s.billing || s.keys || s.key_hint || s.agent || s.blocked || s.settings.agent_seat);
  EXPECT_FALSE(s.key_configured);
  // With no cap sent the value is 0, so a reader of this field cannot tell "not sent" from a cap
  // of zero.
  EXPECT_EQ(s.settings.monthly_cap_usd, 0);
  EXPECT_TRUE(s.settings.ollama_url.empty() && s.usage.recent.empty());
  const auto keys = read_ok<WritingStatus>(
      R"({"settings":["agent"],"usage":["m",5,4294967295],"billing":null,"agent":null,
          "keys":{"openai":{"configured":true},"anthropic":{"configured":false},"anthropic":{"configured":true,"hint":"x"}}})");
  ASSERT_TRUE(keys.keys);
  // "anthropic" is sent twice but kept once, and the later value wins, as the check on
  // anthropic_key shows.
  EXPECT_EQ(keys.keys->size(), 2u);
  // The map is ordered by name, so "anthropic" comes first although "openai" was sent before it.
  EXPECT_EQ(keys.keys->begin()->first, "anthropic");
  EXPECT_EQ(keys.anthropic_key(), (WritingKey{true, "x"}));
  EXPECT_EQ(keys.usage.spent_usd, 5.0);
  // An empty object gives a map that is present with no entries, which differs from the unset one
  // in the first status.
  EXPECT_EQ(read_ok<WritingStatus>(R"({"settings":["agent"],"usage":["m",0,0],"keys":{}})").keys->size(), 0u);
  // A provider must be one of the listed words; there is no catch-all value as there is for runner
  // states and pipeline stages. In the array form places 1 to 5 have defaults and usage at place 6
  // does not, so a status holding only its settings is reported as length 6.
  expect_errors<WritingStatus>({
      {R"({"keys":{"anthropic":{}}})", "missing field `configured`"},
      {R"({"agent":{}})", "missing field `available`"},
      {R"({"keyConfigured":null})", "invalid type: null, expected a boolean"},
      {R"({"settings":{"provider":"agent","monthlyCapUsd":null}})", "invalid type: null, expected f64"},
      {R"({"settings":{"provider":null}})", "expected value"},
      {R"({"settings":{"provider":"gemini"}})", "unknown variant `gemini`, expected one of `agent`, `anthropic`, `openai`, `ollama`"},
      {R"({"usage":{"requests":4294967296}})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"usage":{"requests":-1}})", "invalid value: integer `-1`, expected u32"},
      {R"({"usage":{"recent":[{"inputTokens":1.5}]}})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"agent":{"available":true,"defaultSeat":"claude","tools":null}})", "invalid type: null, expected a sequence"},
      {R"({"agent":{"available":true,"defaultSeat":"c","tools":[{"tool":"c","available":true,"seats":null}]}})",
       "invalid type: null, expected a sequence"},
      {R"([["agent"],null,null,false,null,null,["m",0,0]])", ""},
      {R"([["agent"],null,null,false,null,null])", "invalid length 6, expected struct WritingStatus with 8 elements"},
      {R"([["agent"]])", "invalid length 6, expected struct WritingStatus with 8 elements"},
      {"[]", "invalid length 0, expected struct WritingStatus with 8 elements"},
  });
  // Only the provider is required in the settings; the seven places after it may be left off.
  expect_errors<WritingSettings>({{R"(["anthropic"])", ""}, {"[]", "invalid length 0, expected struct WritingSettings with 8 elements"}});
  // Three elements are too few because the fourth has no default; the ones after it do.
  expect_errors<WritingUsageEntry>({
      {R"([1,"agent","m"])", "invalid length 3, expected struct WritingUsageEntry with 7 elements"},
      {R"([1700000000000,"ollama","m","fix"])", ""},
  });
  // The time is sent as an integer but held as floating point, which represents a millisecond
  // count of this size exactly.
  EXPECT_EQ(read_ok<WritingUsageEntry>(R"([1700000000000,"ollama","m","fix"])").at, 1700000000000.0);
  EXPECT_EQ(records_test::value_error<WritingSettings>(R"({"provider":"ollama"})"), "");
}

}  // namespace
}  // namespace records
