/*
 * Turns each question or command about a space's code, its running work and the pipeline into one
 * request to the host. Questions are read straight into a record, while commands are POSTs reduced
 * to success or an error. Nothing is kept between calls, so a caller that wants the state after a
 * command has to ask again. The running listing is the exception in how it is read: its entries
 * are taken one by one and its inner lists are gone over afterwards.
 */
#include "api/client_code.hpp"

#include "api/long_read.hpp"

namespace api::client {

core::Result<CodebaseFiles> get_codebase_graph_files(const Client& c, const std::string& space) {
  return read<CodebaseFiles>(c, path("/api/spaces/{}/codebase-graph/files", space));
}
// The file travels as a query value, so the slashes in a file path add no segments to the route.
core::Result<CodebaseFile> get_codebase_graph_file(const Client& c, const std::string& space, const std::string& file) {
  return read<CodebaseFile>(c, path("/api/spaces/{}/codebase-graph/file?path={}", space, file));
}
// The limit goes into the query as given, zero included; no bound is applied on this side.
core::Result<std::vector<CodebaseFileMatch>> search_codebase_graph(const Client& c, const std::string& space,
                                                                   const std::string& text, std::uint64_t limit) {
  return read<std::vector<CodebaseFileMatch>>(
      c, path("/api/spaces/{}/codebase-graph/search?q={}&limit={}", space, text, limit));
}
core::Result<CodebaseListing> list_codebase_files(const Client& c, const std::string& space) {
  return read<CodebaseListing>(c, path("/api/spaces/{}/codebase/files", space));
}
core::Result<WorkspaceGraph> get_workspace_graph(const Client& c, const std::string& ws) {
  return read<WorkspaceGraph>(c, path("/api/graph?workspace={}", ws));
}

// The name "spaces" and the lambda belong together: one says which list of the answer is read
// entry by entry, the other gives the vector for it. With a single list named, the lambda has no
// use for its index.
core::Result<RunningListing> get_running(const Client& c, const std::optional<std::string>& ws) {
  // Tens of thousands of spaces may each run something: their entries are read as they come.
  auto listing = read_long<RunningListing, records::SpaceRunning>(
      c, "/api/running" + optional_query('?', "workspace", ws), {"spaces"},
      [](RunningListing& listing, std::uint32_t) { return &listing.spaces; });
  // A failed read skips the loop and is returned with its error.
  if (listing)
    for (auto& space : listing->spaces) {
      cut_to_length(space.processes);
      cut_to_length(space.containers);
      cut_to_length(space.builds);
      // The walk goes one level into processes and containers. A list added to these records later
      // is not covered until it gets its own call here.
      for (auto& process : space.processes) {
        cut_to_length(process.ports);
        cut_to_length(process.children);
      }
      for (auto& container : space.containers) cut_to_length(container.ports);
    }
  return listing;
}
core::Result<void> stop_running_process(const Client& c, std::uint32_t pid) {
  return without_answer(send_json(c, "POST", path("/api/running/processes/{}/stop", pid)));
}
core::Result<void> stop_running_build(const Client& c, std::uint32_t pid) {
  return without_answer(send_json(c, "POST", path("/api/running/builds/{}/stop", pid)));
}
// The verb becomes the last path segment: id "c1" with "stop" posts to
// /api/running/containers/c1/stop.
core::Result<void> run_container_action(const Client& c, const std::string& id, const std::string& verb) {
  return without_answer(send_json(c, "POST", path("/api/running/containers/{}/{}", id, verb)));
}
core::Result<records::HeavyQueue> get_heavy_queue(const Client& c) { return read<records::HeavyQueue>(c, "/api/heavy"); }
core::Result<std::vector<records::ShellAgent>> list_shell_agents(const Client& c) {
  return read<std::vector<records::ShellAgent>>(c, "/api/shell-agents");
}
core::Result<void> stop_heavy_command(const Client& c, const std::string& id) {
  return without_answer(send_json(c, "POST", path("/api/heavy/{}/stop", id)));
}

core::Result<PipelineView> get_pipeline(const Client& c, const std::string& ws) {
  return read<PipelineView>(c, path("/api/pipeline?workspace={}", ws));
}
// The whole batch is one request: issues "a" and "b" with version "2" go out together, under the
// keys issues and version.
core::Result<void> create_pipeline_batch(const Client& c, const std::string& ws, const std::vector<std::string>& issues,
                                         const std::string& version) {
  return without_answer(send_json(c, "POST", "/api/pipeline/batches",
                     body({{"workspaceId", ws}, {"issues", text_array(issues)}, {"version", version}})));
}

}  // namespace api::client
