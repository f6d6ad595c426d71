/*
 * Holds what the host reports about agents as plain value records, and pairs their members with
 * JSON keys at compile time. The structs compare member by member; the json::description tables
 * after them give each member its key, such as "usedPercent" for used_percent. Small records nest
 * in larger ones: AgentContext holds the account, model, usage, limits and launch choice, while
 * AgentOptionsCatalog holds the providers and the seat accounts. A new member takes part in == at
 * once, but needs its own entry in the table to have a JSON key.
 */
#pragma once

// What the host says about agents: the context of the agent behind a conversation, the
// catalogue of tools, accounts, models, efforts and chat modes to choose from, and the state of
// each agent tool on the host's machine.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/chat.hpp"
#include "records/dashboards.hpp"
#include "records/optimization.hpp"
#include "json/json.hpp"

namespace records {

// The model and effort chosen when the agent was launched.
struct LaunchChoice {
  std::optional<std::string> model;
  std::optional<std::string> effort;
  // Presence counts in the comparison: an absent model and an empty model string are unequal.
  bool operator==(const LaunchChoice&) const = default;
};

// Each field stands alone, so an email may come without a name. An empty string is a present
// value, so code that shows one has to test for both cases.
struct Account {
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> organization;
  bool operator==(const Account&) const = default;
};

// Either part may be absent, unlike in AgentModelOption, where both are plain strings.
struct ModelInfo {
  std::optional<std::string> id;
  std::optional<std::string> name;
  bool operator==(const ModelInfo&) const = default;
};

// The three figures are independent and nothing here derives one from the others: 50000 tokens
// used of a window of 200000 with no used_percent stays without a percentage, it does not become
// 25.
struct ContextUsage {
  std::optional<double> used_percent;
  std::optional<double> used_tokens;
  std::optional<double> window_size;
  // Doubles compare exactly, so the smallest change in a figure makes two records unequal.
  bool operator==(const ContextUsage&) const = default;
};

struct LimitWindow {
  // Starts at 0, so a percentage that was never filled in looks the same as an unused window;
  // resets_at can tell the two apart for itself.
  double used_percent = 0;
  std::optional<double> resets_at;  // Unix time in seconds
  bool operator==(const LimitWindow&) const = default;
};

struct Limits {
  // An absent window and a present one at 0 percent are different states and compare unequal.
  std::optional<LimitWindow> five_hour;
  std::optional<LimitWindow> weekly;
  bool operator==(const Limits&) const = default;
};

// The answer of GET "/api/conversations/{id}/context".
struct AgentContext {
  // These three are plain strings: one that was not filled in is empty, with no separate state for
  // a missing value.
  std::string conversation_id;
  std::string tool;
  std::string seat;
  std::optional<std::string> agent_launcher;
  std::optional<std::string> plan;
  std::optional<Account> account;
  // The model of the report itself. `options` holds the one chosen at launch, and nothing here
  // makes the two agree.
  std::optional<ModelInfo> model;
  std::optional<std::string> effort;
  std::optional<ContextUsage> context;
  // Not optional itself: when no limits are known, both windows inside are empty, so test them one
  // by one.
  Limits limits;
  std::optional<double> cost_usd;
  std::optional<AgentTokens> tokens;
  std::optional<std::string> cwd;
  std::optional<double> reported_at;
  std::optional<std::string> history_seat;
  std::optional<std::string> pending_seat;
  // No launch choice at all differs from a LaunchChoice whose two members are both empty.
  std::optional<LaunchChoice> options;
  // Not given (outer none), stated as none (inner none), or the optimizations: the context bar
  // shows the rows only when the key was given.
  std::optional<std::optional<LaunchOptimizations>> optimizations;
  // reported_at counts too, so two reports that differ in nothing else are still unequal.
  bool operator==(const AgentContext&) const = default;

  // The name of the agent's seat as the user knows it: the account's email, else its name (each
  // when present and not empty), else the context's seat key.
  static std::string seat_label(const AgentContext& context);
};

// Each account carries its tool, so one flat list can hold the accounts of several tools. A
// returned pointer from select_for_tool refers into the caller's list and dangles once that list
// is destroyed or reallocated.
struct SeatAccount {
  std::string tool;
  std::string seat;
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> organization;
  std::optional<std::string> plan;
  bool operator==(const SeatAccount&) const = default;
  // The accounts of exactly that tool (byte for byte), in list order.
  static std::vector<const SeatAccount*> select_for_tool(std::span<const SeatAccount> seats, std::string_view tool);
};

// Used by both AgentProviderOption and ProviderStatus, so a change here reaches both. Since the
// labels keep the order of the options, a position in the labels is also the position of its
// option.
struct AgentModelOption {
  std::string id;
  std::string label;
  bool operator==(const AgentModelOption&) const = default;
  // The options' labels, in order.
  static std::vector<std::string> collect_labels(std::span<const AgentModelOption> models);
};

// An offer with no modes is not the same as no offer, which is an empty AgentProviderOption::chat.
struct ChatOffer {
  std::vector<ChatPermissionModeOption> modes;
  bool operator==(const ChatOffer&) const = default;
};

struct AgentProviderOption {
  std::string tool;
  std::string name;
  // False until set, so a provider built without this value counts as not available.
  bool available = false;
  std::vector<AgentModelOption> models;
  // Ids, not display text: "xhigh" is kept as it is and becomes "Extra high" only in the formatted
  // labels.
  std::vector<std::string> efforts;
  std::optional<ChatOffer> chat;
  std::optional<std::string> model_input;  // "list", "free" or "none"
  bool operator==(const AgentProviderOption&) const = default;

