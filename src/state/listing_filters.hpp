#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

struct AgentMatchRow;
struct PullMatchRow;

struct AgentFilter {
  std::string query;
  std::optional<std::string> state;
  std::optional<std::string> workspace_id;
  std::optional<std::string> space_id;
  std::optional<std::string> provider;
  bool with_pr = false;
  // Whether one agent row passes: its state rank, place, tool and pull request, then every query
  // word (lower-cased by the caller) inside its search texts. The first condition that fails ends it.
  bool matches(const std::vector<std::string>& words, std::uint8_t row_state, const AgentMatchRow& row) const;
  // The same with the row's search texts given as `agent_search_text` makes them, once for a row
  // that many queries look at (the row's own `texts` are then not read).
  bool matches(const std::vector<std::string>& words, std::uint8_t row_state, const AgentMatchRow& row,
               std::string_view search_text) const;
  bool operator==(const AgentFilter&) const = default;
};

struct PullFilter {
  std::string query;
  std::optional<std::string> state;
  std::optional<std::string> space_id;
  std::optional<std::string> author;
  bool mine = false;
  bool with_agents = false;
  // Whether one request passes: state, space, author, "mine" (only while the listing offers it at
  // all), agents, then every query word inside the row's search text. The first that fails ends it.
  bool matches(const std::vector<std::string>& words, const PullMatchRow& row, bool mine_offered) const;
  bool operator==(const PullFilter&) const = default;
};

// What the pull filter tests of one listed request; the listing builds it.
// Its texts but the search text point into what the listing keeps beside it.
struct PullMatchRow {
  std::string search_text;  // compared as it is: the listing lower-cases it when it builds it
  std::string space_id;
  // The state codes the request stands in, ascending: it can be open, ready and failing at once.
  std::vector<std::uint8_t> states;
  std::optional<std::string> author;
  bool mine = false;
  bool has_agents = false;
  bool operator==(const PullMatchRow&) const = default;
};

// What the agent filter tests of one listed agent; the listing builds it.
struct AgentMatchRow {
  std::optional<std::string> workspace_id;
  std::optional<std::string> space_id;
  std::string provider;  // the tool part of the agent's seat key
  bool has_pull_request = false;
  // The agent's title, an optional text, the space's label, the linked label and a further text;
  // an absent one is empty.
  std::array<std::string, 5> texts;
};

// An agent row's search texts as its query's words are looked for in them: joined by spaces and
// lower-cased.
std::string agent_search_text(const std::array<std::string, 5>& texts);

struct ListingFilters {
  ProcessFilter processes;
  AgentFilter agents;
  PullFilter pulls;
  bool operator==(const ListingFilters&) const = default;

  // The text of "filters.json": every member written, two spaces a level.
  std::string to_json() const;
};

}  // namespace state

// Reading and writing the file and the words its filters hold, as the listing page uses them.
namespace views::pages::listing {

using state::AgentFilter;
using state::ListingFilters;
using state::ProcessFilter;
using state::PullFilter;

// Never fails: anything unusable gives the default filters.
ListingFilters load_list_filters(const std::filesystem::path& path);
// Reads the file, replaces the one list's filter and writes the whole record back; the other
// lists keep what the file held.
[[nodiscard]] core::Result<void> save_list_filters(const std::filesystem::path& path,
                                                   const ProcessFilter& filter);
[[nodiscard]] core::Result<void> save_list_filters(const std::filesystem::path& path,
                                                   const AgentFilter& filter);
[[nodiscard]] core::Result<void> save_list_filters(const std::filesystem::path& path,
                                                   const PullFilter& filter);

// The pull filter's state words in the order of their codes, and the agent filter's status words
// in the order of the agent rows' status ranks. Words are compared exactly: any other word (one in
// capitals, with a space) restricts nothing.
inline constexpr std::size_t kPullStateCount = 7;
inline constexpr std::array<std::string_view, kPullStateCount> kPullStateWords = {
    "open", "draft", "ready", "changes-requested", "failing", "merged", "closed"};
inline constexpr std::size_t kAgentStateCount = 4;
inline constexpr std::array<std::string_view, kAgentStateCount> kAgentStateWords = {
    "needs-you", "working", "idle", "ended"};
std::optional<std::uint8_t> read_pull_state_filter(const std::optional<std::string>& word);
std::optional<std::uint8_t> read_pull_state_filter(const PullFilter& filter);
std::optional<std::uint8_t> read_agent_state_filter(const std::optional<std::string>& word);
std::optional<std::uint8_t> read_agent_state_filter(const AgentFilter& filter);

// The processes page's kinds, in the order of its kind values.
enum class ProcessKind { servers, builds, containers, other };
std::optional<ProcessKind> process_kind_from_word(const std::optional<std::string>& word);

}  // namespace views::pages::listing

// The processes filter between the page and the file: the page works with one of the four kinds or
// none, the file holds the kind's word.
namespace filters_file {

// "filters.json" of the current app id, beside its other state files.
std::filesystem::path resolve_path();
// The stored form of the page's filter: its texts and toggle copied, the kind as its word, and no
// kind when the page's word is none of the four.
state::ProcessFilter make_saved_filter(const state::ProcessFilter& live);
// The page's filter from the stored one: a kind word outside the four counts as no kind.
state::ProcessFilter read_saved_filter(const state::ProcessFilter& stored);

}  // namespace filters_file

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
