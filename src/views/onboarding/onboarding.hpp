#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/client.hpp"
#include "records/answers.hpp"
#include "records/preferences.hpp"
#include "records/setup.hpp"
#include "records/workspaces.hpp"
#include "state/theme/theme_file.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/imports_panel/imports_panel.hpp"
#include "views/onboarding/detail/machine_check.hpp"
#include "views/onboarding/detail/pairing_qr.hpp"

// The first-start guide, shown over the whole window instead of the pages: eight steps from the
// welcome to the first agent (what the program is, how it will be used, a check of the machine,
// the first workspace and project, how many agents at once, the look, pairing a phone, and where
// to begin). Its choices are saved as they are made; finishing writes the onboarded marker and
// tells the root view where to go.
namespace views::onboarding {

struct OnboardingOutcome {
  enum class Kind : std::uint8_t {
    AddHost,  // onboarding stays shown
    Skipped,
    Graph,
    Search,
    StartAgent,
  };
  Kind kind = Kind::Skipped;
  std::optional<std::string> space_id;  // StartAgent: the project created on the workspace step
  bool operator==(const OnboardingOutcome&) const = default;
};

// The last laid-out bounds of an element, written while the window paints and read by the next
// frame's logo flight.
using BoundsCell = std::shared_ptr<std::optional<ui::Bounds>>;
struct FlightCells {
  BoundsCell view, welcome_mark, welcome_word, header_mark, header_word;
};
// The logo between the welcome layout (x = 0) and the header (x = 1): the mark moves and
// scales, the wordmark swings around it. Nothing until the welcome mark and the header
// wordmark have been laid out.
ui::AnyElement render_logo_in_flight(const FlightCells& cells, ui::Hsla fg, float x);

// The setup status: none while it is read, the host's answer, or the failure's text ("older
// server" for a host without the request).
struct SetupState {
  enum class Kind : std::uint8_t { NotLoaded, Loaded, Failed };
  Kind kind = Kind::NotLoaded;
  records::SetupStatus status;
  std::string error;
};
inline constexpr std::string_view kOlderServer = "older server";

struct PairingOfferState {
  enum class Kind : std::uint8_t { None, Loading, Ready, Failed };
  Kind kind = Kind::None;
  records::PairingOffer offer;
  std::shared_ptr<const QrModules> qr;
  std::string error;
};

struct WorkspaceChoice {
  std::string id;
  std::string name;
};
struct AddedFolder {
  std::string folder;
  std::string id;
};

// What "Start now" gives: success, a program that did not start, or one that ended in failure
// (with the last line it wrote to its error stream, possibly empty).
struct FixOutcome {
  enum class Kind : std::uint8_t { Ok, StartFailed, Failed };
  Kind kind = Kind::Ok;
  std::string text;
};
// Runs `program` without arguments and waits for it.
FixOutcome run_fix_command(const std::string& program);

// Whether a local program is there and works: run with no arguments (no shell), it exited with 0,
// and the first line of what it wrote (trimmed at both ends first; empty when it wrote nothing).
struct ProgramCheck {
  bool ok = false;
  std::string first_line;
  bool operator==(const ProgramCheck&) const = default;
};
// Blocks: background only. Fails only when the program cannot be started.
core::Result<ProgramCheck> check_program_step(const std::string& program);

// What the workspace step's host work made: the workspace it created (when the host had none to
// name) and the new project's id, each none when not made.
struct WorkspaceStepDone {
  std::optional<std::string> created_workspace;
  std::optional<std::string> project;
};

// The workspace step's host work, in the background: the rename (workspace id, name) first when
// given, or else the workspace created under `create_name` when given (a host with no workspace
// has nothing to rename, and the typed name must not be lost); then the folder added as a project
// of `workspace_id` (or of the created workspace); stops at the first failure.
core::Result<WorkspaceStepDone> create_workspace_and_project(
    const api::client::Client& api, const std::optional<std::pair<std::string, std::string>>& rename,
    const std::optional<std::string>& folder, const std::optional<std::string>& workspace_id,
    const std::optional<std::string>& create_name = std::nullopt);

// The launcher bytes: 0 direct, 1 seats, 2 not chosen (follow the host).
inline constexpr std::uint8_t kDirect = 0, kSeats = 1, kUnchosen = 2;

// The primary button's label on a step, from the two inputs' trimmed texts.
std::string primary_label(std::uint8_t step, std::string_view name, std::string_view folder,
                          const std::optional<WorkspaceChoice>& workspace, const std::optional<AddedFolder>& created);
// The last non-empty part of a path (split at "/" and "\"), the path itself when it has none.
std::string folder_name(std::string_view path);
// "7.3 GB": bytes in units of 2^30 with one decimal.
std::string gigabytes_one_decimal(std::uint64_t bytes);

class Onboarding {
 public:
  static constexpr std::string_view kTypeName = "Onboarding";
  static constexpr std::uint8_t kLastStep = 7;