  // "xhigh" is "Extra high"; any other effort id with its first letter upper-cased.
  static std::string format_effort_label(std::string_view id);
  // Gives one label per id in the same order, so the index of a chosen label leads back to its id.
  // An empty id gives an empty label and is not skipped.
  static std::vector<std::string> format_effort_labels(const std::vector<std::string>& ids);
};

// The answer of GET "/api/agent-options".
struct AgentOptionsCatalog {
  std::vector<AgentProviderOption> providers;
  // Stands beside the providers, not inside them; SeatAccount::select_for_tool picks out the
  // accounts of one tool.
  std::vector<SeatAccount> seats;
  // Empty when not filled in, whereas default_seat can be absent.
  std::string default_tool;
  std::optional<std::string> default_seat;
  // Not given, null, or a level word.
  std::optional<std::optional<std::string>> caveman;
  // Keeps the layers of `caveman` apart: not given, null and an empty word are three unequal
  // states.
  bool operator==(const AgentOptionsCatalog&) const = default;
};

// One element of GET "/api/providers".
struct ProviderStatus {
  std::string tool;
  std::string name;
  std::optional<std::string> path;
  std::optional<std::string> version;
  // Starts empty, which is none of the three words, so code that branches on them needs a case for
  // anything else.
  std::string sign_in;  // "signed-in", "signed-out", "unknown"
  // One plain string here, not the Account record.
  std::optional<std::string> account;
  // The flags start false, so an ability counts only once it is set.
  bool hooks = false;
  bool resume = false;
  bool seats = false;
  // Not optional, unlike in AgentProviderOption: an unset value is an empty string.
  std::string model_input;
  std::vector<AgentModelOption> models;
  std::vector<std::string> efforts;
  std::optional<std::string> install;
  std::optional<std::string> login;
  std::optional<std::string> docs;
  bool custom = false;
  bool operator==(const ProviderStatus&) const = default;
};

}  // namespace records

// The keys are string literals, apart from the C++ names: renaming a member leaves the JSON as it
// is, while changing a literal changes the format shared with the host.
template <>
inline constexpr auto json::description<records::LaunchChoice> = json::record(
    "LaunchChoice",
    json::defaulted("model", &records::LaunchChoice::model),
    json::defaulted("effort", &records::LaunchChoice::effort));
JSON_COMPILED_ONCE(records::LaunchChoice);

template <>
inline constexpr auto json::description<records::Account> = json::record(
    "Account",
    json::defaulted("email", &records::Account::email),
    json::defaulted("name", &records::Account::name),
    json::defaulted("organization", &records::Account::organization));
JSON_COMPILED_ONCE(records::Account);

template <>
inline constexpr auto json::description<records::ModelInfo> = json::record(
    "ModelInfo",
    json::defaulted("id", &records::ModelInfo::id),
    json::defaulted("name", &records::ModelInfo::name));
JSON_COMPILED_ONCE(records::ModelInfo);

template <>
inline constexpr auto json::description<records::ContextUsage> = json::record(
    "ContextUsage",
    json::defaulted("usedPercent", &records::ContextUsage::used_percent),
    json::defaulted("usedTokens", &records::ContextUsage::used_tokens),
    json::defaulted("windowSize", &records::ContextUsage::window_size));
JSON_COMPILED_ONCE(records::ContextUsage);

// The key "usedPercent" also stands in ContextUsage, but there the member is optional and here it
// is a plain number.
template <>
inline constexpr auto json::description<records::LimitWindow> = json::record(
    "LimitWindow",
    json::defaulted("usedPercent", &records::LimitWindow::used_percent),
    json::defaulted("resetsAt", &records::LimitWindow::resets_at));
JSON_COMPILED_ONCE(records::LimitWindow);

template <>
inline constexpr auto json::description<records::Limits> = json::record(
    "Limits",
    json::defaulted("fiveHour", &records::Limits::five_hour),
    json::defaulted("weekly", &records::Limits::weekly));
JSON_COMPILED_ONCE(records::Limits);

