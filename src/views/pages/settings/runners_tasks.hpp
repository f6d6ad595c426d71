#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "api/client.hpp"
#include "api/client_host.hpp"
#include "records/runners.hpp"
#include "ui/kit/text_input.hpp"
#include "state/changes/changes.hpp"
#include "ui/ui.hpp"
#include "views/change_counters.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"

// What the runners settings section shows of the host's self-hosted runners while its requests
// run, and how their answers change it: a runner's own actions and the manager switch say a failure
// in a notice; adding a host or a runner says it inside the section. Every action counts the
// "runners" topic as changed, so every loop that shows runners fetches again at once.
namespace views::tasks::runners {

// The open add-runner form of one runner host: its inputs, what they are kept under while typed,
// and the state of its call.
struct AddRunnerForm {
  std::vector<ui::Subscription> subscriptions;  // one redraw per input's change, and its draft
  std::optional<std::string> error;
  std::optional<std::vector<std::string>> warnings;  // a runner added with warnings
  ui::View<ui::kit::InputState> repo_input;
  ui::View<ui::kit::InputState> name_input;
  ui::View<ui::kit::InputState> labels_input;
  ui::View<ui::kit::InputState> cpu_input;
  ui::View<ui::kit::InputState> memory_input;
  bool ephemeral = false;
  bool pending = false;
};

struct RunnersSectionState {
  std::optional<records::RunnersOverview> overview;
  bool load_failed = false;
  // Why the last read of the runners failed, in the user's words (`api::load_failure_reason`).
  std::optional<std::string> load_failure;
  std::set<std::string> pending_runners;  // "<host id>/<runner name>"
  bool manager_pending = false;
  bool host_pending = false;
  std::optional<std::string> host_error;
  std::map<std::string, AddRunnerForm> runner_forms;  // by the runner host's key
};

// "<host id>/<runner name>".
std::string runner_key(std::string_view host_id, std::string_view runner_name);

// A request that acts on one runner, or on the manager.
struct RunnerCall {
  enum class Kind : std::uint8_t { Forget, Remove, Action, Manager };
  Kind kind = Kind::Action;
  std::string key;     // the runner's key (not for the manager)
  std::string name;    // the runner's name, as the notice names it
  std::string action;  // "stop", "start", "restart" or "take-over" for `Action`
};

// "Could not forget <name>", "Could not remove <name>", "Could not stop <name>" (start, restart),
// "Could not take over <name>", "Could not change the runner manager".
std::string failure_title(const RunnerCall& call);

// Marks the runner busy (or the manager) while its request runs.
void begin_runner_call(RunnersSectionState& section, const RunnerCall& call);
// Clears the busy mark; the notice is the caller's (it needs the window).
void finish_runner_call(RunnersSectionState& section, const RunnerCall& call);

// The add-host answer; true when the form's input is to be emptied. A failure is kept as a
// sentence in the user's words: the host's own when it explained a refusal, never a parser's.
bool apply_add_host_result(RunnersSectionState& section, const core::Result<void>& answer);
// The add-runner answer for the host `key`: a failure or warnings keep the form open with them; a
// clean success closes it.
void apply_add_runner_result(RunnersSectionState& section, const std::string& key,
                             core::Result<records::AddedRunner> answer);
// The load loop's answer: a failure keeps the overview shown and marks the load failed.
void apply_overview(RunnersSectionState& section, core::Result<records::RunnersOverview> answer);

inline void bump_runners() { state::changes::bump(state::changes::ChangeTopic::runners); }

// ---- the section's tasks ----

template <typename V>
concept ShowsRunners = requires(V& v) {
  { v.runners_section() } -> std::same_as<RunnersSectionState&>;
};

using RunnerWork = std::function<core::Result<void>(const api::client::Client&)>;

// Runs `work` (the request the section builds) for `call`; a failure is a notice in the
// section's window titled `title`, or by `failure_title` when the caller gave none.
template <ShowsRunners V>
void run_runner_call(V& v, ui::Context<V>& cx, api::client::Client api, RunnerCall call, RunnerWork work,
                     std::optional<std::string> title = std::nullopt) {
  begin_runner_call(v.runners_section(), call);
  cx.notify();
  std::string shown_title = title ? std::move(*title) : failure_title(call);
  run_host_call(
      std::move(api),
      [work = std::move(work)](const api::client::Client& api) { return work(api); },
      [call = std::move(call), shown_title = std::move(shown_title)](V& view, core::Result<void> answer, ui::Window& window,
                                                                    ui::Context<V>& vcx) {
        // A view that names the step takes it through its own.
        if constexpr (requires { view.finish_runner_call(call); }) view.finish_runner_call(call);
        else finish_runner_call(view.runners_section(), call);
        if (!answer) notify_failure(window, shown_title, answer.error());
        bump_runners();
        vcx.notify();
      },
      cx);
}

// Adds a runner host (over SSH when a destination is given); `on_added(V&, Context<V>&)` empties
// the form's input.
template <ShowsRunners V, typename OnAdded>
void add_runner_host(V& v, ui::Context<V>& cx, api::client::Client api, std::optional<std::string> ssh,
                     std::optional<std::string> run_as, OnAdded on_added) {
  RunnersSectionState& section = v.runners_section();
  if (section.host_pending) return;
  section.host_pending = true;
  section.host_error.reset();
  cx.notify();
  run_host_call(
      std::move(api),
      [ssh = std::move(ssh), run_as = std::move(run_as)](const api::client::Client& api) {
        // A view with a body of its own runs it.
        if constexpr (requires { V::add_runner_host(api, ssh, run_as); }) return V::add_runner_host(api, ssh, run_as);
        else return api::client::add_runner_host(api, ssh, run_as);
      },
      [on_added = std::move(on_added)](V& view, core::Result<void> answer, ui::Context<V>& vcx) {
        if (apply_add_host_result(view.runners_section(), answer)) on_added(view, vcx);
        bump_runners();
        vcx.notify();
      },
      cx);
}

// Adds a runner to the host `key` with the form's request body.
template <ShowsRunners V>
void add_runner(V& v, ui::Context<V>& cx, api::client::Client api, std::string key, json::Value body) {
  AddRunnerForm& form = v.runners_section().runner_forms[key];
  form.pending = true;
  form.error.reset();
  cx.notify();
  run_host_call(
      std::move(api),
      [body = std::move(body)](const api::client::Client& api) {
        if constexpr (requires { V::add_runner(api, body); }) return V::add_runner(api, body);
        else return api::client::add_runner(api, body);
      },
      [key = std::move(key)](V& view, core::Result<records::AddedRunner> answer, ui::Context<V>& vcx) {
        apply_add_runner_result(view.runners_section(), key, std::move(answer));
        bump_runners();
        vcx.notify();
      },
      cx);
}

// The section's load loop: GET "/api/runners", then again when the "runners" topic changes or
// after `period`. The section keeps it; it ends with the section.
template <ShowsRunners V>
ui::Task<> refresh_loop(ui::Context<V>& cx, api::client::Client api,
                             std::chrono::milliseconds period = std::chrono::seconds(15)) {
  return spawn_view_task(cx, [api = std::move(api), period](ViewTask<V> task) -> ui::Task<> {
    InFlight ticket;
    for (;;) {
      auto job = task.background([api] {
        if constexpr (requires { V::fetch_runners(api); }) return V::fetch_runners(api);
        else return api::client::get_runners(api);
      });
      core::Result<records::RunnersOverview> answer = co_await job;
      auto applied = task.update([&](V& v, ui::Context<V>& vcx) {
        apply_overview(v.runners_section(), std::move(answer));
        vcx.notify();
      });
      if (!applied) co_return;
      // Built outside the co_await: GCC 12 miscompiles a braced list inside one.
      std::vector<state::changes::ChangeTopic> topics;
      topics.push_back(state::changes::ChangeTopic::runners);
      auto wait = state::changes::wait_for_change(period, std::move(topics));
      co_await wait;
    }
  });
}

}  // namespace views::tasks::runners
