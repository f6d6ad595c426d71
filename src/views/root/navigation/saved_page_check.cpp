/*
 * Judges from a host's answer whether a document, issue or space is present, gone or unknown; gone
 * takes an answer that rules the item out, or a 400 or 404 for that one item.
 */
#include "views/root/navigation/saved_page_check.hpp"

#include <algorithm>

#include "records/issues.hpp"
#include "records/record_walks.hpp"
#include "json/describe.hpp"

namespace state::saved_page_check {

using records::SavedPage;

namespace {

Presence failed_presence(const core::AppError& error) {
  const auto* host = error.host_error();
  if (host == nullptr) return Presence::unknown;
  // An error without an HTTP status becomes 0 and ends as unknown, as a 500 does.
  const int status = host->http_status().value_or(0);
  return status == 400 || status == 404 ? Presence::gone : Presence::unknown;
}

bool holds_space(const std::vector<records::SpaceSummary>& spaces, std::string_view id) {
  return std::any_of(spaces.begin(), spaces.end(),
                     [&](const records::SpaceSummary& space) { return records::SpaceSummary::has_id_in_tree(space, id); });
}

}  // namespace

Presence document_presence(const core::Result<records::DocumentDetail>& answer, std::string_view workspace) {
  if (!answer) return failed_presence(answer.error());
  return answer->document.workspace_id == workspace ? Presence::present : Presence::gone;
}

Presence issue_presence(const core::Result<records::IssueDetail>& answer, std::string_view workspace) {
  if (!answer) return failed_presence(answer.error());
  // An issue the host still returns counts as gone once archived or in another workspace.
  return answer->issue.workspace_id == workspace && !answer->issue.archived_at ? Presence::present : Presence::gone;
}

Presence space_presence(const core::Result<records::SpaceListing>& listing, std::string_view space) {
  // Even a 404 is unknown here: a failed listing says nothing about one space.
  if (!listing) return Presence::unknown;
  for (const auto& group : listing->groups)
    if (holds_space(group.spaces, space)) return Presence::present;
  // Reached when no group holds the space, so a successful but empty listing gives gone.
  return holds_space(listing->ungrouped, space) ? Presence::present : Presence::gone;
}

}  // namespace state::saved_page_check
