/*
 * Ranks pull requests by the action they call for and arranges them as rows. A walk over the lists
 * gives each request a rank or drops it, and the surviving references are sorted by rank, then by
 * latest update. That sorted list is then either cut into one section per rank or split back into
 * its groups, where requests on one branch fold together. References are positions in the lists,
 * so the same unchanged lists must be passed to each step.
 */
#include "views/sidebar/pull_tree/pull_tree.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "core/text.hpp"
#include "views/model/strings/text_lists.hpp"

namespace state::pull_tree {

namespace {

using records::ChecksState;
using records::PullRequestStatus;
using records::ReviewDecision;

constexpr std::int64_t kWeekMs = 604'800'000;

// No value means the request gets no row: it is closed, or was merged with its last update over a
// week ago. The tests run from most to least pressing and the first match wins, so a draft with
// failing checks is Attention, not Waiting.
std::optional<std::uint8_t> rank_pull_request(const records::PullRequestSummary& p, bool personal, std::int64_t now) {
  auto rank = [](ActionRank r) { return std::optional<std::uint8_t>(static_cast<std::uint8_t>(r)); };
  if (p.status == PullRequestStatus::Merged) {
    // Subtracting in unsigned arithmetic keeps a far-past update from overflowing.
    if (p.updated_at >= now || static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(p.updated_at) <=
                                   static_cast<std::uint64_t>(kWeekMs))
      return rank(ActionRank::Merged);
    return std::nullopt;
  }
  if (p.status == PullRequestStatus::Closed) return std::nullopt;
  const bool draft = p.status == PullRequestStatus::Draft;
  // Someone else's request is judged only by whether a review is asked for. Its failing checks do
  // not raise it to Attention, and a draft stays in Others even with a review requested.
  if (personal && !p.mine) {
    if (draft) return rank(ActionRank::Others);
    return rank(p.review_requested ? ActionRank::Review : ActionRank::Others);
  }
  if (p.review_decision == ReviewDecision::ChangesRequested) return rank(ActionRank::Attention);
  if (p.checks == ChecksState::Failing) return rank(ActionRank::Attention);
  if (draft) return rank(ActionRank::Waiting);
  if (p.review_decision == ReviewDecision::ReviewRequired) return rank(ActionRank::Waiting);
  // Tested before approval, so an approved request with checks still running waits rather than
  // counting as ready.
  if (p.checks == ChecksState::Pending) return rank(ActionRank::Waiting);
  if (p.review_decision == ReviewDecision::Approved || p.checks == ChecksState::Passing) return rank(ActionRank::Ready);
  return rank(ActionRank::Waiting);
}

// One matching request in any list switches the personal ranking on for all of them, and closed or
// merged requests count too. Without a match, every request is ranked as if it were the user's
// own.
bool personal_filter(const std::vector<const PullList*>& groups) {
  for (const auto* list : groups)
    for (const auto& p : *list)
      if (p.mine || p.review_requested) return true;
  return false;
}

}  // namespace

// Equal rank and equal update time give false both ways, as a strict ordering must.
bool is_pull_ref_before(const PullRef& a, const PullRef& b, const std::vector<const PullList*>& groups) {
  if (a.rank != b.rank) return a.rank < b.rank;
  return (*groups[a.group])[a.index].updated_at > (*groups[b.group])[b.index].updated_at;
}

std::optional<PullRef> next_ranked_pull_ref(PullRefWalk& walk) {
  const auto& groups = *walk.groups;
  while (walk.group < groups.size()) {
    if (walk.index >= groups[walk.group]->size()) {
      ++walk.group;
      walk.index = 0;
      continue;
    }
    // The index moves on before the request is ranked, so a dropped request is not looked at again
    // and the next call resumes after the returned one.
    const std::size_t g = walk.group, i = walk.index++;
    if (const auto rank = rank_pull_request((*groups[g])[i], walk.focus, walk.now)) return PullRef{g, i, *rank};
  }
  return std::nullopt;
}

std::vector<PullRef> collect_sorted_pull_refs(const std::vector<const PullList*>& groups, std::int64_t now) {
  PullRefWalk walk{&groups, now, personal_filter(groups)};
  std::vector<PullRef> refs;
  while (const auto ref = next_ranked_pull_ref(walk)) refs.push_back(*ref);
  // The stable sort leaves ties in the order of the lists.
  std::stable_sort(refs.begin(), refs.end(), [&](const PullRef& a, const PullRef& b) { return is_pull_ref_before(a, b, groups); });
  return refs;
}

std::vector<PullRankRow> select_rank_rows(const std::vector<PullRef>& refs, const std::vector<const PullList*>& groups,
                                          std::uint8_t rank) {
  std::vector<PullRankRow> out;
  for (const auto& ref : refs) {
    if (ref.rank != rank) continue;
    const auto& branch = (*groups[ref.group])[ref.index].branch;
    out.push_back({branch.empty() ? std::nullopt : std::optional<std::string>(branch), ref.group, ref.index, ref.rank});
  }
  return out;
}

// Moves the caller's position past the rank it returns, so repeated calls go through the ranks
// once. Ranks without rows are skipped.
std::optional<RankSection> next_rank_section(std::size_t& at, std::span<const std::uint8_t> ranks,
                                             const std::vector<PullRef>& refs, const std::vector<const PullList*>& groups) {
  while (at < ranks.size()) {
    const std::uint8_t rank = ranks[at++];
    if (auto rows = select_rank_rows(refs, groups, rank); !rows.empty()) return RankSection{rank, std::move(rows)};
  }
  return std::nullopt;
}

std::vector<RankSection> collect_rank_sections(const std::vector<PullRef>& refs, const std::vector<const PullList*>& groups) {
  // The order here is the order of the sections. If the rank count grows, extend this list too:
  // entries left out become 0 and would repeat the first section.
  static constexpr std::array<std::uint8_t, kRankCount> kRanks{0, 1, 2, 3, 4, 5};
  std::vector<RankSection> out;
  std::size_t at = 0;
  while (auto section = next_rank_section(at, kRanks, refs, groups)) out.push_back(std::move(*section));
  return out;
}

// The pointers lead into the given references, which must outlive the result and not be resized
// meanwhile.
std::vector<const PullRef*> select_group_refs(const std::vector<PullRef>& refs, std::size_t group) {
  std::vector<const PullRef*> out;
  for (const auto& ref : refs)
    if (ref.group == group) out.push_back(&ref);
  return out;
}

std::vector<std::vector<PullTreeRow>> build_rows(const std::vector<const PullList*>& groups, std::int64_t now) {
  return fold_branch_groups(groups, collect_sorted_pull_refs(groups, now));
}

// Returns one row list per group, empty ones included, so positions match the groups. Sorted
// branches a, b, a give two rows: a with both its requests, then b. A folded row thus stands where
// its first request sorted. The same branch in two groups is not folded.
std::vector<std::vector<PullTreeRow>> fold_branch_groups(const std::vector<const PullList*>& groups,
                                                       const std::vector<PullRef>& sorted) {
  std::vector<std::vector<PullTreeRow>> out(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const auto refs = select_group_refs(sorted, g);
    std::map<std::string, std::size_t, std::less<>> shared;
    for (const auto* ref : refs)
      if (const auto& branch = (*groups[g])[ref->index].branch; !branch.empty()) ++shared[branch];
    // Holds positions rather than pointers, since adding rows can move the earlier ones.
    std::map<std::string, std::size_t, std::less<>> placed;  // branch -> its item
    for (const auto* ref : refs) {
      const auto& branch = (*groups[g])[ref->index].branch;
      if (branch.empty() || shared[branch] < 2) {
        out[g].push_back(PullTreeRow{{}, {*ref}});
        continue;
      }
      // The size is read before the row is added, so it is the position the new row will take.
      auto [it, fresh] = placed.try_emplace(branch, out[g].size());
      if (fresh) out[g].push_back(PullTreeRow{branch, {}});
      out[g][it->second].refs.push_back(*ref);
    }
  }
  return out;
}

// Merged requests can have rows but are not counted here.
std::size_t count_open(const std::vector<PullTreeRow>& items, const std::vector<const PullList*>& groups) {
  std::size_t n = 0;
  for (const auto& item : items)
    for (const auto& ref : item.refs) {
      const auto status = (*groups[ref.group])[ref.index].status;
      n += status == PullRequestStatus::Open || status == PullRequestStatus::Draft;
    }
  return n;
}

// Dropped requests are in none of the counts, and the personal ranking shifts them just as it
// shifts the rows.
PullRequestCounts count_by_action_rank(const std::vector<const PullList*>& groups, std::int64_t now) {
  PullRequestCounts counts{};
  for (const auto& ref : collect_sorted_pull_refs(groups, now)) ++counts[ref.rank];
  return counts;
}

std::string describe_pull_refresh(std::string_view plural, const std::optional<std::string>& age) {
  std::string out = "Refresh " + std::string(plural);
  if (!age) return out;
  // An age is a number and its unit ("5m"); past a few weeks it is a date, which no "ago" follows.
  const bool dated = age->empty() || age->front() < '0' || age->front() > '9';
  // "5m" ends as "refreshed 5m ago", while "now" and an age that does not start with a digit are
  // added as they are. An empty age counts as dated, which also keeps its missing first character
  // from being read.
  out += *age == "now" || dated ? " \u00b7 refreshed " + *age : " \u00b7 refreshed " + *age + " ago";
  return out;
}

std::vector<std::string> collect_count_phrases(const std::vector<std::pair<std::uint64_t, std::string_view>>& pairs) {
  return strings::format_nonzero_counts(pairs);
}

std::string summary_words(const PullSummaryCounts& counts) {
  const auto phrases =
      collect_count_phrases({{counts.to_review, "to review"}, {counts.failing, "failing"}, {counts.ready, "ready"}});
  return core::join(phrases, " \xC2\xB7 ");
}

}  // namespace state::pull_tree
