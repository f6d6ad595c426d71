/*
 * Turns the text typed into a prompt into one change. Most functions here build an action: they
 * only capture the client and the ids, and the request goes out when the action is called with the
 * text, on the thread that calls it. An action hands back success or the call's error, nothing
 * else. The saved-view functions instead edit the caller's views in memory at once and send
 * nothing.
 */
#include "views/tasks/prompts.hpp"

#include <array>

#include "api/client_code.hpp"
#include "api/client_dashboards.hpp"
#include "api/client_documents.hpp"
#include "api/client_issues.hpp"
#include "api/client_spaces.hpp"
#include "api/client_tabs.hpp"
#include "api/failure.hpp"
#include "core/text.hpp"
#include "state/changes/changes.hpp"

namespace views::tasks::prompts {

namespace {

// Drops the value of a successful call and keeps the error, so calls that return a record fit an
// action's result.
template <typename T>
core::Result<void> done(core::Result<T> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

}  // namespace

// Wraps around the palette: a count equal to its size gives the first colour again. The palette
// must not be empty, since its size is the divisor.
std::string_view label_color(std::size_t count) {
  return label_palette[count % label_palette.size()];
}

// The captures are owned copies and the call leaves them intact, so the action can outlive its
// caller's arguments and run again with other text after a failure.
Action rename_tab(api::client::Client api, std::string tab_id) {
  return [api = std::move(api), tab_id = std::move(tab_id)](const std::string& text) {
    return done(api::client::rename_tab(api, tab_id, text));
  };
}

Action rename_pane(api::client::Client api, std::string tab_id, std::string pane_id) {
  return [api = std::move(api), tab_id = std::move(tab_id), pane_id = std::move(pane_id)](const std::string& text) {
    return done(api::client::rename_pane(api, tab_id, pane_id, text));
  };
}

Action integrate(api::client::Client api, std::string workspace_id, std::vector<std::string> issue_ids) {
  return [api = std::move(api), workspace_id = std::move(workspace_id), issue_ids = std::move(issue_ids)](const std::string& text) {
    return api::client::create_pipeline_batch(api, workspace_id, issue_ids, text);
  };
}

// Space around either name is ignored, but case counts: " Acme " matches "Acme", "acme" does not.
core::Result<void> check_workspace_name(std::string_view typed, std::string_view name) {
  if (core::trim(typed) != core::trim(name)) return core::fail(api::plain_refusal(std::string(kWorkspaceNameMismatch)));
  return {};
}

Action delete_workspace(api::client::Client api, std::string workspace_id, std::string workspace_name) {
  return [api = std::move(api), workspace_id = std::move(workspace_id),
          workspace_name = std::move(workspace_name)](const std::string& text) -> core::Result<void> {
    // Checked before the request, so a mismatch returns here and nothing is deleted. The name
    // compared is the one captured when the action was built.
    if (auto ok = check_workspace_name(text, workspace_name); !ok) return ok;
    return api::client::delete_workspace(api, workspace_id);
  };
}

// False means that the name was refused or no view has the id; the views are then unchanged.
bool rename_saved_view(state::issue_view::IssueViews& views, std::string_view view_id, std::string_view text) {
  auto name = state::issue_view::normalize_view_name(text);
  if (!name) return false;
  for (auto& view : views.saved) {
    if (view.id != view_id) continue;
    view.name = std::move(*name);
    return true;
  }
  return false;
}

std::optional<std::string> save_as_new_view(state::issue_view::IssueViews& views, const state::issue_view::IssueViewState& current,
                                            std::string_view text, std::int64_t now_ms) {
  auto name = state::issue_view::normalize_view_name(text);
  if (!name) return std::nullopt;
  // The id depends on the time alone: 1500 gives "v1500".
  std::string id = "v" + std::to_string(now_ms);
  // The id is copied, not moved, because it is returned below.
  views.saved.push_back(state::issue_view::SavedIssueView{id, std::move(*name), current});
  return id;
}

Action new_document_folder(api::client::Client api, std::string workspace_id, std::optional<std::string> parent_id) {
  return [api = std::move(api), workspace_id = std::move(workspace_id), parent_id = std::move(parent_id)](const std::string& text) {
    return done(api::client::create_document(api, workspace_id, parent_id, true, text, std::nullopt));
  };
}

Action rename_document(api::client::Client api, std::string document_id) {
  return [api = std::move(api), document_id = std::move(document_id)](const std::string& text) {
    return done(api::client::update_document(api, document_id, text, std::nullopt, std::nullopt));
  };
}

Action rename_group(api::client::Client api, std::string group_id) {
  return [api = std::move(api), group_id = std::move(group_id)](const std::string& text) {
    return api::client::rename_group(api, group_id, text);
  };
}

Action rename_space(api::client::Client api, std::string space_id) {
  return [api = std::move(api), space_id = std::move(space_id)](const std::string& text) {
    return api::client::rename_space(api, space_id, text);
  };
}

Action create_workspace(api::client::Client api, ResultSlot<std::string> created) {
  return [api = std::move(api), created](const std::string& text) mutable -> core::Result<void> {
    auto made = api::client::create_workspace(api, text);
    if (!made) return std::unexpected(std::move(made.error()));
    // Filled only on success, as the action's own result has no room for the new id.
    created.put(made->id);
    return {};
  };
}

Action rename_dashboard(api::client::Client api, std::string dashboard_id) {
  return [api = std::move(api), dashboard_id = std::move(dashboard_id)](const std::string& text) {
    auto renamed = api::client::rename_dashboard(api, dashboard_id, text);
    // Bumped once the call has returned, whether or not it succeeded; an earlier bump could let a
    // refetch read the old name.
    state::changes::bump(state::changes::ChangeTopic::dashboards);
    return done(std::move(renamed));
  };
}

}  // namespace views::tasks::prompts
