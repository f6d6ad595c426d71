/*
 * Turns the answers of runner requests into changes of one RunnersSectionState. The task templates
 * in the header set the busy marks before a request starts, call the finish and apply functions
 * here once its answer is back, and then ask for a redraw. Nothing here draws or sends a request,
 * so the section's state is the one thing these functions share.
 */
#include "views/pages/settings/runners_tasks.hpp"

#include "api/failure.hpp"
#include "records/unreadable.hpp"

namespace views::tasks::runners {

namespace {

// What a form says of an add that failed: the host's own words for a refusal it explained, else
// the reason with what the connection said; never a parser's words for an answer it could not read.
std::string add_failure_text(const core::AppError& error) {
  return records::is_unreadable_answer(error) ? api::load_failure_text(error) : api::failure_sentence(error);
}

}  // namespace

// Runners named "ci" on hosts "h1" and "h2" get the keys "h1/ci" and "h2/ci", so their busy marks
// stay apart.
std::string runner_key(std::string_view host_id, std::string_view runner_name) {
  return std::string(host_id) + "/" + std::string(runner_name);
}

std::string failure_title(const RunnerCall& call) {
  using Kind = RunnerCall::Kind;
  switch (call.kind) {
    case Kind::Forget: return "Could not forget " + call.name;
    case Kind::Remove: return "Could not remove " + call.name;
    case Kind::Manager: return "Could not change the runner manager";
    case Kind::Action: return "Could not " + (call.action == "take-over" ? std::string("take over") : call.action) + " " + call.name;
  }
  // Reached only by a value outside the enum. With no default label above, a compiler can warn
  // about a new kind that has no case.
  return "Could not change " + call.name;
}

// A forget sets no busy mark, and `finish_runner_call` skips the same kind: the two must keep
// branching alike.
void begin_runner_call(RunnersSectionState& section, const RunnerCall& call) {
  using Kind = RunnerCall::Kind;
  if (call.kind == Kind::Manager) section.manager_pending = true;
  else if (call.kind != Kind::Forget) section.pending_runners.insert(call.key);
}

void finish_runner_call(RunnersSectionState& section, const RunnerCall& call) {
  using Kind = RunnerCall::Kind;
  if (call.kind == Kind::Manager) section.manager_pending = false;
  else if (call.kind != Kind::Forget) section.pending_runners.erase(call.key);
}

bool apply_add_host_result(RunnersSectionState& section, const core::Result<void>& answer) {
  // Cleared on success and failure alike, because `add_runner_host` returns at once while it is
  // set.
  section.host_pending = false;
  if (!answer) {
    section.host_error = add_failure_text(answer.error());
    return false;
  }
  return true;
}

void apply_add_runner_result(RunnersSectionState& section, const std::string& key,
                             core::Result<records::AddedRunner> answer) {
  // The form can be gone when the answer comes. `find` does not create it again, as `operator[]`
  // would, and the answer is then dropped.
  auto form = section.runner_forms.find(key);
  if (!answer) {
    if (form != section.runner_forms.end()) {
      form->second.pending = false;
      form->second.error = add_failure_text(answer.error());
    }
    return;
  }
  if (answer->warnings.empty()) {
    if (form != section.runner_forms.end()) section.runner_forms.erase(form);
    return;
  }
  if (form != section.runner_forms.end()) {
    form->second.pending = false;
    form->second.warnings = std::move(answer->warnings);
  }
}

void apply_overview(RunnersSectionState& section, core::Result<records::RunnersOverview> answer) {
  if (!answer) {
    section.load_failed = true;
    section.load_failure = api::load_failure_reason(answer.error());
    return;
  }
  section.overview = std::move(*answer);
  section.load_failed = false;
  section.load_failure.reset();
}

}  // namespace views::tasks::runners
