#pragma once

// The host-wide settings a host keeps for all its clients, changed one key at a time.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace api::records {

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

}  // namespace api::records
