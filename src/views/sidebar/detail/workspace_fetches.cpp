/*
 * Asks the host for the issues, documents, pull requests, pipelines and running listings of
 * several workspaces. The functions keep no state and return only when their last request is done,
 * so the caller decides which thread waits. Issues and documents go through one shared template
 * that pairs each answer with its workspace id. The other lists carry no id: a caller matches them
 * to workspaces by position, until flattening gives that up.
 */
#include "views/sidebar/detail/workspace_fetches.hpp"

#include "api/client_code.hpp"
#include "api/client_documents.hpp"
#include "api/client_issues.hpp"
#include "api/client_pulls.hpp"

namespace views::sidebar {

namespace {

// `T` appears only in the result, so callers must name it; `Call` is deduced. For ids A, B and C
// with B failing, C is never asked and A's answer is discarded. No ids give an empty success.
template <typename T, typename Call>
core::Result<std::vector<std::pair<std::string, T>>> all_or_first_failure(const std::vector<std::string>& ids,
                                                                          Call call) {
  std::vector<std::pair<std::string, T>> out;
  out.reserve(ids.size());
  for (const auto& id : ids) {
    auto answer = call(id);
    if (!answer) return std::unexpected(std::move(answer.error()));
    out.emplace_back(id, std::move(*answer));
  }
  return out;
}

}  // namespace

core::Result<std::vector<std::pair<std::string, std::vector<records::IssueEntry>>>>
fetch_issues_by_workspace(const api::client::Client& api, const std::vector<std::string>& workspace_ids) {
  return all_or_first_failure<std::vector<records::IssueEntry>>(
      workspace_ids, [&](const std::string& id) { return api::client::list_issues(api, id); });
}

core::Result<std::vector<std::pair<std::string, std::vector<records::DocumentEntry>>>>
fetch_documents_by_workspace(const api::client::Client& api, const std::vector<std::string>& workspace_ids) {
  return all_or_first_failure<std::vector<records::DocumentEntry>>(
      workspace_ids, [&](const std::string& id) { return api::client::list_documents(api, id); });
}

std::vector<core::Result<std::vector<records::PullRequestGroup>>> fetch_pull_request_groups_by_workspace(
    const api::client::Client& api, const WorkspacePairs& workspaces) {
  // The client call takes optional ids; here each one is set, and the workspace names are not
  // used.
  std::vector<std::optional<std::string>> ids;
  ids.reserve(workspaces.size());
  for (const auto& [id, name] : workspaces) ids.emplace_back(id);
  return api::client::fetch_pull_groups_per_workspace(ids, api, false);
}

std::vector<core::Result<records::PipelineView>> fetch_pipelines_by_workspace(
    const api::client::Client& api, const std::vector<std::string>& workspace_ids) {
  std::vector<core::Result<records::PipelineView>> out;
  out.reserve(workspace_ids.size());
  // A failure is stored in its place instead of being skipped, which keeps `out[i]` the answer for
  // `workspace_ids[i]`.
  for (const auto& id : workspace_ids) out.push_back(api::client::get_pipeline(api, id));
  return out;
}

std::vector<core::Result<records::RunningListing>> fetch_running_by_workspace(
    const api::client::Client& api, const WorkspacePairs& workspaces) {
  std::vector<core::Result<records::RunningListing>> out;
  out.reserve(workspaces.size());
  // Pushed whether it succeeded or not, so positions match `workspaces`.
  for (const auto& [id, name] : workspaces) out.push_back(api::client::get_running(api, id));
  return out;
}

std::vector<records::PullRequestGroup> flatten_pull_request_groups(
    std::vector<core::Result<std::vector<records::PullRequestGroup>>> results) {
  std::vector<records::PullRequestGroup> out;
  // `results` is taken by value, so the groups can be moved out instead of copied.
  for (auto& listed : results)
    if (listed)
      for (auto& group : *listed) out.push_back(std::move(group));
  return out;
}

}  // namespace views::sidebar
