#pragma once

// What the host knows of the code in a space and what runs on it: the codebase graph and file
// listing, the workspace graph, running processes, the heavy-command queue and the pipeline.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "records/codebase.hpp"
#include "records/graph.hpp"
#include "records/pipeline.hpp"
#include "records/running.hpp"

namespace api::client {

using records::CodebaseFile;
using records::CodebaseFileMatch;
using records::CodebaseFiles;
using records::CodebaseListing;
using records::PipelineView;
using records::RunningListing;
using records::WorkspaceGraph;

core::Result<CodebaseFiles> get_codebase_graph_files(const Client& client, const std::string& space_id);
core::Result<CodebaseFile> get_codebase_graph_file(const Client& client, const std::string& space_id,
                                                   const std::string& file_path);
core::Result<std::vector<CodebaseFileMatch>> search_codebase_graph(const Client& client, const std::string& space_id,
                                                                   const std::string& text, std::uint64_t limit);
core::Result<CodebaseListing> list_codebase_files(const Client& client, const std::string& space_id);
core::Result<WorkspaceGraph> get_workspace_graph(const Client& client, const std::string& workspace_id);

core::Result<RunningListing> get_running(const Client& client, const std::optional<std::string>& workspace_id);
// A running process or build of a space: SIGTERM to it (and a build's tree); a container: "stop",
// "restart" or "start".
core::Result<void> stop_running_process(const Client& client, std::uint32_t pid);
core::Result<void> stop_running_build(const Client& client, std::uint32_t pid);
core::Result<void> run_container_action(const Client& client, const std::string& container_id, const std::string& verb);
// The heavy-command queue: its slots and the commands running or waiting (404 is an error).
core::Result<records::HeavyQueue> get_heavy_queue(const Client& client);
// The agent tools started in plain terminal panes.
core::Result<std::vector<records::ShellAgent>> list_shell_agents(const Client& client);
// Stops the command when it runs, takes it out of the queue when it waits.
core::Result<void> stop_heavy_command(const Client& client, const std::string& command_id);

core::Result<PipelineView> get_pipeline(const Client& client, const std::string& workspace_id);
core::Result<void> create_pipeline_batch(const Client& client, const std::string& workspace_id,
                                         const std::vector<std::string>& issue_ids, const std::string& version);

}  // namespace api::client
