#include "views/sidebar/row_helpers.hpp"

#include <algorithm>

#include "views/sidebar/detail/sidebar_order.hpp"

namespace views::sidebar {
namespace {

std::string_view without_trailing_slashes(std::string_view p) {
  while (p.ends_with('/')) p.remove_suffix(1);
  return p;
}

}  // namespace

std::string_view space_action_label(std::string_view folder_path, const std::vector<std::string>& space_paths) {
  const std::string_view folder = without_trailing_slashes(folder_path);
  for (const auto& p : space_paths)
    if (without_trailing_slashes(p) == folder) return "Open in space";
  return "Make this folder a space";
}

std::uint8_t rank_pull_request_badge(const records::PullRequestBadge& badge, const records::PullRequestSummary* card) {
  using S = records::PullRequestStatus;
  if (card) {
    if (card->status == S::Merged) return 3;
    if (card->status == S::Closed) return 4;
    const bool failing = (card->check_counts && card->check_counts->failed > 0) ||
                         card->checks == records::ChecksState::Failing || !card->failing_checks.empty();
    if (failing || card->review_decision == records::ReviewDecision::ChangesRequested) return 0;
    if (card->status == S::Draft) return 2;
    return 1;
  }
  if (badge.state == "MERGED") return 3;
  if (badge.state == "CLOSED") return 4;
  return 1;
}

std::optional<BadgeChoice> choose_pull_request_badge(const std::vector<records::PullRequestBadge>& badges,
                                                     const CardLookup& card) {
  if (badges.empty()) return std::nullopt;
  // Each badge carries its place in the list; only the last badge of each address stays.
  std::vector<std::pair<std::size_t, const records::PullRequestBadge*>> kept;
  kept.reserve(badges.size());
  for (std::size_t i = 0; i < badges.size(); ++i) {
    std::erase_if(kept, [&](const auto& k) { return k.second->url == badges[i].url; });
    kept.emplace_back(i, &badges[i]);
  }
  std::vector<views::order::sidebar::BadgeCandidate> ranked;
  ranked.reserve(kept.size());
  for (const auto& [place, b] : kept) ranked.push_back({b->url, place, rank_pull_request_badge(*b, card ? card(b->url) : nullptr)});
  views::order::sidebar::sort_pull_badge_candidates(ranked);
  return BadgeChoice{badges[ranked.front().position], ranked.front().rank, ranked.size() - 1};
}

bool touches_any_path(const records::ConversationSummary& conversation, const std::vector<std::string>& paths) {
  auto listed = [&](const std::string& p) { return std::find(paths.begin(), paths.end(), p) != paths.end(); };
  return std::any_of(conversation.written_paths.begin(), conversation.written_paths.end(), listed) ||
         std::any_of(conversation.writing.begin(), conversation.writing.end(), listed);
}

namespace {
void collect(const records::SpaceSummary& space, std::vector<SpaceCandidate>& out) {
  const bool branch = space.git && space.git->branch;
  out.push_back({space.id, branch ? *space.git->branch : space.name});
  for (const auto& child : space.children) collect(child, out);
}
}  // namespace

std::vector<SpaceCandidate> collect_space_search_candidates(const std::vector<records::SpaceSummary>& spaces) {
  std::vector<SpaceCandidate> out;
  for (const auto& s : spaces) collect(s, out);
  return out;
}

}  // namespace views::sidebar
