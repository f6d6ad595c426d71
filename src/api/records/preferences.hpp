/*
 * Holds one host's settings in a single flat record, which serves as the answer both when settings
 * are read and when one is changed. Several settings come as a value, a default and a custom flag,
 * and these are stored separately: nothing here derives one from another. Optional fields tell
 * "not stated" apart from a false, zero or empty value.
 */
#pragma once

// The host-wide settings a host keeps for all its clients, changed one key at a time.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include "json/json.hpp"

namespace api::records {

// The answer of GET and PATCH "/api/preferences".
struct Preferences {
  std::string tab_naming;  // any text the host sends, not checked against the naming words
  std::string storage_dir;
  std::string default_storage_dir;
  bool custom_storage_dir = false;
  std::optional<std::uint32_t> agent_limit;
  std::optional<std::uint32_t> default_agent_limit;
  // Independent of the two limits: a limit of 4 beside a default of 4 can still be marked custom,
  // so do not compute this flag by comparing them.
  bool custom_agent_limit = false;
  std::optional<std::string> agent_launcher;  // "direct" or "seats"
  std::optional<std::string> home_dir;
  std::optional<bool> agent_memory;
  // Unset and an empty map are different values. The map is sorted by key, so iteration is in a
  // stable order.
  std::optional<std::map<std::string, bool>> agent_rtk;
  // Not stated (an older host), off (null) or a level word.
  std::optional<std::optional<std::string>> agent_caveman;
  std::optional<bool> agent_vasdel_first;
  std::optional<std::string> vasdel_first_guidance;
  std::optional<bool> agent_stop_jobs;
  std::optional<std::string> agent_default;
  bool custom_agent_default = false;
  std::optional<std::string> host_agent_default;
  // The nested agent_caveman compares at both levels, so "not stated" and "off" are unequal.
  // Assigning std::nullopt clears the outer level and means "not stated"; assigning
  // std::optional<std::string>{} means "off". A level word needs both levels tested before it is
  // read.
  bool operator==(const Preferences&) const = default;
};

}  // namespace api::records

// Only tabNaming is marked required.
template <>
inline constexpr auto json::description<api::records::Preferences> = json::record(
    "Preferences",
    json::required("tabNaming", &api::records::Preferences::tab_naming),
    json::defaulted("storageDir", &api::records::Preferences::storage_dir),
    json::defaulted("defaultStorageDir", &api::records::Preferences::default_storage_dir),
    json::defaulted("customStorageDir", &api::records::Preferences::custom_storage_dir),
    json::defaulted("agentLimit", &api::records::Preferences::agent_limit),
    json::defaulted("defaultAgentLimit", &api::records::Preferences::default_agent_limit),
    json::defaulted("customAgentLimit", &api::records::Preferences::custom_agent_limit),
    json::defaulted("agentLauncher", &api::records::Preferences::agent_launcher),
    json::defaulted("homeDir", &api::records::Preferences::home_dir),
    json::defaulted("agentMemory", &api::records::Preferences::agent_memory),
    json::defaulted("agentRtk", &api::records::Preferences::agent_rtk),
    json::defaulted("agentCaveman", &api::records::Preferences::agent_caveman),
    json::defaulted("agentVasdelFirst", &api::records::Preferences::agent_vasdel_first),
    json::defaulted("vasdelFirstGuidance", &api::records::Preferences::vasdel_first_guidance),
    json::defaulted("agentStopJobs", &api::records::Preferences::agent_stop_jobs),
    json::defaulted("agentDefault", &api::records::Preferences::agent_default),
    json::defaulted("customAgentDefault", &api::records::Preferences::custom_agent_default),
    json::defaulted("hostAgentDefault", &api::records::Preferences::host_agent_default));