  Onboarding(api::client::Client api, std::optional<std::string> current_workspace, ui::Window& window,
             ui::Context<Onboarding>& cx);

  ui::AnyElement render(ui::Window& window, ui::Context<Onboarding>& cx);

  // The choice rows of the agents and folder steps, appended to `out` (whose new length they
  // return), each row named by its running index `start` + position. A launcher row is checked
  // when it is `current` and chooses it on a click; the seats row (index 1) draws no separator.
  static std::size_t render_launcher_choices(std::span<const std::uint8_t> launchers, std::size_t start,
                                             std::uint8_t current, ui::Context<Onboarding>& cx,
                                             std::vector<ui::AnyElement>& out);
  // A suggested project is checked while the folder field holds exactly its path (trimmed) and
  // puts its path there on a click; every row keeps its separator, the field's row follows.
  static std::size_t render_project_choices(std::span<const records::FolderSuggestion> projects, std::size_t start,
                                            std::string_view folder, ui::Context<Onboarding>& cx,
                                            std::vector<ui::AnyElement>& out);

  // Grey rows standing for the folder suggestions while they load, one per index of
  // [first, end): "folder-skeleton-<i>", a 16 × 16 control bar, none the last row.
  // The readiness rows: as many as the checks or `expected`, whichever is more; a grey row for
  // each one not loaded or not shown yet ("check-skeleton-<i>"), else the check with its pill, its
  // fix to copy, and "Start now" for a script this computer holds; the last row draws no separator.
  static std::vector<ui::AnyElement> build_check_rows(const std::vector<SetupCheckRow>& checks, std::size_t expected,
                                                      bool loaded, std::size_t shown, bool fix_starting,
                                                      ui::Context<Onboarding>& cx);
  static std::vector<ui::AnyElement> build_folder_placeholders(ui::App& app, std::size_t first, std::size_t end);

  void continue_step(ui::Window& window, ui::Context<Onboarding>& cx);
  void go_back(ui::Context<Onboarding>& cx);
  void go_to_stage(std::uint8_t step, ui::Context<Onboarding>& cx);
  void finish(OnboardingOutcome exit, ui::Context<Onboarding>& cx);
  void add_remote_host(ui::Context<Onboarding>& cx);
  void refresh_setup_status(ui::Context<Onboarding>& cx);
  void choose_launcher(std::uint8_t launcher, ui::Context<Onboarding>& cx);
  void browse_for_folder(ui::Window& window, ui::Context<Onboarding>& cx);
  void run_fix(std::string program, ui::Context<Onboarding>& cx);
  void choose_theme(records::ThemeMode mode, ui::Context<Onboarding>& cx);
  void set_usage(records::AppMode mode, ui::Window& window, ui::Context<Onboarding>& cx);
  // The stepper: the limit moved by `step`, kept within 1 and `maximum`; nothing is saved.
  void step_agent_limit(int step, std::uint32_t maximum, ui::Context<Onboarding>& cx);
  // The host's workspaces; the one of `workspace_id`, else the first, is the one this step names.
  void load_workspaces(std::optional<std::string> workspace_id, ui::Context<Onboarding>& cx);
  // The machine's capacity and the host's preferences, asked for together.
  void load_capacity(ui::Context<Onboarding>& cx);
  void load_folder_suggestions(ui::Context<Onboarding>& cx);
  // Three ticks 380 ms apart, each revealing one more row of the machine check.
  void restart_check_reveal(ui::Context<Onboarding>& cx);
  // Marks the step change (the step counter's value and a direction) and ends it 650 ms later.
  void start_logo_flight(std::uint8_t direction, ui::Context<Onboarding>& cx);
  // Enter and Escape reaching the view's root; true when the key was used.
  bool on_key(const ui::KeyDownEvent& event, ui::Window& window, ui::Context<Onboarding>& cx);

