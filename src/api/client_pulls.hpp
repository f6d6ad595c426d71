#pragma once

// Pull (merge) requests of a space's repository — the lists, one request with its files, diff
// lines, checks, job logs, commits and review threads — and the space's branches and remotes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.hpp"
#include "api/client_spaces.hpp"
#include "records/answers.hpp"
#include "records/branches.hpp"
#include "records/checks.hpp"
#include "records/diffs.hpp"
#include "records/pulls.hpp"

namespace api::client {

using records::BranchListing;
using records::CheckJobLog;
using records::ChecksView;
using records::PullRequestCommitEntry;
using records::PullRequestDiffLines;
using records::PullRequestFileList;
using records::PullRequestGroup;
using records::PullRequestSet;
using records::PullRequestThread;
using records::PullRequestView;

core::Result<std::vector<PullRequestGroup>> list_pull_request_groups(const Client& client,
                                                                     const std::optional<std::string>& workspace_id);
// Asks the host to fetch the requests again; the groups it then has.
core::Result<std::vector<PullRequestGroup>> refresh_pull_requests(const Client& client,
                                                                  const std::optional<std::string>& workspace_id);
// One answer per element of `scope` (an absent id stands for every workspace), in its order:
// with `refresh` the host fetches them again first. Every request is made, even after one failed.
std::vector<core::Result<std::vector<PullRequestGroup>>> fetch_pull_groups_per_workspace(
    const std::vector<std::optional<std::string>>& scope, const Client& client, bool refresh);
// Asks the host to fetch one space's requests again: its own word on how that went.
core::Result<records::RefreshedPullRequests> refresh_space_pull_requests(const Client& client, const std::string& space_id);
core::Result<PullRequestSet> get_pull_request_set(const Client& client, const std::string& issue_id);
core::Result<PullRequestView> get_pull_request(const Client& client, const std::string& space_id,
                                               std::uint32_t number);
// `commit`: the files of one commit of the request instead of the whole request.
core::Result<PullRequestFileList> list_pull_request_files(const Client& client, const std::string& space_id,
                                                          std::uint32_t number,
                                                          const std::optional<std::string>& commit);
// `scheme` is the client's own word ("light" or "dark") and is sent as it is.
core::Result<PullRequestDiffLines> get_pull_request_diff_lines(const Client& client, const std::string& space_id,
                                                               std::uint32_t number, const std::string& file_path,
                                                               std::string_view scheme,
                                                               const std::optional<std::string>& commit);
core::Result<ChecksView> get_pull_request_checks(const Client& client, const std::string& space_id,
                                                 std::uint32_t number);
core::Result<CheckJobLog> get_check_job_log(const Client& client, const std::string& space_id, std::uint32_t number,
                                            std::uint64_t job_id);
core::Result<void> rerun_failed_checks(const Client& client, const std::string& space_id, std::uint32_t number,
                                       std::uint64_t run_id);
core::Result<std::vector<PullRequestCommitEntry>> list_pull_request_commits(const Client& client,
                                                                            const std::string& space_id,
                                                                            std::uint32_t number);
core::Result<std::vector<PullRequestThread>> list_pull_request_threads(const Client& client,
                                                                       const std::string& space_id,
                                                                       std::uint32_t number);
// The file path travels in the body, as it is.
core::Result<void> set_file_viewed(const Client& client, const std::string& space_id, std::uint32_t number,
                                   const std::string& file_path, bool viewed);

core::Result<BranchListing> list_branches(const Client& client, const std::string& space_id);
core::Result<void> rename_branch(const Client& client, const std::string& space_id, const std::string& name);
core::Result<void> switch_branch(const Client& client, const std::string& space_id, const WorktreeSource& source);
core::Result<void> fetch_remote(const Client& client, const std::string& space_id, const std::string& remote);

}  // namespace api::client
