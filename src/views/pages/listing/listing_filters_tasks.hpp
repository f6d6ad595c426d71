#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "records/runners.hpp"
#include "state/listing_filters.hpp"
#include "views/page_location.hpp"
#include "views/model/running_rows/running_rows.hpp"

// The listing page's filter bar as its updates change it: each chip of a filter that is set clears
// that one filter; the refresh loop's runners overview replaces the one shown
// only when it differs; a process row's stop button asks the page's owner to stop its entry.
namespace views::tasks::listing {

// Clears the filter that the chip `chip` stands for in the listing `kind` ("query" empties that
// listing's search text); false for a chip the listing does not have or a filter already clear.
// Only the agents, pulls and processes listings have filters.
bool clear_chip_filter(state::ListingFilters& filters, ListingKind kind, std::string_view chip);

// What a click on a process row's action button asks the page's owner to do.
struct RunningEntryAction {
  state::running_rows::RunningRef target;
  std::string action;  // "stop", "start" or "restart"
  bool operator==(const RunningEntryAction&) const = default;
};

// "process-stop-" and the row's id.
std::string stop_button_id(const state::running_rows::RunningRow& row);
// "Stop server", "Stop build", "Stop container" or "Stop process": the kind's name in lower case,
// as the row's menu words its stop entry.
std::string stop_tooltip(const state::running_rows::RunningRow& row);

// The refresh loop's answer: a failure clears the overview shown, an equal one changes nothing.
// True when what the page shows changed.
bool apply_runners_overview(std::optional<records::RunnersOverview>& shown, core::Result<records::RunnersOverview> answer);

struct FilterOption {
  std::string value;
  std::string label;
};
// What a filter select shows: the label of the first option with the selected value, else the
// placeholder ("All states", "All spaces").
std::string filter_select_label(const std::optional<std::string>& selected, const std::vector<FilterOption>& options,
                                std::string_view placeholder);

}  // namespace views::tasks::listing

namespace views::pages::listing {

// Writes the filters of the listing `kind` into the filters file, with the three filter records
// of the page as they are; the file keeps what it held for the other listings, so a page that
// only ever showed one listing never overwrites another's stored choices. The process kind goes
// in as its word ("servers", "builds", "containers", "other"), absent when unset. The agents and
// pulls listings write their own sections; every other kind writes the processes' section. A
// file that cannot be written leaves the old one; the page keeps its filters in memory and says
// nothing.
void save_list_filters(const std::filesystem::path& path, ListingKind kind,
                                                   const state::AgentFilter& agents, const state::PullFilter& pulls,
                                                   const state::ProcessFilter& processes);

}  // namespace views::pages::listing
