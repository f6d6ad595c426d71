/*
 * Drives the onboarding steps: a step number moves forward through continue_step and back through
 * go_back, and go_to_stage starts what the entered step needs. Host calls run in the background,
 * and each hands its answer to an apply_ method that updates the view's state and asks for a
 * redraw. The workspace step is the one that waits for the host before moving on; the others
 * advance at once. The constructor starts the loads, and a later set-up check asks again for what
 * is still missing. The view ends by emitting an outcome.
 */
#include "views/onboarding/onboarding.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "api/client_host.hpp"
#include "api/client_preferences.hpp"
#include "api/client_spaces.hpp"
#include "api/failure.hpp"
#include "core/text.hpp"
#include "state/page_prefs.hpp"
#include "state/paths.hpp"
#include "theme/theme.hpp"
#include "views/tasks/app_task.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/change_counters.hpp"
#include "views/common/app_mode.hpp"
#include "views/drafts.hpp"
#include "views/onboarding/first_run.hpp"
#include "views/host_call.hpp"
#include "views/tasks/task_frame.hpp"

namespace views::onboarding {

using namespace std::chrono_literals;

// The last part of a path with either kind of slash. Trailing separators are cut one at a time:
// "/home/me/code/" becomes "/home/me/code" and then gives "code". A path of separators only, such
// as "/", runs out and is returned whole.
std::string folder_name(std::string_view path) {
  std::string_view rest = path;
  while (!rest.empty()) {
    const auto cut = rest.find_last_of("/\\");
    if (cut == std::string_view::npos) return std::string(rest);
    if (cut + 1 < rest.size()) return std::string(rest.substr(cut + 1));
    rest = rest.substr(0, cut);
  }
  return std::string(path);
}

// Counts in units of 2^30 bytes, so 1610612736 bytes read "1.5 GB".
std::string gigabytes_one_decimal(std::uint64_t bytes) {
  return fmt::format("{:.1f} GB", static_cast<double>(bytes) / 1073741824.0);
}

// Follows the same tests as continue_workspace, so the label tells what pressing the button will
// do. With the workspace "Personal" known, an untouched name and no folder give "Skip"; a folder
// other than the one already added gives "Add project"; a changed name alone gives "Continue".
std::string primary_label(std::uint8_t step, std::string_view name, std::string_view folder,
                          const std::optional<WorkspaceChoice>& workspace, const std::optional<AddedFolder>& created) {
  if (step == 0) return "Get started";
  if (step == Onboarding::kLastStep) return "Start my first agent";
  if (step != 3) return "Continue";
  if (folder.empty() && workspace && name == workspace->name) return "Skip";
  if (!folder.empty() && (!created || folder != created->folder)) return "Add project";
  return "Continue";
}

namespace {

// The workspace step's name and folder, kept from the first keystroke until the host took them,
// so that a refusal, a host that never answers or a restart in the middle of the steps loses none
// of it.
constexpr std::string_view kNameDraft = "onboarding:workspace-name";
constexpr std::string_view kFolderDraft = "onboarding:first-folder";

// Lets go of both drafts. Call it only once the host has taken the step or there is nothing to
// send, as the typed text is not kept past this point.
void confirm_workspace_step(ui::App& app) {
  drafts::Drafts::confirm(app, kNameDraft);
  drafts::Drafts::confirm(app, kFolderDraft);
}

}  // namespace

Onboarding::Onboarding(api::client::Client api, std::optional<std::string> current_workspace, ui::Window& window,
                       ui::Context<Onboarding>& cx)
    : api_(std::move(api)), current_workspace_id_(std::move(current_workspace)) {
  marker_path_ = marker_path(state::app_id());
  auto input = [&](const char* placeholder) {
    return cx.new_view<ui::kit::InputState>([placeholder](auto&) {
      ui::kit::InputState s;
      s.placeholder(placeholder);
      return s;
    });
  };
  workspace_name_input_ = input("Personal");
  project_folder_input_ = input("~/code/my-project");
  // The step's label and the name badge follow what is typed; a failed creation's line goes, as
  // what it failed on is being changed.
  for (const auto* in : {&workspace_name_input_, &project_folder_input_})
    subscriptions_.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
        *in, [](Onboarding& o, ui::View<ui::kit::InputState>&, const ui::kit::InputChangeEvent&,
                ui::Context<Onboarding>& ocx) {
          // The subscription also fires a redraw for each change, which is what keeps the label
          // current.
          o.creation_error_.reset();
          ocx.notify();
        }));
  // Enter in a field continues; with ctrl held (the input's other Enter) it does not.
  for (const auto* in : {&workspace_name_input_, &project_folder_input_})
    subscriptions_.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
        *in, [handle = window.handle()](Onboarding& o, ui::View<ui::kit::InputState>&, const ui::kit::InputEnterEvent& e,
                                        ui::Context<Onboarding>& ocx) {
          if (e.secondary) return;
          // The window is looked up by its handle when Enter comes, since the subscription may
          // outlive the reference the constructor was given.
          if (ui::Window* w = ocx.app().window(handle)) o.continue_step(*w, ocx);
        }));
  subscriptions_.push_back(
      drafts::keep_typed_text(cx.app(), &window, workspace_name_input_, std::string(kNameDraft), "the workspace's name", ""));
  subscriptions_.push_back(
      drafts::keep_typed_text(cx.app(), &window, project_folder_input_, std::string(kFolderDraft), "the first folder", ""));
  focus_.focus(window);
  // Made before the loads below are started, because the answers to the set-up and workspace
  // requests update this panel.
  imports_panel_ = cx.new_view<imports_panel::ImportsPanel>([&](ui::Context<imports_panel::ImportsPanel>& icx) {
    return imports_panel::ImportsPanel(api_, current_workspace_id_, false, icx);
  });
  // An imported project is the first project unless one was picked; either way the primary
  // button's label and the last step's summary follow the import.
  subscriptions_.push_back(cx.template subscribe<tasks::imports::ImportsPanelEvent>(
      imports_panel_, [](Onboarding& o, ui::View<imports_panel::ImportsPanel>&, const tasks::imports::ImportsPanelEvent& e,
                   ui::Context<Onboarding>& ocx) {
        // The first import is kept; later answers change nothing here, so they draw nothing.
        if (!e.imported || o.first_project_) return;
        o.first_project_ = AddedFolder{e.imported->first, e.imported->second};
        ocx.notify();
      }));
  // Read whole and kept, so that choose_theme can change the mode alone and write the rest back as
  // it was.
  theme_setting_ = ::theme::read_theme_file(::theme::resolve_theme_file_path());
  refresh_setup_status(cx);
  load_workspaces(current_workspace_id_, cx);
  load_capacity(cx);
  load_folder_suggestions(cx);
}

