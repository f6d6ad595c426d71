/*
 * Builds the paths and JSON bodies for a workspace's issues, labels and mentionables, and reads
 * the answers into records. Creating, changing and moving an issue share `request_issue_entry`, so
 * each gives back the issue's entry. Optional arguments are treated in two ways, sent as null or
 * left out of the body, and the host sees the difference. Lists are fetched anew on each call;
 * nothing is cached here.
 */
#include "api/client_issues.hpp"
#include "api/long_read.hpp"

namespace api::client {

core::Result<std::vector<IssueEntry>> list_issues(const Client& c, const std::string& ws) {
  auto issues = read_list<IssueEntry>(c, path("/api/issues?workspace={}", ws));
  // A failed read skips the loop and is returned with its error untouched.
  if (issues)
    for (auto& issue : *issues) {
      cut_to_length(issue.label_ids);
      cut_to_length(issue.links);
    }
  return issues;
}
core::Result<std::vector<IssueSearchHit>> search_issues(const Client& c, const std::string& ws, const std::string& q) {
  return read<std::vector<IssueSearchHit>>(c, path("/api/issues/search?workspace={}&q={}", ws, q));
}
core::Result<IssueDetail> get_issue(const Client& c, const std::string& issue) {
  return read<IssueDetail>(c, path("/api/issues/{}", issue));
}
core::Result<IssueEntry> create_issue(const Client& c, const NewIssue& issue) {
  return request_issue_entry(c, "POST", "/api/issues", issue.to_json_value());
}
core::Result<IssueEntry> update_issue(const Client& c, const std::string& issue, const IssuePatch& patch) {
  return request_issue_entry(c, "PATCH", path("/api/issues/{}", issue), patch.to_json_value());
}
core::Result<IssueEntry> move_issue(const Client& c, const std::string& issue, const std::optional<std::string>& before,
                                    const std::optional<IssueStatus>& status) {
  // "beforeId" is sent even when absent, as null, which asks for the end; "status" is added only
  // when given. Moving before "i7" without a status sends {"beforeId": "i7"}.
  json::Value b = body({{"beforeId", to_value(before)}});
  if (status) b.as_object().insert("status", status->to_json_value());
  return request_issue_entry(c, "POST", path("/api/issues/{}/move", issue), std::move(b));
}
core::Result<StartedIssue> start_issue(const Client& c, const std::string& issue, const std::string& space,
                                       const std::string& branch, const std::optional<json::Value>& agent) {
  json::Value b = body({{"spaceId", space}, {"branch", branch}});
  // The copy leaves the caller's options intact. An `agent` that holds a JSON null still counts as
  // given, so the key is then sent.
  if (agent) b.as_object().insert("agent", json_value::copy_value(*agent));
  return send_read<StartedIssue>(c, "POST", path("/api/issues/{}/start", issue), std::move(b));
}
core::Result<void> request_issue_review(const Client& c, const std::string& issue) {
  // The issue's id in the path says it all, so no body is passed.
  return without_answer(send_json(c, "POST", path("/api/issues/{}/review", issue)));
}
core::Result<void> add_issue_comment(const Client& c, const std::string& issue, const std::string& content) {
  return without_answer(send_json(c, "POST", path("/api/issues/{}/comments", issue), body({{"content", content}})));
}

core::Result<std::vector<IssueLabel>> list_issue_labels(const Client& c, const std::string& ws) {
  // Labels belong to a workspace, which is named in the query here and in the body when one is
  // created.
  return read<std::vector<IssueLabel>>(c, path("/api/issue-labels?workspace={}", ws));
}
core::Result<IssueLabel> create_issue_label(const Client& c, const std::string& ws, const std::string& name,
                                            const std::string& color) {
  return send_read<IssueLabel>(c, "POST", "/api/issue-labels",
                               body({{"workspaceId", ws}, {"name", name}, {"color", color}}));
}
core::Result<std::vector<Mentionable>> list_mentionables(const Client& c) {
  return read<std::vector<Mentionable>>(c, "/api/mentionables");
}

}  // namespace api::client
