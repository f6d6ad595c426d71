/*
 * Reads and changes the host's preferences through a single address. Each setter wraps its value
 * in an object with one member and hands it to `patch_preferences`, so a change names no other
 * preference. The record in the answer is the caller's new state, as none is kept here.
 */
#include "api/client_preferences.hpp"

namespace api::client {

core::Result<Preferences> fetch_preferences(const Client& c) { return read<Preferences>(c, "/api/preferences"); }

core::Result<Preferences> patch_preferences(const Client& c, json::Value change) {
  return send_read<Preferences>(c, "PATCH", "/api/preferences", std::move(change));
}

core::Result<Preferences> set_tab_naming(const Client& c, const std::string& naming) {
  return patch_preferences(c, body({{"tabNaming", naming}}));
}
core::Result<Preferences> set_storage_dir(const Client& c, const std::optional<std::string>& folder) {
  // No folder is sent as an explicit null, not as a missing key, which would name no preference at
  // all.
  return patch_preferences(c, body({{"storageDir", to_value(folder)}}));
}
core::Result<Preferences> set_agent_limit(const Client& c, std::optional<std::uint32_t> limit) {
  // Absent and zero differ: no limit given sends null, 0 sends 0 and 4 sends 4. Both branches are
  // spelled as `json::Value` because the conditional needs one common type.
  return patch_preferences(c, body({{"agentLimit", limit ? json::Value(*limit) : json::Value(nullptr)}}));
}
core::Result<Preferences> set_agent_launcher(const Client& c, const std::string& launcher) {
  return patch_preferences(c, body({{"agentLauncher", launcher}}));
}
core::Result<Preferences> set_agent_memory(const Client& c, bool on) {
  return patch_preferences(c, body({{"agentMemory", on}}));
}
core::Result<Preferences> set_agent_rtk(const Client& c, const std::string& tool, bool on) {
  // The tool's name is itself a key, one level down: tool "x" switched on sends {"agentRtk": {"x":
  // true}}. Other tools are not mentioned in the change.
  json::Object tools;
  tools.insert(tool, on);
  return patch_preferences(c, body({{"agentRtk", std::move(tools)}}));
}
core::Result<Preferences> set_agent_caveman(const Client& c, const std::optional<std::string>& value) {
  return patch_preferences(c, body({{"agentCaveman", to_value(value)}}));
}
core::Result<Preferences> set_agent_vasdel_first(const Client& c, bool on) {
  return patch_preferences(c, body({{"agentVasdelFirst", on}}));
}
core::Result<Preferences> set_agent_stop_jobs(const Client& c, bool on) {
  return patch_preferences(c, body({{"agentStopJobs", on}}));
}
core::Result<Preferences> set_agent_default(const Client& c, const std::optional<std::string>& agent) {
  return patch_preferences(c, body({{"agentDefault", to_value(agent)}}));
}

}  // namespace api::client
