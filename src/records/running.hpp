#pragma once

// What the host runs on behalf of its spaces: processes, Docker containers and builds of each
// space's folder, and the queue of heavy commands.

#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "records/enums_common.hpp"
#include "core/error.hpp"
#include "json/describe.hpp"

namespace records {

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

// A host lists tens of thousands of these: the flag sits beside the pid, and the texts most
// processes lack (label, agent, the program's own marker) take a pointer's room when absent.
struct RunningProcess {
  std::uint32_t pid = 0;
  bool can_stop = false;
  std::string name;
  std::string command;
  std::optional<std::string> cwd;
  std::vector<std::uint16_t> ports;
  std::optional<std::int64_t> started_at;
  json::OptionalBox<std::string> label;
  std::optional<double> cpu_percent;
  std::optional<std::uint64_t> memory_bytes;
  std::vector<RunningWorker> children;
  json::OptionalBox<std::string> agent_id;
  // Present for processes of the program itself; only its presence matters.
  json::OptionalBox<std::string> vasdel;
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

  // The host side of every published port whose protocol is exactly "tcp", in list order: the
  // ports a browser can be pointed at.
  std::vector<std::uint16_t> collect_tcp_host_ports() const;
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

// One thing that runs in a space, by reference.
using RunningItemRecord = std::variant<const RunningProcess*, const RunningContainer*, const RunningBuild*>;

struct SpaceRunning {
  std::string space_id;
  std::vector<RunningProcess> processes;
  std::vector<RunningContainer> containers;
  std::vector<RunningBuild> builds;
  bool operator==(const SpaceRunning&) const = default;

  // A walk over what runs in a list of spaces: each space in order, its processes (the program's
  // own ones only when the lowest bit of `include_own` is set), then its containers, then its
  // builds. Kinds: 0 process, 1 container, 2 build. Nothing is copied.
  struct ItemWalk {
    std::span<const SpaceRunning> records;
    std::uint8_t include_own = 0;
    std::size_t record = 0;
    std::uint8_t kind = 0;
    std::size_t index = 0;
  };
  struct SpaceItem {
    const std::string* space_id = nullptr;
    std::uint8_t kind = 0;
    RunningItemRecord record;
  };
  struct KindFirstItem {
    std::uint8_t kind = 0;
    RunningItemRecord record;
    const std::string* space_id = nullptr;
  };
  // The walk's next item, or none once the last space's builds are given.
  static std::optional<SpaceItem> next_item(ItemWalk& walk);
  // The same items, the kind first.
  static std::optional<KindFirstItem> next_item_kind_first(ItemWalk& walk);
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
  // Where the command came from, as a row shows it: "{agent} in {place}", or "in {place}" without
  // an agent label; the place is the space's name when the caller knows it, else the last folder
  // of the command's working directory.
  std::string describe_origin(std::optional<std::string_view> agent_label,
                              std::optional<std::string_view> space_name) const;
};

struct HeavyQueue {
  std::uint32_t slots = 0;
  std::vector<HeavyCommand> commands;
  bool operator==(const HeavyQueue&) const = default;

