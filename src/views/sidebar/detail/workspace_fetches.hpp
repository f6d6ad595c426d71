#pragma once

#include <string>
#include <utility>
#include <vector>

#include "api/client.hpp"
#include "core/error.hpp"
#include "records/documents.hpp"
#include "records/issues.hpp"
#include "records/pipeline.hpp"
#include "records/pulls.hpp"
#include "records/running.hpp"

// The sidebar's requests for every workspace of its scope, one after another in scope order, each
// made once. Issues and documents are all or nothing (the first failure ends the fetch); the other
// lists keep each workspace's answer or failure beside the others.
namespace views::sidebar {

using WorkspacePairs = std::vector<std::pair<std::string, std::string>>;

core::Result<std::vector<std::pair<std::string, std::vector<records::IssueEntry>>>>
fetch_issues_by_workspace(const api::client::Client& api, const std::vector<std::string>& workspace_ids);
core::Result<std::vector<std::pair<std::string, std::vector<records::DocumentEntry>>>>
fetch_documents_by_workspace(const api::client::Client& api, const std::vector<std::string>& workspace_ids);
std::vector<core::Result<std::vector<records::PullRequestGroup>>> fetch_pull_request_groups_by_workspace(
    const api::client::Client& api, const WorkspacePairs& workspaces);
std::vector<core::Result<records::PipelineView>> fetch_pipelines_by_workspace(
    const api::client::Client& api, const std::vector<std::string>& workspace_ids);
std::vector<core::Result<records::RunningListing>> fetch_running_by_workspace(
    const api::client::Client& api, const WorkspacePairs& workspaces);
// The groups of the workspaces that answered, workspace after workspace; failures are dropped.
std::vector<records::PullRequestGroup> flatten_pull_request_groups(
    std::vector<core::Result<std::vector<records::PullRequestGroup>>> results);

}  // namespace views::sidebar
