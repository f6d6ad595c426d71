#pragma once

// A workspace's issues (list, search, read, create, change, move on the board, start as agent
// work, review, comment), its issue labels and the things a text can mention.

#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "api/record_requests.hpp"
#include "records/dashboards.hpp"
#include "records/issues.hpp"

namespace api::client {

using records::IssueDetail;
using records::IssueEntry;
using records::IssueLabel;
using records::IssuePatch;
using records::IssueSearchHit;
using records::IssueStatus;
using records::Mentionable;
using records::NewIssue;
using records::StartedIssue;

core::Result<std::vector<IssueEntry>> list_issues(const Client& client, const std::string& workspace_id);
core::Result<std::vector<IssueSearchHit>> search_issues(const Client& client, const std::string& workspace_id,
                                                        const std::string& query);
core::Result<IssueDetail> get_issue(const Client& client, const std::string& issue_id);
core::Result<IssueEntry> create_issue(const Client& client, const NewIssue& issue);
core::Result<IssueEntry> update_issue(const Client& client, const std::string& issue_id, const IssuePatch& patch);
// Places the issue before `before_id` (none: at the end), in `status` when given.
core::Result<IssueEntry> move_issue(const Client& client, const std::string& issue_id,
                                    const std::optional<std::string>& before_id,
                                    const std::optional<IssueStatus>& status);
// `agent`: the start form's agent options, copied into the body when given.
core::Result<StartedIssue> start_issue(const Client& client, const std::string& issue_id, const std::string& space_id,
                                       const std::string& branch, const std::optional<json::Value>& agent);
core::Result<void> request_issue_review(const Client& client, const std::string& issue_id);
core::Result<void> add_issue_comment(const Client& client, const std::string& issue_id, const std::string& content);

core::Result<std::vector<IssueLabel>> list_issue_labels(const Client& client, const std::string& workspace_id);
core::Result<IssueLabel> create_issue_label(const Client& client, const std::string& workspace_id,
                                            const std::string& name, const std::string& color);
core::Result<std::vector<Mentionable>> list_mentionables(const Client& client);

}  // namespace api::client
