/*
 * Plain records for four answers about the host, each with a JSON description that maps its
 * members to keys. The structs hold no logic beyond member-by-member equality, so relations
 * between fields, such as between the limits of a machine, are up to the code that fills and reads
 * them. A field added to a struct must also be added to its description below.
 */
#pragma once

// How far the host is set up and the machine it runs on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/records/agents.hpp"
#include "json/json.hpp"

namespace api::records {

// The answer of GET "/api/setup".
struct SetupStatus {
  std::string server_name;
  // Empty means no value was given, which equality keeps distinct from an empty string; the two
  // optionals below work the same way.
  std::optional<std::string> agent_launcher;
  std::optional<std::string> seats;      // where the seat manager's command was found
  std::optional<std::string> agent_cli;  // where the default tool's command was found
  std::string default_tool;
  std::vector<SeatAccount> accounts;
  bool operator==(const SetupStatus&) const = default;
};

// The answer of GET "/api/machine/capacity".
struct MachineCapacity {
  std::uint32_t cores = 0;
  // The memory figures take 64 bits, as a 32-bit count ends at 4294967295, while the core count
  // and the limits fit in 32.
  std::uint64_t total_memory = 0;
  std::uint64_t available_memory = 0;
  std::uint32_t suggested_limit = 0;
  // Compare with the exact text "cpu"; an empty string therefore counts as memory.
  std::string limited_by;  // "cpu", anything else the memory
  // Nothing here enforces an order between this, danger_above and max_limit, so do not rely on one
  // without checking.
  std::uint32_t warning_above = 0;
  std::uint32_t danger_above = 0;
  std::uint32_t max_limit = 0;
  bool tight_memory = false;
  bool operator==(const MachineCapacity&) const = default;
};

// One element of GET "/api/setup/folders".
struct FolderSuggestion {
  std::string path;
  std::string name;
  bool operator==(const FolderSuggestion&) const = default;
};

// The answer of GET "/api/vault/document?path=".
struct VaultDocument {
  std::string path;
  std::string content;
  bool operator==(const VaultDocument&) const = default;
};

}  // namespace api::records

// Lists accounts as a vector of SeatAccount, a type that comes from the agents header, which is
// why that header is included.
template <>
inline constexpr auto json::description<api::records::SetupStatus> = json::record(
    "SetupStatus",
    json::required("serverName", &api::records::SetupStatus::server_name),
    json::defaulted("agentLauncher", &api::records::SetupStatus::agent_launcher),
    json::optional("seats", &api::records::SetupStatus::seats),
    json::defaulted("agentCli", &api::records::SetupStatus::agent_cli),
    json::required("defaultTool", &api::records::SetupStatus::default_tool),
    json::required("accounts", &api::records::SetupStatus::accounts));

// Only tightMemory is described as defaulted, matching the false its member starts with; the other
// eight keys are required.
template <>
inline constexpr auto json::description<api::records::MachineCapacity> = json::record(
    "MachineCapacity",
    json::required("cores", &api::records::MachineCapacity::cores),
    json::required("totalMemory", &api::records::MachineCapacity::total_memory),
    json::required("availableMemory", &api::records::MachineCapacity::available_memory),
    json::required("suggestedLimit", &api::records::MachineCapacity::suggested_limit),
    json::required("limitedBy", &api::records::MachineCapacity::limited_by),
    json::required("warningAbove", &api::records::MachineCapacity::warning_above),
    json::required("dangerAbove", &api::records::MachineCapacity::danger_above),
    json::required("maxLimit", &api::records::MachineCapacity::max_limit),
    json::defaulted("tightMemory", &api::records::MachineCapacity::tight_memory));

template <>
inline constexpr auto json::description<api::records::FolderSuggestion> = json::record(
    "FolderSuggestion",
    json::required("path", &api::records::FolderSuggestion::path),
    json::required("name", &api::records::FolderSuggestion::name));

template <>
inline constexpr auto json::description<api::records::VaultDocument> = json::record(
    "VaultDocument",
    json::required("path", &api::records::VaultDocument::path),
    json::required("content", &api::records::VaultDocument::content));