// Trimmed, so a name of blanks counts as empty wherever the step tests it.
std::string Onboarding::name_text(ui::App& app) const { return std::string(core::trim(workspace_name_input_.read(app).text())); }
std::string Onboarding::folder_text(ui::App& app) const {
  return std::string(core::trim(project_folder_input_.read(app).text()));
}

// ---- the step machine ----

void Onboarding::go_to_stage(std::uint8_t step, ui::Context<Onboarding>& cx) {
  // Clamped, so going on from the last step stays there.
  const std::uint8_t next = std::min(step, kLastStep);
  // Each step opens at its top, its title in sight, wherever the last one was scrolled to.
  if (next != step_) stage_scroll_.set_offset({0, 0});
  step_ = next;
  // Counts every entry, even into the same step. A logo flight takes this number as its id, so a
  // flight must be started after the move and not before it.
  ++step_counter_;
  left_welcome_ = false;
  // The machine check's rows come in one by one each time the step is entered.
  if (step_ == 2) restart_check_reveal(cx);
  // Entering the step again is the retry for an import list that failed; one that loaded is left
  // alone.
  if (step_ == 3 && imports_panel_.read(cx.app()).load_state() == imports_panel::ImportsLoadState::Failed)
    imports_panel_.update(cx.app(), [](imports_panel::ImportsPanel& p, auto& pcx) { p.refresh_sources(pcx); });
  // A ready offer is kept across Back and Continue, so the code on show stays the same.
  if (step_ == 6 && pairing_.kind != PairingOfferState::Kind::Ready) start_pairing_offer(cx);
  cx.notify();
}

