#pragma once

#include "views/model/wording/wording.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/pulls.hpp"
#include "records/workspaces.hpp"
#include "state/listing_filters.hpp"
#include "views/model/pulls/pulls_order.hpp"
#include "views/model/lists/listing_cells.hpp"
#include "views/pages/listing/listing_filters_tasks.hpp"

// The pull-request listing's rows: one per request of the listed spaces, the texts its cells show,
// what each column sorts by and what the filters test; then the search, the filter and the column
// sort that turn them into the rows shown.
namespace views::pages::listing {

// The states a request can be filtered by, with their codes in the state menu's order.
using views::pages::listing::kPullStateCount;
using views::pages::listing::kPullStateWords;
inline constexpr std::string_view kPullStateLabels[kPullStateCount] = {
    "Open", "Draft", "Ready to merge", "Changes requested", "Failing checks", "Merged", "Closed"};
// A state word's code; none for any other word.
using views::pages::listing::read_pull_state_filter;
// The filter bar's pull-request state choices: one (word, label) per state code, in the order
// given, appended to `out`.
void pull_state_choices(std::span<const std::uint8_t> codes, std::vector<tasks::listing::FilterOption>& out);

// What the filters test of a row (its search text lower-cased).
using PullRowFacts = state::PullMatchRow;

// The codes one request falls under, ascending: open and draft by status, "ready" for an open
// request with an approval or passing checks (absent counts as neither) and nothing against it,
// changes requested and failing checks for an open or draft one, merged and closed by status
// alone.
std::vector<views::order::pulls::PullStateCode> collect_pull_states(
    const records::PullRequestSummary& pull_request);

// The state codes among `candidates` (open 0, draft 1, ready 2, changes-requested 3, failing 4,
// merged 5, closed 6) that a request stands in (`collect_pull_states`), in the candidates' order:
// it can be open and failing at once.
std::vector<std::uint8_t> matching_pull_states(const records::PullRequestSummary& pr,
                                               std::span<const std::uint8_t> candidates);
// What the pull filters test of one request, shown under the space named `space_name` of the
// group `space_id`: its search text, space, every state it stands in, author, whether it is the
// user's own and whether agents work on it.
PullRowFacts pull_filter_key(const records::PullRequestSummary& pr, std::string_view space_name,
                             const std::string& space_id);

// Where the requests of one listed space are shown: the top space's id and label and, while every
// workspace's requests are listed, its workspace (id, name and icon of its own). The rows of one
// space share one, rather than each holding copies of its texts.
struct PullRowPlace {
  std::string space_id;
  std::string repository;  // the space's label
  std::optional<std::string> workspace_id, workspace;
  std::optional<records::IconAppearance> workspace_icon;
  bool operator==(const PullRowPlace&) const = default;
};

// The texts a request has of its own (title, branch, author, address, picture) are read in its
// record: a row points to the request it was made from, which outlives it (the listing keeps the
// requests with its rows); what it shares with the requests of its space, in their place.
struct PullRow {
  std::uint32_t number = 0;
  std::uint8_t status = 0;  // 0 open, 1 draft, 2 merged, 3 closed
  bool with_workspace = false;  // the table has its Workspace column
  std::int64_t updated_at = 0;
  const records::PullRequestSummary* request = nullptr;
  std::shared_ptr<const PullRowPlace> place;
  // Its facts' space id points into the place, their author into the request.
  PullRowFacts facts;

  std::string_view title() const { return record().title; }
  std::string_view branch() const { return record().branch; }
  std::optional<std::string_view> author() const { return viewed(record().author); }
  std::string_view url() const { return record().url; }
  std::optional<std::string_view> avatar_url() const { return viewed(record().author_avatar_url); }

  const std::string& space_id() const { return where().space_id; }
  const std::string& repository() const { return where().repository; }
  const std::optional<std::string>& workspace_id() const { return where().workspace_id; }
  const std::optional<std::string>& workspace() const { return where().workspace; }
  const std::optional<records::IconAppearance>& workspace_icon() const { return where().workspace_icon; }
  // "#128", or "!57" for a GitLab merge request: made when shown, from the address and number.
  std::string repository_detail() const;
  // Rows of requests and places alike are alike, whichever each points to.
  bool operator==(const PullRow& other) const;

