#pragma once

// The host-wide settings a host keeps for all its clients, changed one key at a time.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include "json/json.hpp"

namespace records {

// The answer of GET and PATCH "/api/preferences".
struct Preferences {
  std::string tab_naming;  // any text the host sends, not checked against the naming words
  std::string storage_dir;
  std::string default_storage_dir;
  bool custom_storage_dir = false;
  std::optional<std::uint32_t> agent_limit;
  std::optional<std::uint32_t> default_agent_limit;
  bool custom_agent_limit = false;
  std::optional<std::string> agent_launcher;  // "direct" or "seats"
  std::optional<std::string> home_dir;
  std::optional<bool> agent_memory;
  std::optional<std::map<std::string, bool>> agent_rtk;
  // Not stated (an older host), off (null) or a level word.
  std::optional<std::optional<std::string>> agent_caveman;
  std::optional<bool> agent_vasdel_first;
  std::optional<std::string> vasdel_first_guidance;
  std::optional<bool> agent_stop_jobs;
  std::optional<std::string> agent_default;
  bool custom_agent_default = false;
  std::optional<std::string> host_agent_default;
  bool operator==(const Preferences&) const = default;
};

}  // namespace records

template <>
inline constexpr auto json::description<records::Preferences> = json::record(
    "Preferences",
    json::required("tabNaming", &records::Preferences::tab_naming),
    json::defaulted("storageDir", &records::Preferences::storage_dir),
    json::defaulted("defaultStorageDir", &records::Preferences::default_storage_dir),
    json::defaulted("customStorageDir", &records::Preferences::custom_storage_dir),
    json::defaulted("agentLimit", &records::Preferences::agent_limit),
    json::defaulted("defaultAgentLimit", &records::Preferences::default_agent_limit),
    json::defaulted("customAgentLimit", &records::Preferences::custom_agent_limit),
    json::defaulted("agentLauncher", &records::Preferences::agent_launcher),
    json::defaulted("homeDir", &records::Preferences::home_dir),
    json::defaulted("agentMemory", &records::Preferences::agent_memory),
    json::defaulted("agentRtk", &records::Preferences::agent_rtk),
    json::defaulted("agentCaveman", &records::Preferences::agent_caveman),
    json::defaulted("agentVasdelFirst", &records::Preferences::agent_vasdel_first),
    json::defaulted("vasdelFirstGuidance", &records::Preferences::vasdel_first_guidance),
    json::defaulted("agentStopJobs", &records::Preferences::agent_stop_jobs),
    json::defaulted("agentDefault", &records::Preferences::agent_default),
    json::defaulted("customAgentDefault", &records::Preferences::custom_agent_default),
    json::defaulted("hostAgentDefault", &records::Preferences::host_agent_default));
JSON_COMPILED_ONCE(records::Preferences);