// The one way forward, shared by Enter and the usage choice.
void Onboarding::continue_step(ui::Window&, ui::Context<Onboarding>& cx) {
  // Set while the workspace step's call is out; without this a second Enter would send the same
  // rename or folder again.
  if (busy_) return;
  switch (step_) {
    case 3: return continue_workspace(cx);
    case 4:
      // Nothing is sent unless the capacity is known, as the suggestion is needed to tell a chosen
      // limit from the default.
      if (capacity_loaded_ && capacity_ && agent_limit_) {
        saving_limit_ = true;
        // A limit equal to the suggestion is sent as no limit of its own: with 4 suggested, 4 on
        // the stepper sends nothing and 6 sends 6. apply_capacity_and_preferences reads it back by
        // the same split.
        const std::optional<std::uint32_t> sent =
            *agent_limit_ == capacity_->suggested_limit ? std::nullopt : std::optional(*agent_limit_);
        // The step does not wait for this answer; saving_limit_ merely tells that the call is
        // still out.
        run_host_call(
            api_,
            [sent](const api::client::Client& api) { return api::client::set_agent_limit(api, sent); },
            [](Onboarding& o, core::Result<records::Preferences>, ui::Context<Onboarding>& ocx) {
              o.saving_limit_ = false;
              ocx.notify();
            },
            cx);
      }
      return go_to_stage(5, cx);
    case kLastStep:
      // Without a first project the outcome carries no project id, and the receiver has to cope
      // with that.
      return finish({OnboardingOutcome::Kind::StartAgent,
                     first_project_ ? std::optional(first_project_->id) : std::nullopt},
                    cx);
    default: {
      // Noted before the move, which changes step_.
      const bool leaving_welcome = step_ == 0;
      go_to_stage(static_cast<std::uint8_t>(step_ + 1), cx);
      if (leaving_welcome) {
        // Has to follow go_to_stage, which clears this flag on every move.
        left_welcome_ = true;
        start_logo_flight(1, cx);
      }
    }
  }
}

void Onboarding::go_back(ui::Context<Onboarding>& cx) {
  // Without this, 0 - 1 would become 255 in eight bits and go_to_stage would clamp it to the last
  // step.
  if (step_ == 0) return;
  go_to_stage(static_cast<std::uint8_t>(step_ - 1), cx);
  if (step_ == 0) {
    back_to_welcome_ = true;
    start_logo_flight(0, cx);
  }
}

// Takes values and touches no view state, so it can run as the background half of a host call. The
// host's calls go in sequence and the first failure ends them. The workspace comes first because
// the folder is added to it.
core::Result<WorkspaceStepDone> create_workspace_and_project(
    const api::client::Client& api, const std::optional<std::pair<std::string, std::string>>& rename,
    const std::optional<std::string>& folder, const std::optional<std::string>& workspace_id,
    const std::optional<std::string>& create_name) {
  WorkspaceStepDone done;
  std::optional<std::string> target = workspace_id;
  // A rename rules out a creation: if both were given, only the rename would be done.
  if (rename) {
    if (auto r = api::client::rename_workspace(api, rename->first, rename->second); !r) return std::unexpected(r.error());
  } else if (create_name) {
    auto created = api::client::create_workspace(api, *create_name);
    if (!created) return std::unexpected(created.error());
    done.created_workspace = created->id;
    // The folder below goes into the workspace just made, in place of the id passed in.
    target = created->id;
  }
  // No folder is a full success with `project` left empty.
  if (!folder) return done;
  auto created = api::client::add_space(api, *folder, target, false);
  if (!created) return std::unexpected(created.error());
  done.project = created->id;
  return done;
}

// The reason stands under the step's last card, below the fold of a long step: brought into
// view, so that Continue is not taken for a button that does nothing.
void Onboarding::show_creation_error() { stage_scroll_.scroll_to_bottom(); }

