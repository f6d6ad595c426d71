#pragma once

// The host's preferences: read whole, changed one member at a time; every change answers with
// the whole updated record.

#include <cstdint>
#include <optional>
#include <string>

#include "api/client.hpp"
#include "records/preferences.hpp"

namespace api::client {

using records::Preferences;

core::Result<Preferences> fetch_preferences(const Client& client);
// PATCH "/api/preferences" with the given one-member object.
core::Result<Preferences> patch_preferences(const Client& client, json::Value change);
core::Result<Preferences> set_tab_naming(const Client& client, const std::string& naming);
core::Result<Preferences> set_storage_dir(const Client& client, const std::optional<std::string>& folder);
core::Result<Preferences> set_agent_limit(const Client& client, std::optional<std::uint32_t> limit);
core::Result<Preferences> set_agent_launcher(const Client& client, const std::string& launcher);
core::Result<Preferences> set_agent_memory(const Client& client, bool on);
core::Result<Preferences> set_agent_rtk(const Client& client, const std::string& tool, bool on);
core::Result<Preferences> set_agent_caveman(const Client& client, const std::optional<std::string>& value);
core::Result<Preferences> set_agent_vasdel_first(const Client& client, bool on);
core::Result<Preferences> set_agent_stop_jobs(const Client& client, bool on);
core::Result<Preferences> set_agent_default(const Client& client, const std::optional<std::string>& agent);

}  // namespace api::client
