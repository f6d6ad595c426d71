/*
 * Judges a typed ssh destination by its characters and turns a runner's state or job into the
 * words and buttons shown for it; the functions keep no state, so a draw can call them freely.
 */
#include "views/pages/runners_settings/runner_rules.hpp"

#include "core/text.hpp"

namespace views::pages::runners_settings {

namespace {

using core::trim;

// Plain ranges keep the answer independent of the locale, and a char outside ASCII is refused.
bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

bool is_valid_ssh_destination(std::string_view text) {
  text = trim(text);
  if (text.empty()) return false;
  // trim() took the outer blanks only, so "my host" is refused at its inner blank.
  for (char c : text)
    if (!ascii_alnum(c) && std::string_view("-.:@[]_").find(c) == std::string_view::npos) return false;
  return true;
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
  // Without a name the job's own key stands in: workflow "CI" and job "build" give "Running CI /
  // build".
  return "Running " + job.workflow + " / " + job.name.value_or(job.job);
}

}  // namespace views::pages::runners_settings
