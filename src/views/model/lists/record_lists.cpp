#include "views/model/lists/record_lists.hpp"

#include <algorithm>

namespace state {

std::vector<std::string> collect_ids(const std::vector<records::PaneSummary>& panes) {
  std::vector<std::string> out;
  out.reserve(panes.size());
  for (const auto& p : panes) out.push_back(p.id);
  return out;
}

std::vector<std::optional<std::string>> collect_tools(const std::vector<records::PaneSummary>& panes) {
  std::vector<std::optional<std::string>> out;
  out.reserve(panes.size());
  for (const auto& p : panes) out.push_back(p.tool);
  return out;
}

std::vector<std::string> collect_ids(const std::vector<records::SpaceSummary>& spaces) {
  std::vector<std::string> out;
  out.reserve(spaces.size());
  for (const auto& s : spaces) out.push_back(s.id);
  return out;
}

std::vector<std::string> collect_titles(const std::vector<records::DocumentEntry>& ancestors) {
  std::vector<std::string> out;
  out.reserve(ancestors.size());
  for (const auto& d : ancestors) out.push_back(d.title);
  return out;
}

std::vector<const records::DocumentEntry*> collect_document_folders(const std::vector<records::DocumentEntry>& documents) {
  std::vector<const records::DocumentEntry*> out;
  for (const auto& d : documents)
    if (d.kind == records::DocumentKind::Folder) out.push_back(&d);
  return out;
}

std::string describe_document_location(const std::vector<records::DocumentEntry>& ancestors) {
  if (ancestors.empty()) return "Top level";
  // Every step has its separator, a folder without a title too: " / 2026" shows a nameless folder
  // above "2026" where "2026" alone would put it at the top.
  std::string out;
  const auto titles = collect_titles(ancestors);
  for (std::size_t i = 0; i < titles.size(); ++i) out += (i == 0 ? "" : " / ") + titles[i];
  return out;
}

std::vector<std::string> collect_names(const std::vector<records::LocalBranch>& branches) {
  std::vector<std::string> out;
  out.reserve(branches.size());
  for (const auto& b : branches) out.push_back(b.name);
  return out;
}

std::vector<std::string> collect_labels(const std::vector<records::AgentModelOption>& models) {
  std::vector<std::string> out;
  out.reserve(models.size());
  for (const auto& m : models) out.push_back(m.label);
  return out;
}

std::vector<std::string> collect_paths(const std::vector<records::PullRequestFileEntry>& files) {
  std::vector<std::string> out;
  out.reserve(files.size());
  for (const auto& f : files) out.push_back(f.path);
  return out;
}

std::vector<std::string> collect_other_unpinned_ids(const std::vector<AppTab>& tabs, std::string_view id) {
  std::vector<std::string> out;
  for (const auto& t : tabs)
    if (t.id != id && !t.pinned) out.push_back(t.id);
  return out;
}

std::vector<std::string> collect_selected_issue_ids(const std::vector<std::pair<std::string, std::uint8_t>>& attachments,
                                                    const std::unordered_set<std::string>& selected) {
  std::vector<std::string> out;
  for (const auto& [id, kind] : attachments)
    if (kind == 1 && selected.contains(id)) out.push_back(id);
  return out;
}

std::string integrate_title(std::size_t count) {
  return "Integrate " + std::to_string(count) + (count == 1 ? " issue" : " issues");
}

std::vector<std::string> collect_hidden_kind_names(const std::set<records::GraphNodeKind>& hidden) {
  using records::GraphNodeKind;
  static constexpr std::pair<GraphNodeKind, std::string_view> kStored[] = {{GraphNodeKind::Document, "document"},
                                                                           {GraphNodeKind::Folder, "folder"},
                                                                           {GraphNodeKind::Group, "group"},
                                                                           {GraphNodeKind::Space, "space"}};
  std::vector<std::string> out;
  for (const auto& [kind, name] : kStored)
    if (hidden.contains(kind)) out.emplace_back(name);
  return out;
}

std::vector<records::SpaceSummary> clone_all_referenced(const std::vector<const records::SpaceSummary*>& spaces) {
  std::vector<records::SpaceSummary> out;
  out.reserve(spaces.size());
  for (const auto* s : spaces) out.push_back(*s);
  return out;
}

std::vector<records::LibraryItem> clone_all_referenced(const std::vector<const records::LibraryItem*>& items) {
  std::vector<records::LibraryItem> out;
  out.reserve(items.size());
  for (const auto* i : items) out.push_back(*i);
  return out;
}

std::vector<records::PullRequestBadge> make_list_from_optional(std::optional<records::PullRequestBadge> badge) {
  std::vector<records::PullRequestBadge> out;
  if (badge) out.push_back(std::move(*badge));
  return out;
}

}  // namespace state
