#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "json/value.hpp"
#include "records/issues.hpp"
#include "records/pulls.hpp"
#include "records/saved_page.hpp"
#include "state/issue_view/issue_view.hpp"
#include "state/issue_view/issue_view_model.hpp"
#include "views/menu/entries.hpp"

// The issue view's order of issues and of groups.
namespace state::issue_view {
// The ordering's key (reversed alone when descending), then the later update (not for manual),
// the manual position, the later creation, the id bytewise: a total order apart from equal ids.
std::weak_ordering compare_issues(const records::IssueEntry& a, const records::IssueEntry& b, IssueOrdering ordering,
                                  SortDirection direction);
}  // namespace state::issue_view

// The issue views' orders: issues by the view's ordering, the groups of a grouping with the empty
// groups the view asks for, labels and workspaces by name, a board column by manual position, the
// timeline, the view-options menus and the lists the pages and pickers keep.
namespace views::order::issues {

using records::IssueEntry;
using state::issue_view::IssueFilterField;
using state::issue_view::IssueFilterRule;
using state::issue_view::IssueGrouping;
using state::issue_view::IssueOrdering;
using state::issue_view::SortDirection;
using IssueRefs = std::vector<const IssueEntry*>;

// Priority by urgency: none 0, low 1, medium 2, high 3, urgent 4.
std::uint8_t priority_rank(records::IssuePriority priority);

struct IssueOrder {
  IssueOrdering ordering = IssueOrdering::Priority;
  SortDirection direction = SortDirection::Descending;
  bool operator()(const IssueEntry* a, const IssueEntry* b) const {
    return state::issue_view::compare_issues(*a, *b, ordering, direction) < 0;
  }
};

struct IssueGroup {
  std::string key;  // a status or priority word, a label, parent, space or workspace id, "none", or "" ungrouped
  IssueRefs issues;
};

// What fixes the group order, rebuilt by the page: labels by name, the page's spaces, the
// workspaces by name (all-workspace pages only).
struct IssueGroupContext {
  std::vector<std::string> label_ids;
  std::vector<std::string> space_ids;
  std::vector<std::string> workspace_ids;
};


// The keys one issue stands under.
std::vector<std::string> group_keys(const IssueEntry& issue, IssueGrouping grouping);

// ---- Labels and workspaces ----
using WorkspaceName = std::pair<std::string, std::string>;  // (id, name)



struct FilterOption {
  std::string value;
  std::string label;
  std::string icon;
  bool operator==(const FilterOption&) const = default;
};

// ---- The issue page ----

inline constexpr std::size_t kParentCandidates = 30;
// The issue and every issue below it.
std::unordered_set<std::string> collect_excluded_ids(std::span<const IssueEntry> issues, const IssueEntry& issue);

// ---- Open groups, label menu entries, nested sub-issue rows, view properties ----

// The key under which the page remembers a group: "issues.<view>.<group>".
std::string group_open_key(std::string_view view_id, std::string_view group_key);


// A row of the issues list with its sub-issues folded in: "<prefix>/<id>" keys, so a sub-issue's
// key names its whole path ("status:todo/A/A1").
struct IssueTreeRow {
  std::string key;
  const IssueEntry* issue = nullptr;
  std::uint32_t depth = 0;
  std::uint32_t sub_issue_count = 0;
  bool expanded = false;
};
struct IssueGroupRecord {
  std::string id;   // "<grouping word>:<group key>"
  std::string key;
  std::vector<IssueTreeRow> rows;
  std::size_t issue_count = 0;
};
using SubIssueMap = std::map<std::string, IssueRefs>;
}  // namespace views::order::issues

// The issues page's tree rows: they belong to the page, over the order's records.
namespace views::issues {
// Appends the issue's row and, when it has sub-issues and is expanded, theirs one level deeper.
void flatten_issue_tree(const order::issues::IssueEntry& issue, const std::string& prefix, std::uint32_t depth,
                        const order::issues::SubIssueMap& subs, const std::unordered_set<std::string>& expanded,
                        std::vector<order::issues::IssueTreeRow>& rows);
}  // namespace views::issues

namespace state::issue_view {
// The issues in the view's order (`compare_issues`).
void sort_issues(views::order::issues::IssueRefs& issues, IssueOrdering ordering, SortDirection direction);
// The rules of the view on the grouping's property (status, priority, label or space) with values.
std::vector<const IssueFilterRule*> select_rules_on_group_property(std::span<const IssueFilterRule> rules,
                                                                    IssueGrouping grouping);
void sort_issue_groups(std::vector<views::order::issues::IssueGroup>& groups, std::span<const std::string> order_list,
                       bool none_last);
// The groups of the (already ordered) issues: each key's group made when its first issue comes,
// the empty groups the view shows added, then the groups in their order.
std::vector<views::order::issues::IssueGroup> build_issue_groups(const views::order::issues::IssueRefs& issues,
                                                                 IssueGrouping grouping, bool show_empty_groups,
                                                                 std::span<const IssueFilterRule> rules,
                                                                 const views::order::issues::IssueGroupContext& context);
// Listed keys in list order, the others after them, and "none" last of all when `none_last`.
bool group_sorts_before(std::string_view a, std::string_view b, bool none_last, std::span<const std::string> order_list);
// The keys of a grouping in its own order (the statuses, the priorities, the page's labels, spaces
// or workspaces; none for parent and no grouping): groups rank by it.
std::vector<std::string> empty_group_keys(IssueGrouping grouping,
                                          const views::order::issues::IssueGroupContext& context);
// The groups as the list and the board draw them: "<grouping word>:<key>", each group's issues
// with their expanded sub-issues, and how many issues the group itself holds.
std::vector<views::order::issues::IssueGroupRecord> build_issue_groups(
    const std::vector<views::order::issues::IssueGroup>& groups, IssueGrouping grouping,
    const views::order::issues::SubIssueMap& subs, const std::unordered_set<std::string>& expanded);
}  // namespace state::issue_view

namespace state::issues {
// Issues of its workspace, neither excluded nor done or canceled, at most `limit`, in list order.
views::order::issues::IssueRefs select_parent_candidates(std::span<const records::IssueEntry> issues,
                                                         const records::IssueEntry& issue,
                                                         const std::unordered_set<std::string>& excluded,
                                                         std::size_t limit = views::order::issues::kParentCandidates);
}  // namespace state::issues

namespace views::pages::issue {
// The pull requests an issue links, one at a time: the next entry of the set, repository by
// repository and in order, that has no error and whose (space, number) pair is not in `taken`;
// its pair goes into `taken`. None once every entry was taken or skipped.
const records::PullRequestSetEntry* find_next_linked_pull_request(const records::PullRequestSet& set,
                                                                  std::set<std::pair<std::string, std::uint32_t>>& taken);
}  // namespace views::pages::issue
