#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "json/describe.hpp"

// The listing page's filter bars ("filters.json"): one filter per list, kept together.
namespace state {

struct ProcessFilter {
  std::string query;
  std::optional<std::string> kind;  // "servers", "builds", "containers", "other"
  std::optional<std::string> top_id;
  bool only_running = false;
  bool operator==(const ProcessFilter&) const = default;
};

struct AgentFilter {
  std::string query;
  std::optional<std::string> state;
  std::optional<std::string> workspace_id;
  std::optional<std::string> space_id;
  std::optional<std::string> provider;
  bool with_pr = false;
  bool operator==(const AgentFilter&) const = default;
};

struct PullFilter {
  std::string query;
  std::optional<std::string> state;
  std::optional<std::string> space_id;
  std::optional<std::string> author;
  bool mine = false;
  bool with_agents = false;
  bool operator==(const PullFilter&) const = default;
};

struct ListingFilters {
  ProcessFilter processes;
  AgentFilter agents;
  PullFilter pulls;
  bool operator==(const ListingFilters&) const = default;
};

namespace listing {

std::filesystem::path resolve_filters_path();
// Never fails: anything unusable gives the default filters.
ListingFilters load_list_filters(const std::filesystem::path& path);
std::string encode_list_filters(const ListingFilters& filters);
// Reads the file, replaces the one list's filter and writes the whole record back; the other
// two lists keep what the file held.
[[nodiscard]] core::Result<void> save_list_filters(const std::filesystem::path& path,
                                                   const ProcessFilter& filter);
[[nodiscard]] core::Result<void> save_list_filters(const std::filesystem::path& path,
                                                   const AgentFilter& filter);
[[nodiscard]] core::Result<void> save_list_filters(const std::filesystem::path& path,
                                                   const PullFilter& filter);

// The listing page's state code of a pulls filter's state word: "open" 0 up to "closed" 6.
std::optional<int> read_pull_state_filter(const PullFilter& filter);

// The processes page's kinds, in the order of its kind values.
enum class ProcessKind { servers, builds, containers, other };
std::optional<ProcessKind> process_kind_from_word(const std::optional<std::string>& word);
ProcessFilter make_saved_filter(std::string query, std::optional<ProcessKind> kind,
                                std::optional<std::string> top_id, bool only_running);

}  // namespace listing
}  // namespace state

template <>
inline constexpr auto json::description<state::ProcessFilter> = json::record(
    "ProcessFilter", json::defaulted("query", &state::ProcessFilter::query),
    json::defaulted("kind", &state::ProcessFilter::kind),
    json::defaulted("top_id", &state::ProcessFilter::top_id),
    json::defaulted("only_running", &state::ProcessFilter::only_running));

template <>
inline constexpr auto json::description<state::AgentFilter> = json::record(
    "AgentFilter", json::defaulted("query", &state::AgentFilter::query),
    json::defaulted("state", &state::AgentFilter::state),
    json::defaulted("workspace_id", &state::AgentFilter::workspace_id),
    json::defaulted("space_id", &state::AgentFilter::space_id),
    json::defaulted("provider", &state::AgentFilter::provider),
    json::defaulted("with_pr", &state::AgentFilter::with_pr));

template <>
inline constexpr auto json::description<state::PullFilter> = json::record(
    "PullFilter", json::defaulted("query", &state::PullFilter::query),
    json::defaulted("state", &state::PullFilter::state),
    json::defaulted("space_id", &state::PullFilter::space_id),
    json::defaulted("author", &state::PullFilter::author),
    json::defaulted("mine", &state::PullFilter::mine),
    json::defaulted("with_agents", &state::PullFilter::with_agents));

template <>
inline constexpr auto json::description<state::ListingFilters> = json::record(
    "ListingFilters", json::defaulted("processes", &state::ListingFilters::processes),
    json::defaulted("agents", &state::ListingFilters::agents),
    json::defaulted("pulls", &state::ListingFilters::pulls));
