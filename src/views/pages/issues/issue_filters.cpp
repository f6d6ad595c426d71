/*
 * Decides which issues the list and the board show, and in which groups and rows. group_issues
 * runs the stages in order: search with the fixed rules, the view's own rules, sorting, splitting
 * sub-issues from top rows, then grouping. Both filter stages reach rule_passes through
 * match_issue_filters. The stages hand on pointers into the caller's issues, which must outlive
 * the result. The word tables serve both writing and parsing of statuses and priorities, so the
 * two directions agree.
 */
#include "views/pages/issues/issue_filters.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "state/fuzzy.hpp"
#include "views/issues/issues_order.hpp"
#include "views/pages/issues/issues_page.hpp"

namespace views::pages::issues {

std::vector<DatePeriodOption> date_period_options(std::span<const std::uint8_t> codes) {
  // The two arrays run in parallel by code, and each key must be a word that period_of knows, or
  // the filter built from it would let every issue through.
  static constexpr std::string_view kKeys[] = {"day", "week", "month", "quarter"};
  static constexpr std::string_view kLabels[] = {"Past day", "Past week", "Past month", "Past 3 months"};
  std::vector<DatePeriodOption> out;
  out.reserve(codes.size());
  for (const auto code : codes)
    if (code < std::size(kKeys)) out.push_back({std::string(kKeys[code]), std::string(kLabels[code])});
  return out;
}

namespace ord = views::order::issues;
using state::issue_view::IssueFilterField;

namespace {

// The order must follow the enum's values: status_word and priority_word index these tables by
// value, and the parse functions turn an index back into a value. Inserting a word in the middle
// would shift every later one.
constexpr std::string_view kStatusWords[] = {"backlog", "todo", "in_progress", "in_review", "done", "canceled"};
constexpr std::string_view kPriorityWords[] = {"none", "urgent", "high", "medium", "low"};

bool has_value(const IssueFilterRule& rule, std::string_view value) {
  return std::ranges::any_of(rule.values, [&](const std::string& v) { return v == value; });
}

bool created_by_agent(const IssueEntry& issue) { return issue.created_by.starts_with("agent:"); }

template <typename Link>
bool has_link(const IssueEntry& issue) {
  return std::ranges::any_of(issue.links, [](const records::IssueLink& l) { return std::holds_alternative<Link>(l); });
}

std::optional<std::int64_t> period_of(std::string_view word) {
  if (word == "day") return kDayMs;
  if (word == "week") return kWeekMs;
  if (word == "month") return kMonthMs;
  if (word == "quarter") return kQuarterMs;
  return std::nullopt;
}

// These three fields ask a yes or no question, so a rule on them counts even with no values.
bool takes_values(IssueFilterField field) {
  return field != IssueFilterField::Pr && field != IssueFilterField::Agent && field != IssueFilterField::Unreviewed;
}

// Whether the rule passes; the period fields pass outright on a word that is no period.
bool rule_passes(const IssueEntry& issue, const IssueFilterRule& rule, std::int64_t now_ms) {
  // Returns before the negation at the end, so a rule with nothing chosen yet passes whether
  // negated or not. It also guarantees that `values.front()` below has something to read.
  if (takes_values(rule.field) && rule.values.empty()) return true;
  bool match = false;
  switch (rule.field) {
    case IssueFilterField::Status: match = has_value(rule, status_word(issue.status)); break;
    case IssueFilterField::Priority: match = has_value(rule, priority_word(issue.priority)); break;
    case IssueFilterField::Label:
      // Values are alternatives, and "none" stands for an empty list: the values "none" and "a"
      // pass an issue with no labels as well as one labelled "a".
      match = std::ranges::any_of(rule.values, [&](const std::string& v) {
        if (v == "none") return issue.label_ids.empty();
        return std::ranges::find(issue.label_ids, v) != issue.label_ids.end();
      });
      break;
    case IssueFilterField::Parent:
      match = std::ranges::any_of(rule.values, [&](const std::string& v) {
        if (v == "none") return !issue.parent_id.has_value();
        return issue.parent_id && *issue.parent_id == v;
      });
      break;
    case IssueFilterField::Space: {
      // The spaces come from branch and request links too, so "none" means that no link of those
      // kinds names a space.
      const auto spaces = state::issue_view::issue_space_ids(issue.links);
      match = std::ranges::any_of(rule.values, [&](const std::string& v) {
        if (v == "none") return spaces.empty();
        return std::ranges::find(spaces, v) != spaces.end();
      });
      break;
    }
    case IssueFilterField::Creator:
      // Every word other than "agent" asks for the owner. An issue created by "system" matches
      // neither, and so passes only a negated rule.
      match = std::ranges::any_of(rule.values, [&](const std::string& v) {
        return v == "agent" ? created_by_agent(issue) : issue.created_by == "owner";
      });
      break;
    case IssueFilterField::Pr: match = has_link<records::issue_link::Pr>(issue); break;
    case IssueFilterField::Agent: match = has_link<records::issue_link::Conversation>(issue); break;
    case IssueFilterField::Unreviewed: match = created_by_agent(issue) && !issue.reviewed_at; break;
    case IssueFilterField::Created:
    case IssueFilterField::Updated: {
      // Only the first value is read. An unknown word returns at once, before the negation, so it
      // passes a negated rule as well.
      const auto period = period_of(rule.values.front());
      if (!period) return true;
      const std::int64_t at = rule.field == IssueFilterField::Created ? issue.created_at : issue.updated_at;
      // The limit is inclusive. For "day" with now at 100,000,000, an issue at 13,600,000 is
      // exactly 86,400,000 old and matches; one millisecond older does not. A time later than now
      // gives a negative age and matches.
      match = now_ms - at <= *period;
      break;
    }
  }
  return match != rule.negated;
}

// Lists the Unicode white space characters outright, so the result does not depend on the locale
// and covers such cases as the no-break and ideographic spaces.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

// Indexes without a range check, so the value must be one of the enumerators.
std::string_view status_word(records::IssueStatus status) { return kStatusWords[static_cast<std::size_t>(status)]; }
std::string_view priority_word(records::IssuePriority priority) {
  return kPriorityWords[static_cast<std::size_t>(priority)];
}

// Must name every field whose case in rule_passes uses `now_ms`; one left out would be reported as
// independent of the time.
bool rules_read_clock(std::span<const IssueFilterRule> rules) {
  return std::ranges::any_of(rules, [](const IssueFilterRule& r) {
    return r.field == IssueFilterField::Created || r.field == IssueFilterField::Updated;
  });
}

ord::IssueRefs select_searched_issues(std::span<const IssueEntry> issues, const IssueSearch& search) {
  ord::IssueRefs out;
  out.reserve(issues.size());
  for (const auto& issue : issues)
    if (IssuesPage::issue_passes(search, issue)) out.push_back(&issue);
  return out;
}

ord::IssueRefs select_view_issues(const ord::IssueRefs& issues, std::span<const IssueFilterRule> filters,
                                  std::int64_t now_ms) {
  ord::IssueRefs out;
  out.reserve(issues.size());
  for (const IssueEntry* issue : issues)
    if (state::issue_view::match_issue_filters(*issue, filters, now_ms)) out.push_back(issue);
  return out;
}

std::string group_key_of_row(std::string_view row_key) {
  const auto colon = row_key.find(':');
  if (colon == std::string_view::npos) return {};
  const auto rest = row_key.substr(colon + 1);
  return std::string(rest.substr(0, rest.find('/')));
}

// With positions 1 and 2, a drop before the first gives 0, between them 1.5, and at the end 3. A
// `before_id` that is not in the column is treated like none and goes to the end.
double place_in_column(const std::vector<const IssueEntry*>& column, const std::optional<std::string>& before_id) {
  if (before_id) {
    for (std::size_t i = 0; i < column.size(); ++i) {
      if (column[i]->id != *before_id) continue;
      if (i == 0) return column[0]->position - 1;
      return (column[i - 1]->position + column[i]->position) / 2;
    }
  }
  if (column.empty()) return 0;
  return column.back()->position + 1;
}

bool IssuesPage::issue_passes(const IssueSearch& search, const records::IssueEntry& issue) {
  std::vector<std::string> words;
  std::string word;
  // The query is folded before it is split, and the haystack below is folded by the same function,
  // so both sides compare in one form.
  for (char32_t c : core::utf8_to_u32(state::fuzzy::fold_to_ascii(search.query))) {
    if (is_white_space(c)) {
      // The exchange hands the word over and leaves it empty for the next; the check before it
      // keeps runs of spaces from making empty words.
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      core::append_utf8(word, c);
    }
  }
  // The last word has no space after it to close it, so it is added here.
  if (!word.empty()) words.push_back(std::move(word));
  // An issue among the host's hits skips the word test but not the rules below. Otherwise every
  // word must occur somewhere in identifier and title, in any order: "fix login" finds "login
  // fix". A blank query passes this step.
  if (!words.empty() && !(search.hits && search.hits->contains(issue.id))) {
    const std::string haystack = state::fuzzy::fold_to_ascii(issue.identifier + " " + issue.title);
    for (const auto& w : words)
      if (haystack.find(w) == std::string::npos) return false;
  }
  return state::issue_view::match_issue_filters(issue, search.rules, search.now_ms);
}

}  // namespace views::pages::issues

namespace state::issue_view {

namespace vpi = views::pages::issues;
namespace ord = views::order::issues;

// Ids keep the order in which they are first met, and other kinds of link add nothing.
std::vector<std::string> issue_space_ids(const std::vector<records::IssueLink>& links) {
  std::vector<std::string> out;
  auto add = [&](const std::string& id) {
    if (std::ranges::find(out, id) == out.end()) out.push_back(id);
  };
  for (const auto& link : links) {
    if (const auto* s = std::get_if<records::issue_link::Space>(&link)) add(s->id);
    else if (const auto* b = std::get_if<records::issue_link::Branch>(&link)) add(b->space_id);
    else if (const auto* p = std::get_if<records::issue_link::Pr>(&link)) add(p->space_id);
  }
  return out;
}

bool match_issue_filters(const records::IssueEntry& issue, std::span<const IssueFilterRule> rules, std::int64_t now_ms) {
  // Rules are joined by "and", while the values within one rule are alternatives; no rules at all
  // lets every issue pass.
  return std::ranges::all_of(rules, [&](const IssueFilterRule& r) { return vpi::rule_passes(issue, r, now_ms); });
}

bool is_nested_sub_issue(const IssueViewState& state, const vpi::IssuesById& listed, const records::IssueEntry& issue) {
  if (state.show_sub_issues || !issue.parent_id) return false;
  auto it = listed.find(*issue.parent_id);
  if (it == listed.end()) return false;
  // Starts with the issue itself, so a walk that leads back to it is caught. If A's parent is B
  // and B's is A, the walk visits B, returns to A, fails to insert it and answers false. Both then
  // stay rows of their own, where nesting each under the other would leave neither at the top. A
  // loop further up also answers false.
  std::unordered_set<std::string_view> met{issue.id};
  const records::IssueEntry* at = it->second;
  for (;;) {
    if (!met.insert(at->id).second) return false;  // a loop of parents
    // The walk ends well at an ancestor that has no parent or whose parent is not listed, as that
    // one can stand as a top row.
    if (!at->parent_id) return true;
    auto up = listed.find(*at->parent_id);
    if (up == listed.end()) return true;
    at = up->second;
  }
}

vpi::GroupedIssues group_issues(const vpi::GroupInputs& in) {
  vpi::GroupedIssues out;
  static const IssueViewState kDefault = IssueViewState::standard_default();
  const IssueViewState& state = in.state ? *in.state : kDefault;
  out.grouping = state.grouping;
  const ord::IssueRefs searched = vpi::select_searched_issues(in.issues, {in.search_text, in.search_hits, in.fixed, in.now_ms});
  ord::IssueRefs listed = vpi::select_view_issues(searched, state.filters, in.now_ms);
  // The second list is a subset of the first, so the difference cannot go below zero.
  out.hidden = searched.size() - listed.size();
  // Sorting comes before the split below, so the top rows and each parent's sub-issues both
  // inherit the order.
  sort_issues(listed, state.ordering, state.direction);
  // Only an issue that is some listed issue's parent is looked up, so only those are indexed: a
  // hundred thousand issues with a few sub-issues index a few.
  vpi::IssuesById by_id;
  // With sub-issues shown as rows of their own the index stays empty; is_nested_sub_issue then
  // answers before looking at it.
  if (!state.show_sub_issues) {
    std::unordered_set<std::string_view> parents;
    for (const auto* issue : listed)
      if (issue->parent_id) parents.insert(*issue->parent_id);
    by_id.reserve(parents.size());
    if (!parents.empty())
      for (const auto* issue : listed)
        if (parents.contains(issue->id)) by_id.emplace(issue->id, issue);
  }
  ord::IssueRefs top;
  top.reserve(listed.size());
  ord::SubIssueMap subs;
  for (const auto* issue : listed) {
    // A true answer implies a parent id, so reading it here is valid.
    if (is_nested_sub_issue(state, by_id, *issue)) subs[*issue->parent_id].push_back(issue);
    else top.push_back(issue);
  }
  ord::IssueGroupContext context;
  // These statics stand in for the optional inputs; being static, they remain valid for the
  // references bound to them.
  static const vpi::GroupKeyLists kNoLists;
  const vpi::GroupKeyLists& lists = in.key_lists ? *in.key_lists : kNoLists;
  context.label_ids = lists.label_ids;
  context.space_ids = lists.space_ids;
  context.workspace_ids = lists.workspace_ids;
  // Only top rows are sorted into groups by key; the next step receives the sub-issues by parent
  // id, together with the rows that are expanded.
  const auto groups = build_issue_groups(top, state.grouping, state.show_empty_groups, state.filters, context);
  static const std::unordered_set<std::string> kNone;
  auto nested = state::issue_view::build_issue_groups(groups, state.grouping, subs, in.expanded ? *in.expanded : kNone);
  out.groups.reserve(nested.size());
  for (auto& g : nested) {
    // The strings are moved out of `nested`, which must not be read afterwards.
    vpi::IssueGroup group{std::move(g.id), std::move(g.key), {}, g.issue_count};
    group.rows.reserve(g.rows.size());
    for (auto& r : g.rows) group.rows.push_back({std::move(r.key), r.issue, r.depth, r.sub_issue_count, r.expanded});
    out.groups.push_back(std::move(group));
  }
  return out;
}

}  // namespace state::issue_view

// The match is exact and case-sensitive, and the index found is the enum value.
std::optional<records::IssueStatus> records::issue_status::parse(std::string_view word) {
  for (std::size_t i = 0; i < std::size(views::pages::issues::kStatusWords); ++i)
    if (views::pages::issues::kStatusWords[i] == word) return static_cast<records::IssueStatus::Value>(i);
  return std::nullopt;
}
// "none" is a priority in its own right and gives a value; only an unknown word gives nothing.
std::optional<records::IssuePriority> records::issue_priority::parse(std::string_view word) {
  for (std::size_t i = 0; i < std::size(views::pages::issues::kPriorityWords); ++i)
    if (views::pages::issues::kPriorityWords[i] == word) return static_cast<records::IssuePriority>(i);
  return std::nullopt;
}
