/*
 * Maps each agent, inbox, seat and provider operation to one host request, built with path and
 * sent through the shared read and send helpers. Reads return records, while the inbox changes
 * drop the answer and report only success or failure.
 */
#include "api/client_agents.hpp"

#include "api/client_files.hpp"

namespace api::client {

core::Result<AgentResumed> resume_agent(const Client& c, const std::string& agent) {
  return send_read<AgentResumed>(c, "POST", path("/api/agents/{}/resume", agent));
}

core::Result<std::vector<InboxEntry>> list_inbox(const Client& c) {
  // Only a 404 becomes an empty list; a lost connection or another status stays an error. The
  // other lists here keep their 404 as an error.
  return empty_on_404(read<std::vector<InboxEntry>>(c, "/api/inbox"));
}
core::Result<void> deliver_inbox_entry(const Client& c, const std::string& entry) {
  return without_answer(send_json(c, "POST", path("/api/inbox/{}/deliver", entry)));
}
core::Result<void> delete_inbox_entry(const Client& c, const std::string& entry,
                                      const std::optional<std::string>& message) {
  // Ids are encoded by path, so a slash inside one cannot add a path segment.
  if (message) return without_answer(send_json(c, "DELETE", path("/api/inbox/{}/messages/{}", entry, *message)));
  return without_answer(send_json(c, "DELETE", path("/api/inbox/{}", entry)));
}

core::Result<std::vector<SeatAccount>> list_seats(const Client& c) {
  return read<std::vector<SeatAccount>>(c, "/api/seats");
}
core::Result<std::vector<ProviderStatus>> list_providers(const Client& c) {
  return read<std::vector<ProviderStatus>>(c, "/api/providers");
}
core::Result<records::FreeTerminal> sign_in_provider(const Client& c, const std::string& tool) {
  // The answer is a terminal record, so the request goes through the helper that creates free
  // terminals, with another path.
  return create_free_terminal(c, path("/api/providers/{}/sign-in", tool), std::nullopt);
}
core::Result<AgentOptionsCatalog> get_agent_options(const Client& c) {
  return read<AgentOptionsCatalog>(c, "/api/agent-options");
}
core::Result<AgentMemoryStatus> get_agent_memory(const Client& c) {
  return read<AgentMemoryStatus>(c, "/api/agent-memory");
}
core::Result<AgentOptimizationsStatus> get_agent_optimizations(const Client& c) {
  return read<AgentOptimizationsStatus>(c, "/api/agent-optimizations");
}

}  // namespace api::client
