#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/pulls.hpp"
#include "records/conversations.hpp"
#include "records/spaces.hpp"
#include "records/workspaces.hpp"

// Small decisions of the sidebar's rows: the label of a folder's space action and which pull
// request a row's badge shows.
namespace views::sidebar {

// "Open in space" when a space's path equals the folder's (trailing "/" ignored on both), else
// "Make this folder a space".
std::string_view space_action_label(std::string_view folder_path, const std::vector<std::string>& space_paths);

// How urgent a pull request badge is, lower first: a merged request 3, a closed one 4; an open
// one without a loaded card 1; with a card, 0 when checks fail or changes are requested, 2 for a
// draft, 1 otherwise.
std::uint8_t rank_pull_request_badge(const records::PullRequestBadge& badge, const records::PullRequestSummary* card);

struct BadgeChoice {
  records::PullRequestBadge badge;
  std::uint8_t rank = 0;
  std::size_t others = 0;  // the other distinct pull requests
};
// The loaded card of a badge's address, if any.
using CardLookup = std::function<const records::PullRequestSummary*(const std::string& url)>;
// The badge a row shows: the last badge of each address, ranked, the later in the list first;
// nothing for no badges.
std::optional<BadgeChoice> choose_pull_request_badge(const std::vector<records::PullRequestBadge>& badges,
                                                     const CardLookup& card = {});

// Whether a conversation wrote, or is writing, one of `paths` (exact texts).
bool touches_any_path(const records::ConversationSummary& conversation, const std::vector<std::string>& paths);

// What the space search offers: every space and, depth first, its children (a space before
// them), each with its branch name when it has one, else its name.
struct SpaceCandidate {
  std::string id;
  std::string label;
  bool operator==(const SpaceCandidate&) const = default;
};
std::vector<SpaceCandidate> collect_space_search_candidates(const std::vector<records::SpaceSummary>& spaces);

}  // namespace views::sidebar
