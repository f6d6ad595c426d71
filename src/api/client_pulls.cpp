/*
 * Reads pull requests and their details, and sends the changes to them and to a space's branches.
 * Answers that can grow very large go through `read_long`, which is given the way to the big array
 * and a function that finds the vector its elements belong in; the others are read whole. Paths
 * for one request are built on `pull_path`, while branch and remote calls address the space
 * directly. Calls that only change something report success or failure, so a caller who needs the
 * new state must read it again.
 */
#include "api/client_pulls.hpp"
#include "api/long_read.hpp"

namespace api::client {

namespace {
// Every operation on one request starts from this base.
std::string pull_path(const std::string& space, std::uint32_t number, std::string_view tail = {}) {
  // The tail is appended as it is, so it must bring its own leading slash and have its values
  // already filled in by `path`. Space "s1", number 12 and tail "/files" give
  // /api/spaces/s1/pull-requests/12/files; an empty tail leaves the request itself.
  return path("/api/spaces/{}/pull-requests/{}", space, number) + std::string(tail);
}
}  // namespace

core::Result<std::vector<PullRequestGroup>> list_pull_request_groups(const Client& c,
                                                                     const std::optional<std::string>& ws) {
  // A workspace's requests may number in the tens of thousands: each group's list is read as it comes.
  auto groups = read_long<std::vector<PullRequestGroup>, records::PullRequestSummary>(
      c, "/api/pull-requests" + optional_query('?', "workspace", ws),
      {std::string(json::ElementSplitter::kEach), "pullRequests"},
      [](std::vector<PullRequestGroup>& groups, std::uint32_t at) {
        // `at` is the position of the group whose requests are being read. A position past the
        // groups at hand yields null instead of a pointer outside the vector.
        return at < groups.size() ? &groups[at].pull_requests : nullptr;
      });
  // The inner lists of every request are gone through once the whole answer is in; on failure
  // there is nothing to go through and the error is returned.
  if (groups)
    for (auto& group : *groups)
      for (auto& pr : group.pull_requests) {
        cut_to_length(pr.failing_checks);
        cut_to_length(pr.reviews);
      }
  return groups;
}
core::Result<std::vector<PullRequestGroup>> refresh_pull_requests(const Client& c,
                                                                  const std::optional<std::string>& ws) {
  // Unlike the plain list, this answer is read in one piece.
  return send_read<std::vector<PullRequestGroup>>(
      c, "POST", "/api/pull-requests/refresh" + optional_query('?', "workspace", ws));
}
std::vector<core::Result<std::vector<PullRequestGroup>>> fetch_pull_groups_per_workspace(
    const std::vector<std::optional<std::string>>& scope, const Client& c, bool refresh) {
  std::vector<core::Result<std::vector<PullRequestGroup>>> out;
  out.reserve(scope.size());
  // The requests run one after another, so the time adds up over the scope. A failure is stored as
  // that element's result, which keeps position i of the output matched to position i of `scope`;
  // an empty scope makes no request.
  for (const auto& id : scope) out.push_back(refresh ? refresh_pull_requests(c, id) : list_pull_request_groups(c, id));
  return out;
}
core::Result<records::RefreshedPullRequests> refresh_space_pull_requests(const Client& c, const std::string& space) {
  return send_read<records::RefreshedPullRequests>(c, "POST", path("/api/spaces/{}/pull-requests/refresh", space));
}
core::Result<PullRequestSet> get_pull_request_set(const Client& c, const std::string& issue) {
  return read<PullRequestSet>(c, path("/api/pull-requests/set?issue={}", issue));
}
core::Result<PullRequestView> get_pull_request(const Client& c, const std::string& space, std::uint32_t n) {
  return read<PullRequestView>(c, pull_path(space, n));
}
core::Result<PullRequestFileList> list_pull_request_files(const Client& c, const std::string& space, std::uint32_t n,
                                                          const std::optional<std::string>& commit) {
  // There is just one "files" array at the top level, so the position is ignored and the target is
  // the same vector each time.
  return read_long<PullRequestFileList, records::PullRequestFileEntry>(
      c, pull_path(space, n, "/files") + optional_query('?', "commit", commit), {"files"},
      [](PullRequestFileList& list, std::uint32_t) { return &list.files; });
}
core::Result<PullRequestDiffLines> get_pull_request_diff_lines(const Client& c, const std::string& space,
                                                               std::uint32_t n, const std::string& file,
                                                               std::string_view scheme,
                                                               const std::optional<std::string>& commit) {
  // The inner `path` fills in the file and scheme, and the result becomes the tail. It already
  // opens a query, so the commit must be joined with '&': file "a.txt", scheme "dark" and commit
  // "abc" end in /lines?path=a.txt&scheme=dark&commit=abc.
  return read<PullRequestDiffLines>(c, pull_path(space, n, path("/lines?path={}&scheme={}", file, Word{scheme})) +
                                           optional_query('&', "commit", commit));
}
core::Result<ChecksView> get_pull_request_checks(const Client& c, const std::string& space, std::uint32_t n) {
  return read<ChecksView>(c, pull_path(space, n, "/checks"));
}
// The big arrays sit one level down, in the "lines" of each element of "steps", so the position
// passed to the function picks the step. As with the groups, a position beyond the steps at hand
// gives null.
core::Result<CheckJobLog> get_check_job_log(const Client& c, const std::string& space, std::uint32_t n,
                                            std::uint64_t job) {
  // A log may be hundreds of megabytes: its lines are read as they come.
  auto log = read_long<CheckJobLog, records::CheckLogLine>(
      c, pull_path(space, n, path("/checks/jobs/{}/log", job)),
      {"steps", std::string(json::ElementSplitter::kEach), "lines"},
      [](CheckJobLog& log, std::uint32_t at) { return at < log.steps.size() ? &log.steps[at].lines : nullptr; });
  // Spans are optional per line, so they are tested before being dereferenced.
  if (log)
    for (auto& step : log->steps)
      for (auto& line : step.lines)
        if (line.spans) cut_to_length(*line.spans);
  return log;
}
core::Result<void> rerun_failed_checks(const Client& c, const std::string& space, std::uint32_t n,
                                       std::uint64_t run) {
  // The run's id is 64 bits wide, unlike the request's number, and must not be narrowed on the way
  // here.
  return without_answer(send_json(c, "POST", pull_path(space, n, path("/checks/runs/{}/rerun-failed", run))));
}
core::Result<std::vector<PullRequestCommitEntry>> list_pull_request_commits(const Client& c, const std::string& space,
                                                                            std::uint32_t n) {
  return read<std::vector<PullRequestCommitEntry>>(c, pull_path(space, n, "/commits"));
}
core::Result<std::vector<PullRequestThread>> list_pull_request_threads(const Client& c, const std::string& space,
                                                                       std::uint32_t n) {
  return read<std::vector<PullRequestThread>>(c, pull_path(space, n, "/threads"));
}
core::Result<void> set_file_viewed(const Client& c, const std::string& space, std::uint32_t n,
                                   const std::string& file, bool viewed) {
  // The same call sets and clears the mark, depending on `viewed`.
  return without_answer(send_json(c, "PUT", pull_path(space, n, "/viewed"), body({{"path", file}, {"viewed", viewed}})));
}

core::Result<BranchListing> list_branches(const Client& c, const std::string& space) {
  return read<BranchListing>(c, path("/api/spaces/{}/branches", space));
}
core::Result<void> rename_branch(const Client& c, const std::string& space, const std::string& name) {
  return without_answer(send_json(c, "PATCH", path("/api/spaces/{}/branch", space), body({{"name", name}})));
}
core::Result<void> switch_branch(const Client& c, const std::string& space, const WorktreeSource& source) {
  // The source writes its own JSON, which is nested under "source" and is not the body itself.
  return without_answer(send_json(c, "POST", path("/api/spaces/{}/branch/switch", space), body({{"source", source.to_json_value()}})));
}
core::Result<void> fetch_remote(const Client& c, const std::string& space, const std::string& remote) {
  // The remote's name is a segment of the path: "origin" in space "s1" gives
  // /api/spaces/s1/remotes/origin/fetch.
  return without_answer(send_json(c, "POST", path("/api/spaces/{}/remotes/{}/fetch", space, remote)));
}

}  // namespace api::client
