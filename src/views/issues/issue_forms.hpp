#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "records/issues.hpp"
#include "records/workspaces.hpp"
#include "ui/kit/root.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/look.hpp"
#include "views/menu/popup.hpp"

// The two issue forms, each a dialog over the window: the new-issue form ("New issue", "New
// sub-issue", or "request" in the studio mode) that creates an issue in one of the workspaces, and
// the start form that starts an agent on an issue in a repository space, on a branch, under an
// account. Both keep everything typed when the host refuses and show its reason in the form.
namespace views::issues {

// The words and icons of the statuses and priorities, in their menus' order.
std::string_view status_label(records::IssueStatus status);
std::string_view status_icon(records::IssueStatus status);
std::string_view priority_label(records::IssuePriority priority);
std::string_view priority_icon(records::IssuePriority priority);
inline constexpr records::IssueStatus kStatuses[] = {
    records::IssueStatus::Backlog, records::IssueStatus::Todo, records::IssueStatus::InProgress,
    records::IssueStatus::InReview, records::IssueStatus::Done, records::IssueStatus::Canceled};
inline constexpr records::IssuePriority kPriorities[] = {records::IssuePriority::None, records::IssuePriority::Urgent,
                                                         records::IssuePriority::High, records::IssuePriority::Medium,
                                                         records::IssuePriority::Low};

// The named icon at 14 × zoom in fg-subtle: the issues list's small icons.
ui::AnyElement make_small_icon(ui::App& app, std::string_view name);
// One segment of a filter chip (field, operator or values): `id`, full height, a row of centred
// items 0.25 rem apart, 6 × zoom either side, closed by a line on its right. The caller fills it.
ui::Div render_filter_segment(ui::App& app, std::string id);

// ---- New issue

struct WorkspaceChoice {
  std::string id;
  std::string name;
  // The workspace's icon as the sidebar draws it, when it has one (a chosen glyph, letter or emoji,
  // or a picture); without one the header shows the name's initial.
  std::optional<entity_icon::IconIdentity> icon;
};

struct NewIssueRequest {
  std::string workspace_id;
  std::vector<WorkspaceChoice> workspaces;
  std::optional<std::string> parent_id;
  std::optional<records::IssueStatus> status;
};

// Called once per created issue; `open_after` asks the opener to show it as well.
using IssueCreated = std::function<void(const records::IssueEntry& issue, bool open_after, ui::Window&, ui::App&)>;

// The form's name: "New issue", "New sub-issue", "New request" or "New sub-request".
std::string new_issue_form_name(bool sub_issue, bool studio);

// What a submit sends: the title trimmed, the description only when it holds more than white
// space (kept as typed), the parent for a sub-issue. None for a blank title.
std::optional<records::NewIssue> new_issue_body(const std::string& workspace_id, std::string_view title,
                                                const std::string& description, records::IssueStatus status,
                                                records::IssuePriority priority,
                                                const std::optional<std::string>& parent_id);

// One entry of a menu of the new-issue form: the key the form takes when it is chosen, the label
// and the picture the entry shows.
struct FormChoice {
  std::string key;
  std::string label;
  std::optional<menu::MenuIcon> picture;
};

class NewIssueState {
 public:
  static constexpr std::string_view kTypeName = "NewIssueState";
  // How the form takes the key of a chosen entry (a workspace id, a status or priority word).
  using TakeChoice = void (*)(NewIssueState& form, const std::string& key, ui::Context<NewIssueState>& cx);

  NewIssueState(api::client::Client api, NewIssueRequest request, IssueCreated on_created, ui::Window& window,
                ui::Context<NewIssueState>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<NewIssueState>& cx);

  // Opens the form over the window (which must carry the kit's root container).
  static ui::View<NewIssueState> open_dialog(api::client::Client api, NewIssueRequest request, IssueCreated on_created,
                                             ui::Window& window, ui::App& app);
  // What the dialog keeps: the form, and whether the first frame (which gives the title the
  // keyboard) has been drawn.
  struct DialogContent {
    ui::View<NewIssueState> form;
    bool focused = false;
  };
  // Fills the dialog on every frame: 600 × zoom wide, the form.
  static void render_dialog(DialogContent& content, ui::kit::Dialog& dialog, ui::Window& window, ui::App& app);