void Onboarding::continue_workspace(ui::Context<Onboarding>& cx) {
  // Both fields are read once here; everything below works from these copies, even if the user
  // types on while the host is busy.
  const std::string name = name_text(cx.app());
  const std::string folder = folder_text(cx.app());
  // Clearing the field is not a rename: the workspace keeps the name it has.
  const bool rename = workspace_ && !name.empty() && name != workspace_->name;
  // A name typed while no workspace is known: when the host has listed none it is created; while
  // the list has not come (or could not be had) the host may well have one, and a second
  // workspace would be made behind the user's back, so the step says why it waits instead of
  // moving on without the name.
  const bool create = !workspace_ && !name.empty() && workspaces_listed_;
  if (!workspace_ && !name.empty() && !workspaces_listed_) {
    creation_error_ = "The host has not listed its workspaces yet, so the name could not be saved. Try again in a moment.";
    show_creation_error();
    // Asks for the list again, so that a later press of Continue can succeed even when the first
    // request had failed.
    load_workspaces(current_workspace_id_, cx);
    cx.notify();
    return;
  }
  // The folder already added is not added again when the user comes back to this step and
  // continues.
  const bool add = !folder.empty() && (!first_project_ || folder != first_project_->folder);
  if (!rename && !create && !add) {
    // Nothing is left for the host to take, so the drafts can go.
    confirm_workspace_step(cx.app());
    return go_to_stage(4, cx);
  }
  // Stays set until apply_workspace_step_result, which clears it for success and failure alike.
  busy_ = true;
  creation_error_.reset();
  cx.notify();
  std::optional<std::string> workspace_id = workspace_ ? std::optional(workspace_->id) : std::nullopt;
  std::optional<std::pair<std::string, std::string>> renamed;
  // The id is present here, as a rename requires a known workspace.
  if (rename) renamed = std::pair{*workspace_id, name};
  std::optional<std::string> added = add ? std::optional(folder) : std::nullopt;
  std::optional<std::string> create_name = create ? std::optional(name) : std::nullopt;
  // The work gets its own copies of the values. The name and folder also go to the completion, so
  // that what is recorded is what was sent and not what the fields hold by then.
  run_host_call(
      api_,
      [renamed = std::move(renamed), added = std::move(added), workspace_id,
       create_name = std::move(create_name)](const api::client::Client& api) {
        return create_workspace_and_project(api, renamed, added, workspace_id, create_name);
      },
      [name, folder](Onboarding& o, core::Result<WorkspaceStepDone> answer, ui::Context<Onboarding>& ocx) {
        o.apply_workspace_step_result(std::move(answer), name, folder, ocx);
      },
      cx);
}

void Onboarding::apply_workspace_step_result(core::Result<WorkspaceStepDone> answer, std::string name,
                                             std::string folder, ui::Context<Onboarding>& cx) {
  // Cleared ahead of the error return; left set, Continue would do nothing from then on.
  busy_ = false;
  // On a refusal the drafts are not confirmed and the step stays, so the user can correct the text
  // and try again.
  if (!answer) {
    creation_error_ = api::shown_error_text(answer.error());
    show_creation_error();
    cx.notify();
    return;
  }
  confirm_workspace_step(cx.app());
  // The workspace is taken over only if none became known while the call was out.
  if (answer->created_workspace && !workspace_) {
    // The panel is given the id first, because the next statement moves it away.
    imports_panel_.update(cx.app(), [&](imports_panel::ImportsPanel& p, auto&) { p.set_target_workspace(*answer->created_workspace); });
    workspace_ = WorkspaceChoice{std::move(*answer->created_workspace), name};
    change_counters::bump_topic(change_counters::ChangeTopic::workspaces);
  } else if (workspace_ && !name.empty()) {
    // Recorded so that an unchanged name is no rename the next time.
    workspace_->name = name;
  }
  // From here on this folder counts as added, both for the button's label and for a repeated
  // Continue.
  if (answer->project) first_project_ = AddedFolder{std::move(folder), std::move(*answer->project)};
  go_to_stage(4, cx);
}

void Onboarding::finish(OnboardingOutcome exit, ui::Context<Onboarding>& cx) {
  // Done before the outcome is emitted, so the onboarding is already marked as finished when the
  // receiver acts on it.
  write_marker(marker_path_);
  // A code still on offer is withdrawn. The task belongs to the app and holds its own copies of
  // the client and the code, so it does not depend on this view staying alive; its answer is
  // ignored.
  if (pairing_.kind == PairingOfferState::Kind::Ready)
    tasks::start_app_task(
        cx.app(), [api = api_, code = pairing_.offer.code] { return api::client::delete_pairing_offer(api, code); },
        [](core::Result<void>, ui::App&) {});
  cx.emit(std::move(exit));
}

// Only emits: unlike finish, it writes no marker and leaves a pairing offer as it is.
void Onboarding::add_remote_host(ui::Context<Onboarding>& cx) {
  cx.emit(OnboardingOutcome{OnboardingOutcome::Kind::AddHost, std::nullopt});
}

// ---- animations ----

void Onboarding::restart_check_reveal(ui::Context<Onboarding>& cx) {
  // Back to no rows; the ticks then fall 380, 760 and 1140 ms after the start.
  revealed_checks_ = 0;
  cx.notify();
  // Detached: a restart does not stop an earlier reveal, which keeps counting.
  tasks::spawn_view_task(cx, [](tasks::ViewTask<Onboarding> task) -> ui::Task<> {
    // Three ticks cover the longest list, the server's row and the two of seats mode.
    for (int i = 0; i < 3; ++i) {
      co_await task.timer(380ms);
      // An update that does not go through ends the reveal.
      if (!task.update([](Onboarding& o, ui::Context<Onboarding>& ocx) { o.advance_reveal_tick(ocx); }))
        co_return;
    }
  }).detach();
}

