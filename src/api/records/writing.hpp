/*
 * Models the assistant's state as value records gathered under WritingStatus, followed by the JSON
 * description of each one. Settings and usage are held directly, so they exist in every status,
 * while billing, the key map and the agent are optional and must be tested before use. Key state
 * has two forms, a map by provider and a single pair of members, which `anthropic_key` brings
 * together. The descriptions list as required what a record cannot do without and as defaulted the
 * rest, which keeps the initialisers written on the members.
 */
#pragma once

// The writing assistant as the host runs it: its settings, stored keys, agent tools and this
// month's usage.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/records/enums_common.hpp"
#include "json/describe.hpp"

namespace api::records {

// One model name is kept per provider, so switching `provider` leaves the other choices in place.
// Code that needs the active model has to pick the member that goes with `provider`.
struct WritingSettings {
  WritingProvider provider = WritingProvider::Agent;
  std::optional<std::string> agent_seat;
  std::string agent_model;
  std::string anthropic_model;
  std::string openai_model;
  std::string ollama_model;
  std::string ollama_url;
  // Compared exactly as a double by operator==, so a cap computed as 0.1 + 0.2 does not equal one
  // written as 0.3.
  double monthly_cap_usd = 0;
  bool operator==(const WritingSettings&) const = default;
};

// The flag and the hint are independent: a key can be configured with no hint, so test
// `configured` rather than the presence of `hint`.
struct WritingKey {
  bool configured = false;
  std::optional<std::string> hint;
  bool operator==(const WritingKey&) const = default;
};

// Availability is separate from the seat list, so an empty `seats` does not by itself mean that
// the tool is unavailable.
struct WritingAgentTool {
  std::string tool;
  bool available = false;
  // Seat names: a tool name, or a tool name and a seat name joined by ":".
  std::vector<std::string> seats;
  bool operator==(const WritingAgentTool&) const = default;
};

// `available` here is stored apart from the flag on each tool; neither is derived from the other.
struct WritingAgent {
  bool available = false;
  std::string default_seat;
  std::vector<WritingAgentTool> tools;
  bool operator==(const WritingAgent&) const = default;
};

struct WritingUsageEntry {
  double at = 0;
  WritingProvider provider = WritingProvider::Agent;
  std::string model;
  std::string action;
  std::uint64_t input_tokens = 0;
  std::uint64_t output_tokens = 0;
  double cost_usd = 0;
  bool operator==(const WritingUsageEntry&) const = default;
};

// `spent_usd` and `requests` are stored totals, not sums over `recent`, so adding an entry to the
// list changes neither of them.
struct WritingUsage {
  std::string month;
  double spent_usd = 0;
  std::uint32_t requests = 0;
  std::vector<WritingUsageEntry> recent;
  bool operator==(const WritingUsage&) const = default;
};

struct WritingStatus {
  WritingSettings settings;
  // Absent when no billing kind was given; it has no fallback value, so readers must handle the
  // empty case.
  std::optional<WritingBilling> billing;
  // By provider word, in ascending byte order; an empty map is not the same as none.
  std::optional<std::map<std::string, WritingKey>> keys;
  // Together with `key_hint` this is the single-key form that `anthropic_key` falls back to. With
  // an entry for the provider in `keys`, that entry wins: a configured entry gives a configured
  // key even if this flag is false.
  bool key_configured = false;
  std::optional<std::string> key_hint;
  std::optional<WritingAgent> agent;
  WritingUsage usage;
  std::optional<std::string> blocked;

  // The Anthropic key's state: its entry in `keys`, else the single-key members.
  WritingKey anthropic_key() const;
  bool operator==(const WritingStatus&) const = default;
};

}  // namespace api::records

// Only the provider is required. A settings object holding just that key leaves the model names
// empty, the seat absent and the cap at 0.
template <>
inline constexpr auto json::description<api::records::WritingSettings> = json::record(
    "WritingSettings",
    json::required("provider", &api::records::WritingSettings::provider),
    json::defaulted("agentSeat", &api::records::WritingSettings::agent_seat),
    json::defaulted("agentModel", &api::records::WritingSettings::agent_model),
    json::defaulted("anthropicModel", &api::records::WritingSettings::anthropic_model),
    json::defaulted("openaiModel", &api::records::WritingSettings::openai_model),
    json::defaulted("ollamaModel", &api::records::WritingSettings::ollama_model),
    json::defaulted("ollamaUrl", &api::records::WritingSettings::ollama_url),
    json::defaulted("monthlyCapUsd", &api::records::WritingSettings::monthly_cap_usd));

template <>
inline constexpr auto json::description<api::records::WritingKey> = json::record(
    "WritingKey",
    json::required("configured", &api::records::WritingKey::configured),
    json::defaulted("hint", &api::records::WritingKey::hint));

template <>
inline constexpr auto json::description<api::records::WritingAgentTool> = json::record(
    "WritingAgentTool",
    json::required("tool", &api::records::WritingAgentTool::tool),
    json::required("available", &api::records::WritingAgentTool::available),
    json::defaulted("seats", &api::records::WritingAgentTool::seats));

template <>
inline constexpr auto json::description<api::records::WritingAgent> = json::record(
    "WritingAgent",
    json::required("available", &api::records::WritingAgent::available),
    json::required("defaultSeat", &api::records::WritingAgent::default_seat),
    json::defaulted("tools", &api::records::WritingAgent::tools));

// What identifies a request is required, while the token counts and cost are defaulted, so a 0
// there may mean that no figure was given.
template <>
inline constexpr auto json::description<api::records::WritingUsageEntry> = json::record(
    "WritingUsageEntry",
    json::required("at", &api::records::WritingUsageEntry::at),
    json::required("provider", &api::records::WritingUsageEntry::provider),
    json::required("model", &api::records::WritingUsageEntry::model),
    json::required("action", &api::records::WritingUsageEntry::action),
    json::defaulted("inputTokens", &api::records::WritingUsageEntry::input_tokens),
    json::defaulted("outputTokens", &api::records::WritingUsageEntry::output_tokens),
    json::defaulted("costUsd", &api::records::WritingUsageEntry::cost_usd));

template <>
inline constexpr auto json::description<api::records::WritingUsage> = json::record(
    "WritingUsage",
    json::required("month", &api::records::WritingUsage::month),
    json::required("spentUsd", &api::records::WritingUsage::spent_usd),
    json::required("requests", &api::records::WritingUsage::requests),
    json::defaulted("recent", &api::records::WritingUsage::recent));

// `settings` and `usage` are required, and their own required keys apply inside them.
// `anthropic_key` has no entry because it is computed from members already listed.
template <>
inline constexpr auto json::description<api::records::WritingStatus> = json::record(
    "WritingStatus",
    json::required("settings", &api::records::WritingStatus::settings),
    json::defaulted("billing", &api::records::WritingStatus::billing),
    json::defaulted("keys", &api::records::WritingStatus::keys),
    json::defaulted("keyConfigured", &api::records::WritingStatus::key_configured),
    json::defaulted("keyHint", &api::records::WritingStatus::key_hint),
    json::defaulted("agent", &api::records::WritingStatus::agent),
    json::required("usage", &api::records::WritingStatus::usage),
    json::defaulted("blocked", &api::records::WritingStatus::blocked));
