#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/pulls.hpp"

// The order in which the sidebar lists pull and merge requests: what the user has to act on
// first, requests merged in the last seven days last, closed ones never. The results refer to
// the caller's lists by index; the lists must stay unchanged while a result is in use.
namespace state::pull_tree {

using PullList = std::vector<records::PullRequestSummary>;

// Action ranks, in display order.
enum class ActionRank : std::uint8_t { Review = 0, Attention = 1, Ready = 2, Waiting = 3, Others = 4, Merged = 5 };
inline constexpr std::size_t kRankCount = 6;

struct PullRef {
  std::size_t group = 0;  // index of the list in the input
  std::size_t index = 0;  // index of the request in its list
  std::uint8_t rank = 0;
  bool operator==(const PullRef&) const = default;
};

// Where a walk over the requests of the groups stands: the group and the request in it to look
// at next, the time now (milliseconds since the epoch) and whether the user's own requests and
// those asking for the user's review are put apart (`focus`).
struct PullRefWalk {
  const std::vector<const PullList*>* groups = nullptr;
  std::int64_t now = 0;
  bool focus = false;
  std::size_t group = 0;
  std::size_t index = 0;
};
// The next request, groups in order and requests in order, that gets a rank, with its place and
// rank; closed requests and those merged more than seven days ago get none. None at the end.
std::optional<PullRef> next_ranked_pull_ref(PullRefWalk& walk);

// By rank, then the request changed last first.
bool is_pull_ref_before(const PullRef& a, const PullRef& b, const std::vector<const PullList*>& groups);
// Every request that gets a rank, sorted by rank, then newest update first, then input order.
// `now` is in milliseconds since the epoch. The "review" and "others" ranks exist only when some
// request (of any status) is the user's own or asks for the user's review.
std::vector<PullRef> collect_sorted_pull_refs(const std::vector<const PullList*>& groups, std::int64_t now);

// One row of a rank section: where the request is, its rank, and its head branch (none when the
// request names none).
struct PullRankRow {
  std::optional<std::string> branch;
  std::size_t group = 0;
  std::size_t index = 0;
  std::uint8_t rank = 0;
  bool operator==(const PullRankRow&) const = default;
};
// The sorted refs of one rank, in their order.
std::vector<PullRankRow> select_rank_rows(const std::vector<PullRef>& refs, const std::vector<const PullList*>& groups,
                                          std::uint8_t rank);
// One rank's section of the list sorted by action: the rank and its rows.
struct RankSection {
  std::uint8_t rank = 0;
  std::vector<PullRankRow> rows;
  bool operator==(const RankSection&) const = default;
};
// From the rank at `*at` of `ranks` on, the first rank that has rows, as its section; `*at` moves
// past it. None once the ranks are used up.
std::optional<RankSection> next_rank_section(std::size_t& at, std::span<const std::uint8_t> ranks,
                                             const std::vector<PullRef>& refs, const std::vector<const PullList*>& groups);
// The sections of the ranks 0 to 5 in that order; a rank without rows has none.
std::vector<RankSection> collect_rank_sections(const std::vector<PullRef>& refs, const std::vector<const PullList*>& groups);
// The sorted refs of one input list, in their order.
std::vector<const PullRef*> select_group_refs(const std::vector<PullRef>& refs, std::size_t group);

// One entry of a space's list: a single request, or the requests that share a head branch (two
// or more ranked requests of the list), placed where the first of them falls.
struct PullTreeRow {
  std::string branch;  // empty: a single request
  std::vector<PullRef> refs;
  bool operator==(const PullTreeRow&) const = default;
};
// Per input list, its items in action order.
std::vector<std::vector<PullTreeRow>> build_rows(const std::vector<const PullList*>& groups, std::int64_t now);
// The same items from refs already sorted: per input list, its refs in their sorted order, those
// that share a non-empty head branch with another ref of the same list folded into one branch item
// where the first of them stands. A branch name in two lists never joins them.
std::vector<std::vector<PullTreeRow>> fold_branch_groups(const std::vector<const PullList*>& groups,
                                                       const std::vector<PullRef>& sorted);

// The open and draft requests among the items (those inside branch items too).
std::size_t count_open(const std::vector<PullTreeRow>& items, const std::vector<const PullList*>& groups);

// How many ranked requests each action rank holds, in rank order.
using PullRequestCounts = std::array<std::size_t, kRankCount>;
PullRequestCounts count_by_action_rank(const std::vector<const PullList*>& groups, std::int64_t now);

// The refresh button's tooltip: "Refresh {plural}", with " · refreshed now" or
// " · refreshed {age} ago" once the age of the oldest list is known, whatever form the age has.
std::string describe_pull_refresh(std::string_view plural, const std::optional<std::string>& age);

// "<n> <word>" for each pair whose count is not 0.
std::vector<std::string> collect_count_phrases(const std::vector<std::pair<std::uint64_t, std::string_view>>& pairs);
struct PullSummaryCounts {
  std::uint64_t to_review = 0;
  std::uint64_t failing = 0;
  std::uint64_t ready = 0;
};
// The sidebar's pull-request summary: "2 to review · 1 failing"; empty when nothing needs the
// user (the section words that itself).
std::string summary_words(const PullSummaryCounts& counts);

}  // namespace state::pull_tree
