/*
 * Turns a flat list of issues into the sorted, grouped and nested rows of an issues view, and
 * holds the smaller orderings and selections used around issues, labels and linked pull requests.
 * The steps build on each other: sort_issues orders the issue pointers, the first
 * build_issue_groups deals them out to groups, and the second flattens each group into rows, with
 * the sub-issues of expanded issues below their parent. Grouping keeps the order it is given
 * inside a group, so sorting has to come first. Issues are not copied: groups and rows point into
 * the caller's issues, which must outlive them and stay in place. sort_issues and compare_issues
 * express one order in two ways and have to change together.
 */
#include "views/issues/issues_order.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <set>
#include <unordered_map>

#include "json/describe.hpp"
#include "views/issues/issue_forms.hpp"
#include "views/model/word_lists/word_lists.hpp"
#include "views/model/order/key_sort.hpp"
#include "views/model/order/names.hpp"
#include "views/model/strings/name_order.hpp"

namespace views::order::issues {

namespace {

// Compares the keys and not the doubles themselves, so that it agrees with the Manual key in
// sort_issues, which is made from total_order_key too.
std::weak_ordering by_total_order(double a, double b) {
  const auto ka = total_order_key(a), kb = total_order_key(b);
  return ka < kb ? std::weak_ordering::less : kb < ka ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}


// The filter field that speaks of the same thing as the grouping. Workspace, parent and no
// grouping have none, so filter rules never take away their empty groups.
std::optional<IssueFilterField> group_property(IssueGrouping grouping) {
  switch (grouping) {
    case IssueGrouping::Status: return IssueFilterField::Status;
    case IssueGrouping::Priority: return IssueFilterField::Priority;
    case IssueGrouping::Label: return IssueFilterField::Label;
    case IssueGrouping::Space: return IssueFilterField::Space;
    default: return std::nullopt;
  }
}

// The groups of a status or priority grouping, in the order they are shown: the wire words of
// the codes in that order.
const std::vector<std::string>& status_words() {
  using S = records::IssueStatus;
  static const std::vector<std::string> k = state::word_lists::IssueStatus::words_of(
      {S::InReview, S::InProgress, S::Todo, S::Backlog, S::Done, S::Canceled});
  return k;
}
const std::vector<std::string>& priority_words() {
  using P = records::IssuePriority;
  static const std::vector<std::string> k =
      state::word_lists::IssuePriority::words_of({P::Urgent, P::High, P::Medium, P::Low, P::None});
  return k;
}

// The enum's value is used as an index, so the word table must list its words in the order of the
// enum's values. The same holds for priority_word.
std::string_view status_word(records::IssueStatus s) { return json::description<records::IssueStatus>.words[static_cast<std::size_t>(s)]; }
std::string_view priority_word(records::IssuePriority p) {
  return json::description<records::IssuePriority>.words[static_cast<std::size_t>(p)];
}

// The keys of the empty groups a view may show, before the rules take theirs out.
std::vector<std::string> empty_group_candidates(IssueGrouping grouping, const IssueGroupContext& context) {
  std::vector<std::string> out;
  switch (grouping) {
    case IssueGrouping::Status: return status_words();
    case IssueGrouping::Priority: return priority_words();
    case IssueGrouping::Label:
      // The entry for issues without a label uses the same key that visit_group_keys hands out
      // when an issue has no labels, so the two meet in one group. The space grouping does
      // likewise.
      out = context.label_ids;
      out.emplace_back("none");
      return out;
    case IssueGrouping::Space:
      out = context.space_ids;
      out.emplace_back("none");
      return out;
    case IssueGrouping::Workspace: return context.workspace_ids;
    // One group with the empty key, the key visit_group_keys gives when nothing is grouped, so a
    // view without issues can still show its single group. A parent grouping offers no empty
    // groups.
    case IssueGrouping::None: return {""};
    case IssueGrouping::Parent: return {};
  }
  return out;
}

}  // namespace

// Importance as a number, from 0 for none to 4 for urgent. sort_issues depends on this range: it
// reverses a rank as 4 minus the rank and packs it into 3 bits, so a rank above 4 would break the
// descending order, and one above 7 would no longer fit.
std::uint8_t priority_rank(records::IssuePriority priority) {
  switch (priority) {
    case records::IssuePriority::None: return 0;
    case records::IssuePriority::Low: return 1;
    case records::IssuePriority::Medium: return 2;
    case records::IssuePriority::High: return 3;
    case records::IssuePriority::Urgent: return 4;
  }
  return 0;
}

namespace {

// Every step after the ordering's key.
std::weak_ordering compare_tie_breaks(const IssueEntry& a, const IssueEntry& b, IssueOrdering ordering) {
  // The direction plays no part in the tie breaks: the later update comes first whether the view
  // ascends or descends. Manual ordering skips this step, so that editing an issue does not move
  // it among issues of the same position.
  if (ordering != IssueOrdering::Manual && a.updated_at != b.updated_at) return b.updated_at <=> a.updated_at;
  if (const auto o = by_total_order(a.position, b.position); o != 0) return o;
  if (a.created_at != b.created_at) return b.created_at <=> a.created_at;
  // Ids settle what is left, so two issues with different ids never compare equal and the order
  // does not depend on how the list arrived.
  return std::weak_order(a.id, b.id);
}

}  // namespace

namespace {

// Each title folded once, and each distinct folded title ranked once among the others (lists
// often repeat a title): the title's rank for every issue, in the issues' order.
std::vector<std::uint32_t> title_ranks(const IssueRefs& issues) {
  // The pointers in `titles` lead to this map's keys. They stay valid while the map grows, because
  // an unordered_map does not move its elements when it rehashes.
  std::unordered_map<std::u32string, std::uint32_t> distinct;
  std::vector<const std::u32string*> titles;
  std::vector<std::uint32_t> title_of;
  title_of.reserve(issues.size());
  for (const IssueEntry* i : issues) {
    const auto [it, fresh] = distinct.try_emplace(strings::natural_key(i->title), static_cast<std::uint32_t>(titles.size()));
    if (fresh) titles.push_back(&it->first);
    // Holds the index of the distinct title for now; the last loop replaces it with the rank. For
    // the titles b, a, b the indices are 0, 1, 0, the distinct titles rank 1 and 0, and the result
    // is 1, 0, 1.
    title_of.push_back(it->second);
  }
  std::vector<std::uint32_t> by_title(titles.size());
  for (std::uint32_t t = 0; t < by_title.size(); ++t) by_title[t] = t;
  std::ranges::sort(by_title, [&](std::uint32_t a, std::uint32_t b) { return strings::compare_natural_keys(*titles[a], *titles[b]) < 0; });
  // Titles that compare equal (digit runs by value) share a rank.
  std::vector<std::uint32_t> rank(titles.size());
  for (std::size_t k = 0, r = 0; k < by_title.size(); ++k) {
    // The rank grows only where a title is truly greater than the one before it, so ranks have no
    // gaps and the highest is at most the number of distinct titles less one.
    if (k > 0 && strings::compare_natural_keys(*titles[by_title[k - 1]], *titles[by_title[k]]) < 0) ++r;
    rank[by_title[k]] = static_cast<std::uint32_t>(r);
  }
  for (auto& t : title_of) t = rank[t];
  return title_of;
}

}  // namespace

namespace {

// Hands each key one issue stands under to `take`, once each, in order; `seen` is room for the
// keys handed so far, kept between calls.
template <typename Take>
void visit_group_keys(const IssueEntry& issue, IssueGrouping grouping, std::vector<std::string_view>& seen,
                      const Take& take) {
  // The views kept here point into the issue or the word tables. Clearing first makes one vector
  // reusable for the next issue without a new allocation.
  seen.clear();
  auto add_distinct = [&](std::string_view k) {
    if (std::ranges::find(seen, k) != seen.end()) return;
    seen.push_back(k);
    take(k);
  };
  switch (grouping) {
    case IssueGrouping::Status: add_distinct(status_word(issue.status)); break;
    case IssueGrouping::Priority: add_distinct(priority_word(issue.priority)); break;
    case IssueGrouping::Label:
      // An issue with several labels stands in several groups, and so appears more than once in
      // the view. The space grouping does the same for its links.
      for (const auto& id : issue.label_ids) add_distinct(id);
      break;
    case IssueGrouping::Parent: add_distinct(issue.parent_id ? std::string_view(*issue.parent_id) : "none"); break;
    case IssueGrouping::Space:
      // Space, branch and pull request links all count for their space, and an issue with two
      // links to one space is still handed over once. Other kinds of link are passed over.
      for (const auto& link : issue.links) {
        if (const auto* s = std::get_if<records::issue_link::Space>(&link)) add_distinct(s->id);
        else if (const auto* b = std::get_if<records::issue_link::Branch>(&link)) add_distinct(b->space_id);
        else if (const auto* p = std::get_if<records::issue_link::Pr>(&link)) add_distinct(p->space_id);
      }
      break;
    case IssueGrouping::Workspace: add_distinct(issue.workspace_id); break;
    case IssueGrouping::None: add_distinct(""); break;
  }
  // Reached by an issue without labels, or without a link that names a space. The other groupings
  // have added a key by now, even if it is the empty one.
  if (seen.empty()) take("none");
}

// Group keys to their group's place, looked up by a view of the key.
struct KeyHash {
  using is_transparent = void;
  // A string_view hashes like the equal std::string, which lets build_issue_groups look up a key
  // without first making a string of it.
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

}  // namespace

// Copies the keys, so the result may outlive the issue, unlike the views visit_group_keys hands
// out.
std::vector<std::string> group_keys(const IssueEntry& issue, IssueGrouping grouping) {
  std::vector<std::string> keys;
  std::vector<std::string_view> seen;
  visit_group_keys(issue, grouping, seen, [&](std::string_view k) { keys.emplace_back(k); });
  return keys;
}



// The issue itself and everything below it, at any depth: the set select_parent_candidates needs
// so that an issue is not offered its own descendants as a parent.
std::unordered_set<std::string> collect_excluded_ids(std::span<const IssueEntry> issues, const IssueEntry& issue) {
  std::unordered_set<std::string> excluded = {issue.id};
  // Passes repeat until one adds nothing, since a child may stand before its parent in the list.
  // With C under B, B under A, and the list C, B, the first pass for A adds only B, the second
  // adds C and the third ends the loop. An id already in the set does not count as growth, so
  // parents that form a loop end it too.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& i : issues)
      if (i.parent_id && excluded.contains(*i.parent_id) && excluded.insert(i.id).second) grew = true;
  }
  return excluded;
}

std::string group_open_key(std::string_view view_id, std::string_view group_key) {
  std::string key = "issues.";
  key += view_id;
  key += '.';
  key += group_key;
  return key;
}

}  // namespace views::order::issues

