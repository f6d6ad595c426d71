/*
 * Plain value records form a tree: an overview holds host summaries, a host summary holds its
 * runners, and a runner holds its jobs and limits. After the namespace closes, one JSON
 * description per record ties each key to a member pointer. Inner records come before outer ones
 * in both halves, because members held by value need complete types and a template specialization
 * must be declared before anything instantiates it. A new member therefore needs an entry in its
 * record's description as well as its declaration.
 */
#pragma once

// The self-hosted runners that the host manages, on its own computer or on hosts it reaches over
// SSH, with their jobs and limits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/enums_common.hpp"
#include "json/describe.hpp"

namespace records {

// Nothing here ties finished_at to conclusion, so code that needs both has to test both. An absent
// job_id, name or conclusion is distinct from zero or empty text.
struct RunnerJob {
  std::string repo;
  std::uint64_t run_id = 0;
  std::uint32_t attempt = 0;
  std::string job;
  std::string workflow;
  std::string event;
  std::int64_t started_at = 0;
  std::optional<std::int64_t> finished_at;
  bool refused = false;
  std::optional<std::uint64_t> job_id;
  std::optional<std::string> name;
  std::optional<std::string> conclusion;
  std::string url;
  bool operator==(const RunnerJob&) const = default;
};

// Each limit is absent on its own, so a record may cap one resource and leave the other empty. An
// absent limit is not the same value as 0 percent.
struct RunnerLimits {
  std::optional<double> cpu_quota_percent;
  std::optional<double> memory_max_percent;
  bool operator==(const RunnerLimits&) const = default;
};

// current_job and jobs are separate copies that the type does not keep in step: a job may appear
// in one, in both or in neither. Test current_job before reading it, even when state suggests that
// a job is running.
struct RunnerSummary {
  std::string host_id;
  std::string name;
  std::string repo;
  std::vector<std::string> labels;
  // Kept as the full text, while arch_label folds it into two labels. Compare this member, not the
  // label, when the exact value matters.
  std::string arch;
  bool ephemeral = false;
  RunnerState state = RunnerState::Unknown;
  std::optional<std::uint64_t> github_id;
  std::optional<std::string> managed_by;
  std::optional<std::uint32_t> pid;
  std::optional<std::int64_t> since;
  std::optional<std::uint64_t> work_bytes;
  std::optional<RunnerJob> current_job;
  std::vector<RunnerJob> jobs;
  // Held directly, not as an optional: a runner without limits has this record with both of its
  // members empty.
  RunnerLimits limits;

  // "ARM64" for "arm64", "X64" for anything else.
  std::string_view arch_label() const { return arch == "arm64" ? "ARM64" : "X64"; }
  // Compares member by member, vectors in order. Two snapshots that differ only in work_bytes, or
  // that list the same labels in another order, are unequal.
  bool operator==(const RunnerSummary&) const = default;
};

// The two texts are optional whatever ok says, so a caller showing reason after a false ok must
// still handle its absence.
struct RunnersGh {
  bool ok = false;
  std::optional<std::string> user;
  std::optional<std::string> reason;
  bool operator==(const RunnersGh&) const = default;
};

// transport is free text and does not govern ssh: a record with transport "ssh" can still have no
// ssh value, so test the optional itself.
struct RunnerHostRef {
  std::string id;
  std::string name;
  // "local" or "ssh"; any other text is kept as it is.
  std::string transport;
  std::optional<std::string> ssh;
  std::optional<std::string> run_as;
  bool operator==(const RunnerHostRef&) const = default;
};

struct RunnerDocker {
  bool rootless = false;
  bool running = false;
  bool operator==(const RunnerDocker&) const = default;
};

// docker is always there once a status exists; a host with nothing known about it is expressed one
// level up, by an absent status.
struct RunnerHostStatus {
  std::string version;
  std::string arch;
  std::string user;
  std::optional<std::string> runner_version;
  RunnerDocker docker;
  bool operator==(const RunnerHostStatus&) const = default;
};

// status and error are independent optionals, so all four combinations can be held. runners and
// stale stand apart from both, and a host with an error may still carry a list of runners.
struct RunnerHostSummary {
  RunnerHostRef host;
  std::optional<RunnerHostStatus> status;
  std::optional<std::string> error;
  bool stale = false;
  std::vector<RunnerSummary> runners;
  bool operator==(const RunnerHostSummary&) const = default;
};

// A default-built value has manager false, gh.ok false and no hosts, so it reads as an empty
// overview without any special marker.
struct RunnersOverview {
  bool manager = false;
  std::string manager_id;
  RunnersGh gh;
  std::vector<RunnerHostSummary> hosts;
  bool operator==(const RunnersOverview&) const = default;
};

}  // namespace records

