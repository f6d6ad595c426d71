#pragma once

// The issue views of a workspace as the per-host session file keeps them: the saved views and
// the working state of each view, with the reading that validates, limits and upgrades what it
// finds, and the writing of the current form.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/error.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace state::issue_view {

enum class IssueFilterField : std::uint8_t {
  Status, Priority, Label, Parent, Space, Creator, Pr, Agent, Unreviewed, Created, Updated
};
enum class IssueOrdering : std::uint8_t { Priority, Updated, Created, Title, Id, Manual };
enum class SortDirection : std::uint8_t { Ascending, Descending };
enum class IssueGrouping : std::uint8_t { Status, Priority, Label, Parent, Space, Workspace, None };
enum class IssueLayout : std::uint8_t { List, Board };
// The canonical order of properties is the order of the enumerators.
enum class IssueProperty : std::uint8_t {
  Priority, Id, Status, Labels, Agent, Branch, Pr, Workspace, Due, Created, Updated
};

std::string_view word_of(IssueFilterField field);
std::string_view word_of(IssueOrdering ordering);
std::string_view word_of(SortDirection direction);
std::string_view word_of(IssueGrouping grouping);
std::string_view word_of(IssueLayout layout);
std::string_view word_of(IssueProperty property);
// The direction chosen when the user picks an ordering.
SortDirection default_direction(IssueOrdering ordering);

struct IssueFilterRule {
  std::vector<std::string> values;
  bool negated = false;
  IssueFilterField field = IssueFilterField::Status;
  bool operator==(const IssueFilterRule&) const = default;
  // The texts among `items` that are not empty and have at most 200 characters, the first
  // `limit` of them; other items are skipped.
  static std::vector<std::string> read_values(const json::Array& items, std::size_t limit = 200);
};

struct IssueViewState {
  std::vector<IssueProperty> properties;  // canonical order, each at most once
  std::vector<IssueFilterRule> filters;
  IssueLayout layout = IssueLayout::List;
  SortDirection direction = SortDirection::Descending;
  bool show_sub_issues = true;
  bool show_empty_groups = false;
  IssueOrdering ordering = IssueOrdering::Priority;
  IssueGrouping grouping = IssueGrouping::Status;

  // Properties priority, id, status, labels, branch, pr, workspace, due and created; no
  // filters; list, priority descending, grouped by status; sub-issues shown, empty groups not.
  static IssueViewState standard_default();
  bool operator==(const IssueViewState&) const = default;
};

struct SavedIssueView {
  std::string id;
  std::string name;
  IssueViewState state;
  bool operator==(const SavedIssueView&) const = default;
};

struct IssueViews {
  std::vector<SavedIssueView> saved;
  std::map<std::string, IssueViewState> states;  // by view id, ascending
  // A view's working state, else a saved view's own state, else the default state (a built-in
  // view's fixed rules stay with the view, not in its state).
  IssueViewState state_of(std::string_view view_id) const;
  bool operator==(const IssueViews&) const = default;
};

// The ids of the five built-in views, in their order: active, backlog, all, review, agents.
const std::vector<std::string_view>& builtin_view_ids();
bool is_builtin_view_id(std::string_view id);

// White-space runs made one blank, cut to 60 characters, trimmed; nothing when empty.
std::optional<std::string> normalize_view_name(std::string_view name);

// Removes, in place and in order, the values that are not valid for the field.
void retain_valid_filter_values(std::vector<std::string>& values, IssueFilterField field);
// A rule from its stored object, or nothing when it names no field.
std::optional<IssueFilterRule> read_filter_rule(const json::Value& value);
// The rules among the first 20 elements.
std::vector<IssueFilterRule> read_filter_rules(const json::Array& values);
// The properties a view shows, turned on one more: every code that is on, in code order, once.
std::vector<IssueProperty> add_property_in_order(std::span<const IssueProperty> selection,
                                                 IssueProperty property);
// The properties a stored "properties" array names (exact words), in code order, each once.
std::vector<IssueProperty> read_property_list(const json::Array& values);
// Each member read on its own over `base`; a missing, mistyped or unknown member keeps the
// base's value.
IssueViewState read_view_state(const json::Value& value, const IssueViewState& base);

// One workspace's stored value, already parsed (the session file's reader hands each one over):
// never fails (a value that is no object gives nothing).
IssueViews read_issue_views(const json::Value& value);
// The same from JSON text; only malformed text fails.
json::Result<IssueViews> read_issue_views(std::string_view text);

// One view state at the writer's current depth: "layout", "grouping", "ordering", "direction",
// "showSubIssues", "showEmptyGroups", "properties" and "filters", in that order.
void write_view_state(json::Writer& w, const IssueViewState& state);
// One workspace's value: "version" 2, "saved" and "states".
void write_issue_views(json::Writer& w, const IssueViews& views);
// The session file's member "issue_views": an object of workspace keys.
void write_issue_views_member(json::Writer& w, std::string_view key,
                              const std::map<std::string, IssueViews>& by_workspace);

}  // namespace state::issue_view