void Onboarding::advance_reveal_tick(ui::Context<Onboarding>& cx) {
  // Reveals that overlap all add to this count, so it can pass three; it stops at 255.
  if (revealed_checks_ < 255) ++revealed_checks_;
  cx.notify();
}

// Direction 1 flies away from the welcome and 0 flies back to it; 2 in welcome_transition_ means
// no flight. The timer carries the id it was started with: if Back starts flight 5 while flight 4
// is in the air, the timer of 4 finds id 5 and leaves it alone.
void Onboarding::start_logo_flight(std::uint8_t direction, ui::Context<Onboarding>& cx) {
  transition_id_ = step_counter_;
  welcome_transition_ = direction;
  cx.notify();
  tasks::spawn_view_task(cx,
                         [id = transition_id_, direction](tasks::ViewTask<Onboarding> task) -> ui::Task<> {
                           // After this time the flight is taken as over, with no signal from the
                           // drawing itself.
                           co_await task.timer(650ms);
                           (void)task.update([&](Onboarding& o, ui::Context<Onboarding>& ocx) {
                             o.end_step_transition(id, direction, ocx);
                           });
                         })
      .detach();
}

void Onboarding::end_step_transition(std::uint64_t id, std::uint8_t direction, ui::Context<Onboarding>& cx) {
  // A newer flight is left alone.
  if (welcome_transition_ == 2 || transition_id_ != id || welcome_transition_ != direction) return;
  // Both the id and the direction matched, so this is the flight the timer was set for.
  welcome_transition_ = 2;
  cx.notify();
}

// ---- keys ----

bool Onboarding::on_key(const ui::KeyDownEvent& event, ui::Window& window, ui::Context<Onboarding>& cx) {
  // Returns whether the key was used; false leaves it to others.
  const auto& k = event.keystroke;
  if (k.key == "escape") {
    ui::App& app = cx.app();
    // Escape is used only to leave one of the two fields, by moving the focus to the view;
    // anywhere else it is passed on.
    const bool in_input = workspace_name_input_.read(app).focus_handle().is_focused(window) ||
                          project_folder_input_.read(app).focus_handle().is_focused(window);
    if (!in_input) return false;
    focus_.focus(window);
    cx.notify();
    return true;
  }
  // Enter with any modifier held is not taken, in line with the fields, where the secondary Enter
  // does not continue either.
  if (k.key == "enter" && !k.modifiers.any()) {
    continue_step(window, cx);
    return true;
  }
  return false;
}

// ---- the host's setup ----

std::uint8_t Onboarding::effective_launcher() const {
  // The user's own choice wins over the host's setting, even before the host has confirmed it.
  if (launcher_choice_ != kUnchosen) return launcher_choice_;
  if (setup_status_.kind != SetupState::Kind::Loaded) return kUnchosen;
  // Only the word "direct" means direct; a missing setting or any other word counts as seats.
  return setup_status_.status.agent_launcher && *setup_status_.status.agent_launcher == "direct" ? kDirect : kSeats;
}

std::vector<SetupCheckRow> Onboarding::checks() const {
  switch (setup_status_.kind) {
    case SetupState::Kind::Loaded:
      // Rows are built on each call from the current state, so switching the launcher changes them
      // without asking the host again.
      return local_server_checks(setup_status_.status, current_install(), effective_launcher() == kSeats);
    case SetupState::Kind::Failed:
      // A server that does not know the set-up request did answer, so no row claims that it is
      // missing.
      if (setup_status_.error == kOlderServer) return {};
      // With no status there is just the server's row, whichever mode is passed.
      return local_server_checks(std::nullopt, current_install(), launcher_choice_ != kDirect);
    case SetupState::Kind::NotLoaded: return {};
  }
  return {};
}

void Onboarding::refresh_setup_status(ui::Context<Onboarding>& cx) {
  // The old answer is dropped at once, so checks() gives no rows until the new one arrives.
  setup_status_ = SetupState{};
  if (step_ == 2) restart_check_reveal(cx);
  // The constructor's request is not a recheck, since the constructor starts the other loads
  // itself. Every later one is, and its answer also fetches what is still missing.
  const bool recheck = setup_requested_;
  setup_requested_ = true;
  refreshing_setup_ = true;
  cx.notify();
  run_host_call(
      api_,
      [](const api::client::Client& api) { return api::client::get_setup(api); },
      [recheck](Onboarding& o, core::Result<records::SetupStatus> answer, ui::Context<Onboarding>& ocx) {
        o.apply_setup_status(std::move(answer), recheck, ocx);
      },
      cx);
}

