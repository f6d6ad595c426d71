#pragma once

#include <array>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "records/issues.hpp"
#include "state/issue_view/issue_view.hpp"
#include "ui/ui.hpp"
#include "views/tasks/task_frame.hpp"

// What the one-line prompts of the pages and the sidebar do with the text the user submits: the
// action (checks, then host calls, on the background executor, touching no view), an optional
// submit that the page applies itself on the UI thread, and the follow-up that brings the page
// up to date afterwards through its weak handle, whatever the action's outcome.
namespace views::tasks::prompts {

using Action = std::function<core::Result<void>(const std::string& text)>;

// A value an action hands to its follow-up: set by the action on success, taken by the follow-up.
template <typename T>
class ResultSlot {
 public:
  void put(T value) {
    std::lock_guard lock(state_->mutex);
    state_->value = std::move(value);
  }
  std::optional<T> take() {
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->value, std::nullopt);
  }

 private:
  struct State {
    std::mutex mutex;
    std::optional<T> value;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Runs `action(text)` in the background, then `after(V&, result, Context<V>&)` on the view; a view
// that is gone by then is left alone. The dialog shows a failed result.
template <typename V, typename After>
ui::Task<> run_prompt_action(ui::Context<V>& cx, Action action, std::string text, After after) {
  return start_view_task(cx, [action = std::move(action), text = std::move(text)] { return action(text); }, std::move(after));
}

// ---- the pages' prompts ----

// The colours new labels take in turn (nobody picks one).
inline constexpr std::array<std::string_view, 8> label_palette = {"#eb5757", "#f2994a", "#f2c94c", "#4cb782",
                                                                  "#26b5ce", "#5e6ad2", "#bb87fc", "#95a2b3"};
// The colour of the `count`-th new label, eight in turn.
std::string_view label_color(std::size_t count);

// "Rename tab", "Rename pane": the text as typed (empty: the automatic name again).
Action rename_tab(api::client::Client api, std::string tab_id);
Action rename_pane(api::client::Client api, std::string tab_id, std::string pane_id);
// "Integrate N issues": a batch of the chosen issues under the typed version.
Action integrate(api::client::Client api, std::string workspace_id, std::vector<std::string> issue_ids);
// Deleting a workspace is confirmed by typing its name: the typed text and the name, each
// trimmed, byte for byte.
inline constexpr std::string_view kWorkspaceNameMismatch = "Type the workspace name exactly to confirm.";
core::Result<void> check_workspace_name(std::string_view typed, std::string_view name);
// Deleting a workspace: the name checked, then the workspace deleted on the host.
Action delete_workspace(api::client::Client api, std::string workspace_id, std::string workspace_name);

// "Rename view" (the submit; no host call): the saved view `view_id` takes the normalised name.
// False when the name is empty or no saved view has that id.
bool rename_saved_view(state::issue_view::IssueViews& views, std::string_view view_id, std::string_view text);
// "Save as new view": a saved copy of `current` under the normalised name, with the id "v" and
// `now_ms` in decimal; the id, or none when the name is empty (nothing saved).
std::optional<std::string> save_as_new_view(state::issue_view::IssueViews& views, const state::issue_view::IssueViewState& current,
                                            std::string_view text, std::int64_t now_ms);

// ---- the sidebar's prompts ----

// "New folder" in the documents (inside `parent_id` when given), titled as typed.
Action new_document_folder(api::client::Client api, std::string workspace_id, std::optional<std::string> parent_id);
// "Rename folder", "Rename document": only the title changes, as typed.
Action rename_document(api::client::Client api, std::string document_id);

Action rename_group(api::client::Client api, std::string group_id);
Action rename_space(api::client::Client api, std::string space_id);
// "Create workspace": the new workspace's id goes to `created`.
Action create_workspace(api::client::Client api, ResultSlot<std::string> created);
// "Rename dashboard": the dashboards counter grows whether the host took the title or not.
Action rename_dashboard(api::client::Client api, std::string dashboard_id);
}  // namespace views::tasks::prompts
