#pragma once

// Agents outside a single conversation: resuming a stopped agent, the host's inbox of messages
// waiting for agents, the seats (accounts of agent tools), the tools with their sign-in, and the
// catalogue of agent options, memory and optimizations.

#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "records/agents.hpp"
#include "records/answers.hpp"
#include "records/inbox.hpp"
#include "records/optimization.hpp"
#include "records/setup.hpp"
#include "records/tabs.hpp"

namespace api::client {

using records::AgentMemoryStatus;
using records::AgentOptimizationsStatus;
using records::AgentOptionsCatalog;
using records::AgentResumed;
using records::InboxEntry;
using records::ProviderStatus;
using records::SeatAccount;

core::Result<AgentResumed> resume_agent(const Client& client, const std::string& agent_id);

// Empty when the host keeps no inbox (404).
core::Result<std::vector<InboxEntry>> list_inbox(const Client& client);
core::Result<void> deliver_inbox_entry(const Client& client, const std::string& entry_id);
// One message of the entry when a message id is given, else the whole entry.
core::Result<void> delete_inbox_entry(const Client& client, const std::string& entry_id,
                                      const std::optional<std::string>& message_id);

core::Result<std::vector<SeatAccount>> list_seats(const Client& client);
core::Result<std::vector<ProviderStatus>> list_providers(const Client& client);
// The free terminal in which the tool's sign-in runs.
core::Result<records::FreeTerminal> sign_in_provider(const Client& client, const std::string& tool);
core::Result<AgentOptionsCatalog> get_agent_options(const Client& client);
core::Result<AgentMemoryStatus> get_agent_memory(const Client& client);
core::Result<AgentOptimizationsStatus> get_agent_optimizations(const Client& client);

}  // namespace api::client
