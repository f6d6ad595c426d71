/*
 * Stores the filters of the process, agent and pull request lists in one file, and decides which
 * rows pass them. A save loads the whole file, replaces one list's filter and writes everything
 * back. Filter words become numeric codes by their position in a word table, and an unknown word
 * counts as no filter. The matches methods test a row's facts first and search its text last.
 */
#include "state/listing_filters.hpp"

#include <algorithm>
#include <array>

#include "core/unicode_case.hpp"
#include "state/paths.hpp"
#include "state/store.hpp"

namespace state {

std::string ListingFilters::to_json() const { return json::write_indented(*this); }

}  // namespace state

namespace views::pages::listing {
namespace {

template <typename F, typename Set>
core::Result<void> save_one(const std::filesystem::path& path, Set set) {
  // Loading first keeps the other two lists' filters; writing from a fresh ListingFilters would
  // reset them.
  ListingFilters filters = load_list_filters(path);
  set(filters);
  // Written through a temporary file like every other local file: a save cut short (a full disk)
  // must not leave a shortened file that loses every list's filter
  // (FiltersFile.ASaveTheDiskRefusesKeepsTheStoredFilters).
  return state::store::save_text(path, filters.to_json());
}

}  // namespace


ListingFilters load_list_filters(const std::filesystem::path& path) {
  return state::store::load_or_default<ListingFilters>(path);
}

// The argument's type selects the member to replace. The lambda may hold `filter` by reference
// because save_one runs it before returning.
core::Result<void> save_list_filters(const std::filesystem::path& path, const ProcessFilter& filter) {
  return save_one<ProcessFilter>(path, [&](ListingFilters& f) { f.processes = filter; });
}
core::Result<void> save_list_filters(const std::filesystem::path& path, const AgentFilter& filter) {
  return save_one<AgentFilter>(path, [&](ListingFilters& f) { f.agents = filter; });
}
core::Result<void> save_list_filters(const std::filesystem::path& path, const PullFilter& filter) {
  return save_one<PullFilter>(path, [&](ListingFilters& f) { f.pulls = filter; });
}

namespace {

template <std::size_t N>
std::optional<std::uint8_t> code_of(const std::array<std::string_view, N>& words, const std::optional<std::string>& word) {
  if (!word) return std::nullopt;
  for (std::size_t i = 0; i < N; ++i)
    if (*word == words[i]) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

// Plain substring search in which each word must occur, in any order: "fix login bug" passes for
// "log" and "fix". No words means a pass. Letter case counts, so words and text must already agree
// in it.
bool holds_every(std::string_view text, const std::vector<std::string>& words) {
  for (const auto& w : words)
    if (text.find(w) == std::string_view::npos) return false;
  return true;
}

}  // namespace

std::optional<std::uint8_t> read_pull_state_filter(const std::optional<std::string>& word) {
  return code_of(kPullStateWords, word);
}
std::optional<std::uint8_t> read_pull_state_filter(const PullFilter& filter) {
  return read_pull_state_filter(filter.state);
}
std::optional<std::uint8_t> read_agent_state_filter(const std::optional<std::string>& word) {
  return code_of(kAgentStateWords, word);
}
std::optional<std::uint8_t> read_agent_state_filter(const AgentFilter& filter) {
  return read_agent_state_filter(filter.state);
}

namespace {
// Must stay in the order of the ProcessKind values: process_kind_from_word casts a position to the
// enum, and make_saved_filter casts it back to index this table.
constexpr std::array<std::string_view, 4> kKindWords{"servers", "builds", "containers", "other"};
}

std::optional<ProcessKind> process_kind_from_word(const std::optional<std::string>& word) {
  if (!word) return std::nullopt;
  for (std::size_t i = 0; i < kKindWords.size(); ++i) {
    if (*word == kKindWords[i]) return static_cast<ProcessKind>(i);
  }
  return std::nullopt;
}

}  // namespace views::pages::listing

namespace filters_file {

std::filesystem::path resolve_path() { return state::app_state_file("filters.json"); }

// Copies field by field, so a field added to ProcessFilter needs a line here to be saved. An
// unknown kind is left unset.
state::ProcessFilter make_saved_filter(const state::ProcessFilter& live) {
  state::ProcessFilter f;
  f.query = live.query;
  if (const auto kind = views::pages::listing::process_kind_from_word(live.kind))
    f.kind = std::string(views::pages::listing::kKindWords[static_cast<std::size_t>(*kind)]);
  f.top_id = live.top_id;
  f.only_running = live.only_running;
  return f;
}

state::ProcessFilter read_saved_filter(const state::ProcessFilter& stored) {
  state::ProcessFilter f = stored;
  // An unknown word in the stored filter is cleared, so what the caller gets has a kind from the
  // table or none.
  if (!views::pages::listing::process_kind_from_word(f.kind)) f.kind.reset();
  return f;
}

}  // namespace filters_file

namespace state {

bool PullFilter::matches(const std::vector<std::string>& words, const PullMatchRow& row, bool mine_offered) const {
  if (const auto code = views::pages::listing::read_pull_state_filter(state)) {
    // A row can carry several states and passes when the wanted one is among them.
    if (std::ranges::find(row.states, *code) == row.states.end()) return false;
  }
  if (space_id && *space_id != row.space_id) return false;
  // With an author chosen, a row without an author fails; the test for its presence also guards
  // the dereference.
  if (author && (!row.author || *row.author != *author)) return false;
  // The `mine` choice counts only while it is offered, so a stored one does not hide rows in a
  // view that lacks it.
  if (mine_offered && mine && !row.mine) return false;
  if (with_agents && !row.has_agents) return false;
  return views::pages::listing::holds_every(row.search_text, words);
}

std::string agent_search_text(const std::array<std::string, 5>& texts) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The space keeps a word from matching across two texts: "ab" and "cd" join as "ab cd", where
    // "bc" is not found. The result is lower-cased, so the search words must be too.
    if (i != 0) joined += ' ';
    joined += texts[i];
  }
  return core::to_lower_unicode(joined);
}

namespace {
bool passes_agent_facts(const AgentFilter& f, std::uint8_t row_state, const AgentMatchRow& row) {
  // The rank is tested for presence before it is compared, so an unknown state word lets each row
  // through this step. An agent row has one state, unlike a pull request row.
  if (const auto rank = views::pages::listing::read_agent_state_filter(f.state); rank && *rank != row_state) return false;
  if (f.workspace_id && row.workspace_id != f.workspace_id) return false;
  if (f.space_id && row.space_id != f.space_id) return false;
  if (f.provider && *f.provider != row.provider) return false;
  if (f.with_pr && !row.has_pull_request) return false;
  return true;
}
}  // namespace

bool AgentFilter::matches(const std::vector<std::string>& words, std::uint8_t row_state, const AgentMatchRow& row) const {
  if (!passes_agent_facts(*this, row_state, row)) return false;
  // The search text is joined and lower-cased only for a row that passed the facts, and only when
  // there are words to find.
  return words.empty() || views::pages::listing::holds_every(agent_search_text(row.texts), words);
}

// For callers that keep the search text between calls. It must be what agent_search_text gives for
// this row's texts, or the answer differs from the other overload's.
bool AgentFilter::matches(const std::vector<std::string>& words, std::uint8_t row_state, const AgentMatchRow& row,
                          std::string_view search_text) const {
  if (!passes_agent_facts(*this, row_state, row)) return false;
  return words.empty() || views::pages::listing::holds_every(search_text, words);
}

}  // namespace state
