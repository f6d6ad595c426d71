#pragma once

// The self-hosted runners that the host manages, on its own computer or on hosts it reaches over
// SSH, with their jobs and limits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records/enums_common.hpp"

namespace api::records {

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

struct RunnerLimits {
  std::optional<double> cpu_quota_percent;
  std::optional<double> memory_max_percent;
  bool operator==(const RunnerLimits&) const = default;
};

struct RunnerSummary {
  std::string host_id;
  std::string name;
  std::string repo;
  std::vector<std::string> labels;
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
  RunnerLimits limits;

  // "ARM64" for "arm64", "X64" for anything else.
  std::string_view arch_label() const { return arch == "arm64" ? "ARM64" : "X64"; }
  bool operator==(const RunnerSummary&) const = default;
};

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
