/*
 * Pairs plain value records with the JSON descriptions that map their members to the host's key
 * names. The records come first, inside their namespace; the descriptions follow at global scope,
 * because a json template cannot be specialized from within api::records. Smaller records are
 * described before the ones that contain them, up to the three answer records. Optional members
 * keep "unknown" apart from zero or an empty text, and the defaulted comparisons let two readings
 * of an answer be compared as whole values.
 */
#pragma once

// What the host says about agents: the context of the agent behind a conversation, the
// catalogue of tools, accounts, models, efforts and chat modes to choose from, and the state of
// each agent tool on the host's machine.

#include <optional>
#include <string>
#include <vector>

#include "api/records/chat.hpp"
#include "api/records/dashboards.hpp"
#include "api/records/optimization.hpp"
#include "json/json.hpp"

namespace api::records {

// The model and effort chosen when the agent was launched.
struct LaunchChoice {
  // Either half can be absent on its own, so a chosen effort without a chosen model can be
  // represented.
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

// Holds an id and a name, unlike LaunchChoice::model, which is a single text. Code that compares
// the model in use with the one launched has to choose which of the two to compare.
struct ModelInfo {
  std::optional<std::string> id;
  std::optional<std::string> name;
  bool operator==(const ModelInfo&) const = default;
};

struct ContextUsage {
  // The three figures are independent: none is computed from the others here, so a percentage may
  // be present without a token count or window size. Test each before use; an absent value is not
  // 0.
  std::optional<double> used_percent;
  std::optional<double> used_tokens;
  std::optional<double> window_size;
  bool operator==(const ContextUsage&) const = default;
};

struct LimitWindow {
  // The initializer matters: without it a default-built window would hold an indeterminate number,
  // and comparing two of them would read it.
  double used_percent = 0;
  std::optional<double> resets_at;  // Unix time in seconds
  bool operator==(const LimitWindow&) const = default;
};

struct Limits {
  // An absent window differs from one with 0 percent used: the first has no figures at all, the
  // second states that nothing is spent.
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
  // These are separate from `options` below: there model and effort are one launch choice, here
  // each is a member of its own and can be absent separately.
  std::optional<ModelInfo> model;
  std::optional<std::string> effort;
  std::optional<ContextUsage> context;
  // Not optional, unlike its neighbours: a context without limits holds a Limits whose two windows
  // are both empty, so test the windows rather than the member.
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
  // Compares every member, the report time included, so two contexts that differ only in
  // reported_at are unequal. For `optimizations`, outer none and inner none are unequal too;
  // comparing it with std::nullopt tests the outer level only.
  bool operator==(const AgentContext&) const = default;
};

// Flat counterpart of Account: the same three identity fields stand beside the tool, seat and
// plan. Tool and seat are plain texts, empty in a fresh record, and nothing in the type keeps two
// entries from naming the same pair.
struct SeatAccount {
  std::string tool;
  std::string seat;
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> organization;
  std::optional<std::string> plan;
  bool operator==(const SeatAccount&) const = default;
};

// Shared by AgentProviderOption and ProviderStatus, so a new field here changes the model lists of
// both answers.
struct AgentModelOption {
  std::string id;
  std::string label;
  bool operator==(const AgentModelOption&) const = default;
};

struct ChatOffer {
  // May be empty: an offer with no modes is distinct from no offer at all, which
  // AgentProviderOption expresses by leaving `chat` unset.
  std::vector<ChatPermissionModeOption> modes;
  bool operator==(const ChatOffer&) const = default;
};

struct AgentProviderOption {
  std::string tool;
  std::string name;
  // Starts as false, so a provider counts as available only once something sets it.
  bool available = false;
  std::vector<AgentModelOption> models;
  std::vector<std::string> efforts;
  std::optional<ChatOffer> chat;
  // Optional here but a plain text in ProviderStatus, where absence can only appear as an empty
  // text. Code that serves both has to handle the two forms.
  std::optional<std::string> model_input;  // "list", "free" or "none"
  bool operator==(const AgentProviderOption&) const = default;
};

// The answer of GET "/api/agent-options".
struct AgentOptionsCatalog {
  std::vector<AgentProviderOption> providers;
  std::vector<SeatAccount> seats;
  // A plain text beside an optional seat: a fresh catalogue has an empty default_tool and no
  // default_seat. Nothing in the type ties either to an entry of `providers` or `seats`, so a
  // lookup must allow for no match.
  std::string default_tool;
  std::optional<std::string> default_seat;
  // Not given, null, or a level word.
  std::optional<std::optional<std::string>> caveman;
  // Vectors compare element by element in order, so the same providers or seats listed in another
  // order make the catalogue unequal. `caveman` has three states to tell apart: outer none, inner
  // none and a text; check both levels before reading the word.
  bool operator==(const AgentOptionsCatalog&) const = default;
};

// One element of GET "/api/providers".
struct ProviderStatus {
  std::string tool;
  std::string name;
  std::optional<std::string> path;
  std::optional<std::string> version;
  // Kept as text rather than an enumeration, so a fresh record's empty value, or a word outside
  // these three, is representable; a chain of comparisons needs a final branch for it.
  std::string sign_in;  // "signed-in", "signed-out", "unknown"
  std::optional<std::string> account;
  // The flags in this record all start as false, which gives a record that has not been filled in
  // a definite value and makes its comparison well defined.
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

// A specialization must be declared before anything makes the compiler instantiate the general
// template for the same type. Keeping it in the header that defines the record ensures that code
// including the record sees its description too; inline allows it to appear in several translation
// units.
template <>
inline constexpr auto json::description<api::records::LaunchChoice> = json::record(
    "LaunchChoice",
    json::defaulted("model", &api::records::LaunchChoice::model),
    json::defaulted("effort", &api::records::LaunchChoice::effort));

template <>
inline constexpr auto json::description<api::records::Account> = json::record(
    "Account",
    json::defaulted("email", &api::records::Account::email),
    json::defaulted("name", &api::records::Account::name),
    json::defaulted("organization", &api::records::Account::organization));

template <>
inline constexpr auto json::description<api::records::ModelInfo> = json::record(
    "ModelInfo",
    json::defaulted("id", &api::records::ModelInfo::id),
    json::defaulted("name", &api::records::ModelInfo::name));

// The quoted names are the JSON keys, in camel case, and the member pointers are the C++ side:
// "usedPercent" goes with used_percent. Renaming a member needs a change only to the pointer;
// changing the quoted text changes the format exchanged with the host.
template <>
inline constexpr auto json::description<api::records::ContextUsage> = json::record(
    "ContextUsage",
    json::defaulted("usedPercent", &api::records::ContextUsage::used_percent),
    json::defaulted("usedTokens", &api::records::ContextUsage::used_tokens),
    json::defaulted("windowSize", &api::records::ContextUsage::window_size));

template <>
inline constexpr auto json::description<api::records::LimitWindow> = json::record(
    "LimitWindow",
    json::defaulted("usedPercent", &api::records::LimitWindow::used_percent),
    json::defaulted("resetsAt", &api::records::LimitWindow::resets_at));

// Both keys lead to the same type, LimitWindow, so swapping the two pointers would still compile
// and would silently exchange the windows.
template <>
inline constexpr auto json::description<api::records::Limits> = json::record(
    "Limits",
    json::defaulted("fiveHour", &api::records::Limits::five_hour),
    json::defaulted("weekly", &api::records::Limits::weekly));

// Must be kept in step with the struct by hand. A member added there but not listed here still
// compiles and takes part in comparisons, yet has no JSON key. The nested records it uses from
// this header are all described above.
template <>
inline constexpr auto json::description<api::records::AgentContext> = json::record(
    "AgentContext",
    json::defaulted("conversationId", &api::records::AgentContext::conversation_id),
    json::defaulted("tool", &api::records::AgentContext::tool),
    json::defaulted("seat", &api::records::AgentContext::seat),
    json::defaulted("agentLauncher", &api::records::AgentContext::agent_launcher),
    json::defaulted("plan", &api::records::AgentContext::plan),
    json::defaulted("account", &api::records::AgentContext::account),
    json::defaulted("model", &api::records::AgentContext::model),
    json::defaulted("effort", &api::records::AgentContext::effort),
    json::defaulted("context", &api::records::AgentContext::context),
    json::defaulted("limits", &api::records::AgentContext::limits),
    json::defaulted("costUsd", &api::records::AgentContext::cost_usd),
    json::defaulted("tokens", &api::records::AgentContext::tokens),
    json::defaulted("cwd", &api::records::AgentContext::cwd),
    json::defaulted("reportedAt", &api::records::AgentContext::reported_at),
    json::defaulted("historySeat", &api::records::AgentContext::history_seat),
    json::defaulted("pendingSeat", &api::records::AgentContext::pending_seat),
    json::defaulted("options", &api::records::AgentContext::options),
    json::defaulted("optimizations", &api::records::AgentContext::optimizations));

// All six members are texts or optional texts, so the compiler cannot notice a key paired with the
// wrong member of the same type; check each pair by eye when editing.
template <>
inline constexpr auto json::description<api::records::SeatAccount> = json::record(
    "SeatAccount",
    json::defaulted("tool", &api::records::SeatAccount::tool),
    json::defaulted("seat", &api::records::SeatAccount::seat),
    json::defaulted("email", &api::records::SeatAccount::email),
    json::defaulted("name", &api::records::SeatAccount::name),
    json::defaulted("organization", &api::records::SeatAccount::organization),
    json::defaulted("plan", &api::records::SeatAccount::plan));

template <>
inline constexpr auto json::description<api::records::AgentModelOption> = json::record(
    "AgentModelOption",
    json::defaulted("id", &api::records::AgentModelOption::id),
    json::defaulted("label", &api::records::AgentModelOption::label));

template <>
inline constexpr auto json::description<api::records::ChatOffer> = json::record(
    "ChatOffer",
    json::defaulted("modes", &api::records::ChatOffer::modes));

// "chat" and "models" hold records of their own, ChatOffer and AgentModelOption, whose
// descriptions stand above; "efforts" is a list of bare texts and needs none.
template <>
inline constexpr auto json::description<api::records::AgentProviderOption> = json::record(
    "AgentProviderOption",
    json::defaulted("tool", &api::records::AgentProviderOption::tool),
    json::defaulted("name", &api::records::AgentProviderOption::name),
    json::defaulted("available", &api::records::AgentProviderOption::available),
    json::defaulted("models", &api::records::AgentProviderOption::models),
    json::defaulted("efforts", &api::records::AgentProviderOption::efforts),
    json::defaulted("chat", &api::records::AgentProviderOption::chat),
    json::defaulted("modelInput", &api::records::AgentProviderOption::model_input));

// "caveman" is bound to a doubly optional member; replacing it with a single optional would leave
// no way to tell a missing key from a null one.
template <>
inline constexpr auto json::description<api::records::AgentOptionsCatalog> = json::record(
    "AgentOptionsCatalog",
    json::defaulted("providers", &api::records::AgentOptionsCatalog::providers),
    json::defaulted("seats", &api::records::AgentOptionsCatalog::seats),
    json::defaulted("defaultTool", &api::records::AgentOptionsCatalog::default_tool),
    json::defaulted("defaultSeat", &api::records::AgentOptionsCatalog::default_seat),
    json::defaulted("caveman", &api::records::AgentOptionsCatalog::caveman));

// Describes one provider, not the list: the answer is an array, so its reader works with a vector
// of these. "modelInput" is also a key of AgentProviderOption, but the two descriptions are
// independent, and a change to one does not carry over.
template <>
inline constexpr auto json::description<api::records::ProviderStatus> = json::record(
    "ProviderStatus",
    json::defaulted("tool", &api::records::ProviderStatus::tool),
    json::defaulted("name", &api::records::ProviderStatus::name),
    json::defaulted("path", &api::records::ProviderStatus::path),
    json::defaulted("version", &api::records::ProviderStatus::version),
    json::defaulted("signIn", &api::records::ProviderStatus::sign_in),
    json::defaulted("account", &api::records::ProviderStatus::account),
    json::defaulted("hooks", &api::records::ProviderStatus::hooks),
    json::defaulted("resume", &api::records::ProviderStatus::resume),
    json::defaulted("seats", &api::records::ProviderStatus::seats),
    json::defaulted("modelInput", &api::records::ProviderStatus::model_input),
    json::defaulted("models", &api::records::ProviderStatus::models),
    json::defaulted("efforts", &api::records::ProviderStatus::efforts),
    json::defaulted("install", &api::records::ProviderStatus::install),
    json::defaulted("login", &api::records::ProviderStatus::login),
    json::defaulted("docs", &api::records::ProviderStatus::docs),
    json::defaulted("custom", &api::records::ProviderStatus::custom));