  // The answers of the host calls, applied on the UI thread.
  void apply_setup_status(core::Result<records::SetupStatus> answer, bool recheck, ui::Context<Onboarding>& cx);
  void apply_listed_workspace(std::optional<records::WorkspaceSummary> picked, ui::Context<Onboarding>& cx);
  void apply_capacity_and_preferences(core::Result<records::MachineCapacity> capacity,
                                      core::Result<records::Preferences> prefs, ui::Context<Onboarding>& cx);
  void apply_workspace_step_result(core::Result<WorkspaceStepDone> answer, std::string name,
                                   std::string folder, ui::Context<Onboarding>& cx);
  void apply_pairing_offer(core::Result<records::PairingOffer> answer, ui::Context<Onboarding>& cx);
  void apply_picked_folder(std::string path, ui::Context<Onboarding>& cx);
  void apply_setup_script_outcome(FixOutcome outcome, ui::Context<Onboarding>& cx);
  void apply_folder_suggestions(core::Result<std::vector<records::FolderSuggestion>> answer,
                                ui::Context<Onboarding>& cx);
  void apply_launcher_choice_result(core::Result<records::Preferences> answer, ui::Context<Onboarding>& cx);
  void advance_reveal_tick(ui::Context<Onboarding>& cx);
  // Ends the transition started with these values; a newer one is left as it is.
  void end_step_transition(std::uint64_t id, std::uint8_t direction, ui::Context<Onboarding>& cx);

  // State, for the render and tests.
  std::uint8_t step() const { return step_; }
  std::uint64_t step_counter() const { return step_counter_; }
  std::uint8_t welcome_transition() const { return welcome_transition_; }
  bool busy() const { return busy_; }
  bool back_to_welcome() const { return back_to_welcome_; }
  std::uint8_t revealed_checks() const { return revealed_checks_; }
  const SetupState& setup_status() const { return setup_status_; }
  const std::optional<records::MachineCapacity>& capacity() const { return capacity_; }
  bool capacity_loaded() const { return capacity_loaded_; }
  const std::optional<std::string>& capacity_error() const { return capacity_error_; }
  std::optional<std::uint32_t> agent_limit() const { return agent_limit_; }
  const std::optional<WorkspaceChoice>& workspace() const { return workspace_; }
  const std::optional<AddedFolder>& first_project() const { return first_project_; }
  const std::optional<std::string>& creation_error() const { return creation_error_; }
  const std::optional<std::string>& launcher_error() const { return launcher_error_; }
  const std::optional<std::string>& fix_error() const { return fix_error_; }
  const PairingOfferState& pairing_offer() const { return pairing_; }
  const std::vector<records::FolderSuggestion>& folder_suggestions() const { return folder_suggestions_; }
  bool folders_loading() const { return folders_loading_; }
  const std::filesystem::path& marker() const { return marker_path_; }
  const state::theme::ThemeSetting& theme_setting() const { return theme_setting_; }
  // The launcher in force: the choice, else the host's; kUnchosen while neither is known.
  std::uint8_t effective_launcher() const;
  // The machine check's rows as they stand.
  std::vector<SetupCheckRow> checks() const;
  std::string name_text(ui::App& app) const;
  std::string folder_text(ui::App& app) const;
  // Whether the host's list of workspaces is in (a name typed before it is held, not created).
  bool workspaces_listed() const { return workspaces_listed_; }
  const ui::View<ui::kit::InputState>& workspace_name_input() const { return workspace_name_input_; }
  const ui::View<ui::kit::InputState>& project_folder_input() const { return project_folder_input_; }
  const ui::View<imports_panel::ImportsPanel>& imports() const { return imports_panel_; }
  const ui::FocusHandle& focus_handle() const { return focus_; }