// Stands at global scope because a specialization of a json template cannot be declared inside
// namespace records. The key is a string of its own, so renaming run_id in C++ leaves "runId"
// unchanged, while editing the string changes the JSON format.
template <>
inline constexpr auto json::description<records::RunnerJob> = json::record(
    "RunnerJob",
    json::required("repo", &records::RunnerJob::repo),
    json::required("runId", &records::RunnerJob::run_id),
    json::required("attempt", &records::RunnerJob::attempt),
    json::required("job", &records::RunnerJob::job),
    json::required("workflow", &records::RunnerJob::workflow),
    json::required("event", &records::RunnerJob::event),
    json::required("startedAt", &records::RunnerJob::started_at),
    json::optional("finishedAt", &records::RunnerJob::finished_at),
    json::defaulted("refused", &records::RunnerJob::refused),
    json::optional("jobId", &records::RunnerJob::job_id),
    json::optional("name", &records::RunnerJob::name),
    json::optional("conclusion", &records::RunnerJob::conclusion),
    json::required("url", &records::RunnerJob::url));
JSON_COMPILED_ONCE(records::RunnerJob);

template <>
inline constexpr auto json::description<records::RunnerLimits> = json::record(
    "RunnerLimits",
    json::optional("cpuQuotaPercent", &records::RunnerLimits::cpu_quota_percent),
    json::optional("memoryMaxPercent", &records::RunnerLimits::memory_max_percent));
JSON_COMPILED_ONCE(records::RunnerLimits);

// Must stay below the descriptions of RunnerJob and RunnerLimits, which its members use. state is
// described as required, so its Unknown initializer matters for values built in C++.
template <>
inline constexpr auto json::description<records::RunnerSummary> = json::record(
    "RunnerSummary",
    json::required("hostId", &records::RunnerSummary::host_id),
    json::required("name", &records::RunnerSummary::name),
    json::required("repo", &records::RunnerSummary::repo),
    json::required("labels", &records::RunnerSummary::labels),
    json::required("arch", &records::RunnerSummary::arch),
    json::required("ephemeral", &records::RunnerSummary::ephemeral),
    json::required("state", &records::RunnerSummary::state),
    json::optional("githubId", &records::RunnerSummary::github_id),
    json::optional("managedBy", &records::RunnerSummary::managed_by),
    json::optional("pid", &records::RunnerSummary::pid),
    json::optional("since", &records::RunnerSummary::since),
    json::optional("workBytes", &records::RunnerSummary::work_bytes),
    json::optional("currentJob", &records::RunnerSummary::current_job),
    json::defaulted("jobs", &records::RunnerSummary::jobs),
    json::defaulted("limits", &records::RunnerSummary::limits));
JSON_COMPILED_ONCE(records::RunnerSummary);

template <>
inline constexpr auto json::description<records::RunnersGh> = json::record(
    "RunnersGh",
    json::required("ok", &records::RunnersGh::ok),
    json::optional("user", &records::RunnersGh::user),
    json::optional("reason", &records::RunnersGh::reason));
JSON_COMPILED_ONCE(records::RunnersGh);

template <>
inline constexpr auto json::description<records::RunnerHostRef> = json::record(
    "RunnerHostRef",
    json::required("id", &records::RunnerHostRef::id),
    json::required("name", &records::RunnerHostRef::name),
    json::required("transport", &records::RunnerHostRef::transport),
    json::optional("ssh", &records::RunnerHostRef::ssh),
    json::optional("runAs", &records::RunnerHostRef::run_as));
JSON_COMPILED_ONCE(records::RunnerHostRef);

template <>
inline constexpr auto json::description<records::RunnerDocker> = json::record(
    "RunnerDocker",
    json::required("rootless", &records::RunnerDocker::rootless),
    json::required("running", &records::RunnerDocker::running));
JSON_COMPILED_ONCE(records::RunnerDocker);

// Nests the RunnerDocker description under "docker", so that one has to come first.
template <>
inline constexpr auto json::description<records::RunnerHostStatus> = json::record(
    "RunnerHostStatus",
    json::required("version", &records::RunnerHostStatus::version),
    json::required("arch", &records::RunnerHostStatus::arch),
    json::required("user", &records::RunnerHostStatus::user),
    json::optional("runnerVersion", &records::RunnerHostStatus::runner_version),
    json::required("docker", &records::RunnerHostStatus::docker));
JSON_COMPILED_ONCE(records::RunnerHostStatus);

template <>
inline constexpr auto json::description<records::RunnerHostSummary> = json::record(
    "RunnerHostSummary",
    json::required("host", &records::RunnerHostSummary::host),
    json::optional("status", &records::RunnerHostSummary::status),
    json::optional("error", &records::RunnerHostSummary::error),
    json::defaulted("stale", &records::RunnerHostSummary::stale),
    json::defaulted("runners", &records::RunnerHostSummary::runners));
JSON_COMPILED_ONCE(records::RunnerHostSummary);

// The root of the tree: gh and hosts bring in the descriptions above, which is why it comes last.
template <>
inline constexpr auto json::description<records::RunnersOverview> = json::record(
    "RunnersOverview",
    json::required("manager", &records::RunnersOverview::manager),
    json::required("managerId", &records::RunnersOverview::manager_id),
    json::required("gh", &records::RunnersOverview::gh),
    json::defaulted("hosts", &records::RunnersOverview::hosts));
JSON_COMPILED_ONCE(records::RunnersOverview);