void Onboarding::apply_setup_status(core::Result<records::SetupStatus> answer, bool recheck,
                                    ui::Context<Onboarding>& cx) {
  refreshing_setup_ = false;
  if (answer) {
    setup_status_.kind = SetupState::Kind::Loaded;
    setup_status_.status = std::move(*answer);
    // The server may have come up since the first attempt, so loads that brought nothing are
    // repeated. What is already known is not asked for again, apart from the import sources, which
    // are always refreshed.
    if (recheck) {
      if (!workspace_) load_workspaces(current_workspace_id_, cx);
      // An empty list may come from a failure or from a host with no suggestions; the two look the
      // same here and both are asked again.
      if (folder_suggestions_.empty()) {
        folders_loading_ = true;
        load_folder_suggestions(cx);
      }
      if (!capacity_) load_capacity(cx);
      imports_panel_.update(cx.app(), [](imports_panel::ImportsPanel& p, auto& pcx) { p.refresh_sources(pcx); });
    }
  } else {
    const auto* host = answer.error().host_error();
    setup_status_.kind = SetupState::Kind::Failed;
    // A 404 from the host is stored as kOlderServer, the very text that checks() compares with;
    // other failures keep their readable message.
    setup_status_.error = host && host->http_status() == 404 ? std::string(kOlderServer) : api::shown_error_text(answer.error());
  }
  cx.notify();
}

void Onboarding::choose_launcher(std::uint8_t launcher, ui::Context<Onboarding>& cx) {
  // Values above kSeats name no launcher and are ignored.
  if (launcher > kSeats) return;
  const std::uint8_t current = effective_launcher();
  // Picking the launcher already in effect sends nothing. While none is known yet, either pick
  // goes through.
  if (current != kUnchosen && current == launcher) return;
  // Shown before the host answers, so the buttons respond at once.
  launcher_choice_ = launcher;
  launcher_error_.reset();
  // The two modes have different rows, so the list is revealed afresh.
  restart_check_reveal(cx);
  cx.notify();
  run_host_call(
      api_,
      [word = std::string(launcher == kDirect ? "direct" : "seats")](const api::client::Client& api) {
        return api::client::set_agent_launcher(api, word);
      },
      [](Onboarding& o, core::Result<records::Preferences> answer, ui::Context<Onboarding>& ocx) {
        o.apply_launcher_choice_result(std::move(answer), ocx);
      },
      cx);
}

void Onboarding::apply_launcher_choice_result(core::Result<records::Preferences> answer,
                                              ui::Context<Onboarding>& cx) {
  // The choice already shows; only a refusal has something to add.
  if (answer) return;
  launcher_error_ = "Could not save the choice: " + answer.error().message();
  cx.notify();
}

void Onboarding::run_fix(std::string program, ui::Context<Onboarding>& cx) {
  // One program at a time: further presses are ignored until the outcome is in.
  if (fix_running_) return;
  fix_running_ = true;
  fix_error_.reset();
  cx.notify();
  // run_fix_command blocks until the program ends, so it runs as the task's background half and
  // only the outcome comes back to the view.
  tasks::start_view_task(
      cx, [program = std::move(program)] { return run_fix_command(program); },
      [](Onboarding& o, FixOutcome outcome, ui::Context<Onboarding>& ocx) {
        o.apply_setup_script_outcome(std::move(outcome), ocx);
      })
      .detach();
}

void Onboarding::apply_setup_script_outcome(FixOutcome outcome, ui::Context<Onboarding>& cx) {
  fix_running_ = false;
  switch (outcome.kind) {
    case FixOutcome::Kind::Ok: fix_error_.reset(); break;
    case FixOutcome::Kind::StartFailed: fix_error_ = "Could not run it: " + outcome.text; break;
    case FixOutcome::Kind::Failed:
      // The program may fail without writing to its error stream; the log folder is then the only
      // hint to give.
      fix_error_ = outcome.text.empty() ? "The script failed; see ~/Library/Logs/vasdel." : outcome.text;
      break;
  }
  // The check shows again with what the script changed.
  refresh_setup_status(cx);
}

// ---- the loads started with the view ----

