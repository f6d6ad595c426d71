/*
 * Describes the optional agent tools in two ways: the status records say what was found on the
 * host, and LaunchOptimizations says what a single agent got. AgentOptimizationsStatus gathers the
 * memory, rtk and caveman statuses by value into one answer. The memory status also serves as an
 * answer of its own, so a change to its fields or keys alters both. Each nested record is
 * described before the record that contains it.
 */
#pragma once

// The optional tools a host wires into the agents it launches (long-term memory, rtk, caveman
// mode): what the host found of each, and what one agent was launched with.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "json/json.hpp"

namespace api::records {

// The answer of GET "/api/agent-memory".
struct AgentMemoryStatus {
  std::string state;  // "ready", "not-running", "other-service"; anything else: not installed
  // Kept apart from state: nothing in the type ties a present path to "ready", so read state for
  // the condition of the service.
  std::optional<std::string> binary;
  std::string server_url;
  std::vector<std::string> commands;
  bool operator==(const AgentMemoryStatus&) const = default;
};

// Counts are doubles, which hold whole numbers exactly up to 2^53. Equality is exact too, so
// percentages that differ in the last digit make two records unequal.
struct RtkStats {
  double commands = 0;
  double tokens_saved = 0;
  double saved_percent = 0;
  bool operator==(const RtkStats&) const = default;
};

struct RtkStatus {
  std::optional<std::string> binary;
  std::vector<std::string> commands;  // install commands for the user to run
  // Unset means that no statistics were given, which is different from a present RtkStats whose
  // three numbers are 0.
  std::optional<RtkStats> stats;
  bool operator==(const RtkStatus&) const = default;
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
  // Plain words in the order received; that order counts in equality.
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

// Switches are expressed in two ways here: memory is a plain flag, while for rtk and caveman the
// presence of the string is the switch. Test has_value() rather than the text, because a present
// but empty string is still present.
struct LaunchOptimizations {
  bool memory = false;
  std::optional<std::string> rtk;      // the detail shown after "On"
  std::optional<std::string> caveman;  // the level, none for off
  // Three states: true, false, or not stated. Writing value_or(false) would merge the last two.
  std::optional<bool> vasdel_first;
  bool operator==(const LaunchOptimizations&) const = default;
};

}  // namespace api::records

// Here state and serverUrl are marked required, while binary and commands are defaulted.
template <>
inline constexpr auto json::description<api::records::AgentMemoryStatus> = json::record(
    "AgentMemoryStatus",
    json::required("state", &api::records::AgentMemoryStatus::state),
    json::defaulted("binary", &api::records::AgentMemoryStatus::binary),
    json::required("serverUrl", &api::records::AgentMemoryStatus::server_url),
    json::defaulted("commands", &api::records::AgentMemoryStatus::commands));

template <>
inline constexpr auto json::description<api::records::RtkStats> = json::record(
    "RtkStats",
    json::defaulted("commands", &api::records::RtkStats::commands),
    json::defaulted("tokensSaved", &api::records::RtkStats::tokens_saved),
    json::defaulted("savedPercent", &api::records::RtkStats::saved_percent));

template <>
inline constexpr auto json::description<api::records::RtkStatus> = json::record(
    "RtkStatus",
    json::defaulted("binary", &api::records::RtkStatus::binary),
    json::defaulted("commands", &api::records::RtkStatus::commands),
    json::defaulted("stats", &api::records::RtkStatus::stats));

template <>
inline constexpr auto json::description<api::records::CavemanSource> = json::record(
    "CavemanSource",
    json::defaulted("project", &api::records::CavemanSource::project),
    json::defaulted("version", &api::records::CavemanSource::version),
    json::defaulted("license", &api::records::CavemanSource::license),
    json::defaulted("url", &api::records::CavemanSource::url));

template <>
inline constexpr auto json::description<api::records::CavemanStatus> = json::record(
    "CavemanStatus",
    json::defaulted("source", &api::records::CavemanStatus::source),
    json::defaulted("levels", &api::records::CavemanStatus::levels));

// The three parts are marked required, yet inside rtk and caveman every key is defaulted; within
// memory, two keys are required as well.
template <>
inline constexpr auto json::description<api::records::AgentOptimizationsStatus> = json::record(
    "AgentOptimizationsStatus",
    json::required("memory", &api::records::AgentOptimizationsStatus::memory),
    json::required("rtk", &api::records::AgentOptimizationsStatus::rtk),
    json::required("caveman", &api::records::AgentOptimizationsStatus::caveman));

// No key is required in this record. A default-constructed value reads as memory off, no rtk, no
// caveman and vasdel_first not stated.
template <>
inline constexpr auto json::description<api::records::LaunchOptimizations> = json::record(
    "LaunchOptimizations",
    json::defaulted("memory", &api::records::LaunchOptimizations::memory),
    json::defaulted("rtk", &api::records::LaunchOptimizations::rtk),
    json::defaulted("caveman", &api::records::LaunchOptimizations::caveman),
    json::defaulted("vasdelFirst", &api::records::LaunchOptimizations::vasdel_first));
