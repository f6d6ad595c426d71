/*
 * Filters the caller's attachments and mentionables; the results are pointers into the spans
 * passed in, so those records must outlive them and stay unmoved.
 */
#include "views/editor/rich/rich_order.hpp"

#include <unordered_map>
#include <unordered_set>


namespace views::order::rich {

std::vector<const records::DocumentAttachment*> collect_image_entries(std::span<const std::string> attachment_ids,
                                                                      std::span<const records::DocumentAttachment> attachments) {
  std::unordered_map<std::string_view, const records::DocumentAttachment*> by_id;
  // try_emplace keeps the first attachment when two share an id.
  for (const auto& a : attachments) by_id.try_emplace(a.id, &a);
  std::unordered_set<std::string_view> given;
  std::vector<const records::DocumentAttachment*> out;
  for (const auto& id : attachment_ids) {
    const auto it = by_id.find(id);
    // The id is recorded last, once it is known to name an image: ids b, x, b, a with only a and b
    // images give b, a.
    if (it == by_id.end() || it->second->kind != "image" || !given.insert(id).second) continue;
    out.push_back(it->second);
  }
  return out;
}

std::vector<const records::Mentionable*> select_mentionables(std::span<const records::Mentionable> mentionables,
                                                             std::uint8_t mode) {
  // An empty kind means no filter, so a mode other than the two constants lists everything.
  const std::string_view kind = mode == kMentionIssues ? "issue" : mode == kMentionDocuments ? "doc" : "";
  std::vector<const records::Mentionable*> out;
  for (const auto& m : mentionables)
    if (kind.empty() || m.kind == kind) out.push_back(&m);
  return out;
}

}  // namespace views::order::rich
