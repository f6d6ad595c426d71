/*
 * Builds short captions and plain lists from records. The `collect_*` members all go through
 * `collect_field`, which copies one field per record; the cloning members copy whole records out
 * of pointer lists. Results keep the input order and own their data, so they do not depend on the
 * records afterwards.
 */
#include "views/model/lists/record_lists.hpp"

#include <algorithm>
#include <functional>
#include <span>
#include <type_traits>

#include "core/strings.hpp"

namespace state {

std::string describe_document_location(const std::vector<records::DocumentEntry>& ancestors) {
  if (ancestors.empty()) return "Top level";
  // Every step has its separator, a folder without a title too: " / 2026" shows a nameless folder
  // above "2026" where "2026" alone would put it at the top.
  return ::strings::join_with_separator(records::DocumentEntry::collect_titles(ancestors), " / ");
}

// Only 1 takes the singular; 0 gives "Integrate 0 issues".
std::string integrate_title(std::size_t count) {
  return "Integrate " + std::to_string(count) + (count == 1 ? " issue" : " issues");
}

}  // namespace state

namespace {

// One field of each record, in order.
template <typename Record, typename Field>
std::vector<std::decay_t<std::invoke_result_t<Field, const Record&>>> collect_field(std::span<const Record> records,
                                                                                     Field field) {
  // Invoking a member pointer on a const record yields a const reference; `decay_t` turns it into
  // a plain value type that a vector can hold.
  std::vector<std::decay_t<std::invoke_result_t<Field, const Record&>>> out;
  out.reserve(records.size());
  for (const auto& r : records) out.push_back(std::invoke(field, r));
  return out;
}

}  // namespace

std::vector<std::string> records::PaneSummary::collect_ids(std::span<const PaneSummary> panes) {
  return collect_field(panes, &PaneSummary::id);
}
// A pane without a tool still adds an empty optional, so index i of the result belongs to pane i.
std::vector<std::optional<std::string>> records::PaneSummary::collect_tools(std::span<const PaneSummary> panes) {
  return collect_field(panes, &PaneSummary::tool);
}
std::vector<std::string> records::SpaceSummary::collect_ids(std::span<const SpaceSummary> spaces) {
  return collect_field(spaces, &SpaceSummary::id);
}
// Empty titles are kept, which `describe_document_location` relies on for its separators.
std::vector<std::string> records::DocumentEntry::collect_titles(std::span<const DocumentEntry> ancestors) {
  return collect_field(ancestors, &DocumentEntry::title);
}
std::vector<std::string> records::LocalBranch::collect_names(std::span<const LocalBranch> branches) {
  return collect_field(branches, &LocalBranch::name);
}
std::vector<std::string> records::AgentModelOption::collect_labels(std::span<const AgentModelOption> models) {
  return collect_field(models, &AgentModelOption::label);
}
std::vector<std::string> records::PullRequestFileEntry::collect_paths(std::span<const PullRequestFileEntry> files) {
  return collect_field(files, &PullRequestFileEntry::path);
}

// Every pointer must be non-null. A space listed twice is copied twice.
std::vector<records::SpaceSummary> records::SpaceSummary::clone_all_referenced(const std::vector<const SpaceSummary*>& spaces) {
  std::vector<SpaceSummary> out;
  out.reserve(spaces.size());
  for (const auto* s : spaces) out.push_back(*s);
  return out;
}

// Dereferences each pointer unchecked, like the version for spaces.
std::vector<records::LibraryItem> records::LibraryItem::clone_all_referenced(const std::vector<const LibraryItem*>& items) {
  std::vector<LibraryItem> out;
  out.reserve(items.size());
  for (const auto* i : items) out.push_back(*i);
  return out;
}

// Gives one element or none; the badge is taken by value so that it can be moved into the list.
std::vector<records::PullRequestBadge> records::PullRequestBadge::make_list_from_optional(std::optional<PullRequestBadge> badge) {
  std::vector<PullRequestBadge> out;
  if (badge) out.push_back(std::move(*badge));
  return out;
}