namespace views::issues {

// Adds the issue's row and, when it is expanded, its sub-issues' rows right after it, depth first.
// Rows are appended, so the caller may collect several trees in one vector.
void flatten_issue_tree(const order::issues::IssueEntry& issue, const std::string& prefix, std::uint32_t depth,
                        const order::issues::SubIssueMap& subs, const std::unordered_set<std::string>& expanded,
                        std::vector<order::issues::IssueTreeRow>& rows) {
  const auto it = subs.empty() ? subs.end() : subs.find(issue.id);
  const auto count = it == subs.end() ? 0u : static_cast<std::uint32_t>(it->second.size());
  // An issue without sub-issues is never open, even if its id is still among the expanded ones.
  // Expansion goes by issue id and not by row key, so an issue shown in two groups is open in
  // both.
  const bool open = count > 0 && expanded.contains(issue.id);
  std::string key;
  key.reserve(prefix.size() + 1 + issue.id.size());
  // The key is the path from the group down, such as "g/i1/i2" for i2 under i1 in group g. The id
  // alone would not do, as one issue can stand in several groups.
  key.append(prefix).append("/").append(issue.id);
  if (!open) {
    rows.push_back({std::move(key), &issue, depth, count, open});
    return;
  }
  // The key is copied here and not moved, because the sub-issues' rows still need it as their
  // prefix.
  rows.push_back({key, &issue, depth, count, open});
  for (const auto* sub : it->second) flatten_issue_tree(*sub, key, depth + 1, subs, expanded, rows);
}

}  // namespace views::issues

