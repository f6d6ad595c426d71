#include "state/listing_filters.hpp"

#include <array>

#include "state/paths.hpp"
#include "state/store.hpp"

namespace state::listing {
namespace {

template <typename F, typename Set>
core::Result<void> save_one(const std::filesystem::path& path, Set set) {
  ListingFilters filters = load_list_filters(path);
  set(filters);
  // Written through a temporary file like every other local file: a save cut short must not
  // leave a shortened file that loses all three filters.
  return store::save_text(path, encode_list_filters(filters));
}

}  // namespace

std::filesystem::path resolve_filters_path() { return app_state_file("filters.json"); }

ListingFilters load_list_filters(const std::filesystem::path& path) {
  return store::load_or_default<ListingFilters>(path);
}

std::string encode_list_filters(const ListingFilters& filters) {
  return json::write_indented(filters);
}

core::Result<void> save_list_filters(const std::filesystem::path& path, const ProcessFilter& filter) {
  return save_one<ProcessFilter>(path, [&](ListingFilters& f) { f.processes = filter; });
}
core::Result<void> save_list_filters(const std::filesystem::path& path, const AgentFilter& filter) {
  return save_one<AgentFilter>(path, [&](ListingFilters& f) { f.agents = filter; });
}
core::Result<void> save_list_filters(const std::filesystem::path& path, const PullFilter& filter) {
  return save_one<PullFilter>(path, [&](ListingFilters& f) { f.pulls = filter; });
}

std::optional<int> read_pull_state_filter(const PullFilter& filter) {
  static constexpr std::array<std::string_view, 7> kWords{
      "open", "draft", "ready", "changes-requested", "failing", "merged", "closed"};
  if (!filter.state) return std::nullopt;
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    if (*filter.state == kWords[i]) return static_cast<int>(i);
  }
  return std::nullopt;
}

namespace {
constexpr std::array<std::string_view, 4> kKindWords{"servers", "builds", "containers", "other"};
}

std::optional<ProcessKind> process_kind_from_word(const std::optional<std::string>& word) {
  if (!word) return std::nullopt;
  for (std::size_t i = 0; i < kKindWords.size(); ++i) {
    if (*word == kKindWords[i]) return static_cast<ProcessKind>(i);
  }
  return std::nullopt;
}

ProcessFilter make_saved_filter(std::string query, std::optional<ProcessKind> kind,
                                std::optional<std::string> top_id, bool only_running) {
  ProcessFilter f;
  f.query = std::move(query);
  if (kind) f.kind = std::string(kKindWords[static_cast<std::size_t>(*kind)]);
  f.top_id = std::move(top_id);
  f.only_running = only_running;
  return f;
}

}  // namespace state::listing
