#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "records/issues.hpp"
#include "state/issue_view/issue_view.hpp"

// The status or priority of an exact word ("in_progress", "high"); nothing for any other text.
namespace records::issue_status {
std::optional<IssueStatus> parse(std::string_view word);
}
namespace records::issue_priority {
std::optional<IssuePriority> parse(std::string_view word);
}

// What the issues page hands the issue view's rules (below): the search's words, the listed
// issues by id, the page's key lists, and the grouped rows the list and the board draw.
namespace views::pages::issues {

using records::IssueEntry;
using state::issue_view::IssueFilterRule;
using state::issue_view::IssueGrouping;
using state::issue_view::IssueViewState;

inline constexpr std::int64_t kDayMs = 86'400'000;
inline constexpr std::int64_t kWeekMs = 604'800'000;
inline constexpr std::int64_t kMonthMs = 2'592'000'000;
inline constexpr std::int64_t kQuarterMs = 7'862'400'000;

// A choice of the two date filters: its word and its label (the menu shows it with "clock").
struct DatePeriodOption {
  std::string key;
  std::string label;
  bool operator==(const DatePeriodOption&) const = default;
};
// One option per period code, in order: 0 "day" "Past day", 1 "week" "Past week", 2 "month"
// "Past month", 3 "quarter" "Past 3 months"; any other code gives none.
std::vector<DatePeriodOption> date_period_options(std::span<const std::uint8_t> codes);

std::string_view status_word(records::IssueStatus status);
std::string_view priority_word(records::IssuePriority priority);


// What an issue of the list is searched and filtered with: the typed query, the ids the host's
// issue search found (none while it has not answered) and the rules, read at `now_ms`.
struct IssueSearch {
  std::string_view query;
  const std::unordered_set<std::string>* hits = nullptr;
  std::span<const IssueFilterRule> rules;
  std::int64_t now_ms = 0;
};
// The page's issues that pass the search and the view's fixed rules (`IssuesPage::issue_passes`),
// in list order.
std::vector<const IssueEntry*> select_searched_issues(std::span<const IssueEntry> issues, const IssueSearch& search);
// Those that also pass the view's own rules at `now_ms`, in their order.
std::vector<const IssueEntry*> select_view_issues(const std::vector<const IssueEntry*>& issues,
                                                 std::span<const IssueFilterRule> filters, std::int64_t now_ms);

using IssuesById = std::unordered_map<std::string_view, const IssueEntry*>;

struct IssueRow {
  std::string key;  // "<parent key>/<issue id>"
  const IssueEntry* issue = nullptr;
  std::uint32_t depth = 0;
  std::uint32_t sub_issue_count = 0;
  bool sub_issues_shown = false;
};
struct IssueGroup {
  std::string id;   // "<grouping word>:<key>"
  std::string key;
  std::vector<IssueRow> rows;
  std::size_t count = 0;
};
struct GroupedIssues {
  std::vector<IssueGroup> groups;
  // Issues that pass the search and the fixed rules but not the state's own rules.
  std::size_t hidden = 0;
  // What the groups' keys are of: their headings are drawn by it, not by the page's grouping of
  // the moment, which may already be another while these rows are still shown.
  IssueGrouping grouping = IssueGrouping::None;
};
struct GroupKeyLists {
  std::vector<std::string> label_ids;
  std::vector<std::string> space_ids;
  std::vector<std::string> workspace_ids;
  bool operator==(const GroupKeyLists&) const = default;
};
struct GroupInputs {
  std::span<const IssueEntry> issues;
  std::span<const IssueFilterRule> fixed;
  const IssueViewState* state = nullptr;
  std::string_view search_text;
  const std::unordered_set<std::string>* search_hits = nullptr;
  const GroupKeyLists* key_lists = nullptr;
  const std::unordered_set<std::string>* expanded = nullptr;
  std::int64_t now_ms = 0;
};
// True when a rule's outcome depends on the time it is asked at (the created and updated periods).
bool rules_read_clock(std::span<const IssueFilterRule> rules);


// The group key of a row key: after the first ":" up to the first "/".
std::string group_key_of_row(std::string_view row_key);

// Where a card dropped before `before_id` stands in its column (ordered by position, the dragged
// issue left out): between its neighbours, one before the first, one after the last, or 0.
double place_in_column(const std::vector<const IssueEntry*>& column, const std::optional<std::string>& before_id);

}  // namespace views::pages::issues

// The issue view's rules over issues: which issues pass a view's rules and the search, which
// sub-issues are shown under their parent, and the grouped rows the list and the board draw.
namespace state::issue_view {

// The distinct space ids of the issue's space links and of its branch and pull request links.
std::vector<std::string> issue_space_ids(const std::vector<records::IssueLink>& links);
// True when the issue passes every rule at `now_ms`.
bool match_issue_filters(const records::IssueEntry& issue, std::span<const IssueFilterRule> rules,
                         std::int64_t now_ms);

// True when the issue is drawn under its parent rather than as a row of its own: sub-issues are
// folded into their parents, the parent is listed, and no loop of parents runs through it.
bool is_nested_sub_issue(const IssueViewState& state, const views::pages::issues::IssuesById& listed,
                         const records::IssueEntry& issue);

views::pages::issues::GroupedIssues group_issues(const views::pages::issues::GroupInputs& in);

}  // namespace state::issue_view
