#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "records/hosts.hpp"
#include "records/running.hpp"
#include "views/model/dialogs/confirm_request.hpp"

// What the running section's rows say about the host's processes, containers and builds, and
// the actions they send: pure functions of the records (and of now, where a time is shown), so
// that the rows and their tests read the same texts.
namespace remote::connection {
class HostConnection;
using Connection = std::shared_ptr<HostConnection>;
}  // namespace remote::connection

namespace views::sidebar::running {

// (label, value) pairs in display order: "Copy details" and "Show details".
using Details = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view kDash = "\u2014";

// The first word after its last "/" (a backslash is no separator), then the other words, all
// split at Unicode white space and joined with one space; empty for a blank command.
std::string compact_command(std::string_view command);
// The label, else the compact command when not empty, else the name.
std::string process_display_name(const records::RunningProcess& process);
// "3rd": the position (1 without one) with its English ordinal suffix.
std::string build_place_text(const records::RunningBuild& build);
// "waiting · 3rd" for a build in the state "queued", else "running".
std::string build_state_text(const records::RunningBuild& build);
// A share rounded half away from zero, "13%"; none without a share.
std::optional<std::string> cpu_text(std::optional<double> percent);
// 1023 KB below 1 MiB (rounded down), 2 MB below 1 GiB (rounded), 1.5 GB from there.
std::string memory_text(std::uint64_t bytes);
// "13% · 3.0 GB": the CPU part only from 1 % on, the memory part only above 0 bytes; none when
// neither part is there.
std::optional<std::string> format_usage(std::optional<double> percent, std::optional<std::uint64_t> bytes);
// "—" without a time, "just now", "5m ago", or "on Mar 4".
std::string format_started(std::optional<std::int64_t> at_ms, std::int64_t now_ms);
// The head line, then "label: value" per pair, joined with line ends.
std::string format_copied_details(std::string_view head, const Details& details);
// The host part of an address: "http://127.0.0.1:4780" gives "localhost", "http://[::1]:4780"
// gives "[::1]", "10.0.0.5:4780" gives "10.0.0.5"; empty gives "localhost".
std::string host_of_url(std::string_view url);
// The host's preferred address (the last one that answered), else its first one; none without.
std::optional<std::string> preferred_address(const records::Host& host);
// The host name under which the host's ports are reached.
std::string describe_host_name(const records::Host& host);

// ---- Processes ----
Details process_details(const records::RunningProcess& process, std::string_view space_name, std::int64_t now_ms);

// ---- Containers ----
// "running", "paused" or "restarting", exactly.
bool is_running_like(const records::RunningContainer& container);
// "running" or "running, healthy".
std::string container_state_text(const records::RunningContainer& container);
// The published ports joined with ", ", or "—".
std::string container_ports_text(const records::RunningContainer& container, std::string_view host);
enum class Tone : std::uint8_t { Faint, Danger, Working, Done };
Tone container_state_color(const records::RunningContainer& container);
struct Badge {
  std::string text;
  bool danger = false;
  bool operator==(const Badge&) const = default;
};
// The state word of a container that does not run; the health word of one that runs and is not
// "healthy"; none otherwise.
std::optional<Badge> container_badge(const records::RunningContainer& container);
Details container_details(const records::RunningContainer& container, std::string_view host,
                          std::string_view space_name, std::int64_t now_ms);

// ---- Builds ----
// "heavy:{rest}" for a command of the heavy queue ("queue:" ids), else "process:{pid}".
std::string build_log_key(const records::RunningBuild& build);
// The host's label, else the compact command (even when empty).
std::string build_display_name(const records::RunningBuild& build);
Details build_details(const records::RunningBuild& build, std::string_view space_name, std::int64_t now_ms);

// Whether the details fit beside the name: the measured width less 27 per level of depth is at
// least 240 (both at the zoom).
bool room_for_details(float width, std::size_t depth, float zoom);

// ---- Actions ----
namespace action {
struct Process {
  std::string name;
  std::uint32_t pid = 0;
  bool operator==(const Process&) const = default;
};
struct Build {
  std::string name;
  std::uint32_t pid = 0;
  std::uint32_t processes = 0;
  bool queued = false;
  bool operator==(const Build&) const = default;
};
struct Container {
  std::string id;
  std::string name;
  std::string verb;  // "start", "stop" or "restart"
  bool operator==(const Container&) const = default;
};
}  // namespace action

// A stop, start or restart of something that runs, as the host receives it.
struct RunningAction {
  using Process = action::Process;
  using Build = action::Build;
  using Container = action::Container;
  std::variant<Process, Build, Container> kind;
  bool operator==(const RunningAction&) const = default;

  // What a stop asks first; none for a container's start and restart, which go at once.
  std::optional<ConfirmRequest> confirmation() const;
  // The action's host request: one POST without a body; any answer body is dropped.
  core::Result<void> send(const remote::connection::Connection& api) const;
};

// After the host took the action: a stopped process or build leaves every space's list (by pid),
// a stopped container reads "exited" and a started one "running"; a restart changes nothing.
// True when the listing changed.
bool apply_action_outcome(records::RunningListing& listing, const RunningAction& action);

}  // namespace views::sidebar::running