namespace state::issue_view {

namespace ord = views::order::issues;
using namespace views::order;
using namespace views::order::issues;

// The same order as `compare_issues`, by one key an issue: the ordering's key, with a small one
// (a priority, a title's rank) followed by the first tie break (the later update first) in the
// bits it leaves, so that the issues themselves are read again only where two keys are equal.
void sort_issues(IssueRefs& issues, IssueOrdering ordering, SortDirection direction) {
  if (issues.size() < 2) return;
  const bool descending = direction == SortDirection::Descending;
  // What the keys are made of, read from each issue once (a long list's issues do not stay in
  // the caches): the ordering's own key, and the update.
  const std::size_t n = issues.size();
  std::vector<std::uint64_t> own(n);
  std::vector<std::int64_t> updates(n);
  std::int64_t latest = std::numeric_limits<std::int64_t>::min(), earliest = std::numeric_limits<std::int64_t>::max();
  for (std::size_t k = 0; k < n; ++k) {
    const IssueEntry& i = *issues[k];
    updates[k] = i.updated_at;
    latest = std::max(latest, i.updated_at);
    earliest = std::min(earliest, i.updated_at);
    switch (ordering) {
      // Reversed by subtraction and not by flipping the bits, since the result must stay within 3
      // bits: descending, urgent becomes 0 and none becomes 4.
      case IssueOrdering::Priority: own[k] = descending ? 4u - priority_rank(i.priority) : priority_rank(i.priority); break;
      case IssueOrdering::Updated: own[k] = signed_key(i.updated_at); break;
      case IssueOrdering::Created: own[k] = signed_key(i.created_at); break;
      case IssueOrdering::Id: own[k] = i.number; break;
      case IssueOrdering::Manual: own[k] = signed_key(total_order_key(i.position)); break;
      case IssueOrdering::Title: break;
    }
    // Flipping every bit reverses the order of unsigned keys without a chance of overflow. Title
    // keys are not read from here; that ordering uses its ranks.
    if (descending && ordering != IssueOrdering::Priority) own[k] = ~own[k];
  }
  // A small key (a priority, a title's rank) in the high bits, the update's distance from the
  // latest (the latest first) in the bits it leaves: all of them where the updates' span fits,
  // else their high bits.
  const auto span = static_cast<std::uint64_t>(latest) - static_cast<std::uint64_t>(earliest);
  // With updates from 990 to 1000 the span is 10 and needs 4 bits. A high priority issue in
  // descending order has the small key 1, so if updated at 990 it gets 1 in the top 3 bits and 10
  // in the low 61. Where the span needs more bits than there is room, the lowest are dropped:
  // close updates may then share a key, which the comparison resolves, but none change places.
  auto small_then_update = [&](unsigned small_bits, std::uint64_t small, std::size_t k) {
    const unsigned room = 64 - small_bits;
    const auto need = static_cast<unsigned>(std::bit_width(span));
    const std::uint64_t since = static_cast<std::uint64_t>(latest) - static_cast<std::uint64_t>(updates[k]);
    return (small << room) | (need > room ? since >> (need - room) : since);
  };
  if (ordering == IssueOrdering::Title) {
    std::vector<std::uint32_t> titles = title_ranks(issues);
    const std::uint32_t last = *std::ranges::max_element(titles);
    // Mirrors the ranks within the same range: 0, 1, 2 become 2, 1, 0. The tie breaks are left as
    // they are, as in compare_issues.
    if (descending)
      for (auto& t : titles) t = last - t;
    // At least one bit, even when all titles are equal and the highest rank is 0. With none, the
    // shift in small_then_update would be by 64, which is undefined for a 64-bit number.
    const auto bits = static_cast<unsigned>(std::max(1, static_cast<int>(std::bit_width(last))));
    // The ranks travel with the issues through the sort.
    std::vector<std::pair<const IssueEntry*, std::uint32_t>> ranked(n);
    for (std::size_t k = 0; k < n; ++k) ranked[k] = {issues[k], titles[k]};
    // The key is read by `k`, the issue's place before sorting, as `titles` and `updates` stay in
    // that order. The comparison works on elements that may have moved, which is why it takes the
    // rank from the pair.
    stable_sort_by_key(
        ranked, [&](const auto&, std::size_t k) { return small_then_update(bits, titles[k], k); },
        [&](const auto& x, const auto& y) {
          if (x.second != y.second) return x.second < y.second;
          return compare_tie_breaks(*x.first, *y.first, ordering) < 0;
        });
    for (std::size_t k = 0; k < n; ++k) issues[k] = ranked[k].first;
    return;
  }
  stable_sort_by_key(
      issues,
      [&](const IssueEntry*, std::size_t k) {
        // Three bits hold the priority keys 0 to 4. The other orderings fill all 64 bits with
        // their own key, and leave the update to the comparison of issues with equal keys.
        return ordering == IssueOrdering::Priority ? small_then_update(3, own[k], k) : own[k];
      },
      [&](const IssueEntry* x, const IssueEntry* y) { return state::issue_view::compare_issues(*x, *y, ordering, direction) < 0; });
}

// Rules without values are left out: one that is not negated would match no key and so remove
// every empty group. The result points into `rules` and is valid only as long as they are.
std::vector<const IssueFilterRule*> select_rules_on_group_property(std::span<const IssueFilterRule> rules,
                                                                    IssueGrouping grouping) {
  std::vector<const IssueFilterRule*> out;
  const auto property = group_property(grouping);
  if (!property) return out;
  for (const auto& r : rules)
    if (r.field == *property && !r.values.empty()) out.push_back(&r);
  return out;
}

void sort_issue_groups(std::vector<IssueGroup>& groups, std::span<const std::string> order_list, bool none_last) {
  // The sort must be stable: groups missing from the order list compare as equal, and keep the
  // order in which they were first met.
  std::ranges::stable_sort(groups, [&](const IssueGroup& a, const IssueGroup& b) {
    return group_sorts_before(a.key, b.key, none_last, order_list);
  });
}

std::vector<IssueGroup> build_issue_groups(const IssueRefs& issues, IssueGrouping grouping, bool show_empty_groups,
                                           std::span<const IssueFilterRule> rules, const IssueGroupContext& context) {
  std::vector<IssueGroup> groups;
  // Maps a key to an index and not to a pointer, since `groups` may move its elements as it grows.
  // The indices hold only until the groups are sorted at the end.
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> slot;
  std::vector<std::string_view> seen;
  for (const IssueEntry* issue : issues)
    visit_group_keys(*issue, grouping, seen, [&](std::string_view key) {
      auto it = slot.find(key);
      if (it == slot.end()) {
        it = slot.emplace(std::string(key), groups.size()).first;
        groups.push_back({std::string(key), {}});
      }
      groups[it->second].issues.push_back(issue);
    });
  if (show_empty_groups) {
    const auto selected = select_rules_on_group_property(rules, grouping);
    for (auto& key : empty_group_candidates(grouping, context)) {
      const bool kept = std::ranges::all_of(selected, [&](const IssueFilterRule* r) {
        return (std::ranges::find(r->values, key) != r->values.end()) != r->negated;
      });
      // The insertion fails for a key that already has a group, so a group with issues is not
      // followed by an empty twin.
      if (kept && slot.try_emplace(key, groups.size()).second) groups.push_back({std::move(key), {}});
    }
  }
  const auto order_list = state::issue_view::empty_group_keys(grouping, context);
  // Status and priority keys have their places in the order list, so there "none" gets no special
  // treatment; in the other groupings it goes to the end.
  const bool none_last = grouping != IssueGrouping::Status && grouping != IssueGrouping::Priority;
  sort_issue_groups(groups, order_list, none_last);
  return groups;
}


// Turns each group into a record whose rows are ready to show, in the groups' order. Only the
// group's own issues start a tree, at depth 0.
std::vector<ord::IssueGroupRecord> build_issue_groups(const std::vector<ord::IssueGroup>& groups, IssueGrouping grouping,
                                                      const ord::SubIssueMap& subs,
                                                      const std::unordered_set<std::string>& expanded) {
  std::vector<ord::IssueGroupRecord> out;
  out.reserve(groups.size());
  for (const auto& group : groups) {
    ord::IssueGroupRecord nested;
    // Also the prefix of the row keys in the group. The grouping's word keeps equal group keys of
    // two groupings apart.
    nested.id = std::string(state::issue_view::word_of(grouping)) + ":" + group.key;
    nested.key = group.key;
    // Counts the group's own issues and not its rows, so expanding an issue does not change the
    // number.
    nested.issue_count = group.issues.size();
    nested.rows.reserve(group.issues.size());
    for (const auto* issue : group.issues) views::issues::flatten_issue_tree(*issue, nested.id, 0, subs, expanded, nested.rows);
    out.push_back(std::move(nested));
  }
  return out;
}

// The reference order of two issues. sort_issues calls it where keys are equal, so a change to an
// ordering here needs the matching change to the key there.
std::weak_ordering compare_issues(const records::IssueEntry& a, const records::IssueEntry& b, IssueOrdering ordering,
                                  SortDirection direction) {
  std::weak_ordering o = std::weak_ordering::equivalent;
  switch (ordering) {
    case IssueOrdering::Priority: o = ord::priority_rank(a.priority) <=> ord::priority_rank(b.priority); break;
    case IssueOrdering::Updated: o = a.updated_at <=> b.updated_at; break;
    case IssueOrdering::Created: o = a.created_at <=> b.created_at; break;
    case IssueOrdering::Title: o = ::strings::compare_natural(a.title, b.title); break;
    case IssueOrdering::Id: o = a.number <=> b.number; break;
    case IssueOrdering::Manual: o = ord::by_total_order(a.position, b.position); break;
  }
  // Comparing 0 with the result swaps less and greater. Only the ordering's own key is turned
  // round; the tie breaks below run the same way in both directions.
  if (o != 0) return direction == SortDirection::Descending ? 0 <=> o : o;
  return ord::compare_tie_breaks(a, b, ordering);
}

// With the order list a, b, the ranks are 0 and 1, an unlisted key gets 2, and "none" gets the
// largest number when `none_last` is set. Two unlisted keys are equal, neither before the other,
// as a sort requires.
bool group_sorts_before(std::string_view a, std::string_view b, bool none_last, std::span<const std::string> order_list) {
  auto rank = [&](std::string_view key) -> std::uint64_t {
    if (none_last && key == "none") return std::numeric_limits<std::uint64_t>::max();
    const auto it = std::ranges::find(order_list, key);
    return static_cast<std::uint64_t>(it - order_list.begin());
  };
  return rank(a) < rank(b);
}

// Serves as the order list of build_issue_groups. Unlike empty_group_candidates it leaves "none"
// out of labels and spaces, because group_sorts_before places that key itself. Parent groups get
// no list and so stay in the order they were met, "none" last.
std::vector<std::string> empty_group_keys(IssueGrouping grouping, const ord::IssueGroupContext& context) {
  switch (grouping) {
    case IssueGrouping::Status: return ord::status_words();
    case IssueGrouping::Priority: return ord::priority_words();
    case IssueGrouping::Label: return context.label_ids;
    case IssueGrouping::Space: return context.space_ids;
    case IssueGrouping::Workspace: return context.workspace_ids;
    default: return {};
  }
}

}  // namespace state::issue_view