void Onboarding::load_workspaces(std::optional<std::string> workspace_id, ui::Context<Onboarding>& cx) {
  run_host_call(
      api_,
      [](const api::client::Client& api) { return api::client::list_workspaces(api); },
      [workspace_id = std::move(workspace_id)](Onboarding& o, core::Result<std::vector<records::WorkspaceSummary>> answer,
                                               ui::Context<Onboarding>& ocx) {
        // A list that could not be had leaves the view as it was.
        if (!answer) return;
        // Points into the answer, so the workspace is copied out below before the answer goes.
        const records::WorkspaceSummary* picked = nullptr;
        if (workspace_id)
          for (const auto& w : *answer)
            if (w.id == *workspace_id) {
              picked = &w;
              break;
            }
        // The wanted workspace if it is listed, else the first. With "a" and "b" listed, "b" picks
        // b and an unknown id picks a; an empty list picks none.
        if (!picked && !answer->empty()) picked = &answer->front();
        o.apply_listed_workspace(picked ? std::optional(*picked) : std::nullopt, ocx);
      },
      cx);
}

void Onboarding::apply_listed_workspace(std::optional<records::WorkspaceSummary> picked,
                                        ui::Context<Onboarding>& cx) {
  // Set for an empty list as well: that is how continue_workspace knows it may create a workspace
  // under the typed name.
  workspaces_listed_ = true;
  if (picked) {
    // A name typed before a restart and not taken yet stays in the field: the host's name over
    // it would lose what the user typed
    // (OnboardingTest.ARefusedWorkspaceStepKeepsWhatWasTypedUntilTheHostTakesIt).
    if (!drafts::Drafts::find(cx.app(), kNameDraft))
      ui::apply_replace_input_text(cx.app(), workspace_name_input_, picked->name);
    // Given the id before the line below moves it out.
    imports_panel_.update(cx.app(), [&](imports_panel::ImportsPanel& p, auto&) { p.set_target_workspace(picked->id); });
    workspace_ = WorkspaceChoice{std::move(picked->id), std::move(picked->name)};
  }
  cx.notify();
}

void Onboarding::load_capacity(ui::Context<Onboarding>& cx) {
  // Both answers travel together, so the stepper's limit is settled once, from the capacity and
  // the preferences at the same time.
  struct Loaded {
    core::Result<records::MachineCapacity> capacity;
    core::Result<records::Preferences> prefs;
  };
  // A new attempt takes back the last one's error.
  capacity_error_.reset();
  run_host_call(
      api_,
      [](const api::client::Client& api) {
        auto capacity = api::client::get_machine_capacity(api);
        auto prefs = api::client::fetch_preferences(api);
        return Loaded{std::move(capacity), std::move(prefs)};
      },
      [](Onboarding& o, Loaded loaded, ui::Context<Onboarding>& ocx) {
        o.apply_capacity_and_preferences(std::move(loaded.capacity), std::move(loaded.prefs), ocx);
      },
      cx);
}

void Onboarding::apply_capacity_and_preferences(core::Result<records::MachineCapacity> capacity,
                                                core::Result<records::Preferences> prefs,
                                                ui::Context<Onboarding>& cx) {
  if (!capacity) {
    // A capacity already known stays; otherwise the step says why it has none instead of
    // showing loading rows that nothing would ever fill.
    if (!capacity_) capacity_error_ = api::load_failure_reason(capacity.error());
    cx.notify();
    return;
  }
  capacity_ = std::move(*capacity);
  capacity_loaded_ = true;
  // A saved limit counts only when it is marked as custom. With 4 suggested and a custom 6 the
  // stepper starts at 6; without the mark, or when the preferences failed to load, it starts at 4.
  if (prefs && prefs->custom_agent_limit && prefs->agent_limit) agent_limit_ = *prefs->agent_limit;
  else agent_limit_ = capacity_->suggested_limit;
  cx.notify();
}

void Onboarding::load_folder_suggestions(ui::Context<Onboarding>& cx) {
  run_host_call(
      api_,
      [](const api::client::Client& api) { return api::client::list_setup_folders(api); },
      [](Onboarding& o, core::Result<std::vector<records::FolderSuggestion>> answer, ui::Context<Onboarding>& ocx) {
        o.apply_folder_suggestions(std::move(answer), ocx);
      },
      cx);
}

void Onboarding::apply_folder_suggestions(core::Result<std::vector<records::FolderSuggestion>> answer,
                                          ui::Context<Onboarding>& cx) {
  // A failure counts as no suggestion.
  folder_suggestions_.clear();
  if (answer) folder_suggestions_.swap(*answer);
  // Cleared after a failure too, so the step stops showing that it is loading.
  folders_loading_ = false;
  cx.notify();
}

// ---- the steps' controls ----