  struct Split {
    std::vector<HeavyCommand> running;
    std::vector<HeavyCommand> waiting;
  };
  // The commands whose state is exactly "running", then all the others (queued ones too), each
  // in the order given.
  static Split partition_running(std::vector<HeavyCommand> commands);
  // The queue's order: queued first, then by id (bytewise, a prefix first).
  static bool is_command_before(const HeavyCommand& a, const HeavyCommand& b);
  // Sorts stably in the queue's order.
  static void sort_by_queued_at(std::vector<HeavyCommand>& commands);
  // None for an empty queue; else a sorted copy of its commands, split into running and waiting.
  std::optional<Split> split_by_state() const;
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
  // A copy of its own: texts, optional texts, numbers, activity and flags.
  ShellAgent clone_record() const { return *this; }
  // Copies of the agents of one space (its id compared byte for byte), in list order.
  static std::vector<ShellAgent> collect_for_space(const std::vector<ShellAgent>& agents, std::string_view space_id);
  // Copies of the agents whose space is one of `space_ids`, in order.
  static std::vector<ShellAgent> select_in_scope(std::span<const ShellAgent> agents,
                                                 const std::unordered_set<std::string>& space_ids);
};

// The display name of an agent tool id ("claude" is Claude, "opencode" OpenCode); an id the
// table does not hold is shown unchanged.
std::string_view agent_tool_display_name(std::string_view tool);
// "Tab 3" for the first pane, "Tab 3 › 2" for the second.
std::string format_tab_number_label(std::uint64_t number, std::uint64_t pane);

}  // namespace records

template <>
inline constexpr auto json::description<records::RunningWorker> = json::record(
    "RunningWorker",
    json::required("pid", &records::RunningWorker::pid),
    json::defaulted("name", &records::RunningWorker::name),
    json::defaulted("command", &records::RunningWorker::command),
    json::defaulted("label", &records::RunningWorker::label),
    json::defaulted("processes", &records::RunningWorker::processes),
    json::defaulted("cpuPercent", &records::RunningWorker::cpu_percent),
    json::defaulted("memoryBytes", &records::RunningWorker::memory_bytes));
JSON_COMPILED_ONCE(records::RunningWorker);

template <>
inline constexpr auto json::description<records::RunningProcess> = json::record(
    "RunningProcess",
    json::required("pid", &records::RunningProcess::pid),
    json::required("name", &records::RunningProcess::name),
    json::required("command", &records::RunningProcess::command),
    json::optional("cwd", &records::RunningProcess::cwd),
    json::required("ports", &records::RunningProcess::ports),
    json::optional("startedAt", &records::RunningProcess::started_at),
    json::defaulted("canStop", &records::RunningProcess::can_stop),
    json::defaulted("label", &records::RunningProcess::label),
    json::defaulted("cpuPercent", &records::RunningProcess::cpu_percent),
    json::defaulted("memoryBytes", &records::RunningProcess::memory_bytes),
    json::defaulted("children", &records::RunningProcess::children),
    json::defaulted("agentId", &records::RunningProcess::agent_id),
    json::defaulted("vasdel", &records::RunningProcess::vasdel));
JSON_COMPILED_ONCE(records::RunningProcess);

template <>
inline constexpr auto json::description<records::PublishedPort> = json::record(
    "PublishedPort",
    json::required("host", &records::PublishedPort::host),
    json::required("container", &records::PublishedPort::container),
    json::required("protocol", &records::PublishedPort::protocol));
JSON_COMPILED_ONCE(records::PublishedPort);

template <>
inline constexpr auto json::description<records::RunningContainer> = json::record(
    "RunningContainer",
    json::required("id", &records::RunningContainer::id),
    json::required("name", &records::RunningContainer::name),
    json::required("image", &records::RunningContainer::image),
    json::required("state", &records::RunningContainer::state),
    json::optional("health", &records::RunningContainer::health),
    json::optional("composeProject", &records::RunningContainer::compose_project),
    json::optional("composeService", &records::RunningContainer::compose_service),
    json::required("ports", &records::RunningContainer::ports),
    json::optional("startedAt", &records::RunningContainer::started_at));
JSON_COMPILED_ONCE(records::RunningContainer);

template <>
inline constexpr auto json::description<records::RunningBuild> = json::record(
    "RunningBuild",
    json::required("id", &records::RunningBuild::id),
    json::required("pid", &records::RunningBuild::pid),
    json::required("command", &records::RunningBuild::command),
    json::required("cwd", &records::RunningBuild::cwd),
    json::required("state", &records::RunningBuild::state),
    json::optional("position", &records::RunningBuild::position),
    json::optional("queuedAt", &records::RunningBuild::queued_at),
    json::optional("startedAt", &records::RunningBuild::started_at),
    json::defaulted("processes", &records::RunningBuild::processes),
    json::optional("cpuPercent", &records::RunningBuild::cpu_percent),
    json::defaulted("memoryBytes", &records::RunningBuild::memory_bytes),
    json::defaulted("canStop", &records::RunningBuild::can_stop),
    json::defaulted("agentId", &records::RunningBuild::agent_id),
    json::defaulted("label", &records::RunningBuild::label));
JSON_COMPILED_ONCE(records::RunningBuild);

template <>
inline constexpr auto json::description<records::SpaceRunning> = json::record(
    "SpaceRunning",
    json::required("spaceId", &records::SpaceRunning::space_id),
    json::required("processes", &records::SpaceRunning::processes),
    json::required("containers", &records::SpaceRunning::containers),
    json::defaulted("builds", &records::SpaceRunning::builds));
JSON_COMPILED_ONCE(records::SpaceRunning);

template <>
inline constexpr auto json::description<records::RunningListing> = json::record(
    "RunningListing",
    json::required("spaces", &records::RunningListing::spaces),
    json::optional("processError", &records::RunningListing::process_error),
    json::optional("containerError", &records::RunningListing::container_error),
    json::defaulted("buildError", &records::RunningListing::build_error));
JSON_COMPILED_ONCE(records::RunningListing);

template <>
inline constexpr auto json::description<records::HeavyCommand> = json::record(
    "HeavyCommand",
    json::required("id", &records::HeavyCommand::id),
    json::required("pid", &records::HeavyCommand::pid),
    json::required("command", &records::HeavyCommand::command),
    json::required("cwd", &records::HeavyCommand::cwd),
    json::defaulted("conversationId", &records::HeavyCommand::conversation_id),
    json::required("queuedAt", &records::HeavyCommand::queued_at),
    json::optional("startedAt", &records::HeavyCommand::started_at),
    json::required("state", &records::HeavyCommand::state),
    json::defaulted("priority", &records::HeavyCommand::priority));
JSON_COMPILED_ONCE(records::HeavyCommand);

template <>
inline constexpr auto json::description<records::HeavyQueue> = json::record(
    "HeavyQueue",
    json::required("slots", &records::HeavyQueue::slots),
    json::defaulted("commands", &records::HeavyQueue::commands));
JSON_COMPILED_ONCE(records::HeavyQueue);

template <>
inline constexpr auto json::description<records::ShellAgent> = json::record(
    "ShellAgent",
    json::required("spaceId", &records::ShellAgent::space_id),
    json::required("tabId", &records::ShellAgent::tab_id),
    json::required("paneId", &records::ShellAgent::pane_id),
    json::required("location", &records::ShellAgent::location),
    json::required("tool", &records::ShellAgent::tool),
    json::required("activity", &records::ShellAgent::activity),
    json::optional("title", &records::ShellAgent::title),
    json::defaulted("tabNumber", &records::ShellAgent::tab_number),
    json::defaulted("pane", &records::ShellAgent::pane),
    json::defaulted("tabName", &records::ShellAgent::tab_name),
    json::defaulted("numbered", &records::ShellAgent::numbered));
JSON_COMPILED_ONCE(records::ShellAgent);