  void submit(bool open_after, ui::Window& window, ui::Context<NewIssueState>& cx);
  void toggle_create_more(ui::Context<NewIssueState>& cx);
  void on_create_more_click(const ui::ClickEvent& event, ui::Window& window, ui::Context<NewIssueState>& cx);
  void set_workspace(std::string id, ui::Context<NewIssueState>& cx);
  void apply_status(records::IssueStatus status, ui::Context<NewIssueState>& cx);
  void apply_priority(records::IssuePriority priority, ui::Context<NewIssueState>& cx);
  // A pick in the status or priority menu: the entry's word, taken as its code.
  static void pick_status(NewIssueState& form, const std::string& word, ui::Context<NewIssueState>& cx);
  static void pick_priority(NewIssueState& form, const std::string& word, ui::Context<NewIssueState>& cx);
  // One entry per choice, checked when its key is `current`; choosing one hands its key to `take`
  // while the form is open.
  static std::vector<menu::MenuEntry> make_choice_entries(std::vector<FormChoice> choices, const std::string& current,
                                                          TakeChoice take, ui::WeakView<NewIssueState> form);
  void focus_title(ui::Window& window, ui::App& app);

  const std::string& workspace_id() const { return workspace_id_; }
  records::IssueStatus status() const { return status_; }
  records::IssuePriority priority() const { return priority_; }
  bool create_more() const { return create_more_; }
  bool submitting() const { return submitting_; }
  const std::optional<std::string>& error() const { return error_; }

 private:
  // `answer_lost`: the host's answer never came (or broke), and the issue was found among the
  // workspace's issues instead.
  void finish_create(core::Result<records::IssueEntry> answer, bool create_more, bool open_after, ui::Window& window,
                     ui::Context<NewIssueState>& cx, bool answer_lost = false);
  // What is typed is a draft (`views/drafts.hpp`) from the first key until the host created it.
  std::string draft_key() const;
  void keep_draft(ui::App& app);
  void restore_draft(ui::App& app);
  // Tab (Shift+Tab when `backwards`) moves the caret to `to`; false for any other key.
  bool take_tab(const ui::KeyDownEvent& e, bool backwards, const ui::View<ui::kit::InputState>& to, ui::Window& window,
                ui::App& app);

  api::client::Client api_;
  NewIssueRequest request_;
  IssueCreated on_created_;
  std::string workspace_id_;
  std::optional<std::string> error_;
  ui::View<ui::kit::InputState> title_input_;
  ui::Subscription title_changes_;
  ui::View<ui::kit::InputState> description_input_;
  ui::Subscription description_changes_;
  // Which of the two fields had the keyboard last: a press on a control of the form takes it
  // from the field, and the click hands it back there.
  ui::Subscription title_focus_, description_focus_;
  bool in_description_ = false;
  std::string sent_title_, sent_description_;  // what the submit on its way sent
  bool create_more_ = false;
  bool submitting_ = false;
  records::IssuePriority priority_ = records::IssuePriority::None;
  records::IssueStatus status_ = records::IssueStatus::Backlog;
  std::optional<menu::OpenMenu> menu_;
  // Opens a choice menu of the form at `at`, hung by `anchor`, in place of the one it showed.
  void show_menu(ui::Point at, ui::Corner anchor, std::vector<menu::MenuEntry> entries, ui::Window& window,
                 ui::Context<NewIssueState>& cx);
};


// Blocks (background only): POST "/api/issues" with the new issue; the host's entry, or the failure
// (an empty answer is one too).
core::Result<records::IssueEntry> send_new_issue(const api::client::Client& api, const records::NewIssue& issue);

// The issue the user's create made, looked for among the workspace's issues after a create that
// ended with no answer the client could read (the host may have made it all the same): one of
// the same title and parent, the user's, made since `sent_ms` (less the clocks' slack); none when
// the list has none or could not be read.
std::optional<records::IssueEntry> find_created_issue(const api::client::Client& api, const records::NewIssue& issue,
                                                      std::int64_t sent_ms);

// ---- Start an agent

// What the start form sends: the agent choice is left out of the body when absent.
struct StartIssueRequest {
  std::string issue_id;
  std::string space_id;
  std::string branch;
  std::optional<json::Value> agent;
};

// Blocks (background only): POST "/api/issues/<id>/start" with the space, the branch and the agent
// choice; the started issue with its tab and conversation, or the failure.
core::Result<records::StartedIssue> send_start_issue(const api::client::Client& api, const StartIssueRequest& request);

struct RepositoryChoice {
  std::string id;
  std::string name;
};

struct StartRequest {
  records::IssueEntry issue;
  std::vector<RepositoryChoice> spaces;
  std::optional<std::string> preselected_space;
  std::string branch;
  // Empty: no account is offered. Else the first entry (none) is "Default account", then one per seat.
  std::vector<std::optional<std::string>> seats;
  std::optional<std::string> preselected_seat;
  std::function<void(const records::StartedIssue&, ui::Window&, ui::App&)> on_started;
};

class StartState;

// One repository of the start form: its name on one line, the chosen one on the active background
// with the accent check; a click chooses it (nothing once the form is gone).
ui::AnyElement render_start_repository_row(const RepositoryChoice& choice, const std::optional<std::string>& chosen,
                                           const ui::Look& look, ui::WeakView<StartState> form);

class StartState {
 public:
  static constexpr std::string_view kTypeName = "StartState";

