/*
 * Answers the questions a view chooser and its menus ask of the stored issue views: which views
 * exist, which one is current, what state it shows and what its options are called. A view's state
 * is looked up in layers, working state first, then the saved view's own, then the standard one.
 * The functions take their input as const and return new values, except append_saved_views, which
 * extends the list it is given.
 */
#include "state/issue_view/issue_view_model.hpp"

#include <algorithm>

namespace state::issue_view {

namespace {

IssueFilterRule rule(IssueFilterField field, std::vector<std::string> values, bool negated = false) {
  return IssueFilterRule{std::move(values), negated, field};
}

}  // namespace

// The ids and their order match builtin_view_ids, and the first entry is the fallback of
// resolve_current_view. The rules for Unreviewed and Agent carry no values; the field alone makes
// the rule.
std::vector<IssueView> builtin_views() {
  return {
      {"active", "Active", {rule(IssueFilterField::Status, {"todo", "in_progress", "in_review"})}, true},
      {"backlog", "Backlog", {rule(IssueFilterField::Status, {"backlog"})}, true},
      {"all", "All", {}, true},
      {"review", "Not reviewed",
       {rule(IssueFilterField::Unreviewed, {}), rule(IssueFilterField::Status, {"done", "canceled"}, true)}, true},
      {"agents", "With agents", {rule(IssueFilterField::Agent, {})}, true},
  };
}

void append_saved_views(const std::vector<SavedIssueView>& saved, std::vector<IssueView>& out) {
  out.reserve(out.size() + saved.size());
  // A saved view gets no fixed rules here, because its filters are part of its state.
  for (const auto& s : saved) out.push_back(IssueView{s.id, s.name, {}, false});
}

std::vector<IssueView> list_views(const IssueViews& views) {
  auto out = builtin_views();
  append_saved_views(views.saved, out);
  return out;
}

// An unknown id, such as that of a removed view, gives "active". The list is never empty, as the
// built-in views come first, so front() is valid.
IssueView resolve_current_view(const IssueViews& views, std::string_view view_id) {
  auto all = list_views(views);
  for (auto& v : all)
    if (v.id == view_id) return std::move(v);
  return std::move(all.front());
}

// Built-in and unknown ids both end at the standard state.
IssueViewState base_state_of(const IssueViews& views, std::string_view view_id) {
  for (const auto& s : views.saved)
    if (s.id == view_id) return s.state;
  return IssueViewState::standard_default();
}

IssueViewState IssueViews::state_of(std::string_view view_id) const {
  if (auto it = states.find(std::string(view_id)); it != states.end()) return it->second;
  return base_state_of(*this, view_id);
}

bool has_working_state(const IssueViews& views, std::string_view view_id) {
  return views.states.contains(std::string(view_id));
}

// Not the same as has_working_state: a working state changed back to equal its base still exists
// but does not differ.
bool differs_from_base(const IssueViews& views, std::string_view view_id) {
  auto it = views.states.find(std::string(view_id));
  if (it == views.states.end()) return false;
  return it->second != base_state_of(views, view_id);
}

// With rules {A, B}, index 1 and no rule gives {A}; index 2 and a rule C gives {A, B, C}. Removing
// past the end changes nothing.
std::vector<IssueFilterRule> with_rule_at(const std::vector<IssueFilterRule>& rules, std::size_t index,
                                          std::optional<IssueFilterRule> rule) {
  auto out = rules;
  if (!rule) {
    if (index < out.size()) out.erase(out.begin() + static_cast<std::ptrdiff_t>(index));
    return out;
  }
  if (index < out.size()) out[index] = std::move(*rule);
  else out.push_back(std::move(*rule));
  return out;
}

// A new value goes to the end, so values keep the order in which they were turned on.
IssueFilterRule toggle_rule_value(const IssueFilterRule& rule, const std::string& value) {
  IssueFilterRule out = rule;
  if (auto it = std::ranges::find(out.values, value); it != out.values.end()) out.values.erase(it);
  else out.values.push_back(value);
  return out;
}

// The labels follow the enumerator order, as do the tables below.
std::string_view ordering_label(IssueOrdering ordering) {
  static constexpr std::string_view k[] = {"Priority", "Last updated", "Created", "Title", "ID", "Manual"};
  return k[static_cast<std::size_t>(ordering)];
}

std::string_view direction_label(SortDirection direction) {
  return direction == SortDirection::Ascending ? "Ascending" : "Descending";
}

std::string_view grouping_label(IssueGrouping grouping) {
  static constexpr std::string_view k[] = {"Status", "Priority", "Label", "Parent issue", "Space", "Workspace",
                                           "No grouping"};
  return k[static_cast<std::size_t>(grouping)];
}

std::string_view property_label(IssueProperty property, std::string_view request_noun) {
  static constexpr std::string_view k[] = {"Priority", "ID",        "Status",   "Labels",  "Agent",  "Branch",
                                           "",         "Workspace", "Due date", "Created", "Updated"};
  // The caller supplies this label, so its text must outlive the returned view. The table keeps a
  // slot at index 6 so that the later labels stay aligned with their enumerators.
  if (property == IssueProperty::Pr) return request_noun;
  return k[static_cast<std::size_t>(property)];
}

}  // namespace state::issue_view
