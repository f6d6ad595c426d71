/*
 * Holds the state of self-hosted runners as plain values and ties each record to its JSON keys.
 * The data nests: an overview holds host summaries, a host summary holds runners, and a runner
 * holds its jobs and limits. The json::description specialisations at the end pair each key with a
 * member pointer, so a new field needs an entry there as well as in its struct. Equality runs
 * member by member through the whole tree, so one changed value deep inside a runner makes two
 * overviews unequal.
 */
#pragma once

// The self-hosted runners that the host manages, on its own computer or on hosts it reaches over
// SSH, with their jobs and limits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records/enums_common.hpp"
#include "json/describe.hpp"

namespace api::records {

struct RunnerJob {
  std::string repo;
  std::uint64_t run_id = 0;
  std::uint32_t attempt = 0;
  std::string job;
  std::string workflow;
  std::string event;
  std::int64_t started_at = 0;
  // Empty and 0 are different values here: a job without this time is unequal to one whose time is
  // 0, while two jobs that both lack it match on this field.
  std::optional<std::int64_t> finished_at;
  bool refused = false;
  // Held apart from run_id and possibly absent, so test it before use; run_id itself cannot be
  // absent and is 0 when nothing has set it.
  std::optional<std::uint64_t> job_id;
  std::optional<std::string> name;
  std::optional<std::string> conclusion;
  std::string url;
  bool operator==(const RunnerJob&) const = default;
};

// Either limit can be present without the other, and an empty one is not the same as 0. The values
// are compared exactly as doubles, so 50.0 and 50.1 differ, and a NaN would make the record
// unequal even to itself.
struct RunnerLimits {
  std::optional<double> cpu_quota_percent;
  std::optional<double> memory_max_percent;
  bool operator==(const RunnerLimits&) const = default;
};

struct RunnerSummary {
  std::string host_id;
  std::string name;
  std::string repo;
  // Order counts in comparisons: the labels "a", "b" and the labels "b", "a" make two summaries
  // unequal.
  std::vector<std::string> labels;
  // arch_label() matches this text exactly and in lower case, so "aarch64" and an empty string
  // both give "X64". The label it returns is a view of a string literal and stays valid after the
  // summary is gone.
  std::string arch;
  bool ephemeral = false;
  RunnerState state = RunnerState::Unknown;
  std::optional<std::uint64_t> github_id;
  std::optional<std::string> managed_by;
  std::optional<std::uint32_t> pid;
  std::optional<std::int64_t> since;
  // Needs 64 bits: 5 GiB is 5368709120 bytes, above the 4294967295 that a 32-bit count can hold.
  std::optional<std::uint64_t> work_bytes;
  // A full copy of a job, not a reference into the jobs list. Nothing in this struct keeps the two
  // in step, so changing one leaves the other as it was.
  std::optional<RunnerJob> current_job;
  std::vector<RunnerJob> jobs;
  RunnerLimits limits;

  // "ARM64" for "arm64", "X64" for anything else.
  std::string_view arch_label() const { return arch == "arm64" ? "ARM64" : "X64"; }
  bool operator==(const RunnerSummary&) const = default;
};

// Starts as not ok with neither text set. The struct does not tie user or reason to ok, so test
// each optional before reading it.
struct RunnersGh {
  bool ok = false;
  std::optional<std::string> user;
  std::optional<std::string> reason;
  bool operator==(const RunnersGh&) const = default;
};

struct RunnerHostRef {
  std::string id;
  std::string name;
  // "local" or "ssh"; any other text is kept as it is.
  std::string transport;
  // Independent of transport as far as the type goes: "ssh" there does not guarantee a value here.
  std::optional<std::string> ssh;
  std::optional<std::string> run_as;
  bool operator==(const RunnerHostRef&) const = default;
};

struct RunnerDocker {
  bool rootless = false;
  bool running = false;
  bool operator==(const RunnerDocker&) const = default;
};

struct RunnerHostStatus {
  std::string version;
  std::string arch;
  std::string user;
  std::optional<std::string> runner_version;
  RunnerDocker docker;
  bool operator==(const RunnerHostStatus&) const = default;
};

// Status and error are separate optionals, so a summary can carry either, both or neither, and a
// reader has to test each one. An empty runners list does not by itself tell a host without
// runners from one that gave no answer.
struct RunnerHostSummary {
  RunnerHostRef host;
  std::optional<RunnerHostStatus> status;
  std::optional<std::string> error;
  bool stale = false;
  std::vector<RunnerSummary> runners;
  bool operator==(const RunnerHostSummary&) const = default;
};

struct RunnersOverview {
  bool manager = false;
  std::string manager_id;
  RunnersGh gh;
  std::vector<RunnerHostSummary> hosts;
  bool operator==(const RunnersOverview&) const = default;
};

}  // namespace api::records

