#include "views/pages/runners_settings/runner_rules.hpp"

#include <charconv>

#include "core/text.hpp"

namespace views::pages::runners_settings {

namespace {

using core::trim;

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool repository_part(std::string_view part) {
  if (part.empty()) return false;
  for (char c : part)
    if (!ascii_alnum(c) && c != '-' && c != '.' && c != '_') return false;
  return true;
}

constexpr std::string_view kDot = " \u00b7 ";

}  // namespace

bool is_valid_ssh_destination(std::string_view text) {
  text = trim(text);
  if (text.empty()) return false;
  for (char c : text)
    if (!ascii_alnum(c) && std::string_view("-.:@[]_").find(c) == std::string_view::npos) return false;
  return true;
}

bool is_valid_repository(std::string_view text) {
  text = trim(text);
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  return repository_part(text.substr(0, slash)) && repository_part(text.substr(slash + 1));
}

LimitPercent parse_limit_percent(std::string_view text, std::uint32_t max) {
  text = trim(text);
  if (text.empty()) return std::monostate{};
  if (text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return InvalidLimit{};
  for (char c : text)
    if (c < '0' || c > '9') return InvalidLimit{};
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return InvalidLimit{};
  if (value < 1 || value > max) return InvalidLimit{};
  return value;
}

std::string describe_runner_host(const records::RunnerHostSummary& summary) {
  const auto& host = summary.host;
  std::string where = host.transport == "local" ? "This computer" : "ssh " + host.ssh.value_or("");
  std::string as = host.run_as ? " as " + *host.run_as : std::string();
  if (!summary.status) return where + as;
  const auto& status = *summary.status;
  std::string text = where + as;
  text += kDot;
  text += "linux-" + status.arch;
  text += kDot;
  text += "vasdel-runner " + status.version;
  text += kDot;
  text += "actions/runner " + status.runner_version.value_or("not downloaded");
  text += kDot;
  text += std::string("Docker ") + (status.docker.rootless ? "rootless" : "none");
  return text;
}

std::string manager_text(const records::RunnersOverview* overview) {
  if (!overview || !overview->manager)
    return "Turn it on on the one host whose gh login fetches tokens: it keeps the hosts, and registers ephemeral "
           "runners again after each job.";
  const auto& gh = overview->gh;
  std::string gh_text = gh.ok ? "gh: logged in as " + gh.user.value_or("") : "gh: " + gh.reason.value_or("");
  return "Manager id " + overview->manager_id + std::string(kDot) + gh_text;
}

RunnerStateLook runner_state_look(records::RunnerState state) {
  using records::RunnerState;
  switch (state) {
    case RunnerState::Busy: return {"Busy", RunnerButtons::Running};
    case RunnerState::Idle: return {"Idle", RunnerButtons::Running};
    case RunnerState::Connecting: return {"Connecting", RunnerButtons::Running};
    case RunnerState::AwaitingToken: return {"Awaiting token", RunnerButtons::Stopped};
    case RunnerState::Stopped: return {"Stopped", RunnerButtons::Stopped};
    case RunnerState::Failed: return {"Failed", RunnerButtons::Stopped};
    case RunnerState::Offline: return {"Offline", RunnerButtons::Stopped};
    case RunnerState::Unknown: break;
  }
  return {"Unknown", RunnerButtons::Stopped};
}

std::string current_job_text(const records::RunnerJob& job) {
  return "Running " + job.workflow + " / " + job.name.value_or(job.job);
}

}  // namespace views::pages::runners_settings
