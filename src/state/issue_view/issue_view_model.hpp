#pragma once

// The list of issue views a page offers (the five built-in views, then the workspace's saved
// ones), the state each is shown with, and the small edits of filter rules the page makes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/issue_view/issue_view.hpp"

namespace state::issue_view {

// One entry of the page's list of views: a built-in view carries its fixed rules; a saved view
// carries none (its rules are part of its state).
struct IssueView {
  std::string id;
  std::string name;
  std::vector<IssueFilterRule> filters;
  bool built_in = false;
  bool operator==(const IssueView&) const = default;
};

// "active", "backlog", "all", "review", "agents", freshly made.
std::vector<IssueView> builtin_views();
// The built-in views followed by the saved ones, in saved order.
std::vector<IssueView> list_views(const IssueViews& views);
// Appends one view per saved view, in order: its id and name, no rules of its own (its filters
// live in its stored state), not built in.
void append_saved_views(const std::vector<SavedIssueView>& saved, std::vector<IssueView>& out);
// The view whose id equals `view_id` byte for byte, else the first ("active").
IssueView resolve_current_view(const IssueViews& views, std::string_view view_id);
// The state a view has without its working state.
IssueViewState base_state_of(const IssueViews& views, std::string_view view_id);
// True when the view has a working state that differs from its base state.
bool differs_from_base(const IssueViews& views, std::string_view view_id);
bool has_working_state(const IssueViews& views, std::string_view view_id);

// A copy of `rules` with the rule at `index` replaced (appended when `index` is at or past the
// end); with no rule, the one at `index` removed (nothing when past the end).
std::vector<IssueFilterRule> with_rule_at(const std::vector<IssueFilterRule>& rules, std::size_t index,
                                          std::optional<IssueFilterRule> rule);
// The rule with its first value equal to `value` removed, or `value` appended.
IssueFilterRule toggle_rule_value(const IssueFilterRule& rule, const std::string& value);

// The menu labels of the view options.
std::string_view ordering_label(IssueOrdering ordering);
std::string_view direction_label(SortDirection direction);
std::string_view grouping_label(IssueGrouping grouping);
// The property's label; `request_noun` names the pull request property ("Pull request").
std::string_view property_label(IssueProperty property, std::string_view request_noun);

}  // namespace state::issue_view