// Stands outside api::records because a template of namespace json can only be specialised from a
// scope that encloses it. The key is a separate string from the member name: renaming run_id in
// C++ leaves "runId" unchanged in the JSON.
template <>
inline constexpr auto json::description<api::records::RunnerJob> = json::record(
    "RunnerJob",
    json::required("repo", &api::records::RunnerJob::repo),
    json::required("runId", &api::records::RunnerJob::run_id),
    json::required("attempt", &api::records::RunnerJob::attempt),
    json::required("job", &api::records::RunnerJob::job),
    json::required("workflow", &api::records::RunnerJob::workflow),
    json::required("event", &api::records::RunnerJob::event),
    json::required("startedAt", &api::records::RunnerJob::started_at),
    json::optional("finishedAt", &api::records::RunnerJob::finished_at),
    json::defaulted("refused", &api::records::RunnerJob::refused),
    json::optional("jobId", &api::records::RunnerJob::job_id),
    json::optional("name", &api::records::RunnerJob::name),
    json::optional("conclusion", &api::records::RunnerJob::conclusion),
    json::required("url", &api::records::RunnerJob::url));

template <>
inline constexpr auto json::description<api::records::RunnerLimits> = json::record(
    "RunnerLimits",
    json::optional("cpuQuotaPercent", &api::records::RunnerLimits::cpu_quota_percent),
    json::optional("memoryMaxPercent", &api::records::RunnerLimits::memory_max_percent));

// Uses RunnerJob and RunnerLimits as member types, whose descriptions come first. A specialisation
// must be declared before any use that would instantiate the primary template, so keep nested
// records above the ones that hold them.
template <>
inline constexpr auto json::description<api::records::RunnerSummary> = json::record(
    "RunnerSummary",
    json::required("hostId", &api::records::RunnerSummary::host_id),
    json::required("name", &api::records::RunnerSummary::name),
    json::required("repo", &api::records::RunnerSummary::repo),
    json::required("labels", &api::records::RunnerSummary::labels),
    json::required("arch", &api::records::RunnerSummary::arch),
    json::required("ephemeral", &api::records::RunnerSummary::ephemeral),
    json::required("state", &api::records::RunnerSummary::state),
    json::optional("githubId", &api::records::RunnerSummary::github_id),
    json::optional("managedBy", &api::records::RunnerSummary::managed_by),
    json::optional("pid", &api::records::RunnerSummary::pid),
    json::optional("since", &api::records::RunnerSummary::since),
    json::optional("workBytes", &api::records::RunnerSummary::work_bytes),
    json::optional("currentJob", &api::records::RunnerSummary::current_job),
    json::defaulted("jobs", &api::records::RunnerSummary::jobs),
    json::defaulted("limits", &api::records::RunnerSummary::limits));

template <>
inline constexpr auto json::description<api::records::RunnersGh> = json::record(
    "RunnersGh",
    json::required("ok", &api::records::RunnersGh::ok),
    json::optional("user", &api::records::RunnersGh::user),
    json::optional("reason", &api::records::RunnersGh::reason));

template <>
inline constexpr auto json::description<api::records::RunnerHostRef> = json::record(
    "RunnerHostRef",
    json::required("id", &api::records::RunnerHostRef::id),
    json::required("name", &api::records::RunnerHostRef::name),
    json::required("transport", &api::records::RunnerHostRef::transport),
    json::optional("ssh", &api::records::RunnerHostRef::ssh),
    json::optional("runAs", &api::records::RunnerHostRef::run_as));

template <>
inline constexpr auto json::description<api::records::RunnerDocker> = json::record(
    "RunnerDocker",
    json::required("rootless", &api::records::RunnerDocker::rootless),
    json::required("running", &api::records::RunnerDocker::running));

template <>
inline constexpr auto json::description<api::records::RunnerHostStatus> = json::record(
    "RunnerHostStatus",
    json::required("version", &api::records::RunnerHostStatus::version),
    json::required("arch", &api::records::RunnerHostStatus::arch),
    json::required("user", &api::records::RunnerHostStatus::user),
    json::optional("runnerVersion", &api::records::RunnerHostStatus::runner_version),
    json::required("docker", &api::records::RunnerHostStatus::docker));

template <>
inline constexpr auto json::description<api::records::RunnerHostSummary> = json::record(
    "RunnerHostSummary",
    json::required("host", &api::records::RunnerHostSummary::host),
    json::optional("status", &api::records::RunnerHostSummary::status),
    json::optional("error", &api::records::RunnerHostSummary::error),
    json::defaulted("stale", &api::records::RunnerHostSummary::stale),
    json::defaulted("runners", &api::records::RunnerHostSummary::runners));

// Comes last because it reaches all the other records through gh and hosts.
template <>
inline constexpr auto json::description<api::records::RunnersOverview> = json::record(
    "RunnersOverview",
    json::required("manager", &api::records::RunnersOverview::manager),
    json::required("managerId", &api::records::RunnersOverview::manager_id),
    json::required("gh", &api::records::RunnersOverview::gh),
    json::defaulted("hosts", &api::records::RunnersOverview::hosts));
