#include "views/pages/listing/runners_block.hpp"

#include <ctime>

#include <fmt/format.h>

#include "core/unicode_case.hpp"
#include "views/model/running/log_links.hpp"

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

std::string runner_job_outcome_label(const records::RunnerJob& job) {
  if (job.refused) return "Refused (fork)";
  if (!job.finished_at) return "Running";
  if (!job.conclusion || job.conclusion->empty()) return "Done";
  const std::string& c = *job.conclusion;
  if (c == "success") return "Succeeded";
  if (c == "failure") return "Failed";
  if (c == "cancelled") return "Cancelled";
  std::string words = c;
  for (char& ch : words)
    if (ch == '_') ch = ' ';
  // The first character upper-cased, a whole UTF-8 sequence at a time.
  std::size_t len = 1;
  const auto lead = static_cast<unsigned char>(words[0]);
  if (lead >= 0xF0) len = 4;
  else if (lead >= 0xE0) len = 3;
  else if (lead >= 0xC0) len = 2;
  len = std::min(len, words.size());
  return core::to_upper_unicode(words.substr(0, len)) + words.substr(len);
}

std::string format_short_local_time(std::int64_t ms) {
  const std::int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  const auto t = static_cast<std::time_t>(seconds);
  if (static_cast<std::int64_t>(t) != seconds) return {};
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return {};
  // Years of four digits: the dates the calendar shows.
  if (tm.tm_year + 1900 < 1 || tm.tm_year + 1900 > 9999) return {};
  char out[48];
  if (std::strftime(out, sizeof out, "%b %-d, %I:%M %p", &tm) == 0) return {};
  return out;
}

std::string runner_job_link(const records::RunnerSummary& runner, const records::RunnerJob& job,
                            const std::optional<records::Host>& host) {
  if (job.job_id && job.finished_at && host)
    if (auto link = state::running_links::process_log_url(
            *host, fmt::format("runner-job:{}/{}/{}", runner.host_id, job.repo, *job.job_id)))
      return *link;
  return job.url;
}

}  // namespace views::pages::listing
