/*
 * Converts issue values to and from JSON. Single values go through their description tables, while
 * the two request bodies are built key by key and call those conversions for their parts.
 */
#include "records/issues.hpp"

#include "json/value.hpp"

namespace records {

// Compares the word with each status as the JSON writer spells it, so the spellings are not
// repeated here. The match is exact, and a status missing from this list is never found.
std::optional<IssueStatus> IssueStatus::parse_word(std::string_view word) {
  for (IssueStatus status : {IssueStatus::Backlog, IssueStatus::Todo, IssueStatus::InProgress,
                      IssueStatus::InReview, IssueStatus::Done, IssueStatus::Canceled}) {
    const std::string quoted = json::write_compact(status);
    // Strips the surrounding quotes: five characters give substr(1, 3). The size test keeps the
    // subtraction from wrapping below zero.
    if (quoted.size() >= 2 && std::string_view(quoted).substr(1, quoted.size() - 2) == word) {
      return status;
    }
  }
  return std::nullopt;
}

bool IssueEntry::read_flattened(json::detail::ValueIn& in, json::Value& kept, IssueEntry& out) {
  return json::detail::read_record_value(in, kept, json::detail::record_of<IssueEntry>(), &out);
}

// Writes the value as text and parses that text back, so the result follows the same table as any
// other write.
json::Value IssueStatus::to_json_value() const { return json::parse(json::write_compact(*this)).value(); }
json::Value IssuePriority::to_json_value() const { return json::parse(json::write_compact(*this)).value(); }

json::Value WritingProvider::to_json_value() const { return json::parse(json::write_compact(*this)).value(); }

json::Value IssueLink::to_json_value() const { return json::parse(json::write_compact(*this)).value(); }

// Each test asks whether a member is set, not what it holds, so an empty title or archived = false
// is still sent.
json::Value IssuePatch::to_json_value() const {
  // Only the fields that change; a cleared parent or due date goes as null.
  const auto text_or_null = [](const std::optional<std::string>& v) { return v ? json::Value(*v) : json::Value(nullptr); };
  json::Object out;
  if (title) out.insert("title", *title);
  if (content) out.insert("content", *content);
  if (status) out.insert("status", status->to_json_value());
  if (priority) out.insert("priority", priority->to_json_value());
  // A set but empty list goes out as an empty array, which differs from leaving the key out.
  if (label_ids) {
    json::Array ids;
    ids.reserve(label_ids->size());
    for (const auto& id : *label_ids) ids.push_back(json::Value(id));
    out.insert("labelIds", json::Value(std::move(ids)));
  }
  // The outer optional decides whether the key appears, the inner one whether it carries text or
  // null.
  if (parent_id) out.insert("parentId", text_or_null(*parent_id));
  if (links) {
    json::Array written;
    written.reserve(links->size());
    for (const auto& link : *links) written.push_back(link.to_json_value());
    out.insert("links", json::Value(std::move(written)));
  }
  if (due_date) out.insert("dueDate", text_or_null(*due_date));
  if (archived) out.insert("archived", *archived);
  return json::Value(std::move(out));
}

json::Value NewIssue::to_json_value() const {
  json::Object out;
  out.insert("workspaceId", workspace_id);
  out.insert("title", title);
  out.insert("status", status.to_json_value());
  out.insert("priority", priority.to_json_value());
  if (content) out.insert("content", *content);
  // A single optional here, so unlike in IssuePatch none just drops the key.
  if (parent_id) out.insert("parentId", *parent_id);
  return json::Value(std::move(out));
}

}  // namespace records
