#pragma once

// The optional tools a host wires into the agents it launches (long-term memory, rtk, caveman
// mode): what the host found of each, and what one agent was launched with.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace api::records {

// The answer of GET "/api/agent-memory".
struct AgentMemoryStatus {
  std::string state;  // "ready", "not-running", "other-service"; anything else: not installed
  std::optional<std::string> binary;
  std::string server_url;
  std::vector<std::string> commands;
  bool operator==(const AgentMemoryStatus&) const = default;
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

}  // namespace api::records
