#pragma once

// What the host runs on behalf of its spaces: processes, Docker containers and builds of each
// space's folder, and the queue of heavy commands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records/enums_common.hpp"
#include "core/error.hpp"
#include "json/describe.hpp"

namespace api::records {

struct RunningWorker {
  std::uint32_t pid = 0;
  std::string name;
  std::string command;
  std::string label;
  std::uint32_t processes = 0;
  std::optional<double> cpu_percent;
  std::uint64_t memory_bytes = 0;
  bool operator==(const RunningWorker&) const = default;
};

struct RunningProcess {
  std::uint32_t pid = 0;
  std::string name;
  std::string command;
  std::optional<std::string> cwd;
  std::vector<std::uint16_t> ports;
  std::optional<std::int64_t> started_at;
  bool can_stop = false;
  std::optional<std::string> label;
  std::optional<double> cpu_percent;
  std::optional<std::uint64_t> memory_bytes;
  std::vector<RunningWorker> children;
  std::optional<std::string> agent_id;
  // Present for processes of the program itself; only its presence matters.
  std::optional<std::string> vasdel;
  bool operator==(const RunningProcess&) const = default;
};

struct PublishedPort {
  std::uint16_t host = 0;
  std::uint16_t container = 0;
  std::string protocol;
  bool operator==(const PublishedPort&) const = default;
};

struct RunningContainer {
  std::string id;
  std::string name;
  std::string image;
  std::string state;
  std::optional<std::string> health;
  std::optional<std::string> compose_project;
  std::optional<std::string> compose_service;
  std::vector<PublishedPort> ports;
  std::optional<std::int64_t> started_at;
  bool operator==(const RunningContainer&) const = default;
};

// A build of a space: a detected build process, or a command of the heavy queue ("queue:" ids).
struct RunningBuild {
  std::string id;
  std::uint32_t pid = 0;
  std::string command;
  std::string cwd;
  std::string state;
  std::optional<std::uint32_t> position;
  std::optional<std::int64_t> queued_at;
  std::optional<std::int64_t> started_at;
  std::uint32_t processes = 0;
  std::optional<double> cpu_percent;
  std::uint64_t memory_bytes = 0;
  bool can_stop = false;
  std::optional<std::string> agent_id;
  std::optional<std::string> label;

  bool is_heavy_queue() const { return id.starts_with("queue:"); }
  // The heavy command's id: the build id after "queue:"; nothing for a detected build.
  std::optional<std::string_view> heavy_command_id() const;
  // Only the exact word "queued" marks a waiting command; every other state is running.
  bool is_queued() const { return state == "queued"; }
  // "vasdel heavy queue" or "Detected build process".
  std::string_view source_name() const;
  // "waiting · 2nd" for a queued build (1st without a position), else "running".
  std::string status_text() const;
  // The host's label, else the command's first word after its last "/" and the other words,
  // single-spaced.
  std::string title() const;
  bool operator==(const RunningBuild&) const = default;
};

// 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 111th.
std::string english_ordinal(std::uint64_t n);

struct SpaceRunning {
  std::string space_id;
  std::vector<RunningProcess> processes;
  std::vector<RunningContainer> containers;
  std::vector<RunningBuild> builds;
  bool operator==(const SpaceRunning&) const = default;
};

struct RunningListing {
  std::vector<SpaceRunning> spaces;
  std::optional<std::string> process_error;
  std::optional<std::string> container_error;
  std::optional<std::string> build_error;
  bool operator==(const RunningListing&) const = default;
};

// Joins the answers for several workspaces, in order: the space lists are concatenated, each
// error text is the first present. Failed answers are dropped; only when every answer failed
// does the join fail. No answers give an empty listing.
core::Result<RunningListing> join_running_listings(std::vector<core::Result<RunningListing>> answers);

struct HeavyCommand {
  std::string id;
  std::uint32_t pid = 0;
  std::string command;
  std::string cwd;
  std::optional<std::string> conversation_id;
  std::int64_t queued_at = 0;
  std::optional<std::int64_t> started_at;
  std::string state;
  std::optional<std::string> priority;

  // "running" marks a running command; every other word counts as waiting.
  bool is_running() const { return state == "running"; }
  bool operator==(const HeavyCommand&) const = default;
};

struct HeavyQueue {
  std::uint32_t slots = 0;
  std::vector<HeavyCommand> commands;
  bool operator==(const HeavyQueue&) const = default;
};

// An agent tool started in a plain terminal pane of a workspace's tab.
struct ShellAgent {
  std::string space_id;
  std::string tab_id;
  // The views identify a shell agent by its pane.
  std::string pane_id;
  std::string location;
  std::string tool;
  AgentActivity activity = AgentActivity::Idle;
  std::optional<std::string> title;
  std::uint32_t tab_number = 0;
  std::uint32_t pane = 0;
  std::optional<std::string> tab_name;
  bool numbered = false;

  // Its label: the tab's name; "Tab 3" or "Tab 3 › 2" when labelled by number; its title; else
  // its tool's display name.
  std::string make_display_name() const;
  // Its title, else its tool's display name.
  std::string title_or_tool_name() const;
  bool operator==(const ShellAgent&) const = default;
};

// The display name of an agent tool id ("claude" is Claude, "opencode" OpenCode); an id the
// table does not hold is shown unchanged.
std::string_view agent_tool_display_name(std::string_view tool);

}  // namespace api::records

template <>
inline constexpr auto json::description<api::records::RunningWorker> = json::record(
    "RunningWorker",
    json::required("pid", &api::records::RunningWorker::pid),
    json::defaulted("name", &api::records::RunningWorker::name),
    json::defaulted("command", &api::records::RunningWorker::command),
    json::defaulted("label", &api::records::RunningWorker::label),
    json::defaulted("processes", &api::records::RunningWorker::processes),
    json::defaulted("cpuPercent", &api::records::RunningWorker::cpu_percent),
    json::defaulted("memoryBytes", &api::records::RunningWorker::memory_bytes));

