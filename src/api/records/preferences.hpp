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

// A member that tells an absent key (outer none, the member's default) from null (inner none)
// from a value. The JSON layer's optional reads null as the outer none, so this reads it as the
// inner one.
template <typename T>
struct json::detail::Codec<std::optional<std::optional<T>>> {
  using O = std::optional<std::optional<T>>;
  static bool read_text(TextIn& in, void* out) {
    auto& o = *static_cast<O*>(out);
    bool failed = false;
    if (take_null_text(in, failed)) {
      o.emplace();
      return true;
    }
    if (failed) return false;
    return ops_of<T>()->read_text(in, &o.emplace().emplace());
  }
  static bool read_value(ValueIn& in, Value& v, void* out) {
    auto& o = *static_cast<O*>(out);
    if (v.is_null()) {
      o.emplace();
      return true;
    }
    return ops_of<T>()->read_value(in, v, &o.emplace().emplace());
  }
  static void write(Writer& w, const void* in) {
    const auto& o = *static_cast<const O*>(in);
    if (o && *o) {
      ops_of<T>()->write(w, &**o);
    } else {
      write_null(w);
    }
  }
  static bool is_none(const void* in) { return !static_cast<const O*>(in)->has_value(); }
  static constexpr TypeOps ops{&read_text, &read_value, &write, &is_none, &is_none};
};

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
