#pragma once

// The optional tools a host wires into the agents it launches (long-term memory, rtk, caveman
// mode): what the host found of each, and what one agent was launched with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "json/json.hpp"

namespace state::optimization_text {
struct OptimizationStatusText;
}

namespace records {

// What the memory tool's status says to the user: the wording with the addresses filled in, the
// short state name, what to do next, and the tone (0 good, 1 needs attention, 2 missing).
struct MemoryToolStatus {
  std::string message;
  std::string_view title;
  std::optional<std::string_view> hint;
  std::uint8_t tone = 0;
  bool operator==(const MemoryToolStatus&) const = default;
};

// The answer of GET "/api/agent-memory".
struct AgentMemoryStatus {
  std::string state;  // "ready", "not-running", "other-service"; anything else: not installed
  std::optional<std::string> binary;
  std::string server_url;
  std::vector<std::string> commands;
  bool operator==(const AgentMemoryStatus&) const = default;

  // The state is compared exactly: a host that says "Ready" has not said it is ready.
  MemoryToolStatus describe() const;
};

struct RtkStats {
  double commands = 0;
  double tokens_saved = 0;
  double saved_percent = 0;
  bool operator==(const RtkStats&) const = default;
};

struct RtkStatus {
  std::optional<std::string> binary;
  std::vector<std::string> commands;  // install commands for the user to run
  std::optional<RtkStats> stats;
  bool operator==(const RtkStatus&) const = default;
  // Its status sentence, badge and hint (views/pages/app_settings/optimization_text).
  state::optimization_text::OptimizationStatusText describe() const;
};

struct CavemanSource {
  std::string project;
  std::string version;
  std::string license;
  std::string url;
  bool operator==(const CavemanSource&) const = default;
};

struct CavemanStatus {
  CavemanSource source;
  std::vector<std::string> levels;
  bool operator==(const CavemanStatus&) const = default;
};

// The answer of GET "/api/agent-optimizations".
struct AgentOptimizationsStatus {
  AgentMemoryStatus memory;
  RtkStatus rtk;
  CavemanStatus caveman;
  bool operator==(const AgentOptimizationsStatus&) const = default;
};

struct LaunchOptimizations {
  bool memory = false;
  std::optional<std::string> rtk;      // the detail shown after "On"
  std::optional<std::string> caveman;  // the level, none for off
  std::optional<bool> vasdel_first;
  bool operator==(const LaunchOptimizations&) const = default;
};

}  // namespace records

template <>
inline constexpr auto json::description<records::AgentMemoryStatus> = json::record(
    "AgentMemoryStatus",
    json::required("state", &records::AgentMemoryStatus::state),
    json::defaulted("binary", &records::AgentMemoryStatus::binary),
    json::required("serverUrl", &records::AgentMemoryStatus::server_url),
    json::defaulted("commands", &records::AgentMemoryStatus::commands));
JSON_COMPILED_ONCE(records::AgentMemoryStatus);

template <>
inline constexpr auto json::description<records::RtkStats> = json::record(
    "RtkStats",
    json::defaulted("commands", &records::RtkStats::commands),
    json::defaulted("tokensSaved", &records::RtkStats::tokens_saved),
    json::defaulted("savedPercent", &records::RtkStats::saved_percent));
JSON_COMPILED_ONCE(records::RtkStats);

template <>
inline constexpr auto json::description<records::RtkStatus> = json::record(
    "RtkStatus",
    json::defaulted("binary", &records::RtkStatus::binary),
    json::defaulted("commands", &records::RtkStatus::commands),
    json::defaulted("stats", &records::RtkStatus::stats));
JSON_COMPILED_ONCE(records::RtkStatus);

template <>
inline constexpr auto json::description<records::CavemanSource> = json::record(
    "CavemanSource",
    json::defaulted("project", &records::CavemanSource::project),
    json::defaulted("version", &records::CavemanSource::version),
    json::defaulted("license", &records::CavemanSource::license),
    json::defaulted("url", &records::CavemanSource::url));
JSON_COMPILED_ONCE(records::CavemanSource);

template <>
inline constexpr auto json::description<records::CavemanStatus> = json::record(
    "CavemanStatus",
    json::defaulted("source", &records::CavemanStatus::source),
    json::defaulted("levels", &records::CavemanStatus::levels));
JSON_COMPILED_ONCE(records::CavemanStatus);

template <>
inline constexpr auto json::description<records::AgentOptimizationsStatus> = json::record(
    "AgentOptimizationsStatus",
    json::required("memory", &records::AgentOptimizationsStatus::memory),
    json::required("rtk", &records::AgentOptimizationsStatus::rtk),
    json::required("caveman", &records::AgentOptimizationsStatus::caveman));
JSON_COMPILED_ONCE(records::AgentOptimizationsStatus);

template <>
inline constexpr auto json::description<records::LaunchOptimizations> = json::record(
    "LaunchOptimizations",
    json::defaulted("memory", &records::LaunchOptimizations::memory),
    json::defaulted("rtk", &records::LaunchOptimizations::rtk),
    json::defaulted("caveman", &records::LaunchOptimizations::caveman),
    json::defaulted("vasdelFirst", &records::LaunchOptimizations::vasdel_first));
JSON_COMPILED_ONCE(records::LaunchOptimizations);
