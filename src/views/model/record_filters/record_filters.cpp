/*
 * Decides whether a conversation or an issue belongs under a request, by direct link first and
 * then by shared checkout space or branch. `cx.request` must be set, as both predicates read
 * through it unchecked.
 */
#include "views/model/record_filters/record_filters.hpp"


namespace state::record_filters {

bool owns_conversation(const RequestContext& cx, const records::ConversationSummary& conversation) {
  if (conversation.archived) return false;
  const auto& request = *cx.request;
  if (request.conversation_id && *request.conversation_id == conversation.id) return true;
  for (const auto& opened : conversation.pull_requests)
    if (opened.url == request.url) return true;
  if (cx.checkout_space_id) return conversation.space_id == *cx.checkout_space_id;
  return false;
}

bool owns_issue(const RequestContext& cx, const records::IssueEntry& issue) {
  if (issue.links.empty()) return false;
  const auto& request = *cx.request;
  // Without this, a request with no branch would match a link whose branch name is empty too.
  const bool no_branch = request.branch.empty();
  for (const auto& link : issue.links) {
    if (const auto* pr = std::get_if<records::IssueLink::Pr>(&link)) {
      if (pr->url == request.url) return true;
    } else if (const auto* branch = std::get_if<records::IssueLink::Branch>(&link); branch && !no_branch) {
      // Branch names repeat across repositories, so the link's space must also lie within the
      // group.
      if (branch->name == request.branch && cx.group_space_ids && cx.group_space_ids->contains(branch->space_id))
        return true;
    }
  }
  return false;
}

}  // namespace state::record_filters
