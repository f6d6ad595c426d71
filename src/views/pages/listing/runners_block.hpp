#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/hosts.hpp"
#include "records/runners.hpp"

// What the processes view's runners block says of the host's self-hosted runners and their last
// jobs, and where a click on a row goes.
namespace views::pages::listing {

inline constexpr std::string_view kDash = "\u2014";

// "{hostId}/{name}".
std::string runner_key(const records::RunnerSummary& runner);
// The runner key, then the job's repo, run, attempt, job and start, joined by "/".
std::string runner_job_key(const records::RunnerSummary& runner, const records::RunnerJob& job);
// "{repo} · {host} · X64" or "ARM64" (only "arm64" exactly), then " · ephemeral" when it is.
std::string runner_detail_line(const records::RunnerSummary& runner, std::string_view host_name);
// "{workflow} / {name}", the job's `job` when it has no name.
std::string runner_job_title(const records::RunnerJob& job);
// A finished job with a known id opens the host's log of it; any other job its page on GitHub.
std::string runner_job_link(const records::RunnerSummary& runner, const records::RunnerJob& job,
                            const std::optional<records::Host>& host);

}  // namespace views::pages::listing