namespace views::pages::issue {
// Each call gives the next pull request not yet in `taken` and records it there, so repeated calls
// with the same set walk through them one by one, ending with null. The pointer leads into `set`.
const records::PullRequestSetEntry* find_next_linked_pull_request(const records::PullRequestSet& set,
                                                                  std::set<std::pair<std::string, std::uint32_t>>& taken) {
  for (const auto& repo : set.repositories)
    for (const auto& pr : repo.pull_requests) {
      // Entries with an error are skipped before they are recorded, so a later entry for the same
      // space and number can still be given.
      if (pr.error) continue;
      // Space and number together identify a pull request, so one listed under two repositories is
      // given once.
      if (taken.emplace(pr.space_id, pr.number).second) return &pr;
    }
  return nullptr;
}
}  // namespace views::pages::issue

namespace state::issues {

using views::order::issues::IssueRefs;
using records::IssueEntry;

// The first `limit` suitable issues in list order, as pointers into `issues`. The issue itself is
// not tested for, so its id has to be in `excluded`, as collect_excluded_ids puts it.
IssueRefs select_parent_candidates(std::span<const IssueEntry> issues, const IssueEntry& issue,
                                   const std::unordered_set<std::string>& excluded, std::size_t limit) {
  IssueRefs out;
  for (const auto& i : issues) {
    // Tested before adding, so a limit of 0 gives an empty result.
    if (out.size() >= limit) break;
    if (i.workspace_id != issue.workspace_id || excluded.contains(i.id)) continue;
    if (i.status == records::IssueStatus::Done || i.status == records::IssueStatus::Canceled) continue;
    out.push_back(&i);
  }
  return out;
}

}  // namespace state::issues