template <>
inline constexpr auto json::description<api::records::RunningProcess> = json::record(
    "RunningProcess",
    json::required("pid", &api::records::RunningProcess::pid),
    json::required("name", &api::records::RunningProcess::name),
    json::required("command", &api::records::RunningProcess::command),
    json::optional("cwd", &api::records::RunningProcess::cwd),
    json::required("ports", &api::records::RunningProcess::ports),
    json::optional("startedAt", &api::records::RunningProcess::started_at),
    json::defaulted("canStop", &api::records::RunningProcess::can_stop),
    json::defaulted("label", &api::records::RunningProcess::label),
    json::defaulted("cpuPercent", &api::records::RunningProcess::cpu_percent),
    json::defaulted("memoryBytes", &api::records::RunningProcess::memory_bytes),
    json::defaulted("children", &api::records::RunningProcess::children),
    json::defaulted("agentId", &api::records::RunningProcess::agent_id),
    json::defaulted("vasdel", &api::records::RunningProcess::vasdel));

template <>
inline constexpr auto json::description<api::records::PublishedPort> = json::record(
    "PublishedPort",
    json::required("host", &api::records::PublishedPort::host),
    json::required("container", &api::records::PublishedPort::container),
    json::required("protocol", &api::records::PublishedPort::protocol));

template <>
inline constexpr auto json::description<api::records::RunningContainer> = json::record(
    "RunningContainer",
    json::required("id", &api::records::RunningContainer::id),
    json::required("name", &api::records::RunningContainer::name),
    json::required("image", &api::records::RunningContainer::image),
    json::required("state", &api::records::RunningContainer::state),
    json::optional("health", &api::records::RunningContainer::health),
    json::optional("composeProject", &api::records::RunningContainer::compose_project),
    json::optional("composeService", &api::records::RunningContainer::compose_service),
    json::required("ports", &api::records::RunningContainer::ports),
    json::optional("startedAt", &api::records::RunningContainer::started_at));

template <>
inline constexpr auto json::description<api::records::RunningBuild> = json::record(
    "RunningBuild",
    json::required("id", &api::records::RunningBuild::id),
    json::required("pid", &api::records::RunningBuild::pid),
    json::required("command", &api::records::RunningBuild::command),
    json::required("cwd", &api::records::RunningBuild::cwd),
    json::required("state", &api::records::RunningBuild::state),
    json::optional("position", &api::records::RunningBuild::position),
    json::optional("queuedAt", &api::records::RunningBuild::queued_at),
    json::optional("startedAt", &api::records::RunningBuild::started_at),
    json::defaulted("processes", &api::records::RunningBuild::processes),
    json::optional("cpuPercent", &api::records::RunningBuild::cpu_percent),
    json::defaulted("memoryBytes", &api::records::RunningBuild::memory_bytes),
    json::defaulted("canStop", &api::records::RunningBuild::can_stop),
    json::defaulted("agentId", &api::records::RunningBuild::agent_id),
    json::defaulted("label", &api::records::RunningBuild::label));

template <>
inline constexpr auto json::description<api::records::SpaceRunning> = json::record(
    "SpaceRunning",
    json::required("spaceId", &api::records::SpaceRunning::space_id),
    json::required("processes", &api::records::SpaceRunning::processes),
    json::required("containers", &api::records::SpaceRunning::containers),
    json::defaulted("builds", &api::records::SpaceRunning::builds));

template <>
inline constexpr auto json::description<api::records::RunningListing> = json::record(
    "RunningListing",
    json::required("spaces", &api::records::RunningListing::spaces),
    json::optional("processError", &api::records::RunningListing::process_error),
    json::optional("containerError", &api::records::RunningListing::container_error),
    json::defaulted("buildError", &api::records::RunningListing::build_error));

template <>
inline constexpr auto json::description<api::records::HeavyCommand> = json::record(
    "HeavyCommand",
    json::required("id", &api::records::HeavyCommand::id),
    json::required("pid", &api::records::HeavyCommand::pid),
    json::required("command", &api::records::HeavyCommand::command),
    json::required("cwd", &api::records::HeavyCommand::cwd),
    json::defaulted("conversationId", &api::records::HeavyCommand::conversation_id),
    json::required("queuedAt", &api::records::HeavyCommand::queued_at),
    json::optional("startedAt", &api::records::HeavyCommand::started_at),
    json::required("state", &api::records::HeavyCommand::state),
    json::defaulted("priority", &api::records::HeavyCommand::priority));

template <>
inline constexpr auto json::description<api::records::HeavyQueue> = json::record(
    "HeavyQueue",
    json::required("slots", &api::records::HeavyQueue::slots),
    json::defaulted("commands", &api::records::HeavyQueue::commands));

template <>
inline constexpr auto json::description<api::records::ShellAgent> = json::record(
    "ShellAgent",
    json::required("spaceId", &api::records::ShellAgent::space_id),
    json::required("tabId", &api::records::ShellAgent::tab_id),
    json::required("paneId", &api::records::ShellAgent::pane_id),
    json::required("location", &api::records::ShellAgent::location),
    json::required("tool", &api::records::ShellAgent::tool),
    json::required("activity", &api::records::ShellAgent::activity),
    json::optional("title", &api::records::ShellAgent::title),
    json::defaulted("tabNumber", &api::records::ShellAgent::tab_number),
    json::defaulted("pane", &api::records::ShellAgent::pane),
    json::defaulted("tabName", &api::records::ShellAgent::tab_name),
    json::defaulted("numbered", &api::records::ShellAgent::numbered));