  StartState(api::client::Client api, StartRequest request, ui::Window& window, ui::Context<StartState>& cx);
  static ui::View<StartState> open_dialog(api::client::Client api, StartRequest request, ui::Window& window, ui::App& app);
  struct DialogContent {
    ui::View<StartState> form;
    bool focused = false;  // the branch takes the keyboard on the first frame only
  };
  // Fills the dialog on every frame: 520 × zoom wide, the form.
  static void render_dialog(DialogContent& content, ui::kit::Dialog& dialog, ui::Window& window, ui::App& app);
  ui::AnyElement render(ui::Window& window, ui::Context<StartState>& cx);
  // Chooses the repository space `id` in place of the previous choice.
  void select_space(std::string id, ui::Context<StartState>& cx);
  void select_seat(std::optional<std::string> seat, ui::Context<StartState>& cx);
  // One chip per offered seat, "start-seat-" + its label ("Default account" for none), the current
  // one (two absent seats are the same) on the active background with the accent border; a click
  // gives the form that seat (nothing once the form is gone).
  static std::vector<ui::AnyElement> render_seat_choices(const std::vector<std::optional<std::string>>& choices,
                                                         const std::optional<std::string>& current, const ui::Look& look,
                                                         ui::WeakView<StartState> form);
  void submit(ui::Window& window, ui::Context<StartState>& cx);
  // The start's answer: a failure is said in the form, which can be sent again; a start closes the
  // dialog and hands the started agent to the opener.
  void finish_start(core::Result<records::StartedIssue> answer, ui::Window& window, ui::Context<StartState>& cx);
  void focus_branch(ui::Window& window, ui::App& app);

  const std::optional<std::string>& space_id() const { return space_id_; }
  const std::optional<std::string>& seat() const { return seat_; }
  bool starting() const { return starting_; }
  const std::optional<std::string>& error() const { return error_; }

 private:
  api::client::Client api_;
  StartRequest request_;
  std::optional<std::string> space_id_;
  std::optional<std::string> seat_;
  std::optional<std::string> error_;
  ui::View<ui::kit::InputState> branch_input_;
  ui::Subscription branch_kept_;
  // The repositories' list, which scrolls once there are more than fit.
  ui::ScrollHandle repo_scroll_;
  bool starting_ = false;
};

// What the start form's branch is kept under until the host started the agent.
std::string start_draft_key(std::string_view issue_id);


// The branch proposed for an issue: the name of its first branch link, else its title made a
// branch name without the issue's key (`state::issues::branch_slug`).
std::string proposed_branch(const records::IssueEntry& issue);

// What the start form offers for an issue (`records::IssueEntry::find_linked_space`): the
// repository roots of the tree (groups and nested spaces included, in tree order; no brain space,
// linked worktree or folder inside a repository), the one preselected (the root that is or holds
// the space of the issue's branch link, else of the space it links to), and the proposed branch.
struct LinkedSpace {
  std::vector<RepositoryChoice> spaces;
  std::optional<std::string> preselected;
  std::string branch;
};

}  // namespace views::issues

namespace views::pages::issue {

// The seats a start form offers: the first choice when the caller gives one (itself absent for
// the default account), then one entry per seat key, in order.
std::vector<std::optional<std::string>> build_seat_choices(std::optional<std::optional<std::string>> first,
                                                           const std::vector<std::string>& seat_keys);

}  // namespace views::pages::issue
