/*
 * Holds the small state changes and texts behind the listing's filter bar and process rows, kept
 * apart from drawing. The functions that change state work on records the caller owns and return
 * whether something really changed, so a caller can skip work when it did not. Saving picks one
 * filter record by listing kind, with the same grouping of kinds that clearing a chip uses.
 */
#include "views/pages/listing/listing_filters_tasks.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include <string>
#include "core/text.hpp"
#include "views/pages/listing/process_rows.hpp"

namespace views::tasks::listing {

namespace {

// The exchange empties the field and hands back its old content, so one step both clears and
// reports. An optional that holds an empty string still counts as set and gives true, while a
// plain empty string gives false.
template <typename T>
bool clear(std::optional<T>& field) {
  return std::exchange(field, std::nullopt).has_value();
}
bool clear(bool& field) { return std::exchange(field, false); }
bool clear(std::string& field) { return !std::exchange(field, std::string()).empty(); }

}  // namespace

bool clear_chip_filter(state::ListingFilters& filters, ListingKind kind, std::string_view chip) {
  switch (kind) {
    case ListingKind::agents: {
      auto& f = filters.agents;
      if (chip == "query") return clear(f.query);
      if (chip == "state") return clear(f.state);
      if (chip == "workspace") return clear(f.workspace_id);
      if (chip == "space") return clear(f.space_id);
      if (chip == "provider") return clear(f.provider);
      if (chip == "pr") return clear(f.with_pr);
      return false;
    }
    case ListingKind::pulls: {
      auto& f = filters.pulls;
      if (chip == "query") return clear(f.query);
      if (chip == "state") return clear(f.state);
      if (chip == "repo") return clear(f.space_id);
      if (chip == "author") return clear(f.author);
      if (chip == "mine") return clear(f.mine);
      if (chip == "agents") return clear(f.with_agents);
      return false;
    }
    // These three kinds share one record, so clearing the query in the documents listing also
    // clears it for processes and conversations.
    case ListingKind::processes:
    case ListingKind::conversations:
    case ListingKind::documents: {
      auto& f = filters.processes;
      if (chip == "query") return clear(f.query);
      if (chip == "space") return clear(f.top_id);
      if (chip == "kind") return clear(f.kind);
      if (chip == "running") return clear(f.only_running);
      return false;
    }
  }
  return false;
}

std::string stop_button_id(const state::running_rows::RunningRow& row) { return "process-stop-" + row.id(); }

std::string stop_tooltip(const state::running_rows::RunningRow& row) {
  return "Stop " + core::to_lower_ascii(views::pages::listing::process_kind_name(row));
}

// The failure test comes first because `*answer` may be read only on success. A failure with
// nothing shown returns false, a failure over a shown overview returns true, and the comparison
// must precede the move that empties the answer.
bool apply_runners_overview(std::optional<records::RunnersOverview>& shown, core::Result<records::RunnersOverview> answer) {
  if (!answer) return std::exchange(shown, std::nullopt).has_value();
  if (shown && *shown == *answer) return false;
  shown = std::move(*answer);
  return true;
}

// A selected value that no option carries falls through to the placeholder: with options "a" and
// "b", a selected "c" reads as if nothing were chosen.
std::string filter_select_label(const std::optional<std::string>& selected, const std::vector<FilterOption>& options,
                                std::string_view placeholder) {
  if (selected)
    for (const auto& o : options)
      if (o.value == *selected) return o.label;
  return std::string(placeholder);
}

}  // namespace views::tasks::listing

namespace views::pages::listing {

void save_list_filters(const std::filesystem::path& path, ListingKind kind, const state::AgentFilter& agents,
                       const state::PullFilter& pulls, const state::ProcessFilter& processes) {
  // The result of the write is dropped on purpose in each case, and the two records that do not
  // belong to `kind` are ignored.
  switch (kind) {
    case ListingKind::agents: (void)views::pages::listing::save_list_filters(path, agents); return;
    case ListingKind::pulls: (void)views::pages::listing::save_list_filters(path, pulls); return;
    // The conversations and documents listings search with the processes' filter.
    case ListingKind::processes:
    case ListingKind::conversations:
    case ListingKind::documents: (void)views::pages::listing::save_list_filters(path, processes); return;
  }
}

}  // namespace views::pages::listing
