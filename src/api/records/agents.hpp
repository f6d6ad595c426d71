#pragma once

// What the host says about agents: the context of the agent behind a conversation, the
// catalogue of tools, accounts, models, efforts and chat modes to choose from, and the state of
// each agent tool on the host's machine.

#include <optional>
#include <string>
#include <vector>

#include "api/records/dashboards.hpp"
#include "api/records/optimization.hpp"

namespace api::records {

// The model and effort chosen when the agent was launched.
struct LaunchChoice {
  std::optional<std::string> model;
  std::optional<std::string> effort;
  bool operator==(const LaunchChoice&) const = default;
};

struct Account {
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> organization;
  bool operator==(const Account&) const = default;
};

struct ModelInfo {
  std::optional<std::string> id;
  std::optional<std::string> name;
  bool operator==(const ModelInfo&) const = default;
};

struct ContextUsage {
  std::optional<double> used_percent;
  std::optional<double> used_tokens;
  std::optional<double> window_size;
  bool operator==(const ContextUsage&) const = default;
};

struct LimitWindow {
  double used_percent = 0;
  std::optional<double> resets_at;  // Unix time in seconds
  bool operator==(const LimitWindow&) const = default;
};

struct Limits {
  std::optional<LimitWindow> five_hour;
  std::optional<LimitWindow> weekly;
  bool operator==(const Limits&) const = default;
};

// The answer of GET "/api/conversations/{id}/context".
struct AgentContext {
  std::string conversation_id;
  std::string tool;
  std::string seat;
  std::optional<std::string> agent_launcher;
  std::optional<std::string> plan;
  std::optional<Account> account;
  std::optional<ModelInfo> model;
  std::optional<std::string> effort;
  std::optional<ContextUsage> context;
  Limits limits;
  std::optional<double> cost_usd;
  std::optional<AgentTokens> tokens;
  std::optional<std::string> cwd;
  std::optional<double> reported_at;
  std::optional<std::string> history_seat;
  std::optional<std::string> pending_seat;
  std::optional<LaunchChoice> options;
  // Not given (outer none), stated as none (inner none), or the optimizations: the context bar
  // shows the rows only when the key was given.
  std::optional<std::optional<LaunchOptimizations>> optimizations;
  bool operator==(const AgentContext&) const = default;
};

struct SeatAccount {
  std::string tool;
  std::string seat;
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> organization;
  std::optional<std::string> plan;
  bool operator==(const SeatAccount&) const = default;
};

struct AgentModelOption {
  std::string id;
  std::string label;
  bool operator==(const AgentModelOption&) const = default;
};

struct ChatPermissionModeOption {
  std::string id;
  std::string label;
  std::string hint;
  bool operator==(const ChatPermissionModeOption&) const = default;
};

struct ChatOffer {
  std::vector<ChatPermissionModeOption> modes;
  bool operator==(const ChatOffer&) const = default;
};

struct AgentProviderOption {
  std::string tool;
  std::string name;
  bool available = false;
  std::vector<AgentModelOption> models;
  std::vector<std::string> efforts;
  std::optional<ChatOffer> chat;
  std::optional<std::string> model_input;  // "list", "free" or "none"
  bool operator==(const AgentProviderOption&) const = default;
};

// The answer of GET "/api/agent-options".
struct AgentOptionsCatalog {
  std::vector<AgentProviderOption> providers;
  std::vector<SeatAccount> seats;
  std::string default_tool;
  std::optional<std::string> default_seat;
  // Not given, null, or a level word.
  std::optional<std::optional<std::string>> caveman;
  bool operator==(const AgentOptionsCatalog&) const = default;
};

// One element of GET "/api/providers".
struct ProviderStatus {
  std::string tool;
  std::string name;
  std::optional<std::string> path;
  std::optional<std::string> version;
  std::string sign_in;  // "signed-in", "signed-out", "unknown"
  std::optional<std::string> account;
  bool hooks = false;
  bool resume = false;
  bool seats = false;
  std::string model_input;
  std::vector<AgentModelOption> models;
  std::vector<std::string> efforts;
  std::optional<std::string> install;
  std::optional<std::string> login;
  std::optional<std::string> docs;
  bool custom = false;
  bool operator==(const ProviderStatus&) const = default;
};

}  // namespace api::records