// Stands after the descriptions of the records it nests. An explicit specialization must be
// declared before the first use that would instantiate the general template, so keep nested
// records above their holders.
template <>
inline constexpr auto json::description<records::AgentContext> = json::record(
    "AgentContext",
    json::defaulted("conversationId", &records::AgentContext::conversation_id),
    json::defaulted("tool", &records::AgentContext::tool),
    json::defaulted("seat", &records::AgentContext::seat),
    json::defaulted("agentLauncher", &records::AgentContext::agent_launcher),
    json::defaulted("plan", &records::AgentContext::plan),
    json::defaulted("account", &records::AgentContext::account),
    json::defaulted("model", &records::AgentContext::model),
    json::defaulted("effort", &records::AgentContext::effort),
    json::defaulted("context", &records::AgentContext::context),
    json::defaulted("limits", &records::AgentContext::limits),
    json::defaulted("costUsd", &records::AgentContext::cost_usd),
    json::defaulted("tokens", &records::AgentContext::tokens),
    json::defaulted("cwd", &records::AgentContext::cwd),
    json::defaulted("reportedAt", &records::AgentContext::reported_at),
    json::defaulted("historySeat", &records::AgentContext::history_seat),
    json::defaulted("pendingSeat", &records::AgentContext::pending_seat),
    json::defaulted("options", &records::AgentContext::options),
    json::defaulted("optimizations", &records::AgentContext::optimizations));
JSON_COMPILED_ONCE(records::AgentContext);

// Email, name and organization lie directly in this object; AgentContext has them one level down,
// under "account".
template <>
inline constexpr auto json::description<records::SeatAccount> = json::record(
    "SeatAccount",
    json::defaulted("tool", &records::SeatAccount::tool),
    json::defaulted("seat", &records::SeatAccount::seat),
    json::defaulted("email", &records::SeatAccount::email),
    json::defaulted("name", &records::SeatAccount::name),
    json::defaulted("organization", &records::SeatAccount::organization),
    json::defaulted("plan", &records::SeatAccount::plan));
JSON_COMPILED_ONCE(records::SeatAccount);

// The display text has the key "label" here, but "name" in ModelInfo.
template <>
inline constexpr auto json::description<records::AgentModelOption> = json::record(
    "AgentModelOption",
    json::defaulted("id", &records::AgentModelOption::id),
    json::defaulted("label", &records::AgentModelOption::label));
JSON_COMPILED_ONCE(records::AgentModelOption);

template <>
inline constexpr auto json::description<records::ChatOffer> = json::record(
    "ChatOffer",
    json::defaulted("modes", &records::ChatOffer::modes));
JSON_COMPILED_ONCE(records::ChatOffer);

template <>
inline constexpr auto json::description<records::AgentProviderOption> = json::record(
    "AgentProviderOption",
    json::defaulted("tool", &records::AgentProviderOption::tool),
    json::defaulted("name", &records::AgentProviderOption::name),
    json::defaulted("available", &records::AgentProviderOption::available),
    json::defaulted("models", &records::AgentProviderOption::models),
    json::defaulted("efforts", &records::AgentProviderOption::efforts),
    json::defaulted("chat", &records::AgentProviderOption::chat),
    json::defaulted("modelInput", &records::AgentProviderOption::model_input));
JSON_COMPILED_ONCE(records::AgentProviderOption);

template <>
inline constexpr auto json::description<records::AgentOptionsCatalog> = json::record(
    "AgentOptionsCatalog",
    json::defaulted("providers", &records::AgentOptionsCatalog::providers),
    json::defaulted("seats", &records::AgentOptionsCatalog::seats),
    json::defaulted("defaultTool", &records::AgentOptionsCatalog::default_tool),
    json::defaulted("defaultSeat", &records::AgentOptionsCatalog::default_seat),
    json::defaulted("caveman", &records::AgentOptionsCatalog::caveman));
JSON_COMPILED_ONCE(records::AgentOptionsCatalog);

// The key "seats" holds a flag here and a list of accounts in AgentOptionsCatalog, so the two
// cannot share code that reads it.
template <>
inline constexpr auto json::description<records::ProviderStatus> = json::record(
    "ProviderStatus",
    json::defaulted("tool", &records::ProviderStatus::tool),
    json::defaulted("name", &records::ProviderStatus::name),
    json::defaulted("path", &records::ProviderStatus::path),
    json::defaulted("version", &records::ProviderStatus::version),
    json::defaulted("signIn", &records::ProviderStatus::sign_in),
    json::defaulted("account", &records::ProviderStatus::account),
    json::defaulted("hooks", &records::ProviderStatus::hooks),
    json::defaulted("resume", &records::ProviderStatus::resume),
    json::defaulted("seats", &records::ProviderStatus::seats),
    json::defaulted("modelInput", &records::ProviderStatus::model_input),
    json::defaulted("models", &records::ProviderStatus::models),
    json::defaulted("efforts", &records::ProviderStatus::efforts),
    json::defaulted("install", &records::ProviderStatus::install),
    json::defaulted("login", &records::ProviderStatus::login),
    json::defaulted("docs", &records::ProviderStatus::docs),
    json::defaulted("custom", &records::ProviderStatus::custom));
JSON_COMPILED_ONCE(records::ProviderStatus);
