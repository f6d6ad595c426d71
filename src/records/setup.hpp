#pragma once

// How far the host is set up and the machine it runs on.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/agents.hpp"
#include "json/json.hpp"

namespace state::capacity {
struct LimitRating;
struct CapacityTile;
}  // namespace state::capacity

namespace records {

// The answer of GET "/api/setup".
struct SetupStatus {
  std::string server_name;
  std::optional<std::string> agent_launcher;
  std::optional<std::string> seats;      // where the seat manager's command was found
  std::optional<std::string> agent_cli;  // where the default tool's command was found
  std::string default_tool;
  std::vector<SeatAccount> accounts;
  bool operator==(const SetupStatus&) const = default;

  // The default tool's accounts as shown: the e-mail, else the seat.
  static std::vector<std::string_view> collect_account_labels(const SetupStatus& status);
};

// The answer of GET "/api/machine/capacity".
struct MachineCapacity {
  std::uint32_t cores = 0;
  std::uint64_t total_memory = 0;
  std::uint64_t available_memory = 0;
  std::uint32_t suggested_limit = 0;
  std::string limited_by;  // "cpu", anything else the memory
  std::uint32_t warning_above = 0;
  std::uint32_t danger_above = 0;
  std::uint32_t max_limit = 0;
  bool tight_memory = false;
  bool operator==(const MachineCapacity&) const = default;

  // How a proposed agent limit fares on this machine: level 0 within the recommendation, 1 above
  // it, 2 far above it, with the text that says why.
  static state::capacity::LimitRating describe_for_limit(const MachineCapacity& c, std::uint32_t limit);
  // "Cores" (lit when the host is limited by "cpu"), "Memory" (lit when by "memory") and "Free now"
  // (never lit), in that order.
  static std::array<state::capacity::CapacityTile, 3> capacity_rows(const MachineCapacity& c);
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

}  // namespace records

template <>
inline constexpr auto json::description<records::SetupStatus> = json::record(
    "SetupStatus",
    json::required("serverName", &records::SetupStatus::server_name),
    json::defaulted("agentLauncher", &records::SetupStatus::agent_launcher),
    json::optional("seats", &records::SetupStatus::seats),
    json::defaulted("agentCli", &records::SetupStatus::agent_cli),
    json::required("defaultTool", &records::SetupStatus::default_tool),
    json::required("accounts", &records::SetupStatus::accounts));
JSON_COMPILED_ONCE(records::SetupStatus);

template <>
inline constexpr auto json::description<records::MachineCapacity> = json::record(
    "MachineCapacity",
    json::required("cores", &records::MachineCapacity::cores),
    json::required("totalMemory", &records::MachineCapacity::total_memory),
    json::required("availableMemory", &records::MachineCapacity::available_memory),
    json::required("suggestedLimit", &records::MachineCapacity::suggested_limit),
    json::required("limitedBy", &records::MachineCapacity::limited_by),
    json::required("warningAbove", &records::MachineCapacity::warning_above),
    json::required("dangerAbove", &records::MachineCapacity::danger_above),
    json::required("maxLimit", &records::MachineCapacity::max_limit),
    json::defaulted("tightMemory", &records::MachineCapacity::tight_memory));
JSON_COMPILED_ONCE(records::MachineCapacity);

template <>
inline constexpr auto json::description<records::FolderSuggestion> = json::record(
    "FolderSuggestion",
    json::required("path", &records::FolderSuggestion::path),
    json::required("name", &records::FolderSuggestion::name));
JSON_COMPILED_ONCE(records::FolderSuggestion);

template <>
inline constexpr auto json::description<records::VaultDocument> = json::record(
    "VaultDocument",
    json::required("path", &records::VaultDocument::path),
    json::required("content", &records::VaultDocument::content));
JSON_COMPILED_ONCE(records::VaultDocument);