 private:
  const PullRowPlace& where() const;
  const records::PullRequestSummary& record() const;
  static std::optional<std::string_view> viewed(const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
  }
};

// Where the rows' spaces come from: each listed space and its nested ones give the top space's id
// and label. A request of a space not listed keeps its own space id and reads "Repository": the
// host may answer for a space the listing has not caught up with, and its requests still count.
struct PullRowPlaces {
  std::unordered_map<std::string, std::string> top_of;    // any listed space id -> top space id
  std::unordered_map<std::string, std::string> label_of;  // top space id -> its label
  // present while the requests of every workspace are shown
  std::optional<std::unordered_map<std::string, std::string>> workspace_names;
  std::unordered_map<std::string, std::string> workspace_of;  // top space id -> workspace id
  std::unordered_map<std::string, records::IconAppearance> workspace_icons;  // workspace id -> its own icon
};

// The icon a workspace has of its own among `icons`; none draws its initial.
std::optional<records::IconAppearance> find_workspace_icon(
    const std::unordered_map<std::string, records::IconAppearance>& icons, const std::string& workspace_id);


// The words for one request: a GitLab address's merge requests, else pull requests; in studio
// mode the studio's words with that forge's number sign.
wording::RequestWording wording_for_request(std::string_view url);
// One request's row of the table, pointing into `pr` and sharing `place` with the other requests
// of its space; `with_workspace` gives the row its Workspace column.
PullRow build_pull_request_row(const records::PullRequestSummary& pr, std::shared_ptr<const PullRowPlace> place,
                               bool with_workspace);

// Where a walk over the requests of the groups stands: the group and the request in it to build
// next, and the place the group's rows share (made once per group, when its first row is built).
struct PullRowWalk {
  const std::vector<records::PullRequestGroup>* groups = nullptr;
  const PullRowPlaces* places = nullptr;
  bool with_workspace = false;
  std::size_t group = 0;
  std::size_t index = 0;
  std::shared_ptr<const PullRowPlace> place = nullptr;
};
// The row of the next request, groups in order and requests in order; none at the end.
std::optional<PullRow> next_pull_request_row(PullRowWalk& walk);


// What a listing's pull-request choices offer: (key, label) in label order, ignoring case.
struct ListingChoice {
  std::string key;
  std::string label;
  bool operator==(const ListingChoice&) const = default;
};
std::vector<ListingChoice> pull_space_choices(const std::vector<PullRow>& rows);
// Label order with `strings::is_less_ignoring_case`; equal labels keep their order. Every
// choice list of the page's filters is put in this order.
void sort_pairs_by_label_nocase(std::vector<ListingChoice>& choices);
// One step of every choice list: an empty key adds nothing, and a key already in the list keeps
// its first label. The lists are a menu's worth of entries, so the search goes through what was
// built so far.
void add_choice(std::vector<ListingChoice>& out, std::string_view key, std::string_view label);
// How a space is named in a filter menu: the notes space is "Documents", any other by its name.
std::string space_choice_label(const records::SpaceSummary& space);
std::vector<ListingChoice> collect_text_choices(const std::vector<PullRow>& rows);

// The filters as they count, after the choices no longer offered are dropped: the same fields as
// the stored filters of "filters.json".
using AgentFilterState = state::AgentFilter;
using PullFilterState = state::PullFilter;

// The filter as it counts: a space or author no longer offered, or "mine" while no request is the
// user's, counts as no filter.
PullFilterState pull_filter_state(const state::PullFilter& stored, const std::vector<ListingChoice>& spaces,
                                  const std::vector<ListingChoice>& authors, bool mine_available);
// Whether the effective filter narrows the list.
bool pull_filter_active(const PullFilterState& effective);

// The lower-cased words of a query (split at white space; empty pieces dropped).
std::vector<std::string> query_words(std::string_view query);

// The rows shown, as indices into `rows`: sorted stably by the column (direction 1 ascending, 0
// descending, 2 no sort: stored order), then kept when they pass the effective filter and hold
// every word of its query.
std::vector<std::size_t> order_pull_rows(const std::vector<PullRow>& rows, const PullFilterState& effective,
                                         std::size_t sort_column, std::uint8_t sort_direction);

// What a sort by each column of the table compares of a row (with or without "Workspace"): a text
// cell holds the row's text as shown (the comparison ignores case). Made when a sort asks for
// them rather than kept with every row: tens of thousands of requests would each hold seven more
// cells.
std::vector<CellValue> pull_sort_values(const PullRow& row);
// The row's cell in one column; an empty cell past the last.
CellValue pull_sort_value(const PullRow& row, std::size_t column);

// Each row's cell in the sort column (a row without that cell: an empty cell).
struct PullSortCells {
  std::vector<CellValue> values;  // the cells the list points to
  std::vector<const CellValue*> cells;
};
PullSortCells pull_sort_cells(const std::vector<PullRow>& rows, std::size_t sort_column);

// The rows of `order` (indices into `rows`) that pass the effective filter, in that order.
std::vector<std::size_t> keep_matching_pull_rows(const std::vector<PullRow>& rows, const PullFilterState& effective,
                                                 std::span<const std::size_t> order);

}  // namespace views::pages::listing
