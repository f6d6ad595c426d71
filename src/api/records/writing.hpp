#pragma once

// The writing assistant as the host runs it: its settings, stored keys, agent tools and this
// month's usage.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/records/enums_common.hpp"

namespace api::records {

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
  bool operator==(const WritingStatus&) const = default;
};

}  // namespace api::records