 private:
  friend struct Render;
  void start_pairing_offer(ui::Context<Onboarding>& cx);
  void continue_workspace(ui::Context<Onboarding>& cx);

  api::client::Client api_;
  std::optional<std::string> current_workspace_id_;
  std::filesystem::path marker_path_;

  std::uint8_t step_ = 0;
  std::uint64_t step_counter_ = 0;
  std::uint64_t transition_id_ = 0;
  std::uint8_t welcome_transition_ = 2;  // 1 leaving the welcome, 0 back to it, 2 none
  bool left_welcome_ = false;
  bool back_to_welcome_ = false;
  std::uint8_t revealed_checks_ = 0;
  bool busy_ = false;
  bool saving_limit_ = false;
  bool refreshing_setup_ = false;
  bool setup_requested_ = false;
  bool fix_running_ = false;
  bool folders_loading_ = true;

  ui::View<ui::kit::InputState> workspace_name_input_;
  ui::View<ui::kit::InputState> project_folder_input_;
  ui::View<imports_panel::ImportsPanel> imports_panel_;
  std::vector<ui::Subscription> subscriptions_;
  ui::FocusHandle focus_;
  // Brings the workspace step's failure, under its last card, into view.
  void show_creation_error();
  // The stage's scroll, shown with the kit's bar so that a step taller than the window says so.
  ui::ScrollHandle stage_scroll_;
  state::theme::ThemeSetting theme_setting_;

  SetupState setup_status_;
  std::vector<records::FolderSuggestion> folder_suggestions_;
  std::optional<records::MachineCapacity> capacity_;
  bool capacity_loaded_ = false;
  // Why the last capacity load failed, shown with a Retry in place of the loading rows; cleared
  // when another load starts.
  std::optional<std::string> capacity_error_;
  std::optional<std::uint32_t> agent_limit_;
  std::optional<WorkspaceChoice> workspace_;
  // The host has answered with its workspaces (perhaps none): only then does no workspace mean
  // the host has none, so a typed name is created rather than held back.
  bool workspaces_listed_ = false;
  std::optional<AddedFolder> first_project_;
  std::optional<std::string> creation_error_;
  std::uint8_t launcher_choice_ = kUnchosen;
  std::optional<std::string> launcher_error_;
  std::optional<std::string> fix_error_;
  PairingOfferState pairing_;

  // The whole view, the welcome mark and wordmark, the header mark and wordmark.
  BoundsCell view_bounds_ = std::make_shared<std::optional<ui::Bounds>>();
  BoundsCell welcome_mark_ = std::make_shared<std::optional<ui::Bounds>>();
  BoundsCell welcome_word_ = std::make_shared<std::optional<ui::Bounds>>();
  BoundsCell header_mark_ = std::make_shared<std::optional<ui::Bounds>>();
  BoundsCell header_word_ = std::make_shared<std::optional<ui::Bounds>>();
};

// A way to begin on the last step: a button whose click ends the onboarding with `outcome`.
ui::AnyElement render_next_step_button(const ui::WeakView<Onboarding>& view, std::string id,
                                       std::string label, OnboardingOutcome outcome);

// A click on a suggested folder: the folder becomes the first project, or, when it already is
// (the field holds its path), the field is emptied.
void toggle_folder_suggestion(Onboarding& view, const std::string& path, ui::Context<Onboarding>& cx);

// One of the agent limit's two stepper buttons ("limit-down", "limit-up"): a click moves the
// limit by `step`, up to `maximum`.
ui::AnyElement render_limit_step_button(ui::Context<Onboarding>& cx, std::uint32_t maximum, std::string id,
                                        std::string label, bool enabled, int step);

// The easing of the onboarding's timed reveals: still for the first 40 % of the time, then in
// with a fast start and a soft landing (1 − (1 − u)⁵ over the rest).
float reveal_ease(float t);

}  // namespace views::onboarding
