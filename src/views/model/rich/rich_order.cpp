/*
 * Picks the mentionables that fit a mention mode, keeping their input order.
 */
#include "views/model/rich/rich_order.hpp"

#include <unordered_map>
#include <unordered_set>


namespace state::rich {

std::vector<const records::Mentionable*> select_mentionables(std::span<const records::Mentionable> mentionables,
                                                             std::uint8_t mode) {
  const std::string_view kind = mode == kMentionIssues ? "issue" : mode == kMentionDocuments ? "doc" : "";
  // These point into the caller's span, so they hold only while its elements stay in place.
  std::vector<const records::Mentionable*> out;
  for (const auto& m : mentionables)
    if (kind.empty() || m.kind == kind) out.push_back(&m);
  return out;
}

}  // namespace state::rich