views::menu::MenuEntry records::IssueLabel::make_menu_entry(ui::App& app, const IssueLabel& label,
                                                            std::span<const std::string> selected_ids, ChooseLabel choose) {
  namespace menu = views::menu;
  const bool selected = std::ranges::find(selected_ids, label.id) != selected_ids.end();
  auto entry = menu::MenuEntry::item(label.name).with_check(selected);
  return menu::make_handler_entry(std::move(entry).with_icon(menu::MenuIcon::dot(records::IssueLabel::color_hsla(app, label))),
                                  label.id, std::move(choose));
}

// Labels that are neither a group nor inside one, in the order given. `choose` is passed on as a
// constant, so each entry gets its own copy of the handler.
std::vector<views::menu::MenuEntry> records::IssueLabel::collect_plain_labels(ui::App& app,
                                                                              std::span<const IssueLabel> labels,
                                                                              std::span<const std::string> selected_ids,
                                                                              const ChooseLabel& choose) {
  std::vector<views::menu::MenuEntry> out;
  for (const auto& label : labels)
    if (!label.is_group && !label.group_id) out.push_back(make_menu_entry(app, label, selected_ids, choose));
  return out;
}

// Labels whose names compare equal are told apart by id, so a sort by this gives the same list
// whatever order the labels came in.
bool records::IssueLabel::is_before_by_name(const IssueLabel& a, const IssueLabel& b) {
  const auto o = ::strings::compare_natural(a.name, b.name);
  if (o != 0) return o < 0;
  return a.id < b.id;
}

// Looks at nothing but the position: issues with equal positions count as equal here, without the
// tie breaks of compare_issues.
bool records::IssueEntry::is_before_by_position(const IssueEntry& a, const IssueEntry& b) {
  return views::order::total_order_less(a.position, b.position);
}
