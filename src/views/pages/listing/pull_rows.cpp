/*
 * Turns groups of pull requests into flat table rows, then sorts and filters those rows as lists
 * of indexes. A walk hands out one row at a time. Each row points at its request record instead of
 * copying it, so the groups must outlive the rows and stay unchanged. The facts a filter tests are
 * worked out once, when the row is built. Stored filter settings are first reduced to what the
 * current choices offer, and matching works on that reduced filter.
 */
#include "views/pages/listing/pull_rows.hpp"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "core/unicode_case.hpp"
#include "views/pages/listing/listing_page.hpp"
#include "views/model/forge/forge.hpp"
#include "views/model/strings/text_lists.hpp"
#include "views/model/strings/name_order.hpp"

namespace views::pages::listing {

// Codes of kPullStateCount or more are dropped, because the code indexes both the word and the
// label table. Options follow the order of `codes`, after what `out` already holds.
void pull_state_choices(std::span<const std::uint8_t> codes, std::vector<tasks::listing::FilterOption>& out) {
  for (const std::uint8_t code : codes)
    if (code < kPullStateCount) out.push_back({std::string(kPullStateWords[code]), std::string(kPullStateLabels[code])});
}

namespace {

// Gives the number the status column sorts by. These are not the filter's state codes: closed is 3
// here but 6 there.
std::uint8_t status_byte(records::PullRequestStatus s) {
  switch (s) {
    case records::PullRequestStatus::Open: return 0;
    case records::PullRequestStatus::Draft: return 1;
    case records::PullRequestStatus::Merged: return 2;
    case records::PullRequestStatus::Closed: return 3;
  }
  return 0;
}



bool offered(const std::optional<std::string>& key, const std::vector<ListingChoice>& choices) {
  return key && std::ranges::any_of(choices, [&](const ListingChoice& c) { return c.key == *key; });
}

}  // namespace

// A request can have several states at once: an open one with changes requested and failing checks
// gives Open, ChangesRequested and Failing. A merged or closed one has just that single state,
// whatever its review and checks say.
std::vector<views::order::pulls::PullStateCode> collect_pull_states(
    const records::PullRequestSummary& pull_request) {
  using records::PullRequestStatus;
  using views::order::pulls::PullStateCode;
  const auto s = pull_request.status;
  const auto& r = pull_request.review_decision;
  const auto& c = pull_request.checks;
  const bool open = s == PullRequestStatus::Open;
  const bool open_or_draft = open || s == PullRequestStatus::Draft;
  std::vector<PullStateCode> out;
  if (open) out.push_back(PullStateCode::Open);
  if (s == PullRequestStatus::Draft) out.push_back(PullStateCode::Draft);
  // A missing review or check result does not block Ready, but `(r || c)` asks for at least one of
  // them: approved with no checks is ready, neither present is not, approved with failing checks
  // is not.
  const bool approved_or_absent = !r || *r == records::ReviewDecision::Approved;
  const bool passing_or_absent = !c || *c == records::ChecksState::Passing;
  if (open && approved_or_absent && passing_or_absent && (r || c)) out.push_back(PullStateCode::Ready);
  if (open_or_draft && r == records::ReviewDecision::ChangesRequested)
    out.push_back(PullStateCode::ChangesRequested);
  if (open_or_draft && c == records::ChecksState::Failing) out.push_back(PullStateCode::Failing);
  if (s == PullRequestStatus::Merged) out.push_back(PullStateCode::Merged);
  if (s == PullRequestStatus::Closed) out.push_back(PullStateCode::Closed);
  return out;
}

std::vector<std::uint8_t> matching_pull_states(const records::PullRequestSummary& pr,
                                               std::span<const std::uint8_t> candidates) {
  const auto states = collect_pull_states(pr);
  std::vector<std::uint8_t> codes;
  for (const std::uint8_t code : candidates)
    if (std::ranges::find(states, static_cast<views::order::pulls::PullStateCode>(code)) != states.end())
      codes.push_back(code);
  return codes;
}

// The text is lowered here, once per row, to be compared with the lowered words of the query:
// title "Fix Login", number 42, branch "fix", author "ana" and space "Web" give "fix login #42 fix
// ana web".
PullRowFacts pull_filter_key(const records::PullRequestSummary& pr, std::string_view space_name,
                             const std::string& space_id) {
  PullRowFacts key;
  // Title, "#" and number, branch, author (empty when none), the space's name.
  key.search_text = core::to_lower_unicode(pr.title + " #" + std::to_string(pr.number) + " " + pr.branch + " " +
                                           pr.author.value_or("") + " " + std::string(space_name));
  key.space_id = space_id;
  // Every state code, open 0 to closed 6, is a candidate.
  static constexpr std::uint8_t kEveryState[] = {0, 1, 2, 3, 4, 5, 6};
  key.states = matching_pull_states(pr, kEveryState);
  key.author = pr.author;
  // The request's own flag: a review asked of the user makes the "Mine" choice available, but
  // such a request is not the user's.
  key.mine = pr.mine;
  // Agents work on a request that names their conversation; a checkout alone runs none.
  key.has_agents = pr.conversation_id.has_value();
  return key;
}

void sort_pairs_by_label_nocase(std::vector<ListingChoice>& choices) {
  std::ranges::stable_sort(choices, [](const ListingChoice& a, const ListingChoice& b) {
    return ::strings::is_less_ignoring_case(a.label, b.label);
  });
}

// The first label given for a key wins, and an empty key is ignored.
void add_choice(std::vector<ListingChoice>& out, std::string_view key, std::string_view label) {
  if (key.empty()) return;
  for (const auto& c : out)
    if (c.key == key) return;
  out.push_back({std::string(key), std::string(label)});
}

std::string space_choice_label(const records::SpaceSummary& space) {
  return space.kind == records::SpaceKind::Brain ? std::string("Documents") : space.name;
}

std::optional<records::IconAppearance> find_workspace_icon(
    const std::unordered_map<std::string, records::IconAppearance>& icons, const std::string& workspace_id) {
  const auto it = icons.find(workspace_id);
  if (it == icons.end()) return std::nullopt;
  return it->second;
}

wording::RequestWording wording_for_request(std::string_view url) {
  const bool gitlab = state::is_gitlab_url(url);
  return wording::request_wording_of_forges(!gitlab, gitlab);
}

// A row without a place reads from one shared empty place, so callers need no null check and never
// hold a reference to a temporary.
const PullRowPlace& PullRow::where() const {
  static const PullRowPlace kNowhere;
  return place ? *place : kNowhere;
}

const records::PullRequestSummary& PullRow::record() const {
  static const records::PullRequestSummary kNone;
  return request ? *request : kNone;
}

std::string PullRow::repository_detail() const {
  // The sign follows the request's own address: a group's forge may be missing while its
  // requests live on GitLab.
  return std::string(wording_for_request(url()).number_sign) + std::to_string(number);
}

// Compares contents, not the request and place pointers, so rows built from two copies of the same
// data are equal. The numbers come first, which often spares the text comparisons.
bool PullRow::operator==(const PullRow& o) const {
  return number == o.number && status == o.status && with_workspace == o.with_workspace && title() == o.title() &&
         branch() == o.branch() && author() == o.author() && url() == o.url() && avatar_url() == o.avatar_url() &&
         updated_at == o.updated_at && where() == o.where() && facts == o.facts;
}

PullRow build_pull_request_row(const records::PullRequestSummary& pr, std::shared_ptr<const PullRowPlace> place,
                               bool with_workspace) {
  PullRow row;
  row.number = pr.number;
  row.status = status_byte(pr.status);
  row.request = &pr;
  row.updated_at = pr.updated_at;
  row.with_workspace = with_workspace;
  row.place = std::move(place);
  // Must follow the place set above, since the row's repository and space id are read back from it
  // for the search text and the filter.
  row.facts = pull_filter_key(pr, row.repository(), row.space_id());
  return row;
}

// Columns are numbered as shown. Without the workspace column, numbers from 2 up move by one: 2
// becomes 3 (repository), 5 becomes 6 (updated) and 6 becomes 7, which is Empty. Padding turns 42
// into "00000042", before "00000107"; unpadded, "107" would precede "42" as plain text.
CellValue pull_sort_value(const PullRow& row, std::size_t column) {
  // Status, Title, (Workspace), Repository, Branch, Author, Updated. While every workspace's
  // requests are listed, a request of a workspace not known by name still fills its column.
  if (!row.with_workspace && column >= 2) ++column;
  switch (column) {
    case 0: return Number{static_cast<double>(row.status)};
    case 1: return text_cell(std::string(row.title()));
    case 2: return text_cell(std::string(row.workspace().value_or("")));
    // The number zero-padded, so that a sort by this column orders by space, then by number.
    case 3: return text_cell(fmt::format("{} {:08}", row.repository(), row.number));
    case 4: return text_cell(std::string(row.branch()));
    case 5: return text_cell(std::string(row.author().value_or("")));
    case 6: return Number{static_cast<double>(row.updated_at)};
    default: return Empty{};
  }
}

std::vector<CellValue> pull_sort_values(const PullRow& row) {
  std::vector<CellValue> out;
  const std::size_t columns = row.with_workspace ? 7 : 6;
  out.reserve(columns);
  for (std::size_t column = 0; column < columns; ++column) out.push_back(pull_sort_value(row, column));
  return out;
}

namespace {
// The place the rows of `group` share: its top space, that space's label ("Repository" when it is
// not listed) and, while every workspace is shown, its workspace.
std::shared_ptr<const PullRowPlace> group_place(const records::PullRequestGroup& group, const PullRowPlaces& places) {
  // A space with no entry in `top_of` counts as its own top, so nested spaces resolve to one id
  // and the rest keep theirs.
  const auto top = places.top_of.find(group.space_id);
  const std::string& space_id = top == places.top_of.end() ? group.space_id : top->second;
  const auto label = places.label_of.find(space_id);
  auto place = std::make_shared<PullRowPlace>();
  place->space_id = space_id;
  place->repository = label == places.label_of.end() ? std::string("Repository") : label->second;
  if (places.workspace_names)
    if (const auto ws = places.workspace_of.find(space_id); ws != places.workspace_of.end())
      if (const auto name = places.workspace_names->find(ws->second); name != places.workspace_names->end()) {
        place->workspace_id = ws->second;
        place->workspace = name->second;
        place->workspace_icon = find_workspace_icon(places.workspace_icons, ws->second);
      }
  return place;
}
}  // namespace

// Resumable: `walk` holds the position, so the groups must not change between calls. Groups of 2,
// 0 and 1 requests give rows from groups 0, 0 and 2, then none, and none again on each later call.
std::optional<PullRow> next_pull_request_row(PullRowWalk& walk) {
  const auto& groups = *walk.groups;
  while (walk.group < groups.size()) {
    const auto& group = groups[walk.group];
    if (walk.index >= group.pull_requests.size()) {
      // These three change together. A place kept from the previous group would give the next
      // group's rows the wrong space and repository.
      ++walk.group;
      walk.index = 0;
      walk.place.reset();
      continue;
    }
    if (!walk.place) walk.place = group_place(group, *walk.places);
    return build_pull_request_row(group.pull_requests[walk.index++], walk.place, walk.with_workspace);
  }
  return std::nullopt;
}

std::vector<PullRow> ListingPage::collect_pull_rows(const std::vector<records::PullRequestGroup>& groups,
                                                   const PullRowPlaces& places, bool with_workspace) {
  // Tens of thousands of rows: each list sized once, to what it holds.
  std::vector<PullRow> rows;
  std::size_t total = 0;
  for (const auto& group : groups) total += group.pull_requests.size();
  rows.reserve(total);
  PullRowWalk walk{&groups, &places, with_workspace};
  while (auto row = next_pull_request_row(walk)) rows.push_back(std::move(*row));
  sort_pull_rows_newest_first(rows);
  return rows;
}

// Stable, so requests updated at the same time keep their group order.
void ListingPage::sort_pull_rows_newest_first(std::vector<PullRow>& rows) {
  std::ranges::stable_sort(rows, is_pull_row_newer);
}

// Strictly greater: a sort needs two rows with equal times to be neither before the other, which
// >= would break.
bool ListingPage::is_pull_row_newer(const PullRow& a, const PullRow& b) { return a.updated_at > b.updated_at; }

std::vector<std::string> ListingPage::collect_refresh_errors(std::span<const records::PullRequestGroup> groups) {
  std::vector<std::string> out;
  for (const auto& g : groups)
    if (g.error) out.push_back(*g.error);
  return out;
}

std::vector<ListingChoice> pull_space_choices(const std::vector<PullRow>& rows) {
  std::vector<ListingChoice> out;
  std::unordered_set<std::string> seen;
  for (const auto& r : rows)
    if (!r.space_id().empty() && seen.insert(r.space_id()).second) out.push_back({r.space_id(), r.repository()});
  sort_pairs_by_label_nocase(out);
  return out;
}

// The name is both key and label. Keys are compared exactly, so "Ana" and "ana" are two choices,
// which the sort then puts next to each other.
std::vector<ListingChoice> collect_text_choices(const std::vector<PullRow>& rows) {
  std::vector<ListingChoice> out;
  for (const auto& r : rows)
    if (const auto author = r.author()) add_choice(out, *author, *author);
  sort_pairs_by_label_nocase(out);
  return out;
}

// A stored space or author that is not among the choices is left out of the result, since it would
// otherwise go on hiding rows. `stored` itself stays as it is, so the setting takes effect again
// once the choice returns.
PullFilterState pull_filter_state(const state::PullFilter& stored, const std::vector<ListingChoice>& spaces,
                                  const std::vector<ListingChoice>& authors, bool mine_available) {
  PullFilterState f;
  f.query = stored.query;
  f.state = stored.state;
  f.with_agents = stored.with_agents;
  if (offered(stored.space_id, spaces)) f.space_id = stored.space_id;
  if (offered(stored.author, authors)) f.author = stored.author;
  f.mine = stored.mine && mine_available;
  return f;
}

bool pull_filter_active(const PullFilterState& f) {
  return !query_words(f.query).empty() || read_pull_state_filter(f) || f.space_id || f.author ||
         f.mine || f.with_agents;
}

std::vector<std::string> query_words(std::string_view query) {
  return ::strings::split_into_strings(::strings::lower_full(query));
}

// All values are made before any address is taken, since a growing vector moves its elements.
// Returning the result keeps the pointers good, as a moved vector keeps its storage; a copy would
// still point into the original.
PullSortCells pull_sort_cells(const std::vector<PullRow>& rows, std::size_t sort_column) {
  PullSortCells out;
  out.values.reserve(rows.size());
  for (const auto& row : rows) out.values.push_back(pull_sort_value(row, sort_column));
  out.cells.reserve(rows.size());
  for (const auto& cell : out.values) out.cells.push_back(&cell);
  return out;
}

// `order` holds indexes into `rows`, and the kept ones stay in its sequence: order 2, 0, 1 with
// row 0 not matching gives 2, 1.
std::vector<std::size_t> keep_matching_pull_rows(const std::vector<PullRow>& rows, const PullFilterState& f,
                                                 std::span<const std::size_t> order) {
  const auto words = query_words(f.query);
  std::vector<std::size_t> kept;
  kept.reserve(order.size());
  // The effective filter holds "mine" only while the choice is offered.
  for (std::size_t i : order)
    if (f.matches(words, rows[i].facts, /*mine_offered=*/true)) kept.push_back(i);
  return kept;
}

std::vector<std::size_t> order_pull_rows(const std::vector<PullRow>& rows, const PullFilterState& f,
                                         std::size_t sort_column, std::uint8_t sort_direction) {
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Direction 2 keeps the rows as given; 1 is ascending and any other value descending. Only one
  // column's cells are made, but for all rows, as the filter runs afterwards.
  if (sort_direction != 2) {
    const auto sort = pull_sort_cells(rows, sort_column);
    order = ListingPage::order_rows_by_column(
        sort.cells, {sort_column, sort_direction == 1 ? views::order::listing::SortDirection::Ascending
                                                      : views::order::listing::SortDirection::Descending});
  }
  return keep_matching_pull_rows(rows, f, order);
}

}  // namespace views::pages::listing

namespace views::pages::listing {

void ListingPage::collect_missing_avatar_urls(std::span<const records::PullRequestSummary> loose,
                                              std::span<const records::PullRequestGroup> groups,
                                              std::span<const records::PullRequestSummary> more_loose,
                                              const PullAvatars& avatars, std::unordered_set<std::string>& urls) {
  // A request without an avatar address adds nothing, and what `urls` held before the call stays
  // in it.
  auto add = [&](const records::PullRequestSummary& pr) {
    if (pr.author_avatar_url) ::strings::insert_unless_excluded(avatars, urls, *pr.author_avatar_url);
  };
  for (const auto& pr : loose) add(pr);
  for (const auto& group : groups)
    for (const auto& pr : group.pull_requests) add(pr);
  for (const auto& pr : more_loose) add(pr);
}

}  // namespace views::pages::listing
