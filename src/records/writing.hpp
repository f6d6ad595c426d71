#pragma once

// The writing assistant as the host runs it: its settings, stored keys, agent tools and this
// month's usage.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/enums_common.hpp"
#include "json/describe.hpp"

namespace records {

struct WritingSettings {
  WritingProvider provider = WritingProvider::Agent;
  std::optional<std::string> agent_seat;
  std::string agent_model;
  std::string anthropic_model;
  std::string openai_model;
  std::string ollama_model;
  std::string ollama_url;
  double monthly_cap_usd = 0;
  bool operator==(const WritingSettings&) const = default;

  // What a setting's field shows: the text of that key ("agentModel", "anthropicModel",
  // "openaiModel", "ollamaModel", "ollamaUrl", compared exactly), else the cap in its shortest
  // plain form ("5", "2.5", "0").
  std::string field_text(std::string_view key) const;
};

struct WritingKey {
  bool configured = false;
  std::optional<std::string> hint;
  bool operator==(const WritingKey&) const = default;
};

struct WritingAgentTool {
  std::string tool;
  bool available = false;
  // Seat names: a tool name, or a tool name and a seat name joined by ":".
  std::vector<std::string> seats;
  bool operator==(const WritingAgentTool&) const = default;
};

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

struct WritingUsage {
  std::string month;
  double spent_usd = 0;
  std::uint32_t requests = 0;
  std::vector<WritingUsageEntry> recent;
  bool operator==(const WritingUsage&) const = default;
};

// One choice of a seat chooser: the seat it stands for and its label.
struct SeatOption {
  std::string value;
  std::string label;
  bool operator==(const SeatOption&) const = default;
};

struct WritingStatus {
  WritingSettings settings;
  std::optional<WritingBilling> billing;
  // By provider word, in ascending byte order; an empty map is not the same as none.
  std::optional<std::map<std::string, WritingKey>> keys;
  bool key_configured = false;
  std::optional<std::string> key_hint;
  std::optional<WritingAgent> agent;
  WritingUsage usage;
  std::optional<std::string> blocked;

  // The Anthropic key's state: its entry in `keys`, else the single-key members.
  WritingKey anthropic_key() const;
  // The words of the setup for the writing settings and the AI panel (defined beside them,
  // views/model/writing_texts/writing_texts.cpp). The settings' seat (an empty one too), else the
  // agent's default seat, else "claude".
  std::string effective_seat() const;
  // "Host default (…)", each tool (" (not found)" when missing) and its seats, then the chosen
  // seat when none of those is it.
  std::vector<SeatOption> seat_options() const;
  // The model the chosen provider uses; for the agent, the seat and its model.
  std::string model_label() const;
  // The stored key's hint and whether one is set, for the provider's key.
  std::pair<std::optional<std::string>, bool> key_status(WritingProvider provider) const;
  bool operator==(const WritingStatus&) const = default;
};

}  // namespace records

template <>
inline constexpr auto json::description<records::WritingSettings> = json::record(
    "WritingSettings",
    json::required("provider", &records::WritingSettings::provider),
    json::defaulted("agentSeat", &records::WritingSettings::agent_seat),
    json::defaulted("agentModel", &records::WritingSettings::agent_model),
    json::defaulted("anthropicModel", &records::WritingSettings::anthropic_model),
    json::defaulted("openaiModel", &records::WritingSettings::openai_model),
    json::defaulted("ollamaModel", &records::WritingSettings::ollama_model),
    json::defaulted("ollamaUrl", &records::WritingSettings::ollama_url),
    json::defaulted("monthlyCapUsd", &records::WritingSettings::monthly_cap_usd));
JSON_COMPILED_ONCE(records::WritingSettings);

template <>
inline constexpr auto json::description<records::WritingKey> = json::record(
    "WritingKey",
    json::required("configured", &records::WritingKey::configured),
    json::defaulted("hint", &records::WritingKey::hint));
JSON_COMPILED_ONCE(records::WritingKey);

template <>
inline constexpr auto json::description<records::WritingAgentTool> = json::record(
    "WritingAgentTool",
    json::required("tool", &records::WritingAgentTool::tool),
    json::required("available", &records::WritingAgentTool::available),
    json::defaulted("seats", &records::WritingAgentTool::seats));
JSON_COMPILED_ONCE(records::WritingAgentTool);

template <>
inline constexpr auto json::description<records::WritingAgent> = json::record(
    "WritingAgent",
    json::required("available", &records::WritingAgent::available),
    json::required("defaultSeat", &records::WritingAgent::default_seat),
    json::defaulted("tools", &records::WritingAgent::tools));
JSON_COMPILED_ONCE(records::WritingAgent);

template <>
inline constexpr auto json::description<records::WritingUsageEntry> = json::record(
    "WritingUsageEntry",
    json::required("at", &records::WritingUsageEntry::at),
    json::required("provider", &records::WritingUsageEntry::provider),
    json::required("model", &records::WritingUsageEntry::model),
    json::required("action", &records::WritingUsageEntry::action),
    json::defaulted("inputTokens", &records::WritingUsageEntry::input_tokens),
    json::defaulted("outputTokens", &records::WritingUsageEntry::output_tokens),
    json::defaulted("costUsd", &records::WritingUsageEntry::cost_usd));
JSON_COMPILED_ONCE(records::WritingUsageEntry);

template <>
inline constexpr auto json::description<records::WritingUsage> = json::record(
    "WritingUsage",
    json::required("month", &records::WritingUsage::month),
    json::required("spentUsd", &records::WritingUsage::spent_usd),
    json::required("requests", &records::WritingUsage::requests),
    json::defaulted("recent", &records::WritingUsage::recent));
JSON_COMPILED_ONCE(records::WritingUsage);

template <>
inline constexpr auto json::description<records::WritingStatus> = json::record(
    "WritingStatus",
    json::required("settings", &records::WritingStatus::settings),
    json::defaulted("billing", &records::WritingStatus::billing),
    json::defaulted("keys", &records::WritingStatus::keys),
    json::defaulted("keyConfigured", &records::WritingStatus::key_configured),
    json::defaulted("keyHint", &records::WritingStatus::key_hint),
    json::defaulted("agent", &records::WritingStatus::agent),
    json::required("usage", &records::WritingStatus::usage),
    json::defaulted("blocked", &records::WritingStatus::blocked));
JSON_COMPILED_ONCE(records::WritingStatus);