void Onboarding::step_agent_limit(int step, std::uint32_t maximum, ui::Context<Onboarding>& cx) {
  // There is nothing to step until the capacity has given a starting limit.
  if (!agent_limit_) return;
  // A host that allows fewer than one agent still leaves one on the stepper.
  const std::int64_t max = std::max<std::int64_t>(maximum, 1);
  // Worked out in signed 64 bits, so one step down from 1 gives 0 and is clamped to 1, where
  // unsigned arithmetic would wrap to a huge limit. With a maximum of 8, a step up from 8 stays at
  // 8.
  const std::int64_t next = std::clamp<std::int64_t>(static_cast<std::int64_t>(*agent_limit_) + step, 1, max);
  agent_limit_ = static_cast<std::uint32_t>(next);
  cx.notify();
}

// Pressing the suggestion that already fills the field empties it again; pressing another one
// replaces the text.
void toggle_folder_suggestion(Onboarding& view, const std::string& path, ui::Context<Onboarding>& cx) {
  const bool same = view.folder_text(cx.app()) == path;
  ui::set_input_text(cx.app(), view.project_folder_input(), same ? std::string() : path);
  cx.notify();
}

void Onboarding::browse_for_folder(ui::Window& window, ui::Context<Onboarding>& cx) {
  auto prompts = window.app().services().path_prompts;
  // Where the platform offers no path dialog, the button does nothing.
  if (!prompts) return;
  ui::PathPromptOptions options;
  options.files = false;
  options.directories = true;
  options.multiple = false;
  options.prompt = "Add space";
  // The dialog can outlast the view, so the callback holds it weakly and a late answer changes
  // nothing.
  prompts->prompt_for_paths(options, [weak = cx.weak_view(), &app = cx.app()](
                                         std::optional<std::vector<std::filesystem::path>> paths) {
    // No paths means the dialog was cancelled, and the typed folder stays.
    if (!paths || paths->empty()) return;
    (void)weak.update(app, [&](Onboarding& o, ui::Context<Onboarding>& ocx) {
      o.apply_picked_folder(paths->front().string(), ocx);
    });
  });
}

void Onboarding::apply_picked_folder(std::string path, ui::Context<Onboarding>& cx) {
  ui::apply_replace_input_text(cx.app(), project_folder_input_, std::move(path));
  cx.notify();
}

void Onboarding::choose_theme(records::ThemeMode mode, ui::Context<Onboarding>& cx) {
  // Changed in the kept setting first, so the choice holds for this view even if the file cannot
  // be saved.
  theme_setting_.mode = mode;
  (void)theme::save_theme_file(cx.app(), theme_setting_);
  cx.notify();
}

void Onboarding::set_usage(records::AppMode mode, ui::Window& window, ui::Context<Onboarding>& cx) {
  views::ui::set_app_mode(mode, cx.app());
  // Choosing a mode also moves on, with no separate press of Continue.
  continue_step(window, cx);
}

// ---- pairing ----

void Onboarding::start_pairing_offer(ui::Context<Onboarding>& cx) {
  // Replaces any earlier offer or error, so nothing stale shows while the host is asked.
  pairing_ = PairingOfferState{PairingOfferState::Kind::Loading, {}, nullptr, {}};
  run_host_call(
      api_,
      [](const api::client::Client& api) { return api::client::create_pairing_offer(api); },
      [](Onboarding& o, core::Result<records::PairingOffer> answer, ui::Context<Onboarding>& ocx) {
        o.apply_pairing_offer(std::move(answer), ocx);
      },
      cx);
}

void Onboarding::apply_pairing_offer(core::Result<records::PairingOffer> answer, ui::Context<Onboarding>& cx) {
  // Failed is left by entering the stage again (Back, then Continue), which asks anew.
  if (!answer) {
    pairing_ = PairingOfferState{PairingOfferState::Kind::Failed, {}, nullptr, api::shown_error_text(answer.error())};
  } else if (auto qr = encode_qr(answer->link); !qr) {
    // An offer whose link cannot be drawn as a code counts as failed, with the encoder's reason.
    pairing_ = PairingOfferState{PairingOfferState::Kind::Failed, {}, nullptr, qr.error().message()};
  } else {
    // Ready is set only with both the offer and its code in place, so whoever sees Ready can use
    // both.
    pairing_ = PairingOfferState{PairingOfferState::Kind::Ready, std::move(*answer),
                                 std::make_shared<const QrModules>(std::move(*qr)), {}};
  }
  cx.notify();
}

}  // namespace views::onboarding
