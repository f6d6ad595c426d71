/*
 * Builds the keys, texts and link for a runner's rows from its record and its jobs. The job key
 * starts with the runner key, so equal jobs on two runners stay apart.
 */
#include "views/pages/listing/runners_block.hpp"

#include <fmt/format.h>

#include "remote/connection.hpp"
#include "remote/process_log.hpp"

namespace views::pages::listing {

std::string runner_key(const records::RunnerSummary& runner) { return runner.host_id + "/" + runner.name; }

std::string runner_job_key(const records::RunnerSummary& runner, const records::RunnerJob& job) {
  return fmt::format("{}/{}/{}/{}/{}/{}", runner_key(runner), job.repo, job.run_id, job.attempt, job.job, job.started_at);
}

std::string runner_detail_line(const records::RunnerSummary& runner, std::string_view host_name) {
  return fmt::format("{} \u00b7 {} \u00b7 {}{}", runner.repo, host_name, runner.arch == "arm64" ? "ARM64" : "X64",
                     runner.ephemeral ? " \u00b7 ephemeral" : "");
}

std::string runner_job_title(const records::RunnerJob& job) { return job.workflow + " / " + job.name.value_or(job.job); }

std::string runner_job_link(const records::RunnerSummary& runner, const records::RunnerJob& job,
                            const std::optional<records::Host>& host) {
  // The log link needs an id, an end and a host together. A running job fails the test, and a host
  // for which no log address can be made falls through to the job's own address too.
  if (job.job_id && job.finished_at && host)
    if (auto link = remote::connection::host_process_log_url(
            *host, fmt::format("runner-job:{}/{}/{}", runner.host_id, job.repo, *job.job_id)))
      return *link;
  return job.url;
}

}  // namespace views::pages::listing
