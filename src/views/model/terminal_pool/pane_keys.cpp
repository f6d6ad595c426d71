#include "views/model/terminal_pool/pane_keys.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "views/model/strings/text_lists.hpp"

namespace state::terminal_pool {

std::string_view PaneKey::prefix() const {
  switch (form) {
    case Form::Chat: return "chat:";
    case Form::Agent: return "agent:";
    case Form::Shell: break;
  }
  return "shell:";
}

std::string PaneKey::text() const {
  const auto p = prefix();
  std::string out;
  out.reserve(p.size() + id.size());
  out.append(p).append(id);
  return out;
}

bool PaneKey::operator==(std::string_view key) const {
  const auto p = prefix();
  return key.size() == p.size() + id.size() && key.starts_with(p) && key.substr(p.size()) == id;
}

void TabPaneKeys::spill(const PaneKey& key) {
  if (size_ == kInPlace) more_.assign(in_place_.begin(), in_place_.end());
  more_.push_back(key);
  ++size_;
}

TabPaneKeys collect_tab_pane_keys(const records::TabSummary* tab) {
  TabPaneKeys out;
  if (!tab) return out;
  for (const auto& pane : tab->panes)
    if (!pane.file) out.push_back(pane_key(pane));
  return out;
}

std::vector<std::string> key_texts(std::span<const PaneKey> keys) {
  std::vector<std::string> out;
  out.reserve(keys.size());
  for (const auto& key : keys) out.push_back(key.text());
  return out;
}

bool same_keys(std::span<const PaneKey> keys, const std::vector<std::string>& texts) {
  return std::ranges::equal(keys, texts, [](const PaneKey& k, const std::string& t) { return k == t; });
}

std::vector<std::string> collect_canvas_pane_keys(const std::vector<records::PaneSummary>& panes) {
  std::vector<std::string> out;
  for (const auto& pane : panes) {
    if (pane.file) continue;
    out.push_back(pane.conversation_id ? "agent:" + *pane.conversation_id : "shell:" + pane.id);
  }
  return out;
}

}  // namespace state::terminal_pool

namespace state::pull_tree {

std::vector<std::string> collect_count_phrases(const std::vector<std::pair<std::uint64_t, std::string_view>>& pairs) {
  return strings::format_nonzero_counts(pairs);
}

std::string summarize_counts(const PullSummaryCounts& counts) {
  const auto phrases =
      collect_count_phrases({{counts.to_review, "to review"}, {counts.failing, "failing"}, {counts.ready, "ready"}});
  return core::join(phrases, " \xC2\xB7 ");
}

}  // namespace state::pull_tree

namespace state::discovery {

std::vector<std::string> collect_problem_notes(const std::vector<records::DiscoveryRoot>& roots) {
  std::vector<std::string> out;
  for (const auto& root : roots) {
    if (root.status == "ok" && !root.truncated) continue;
    out.push_back(root.detail ? *root.detail : root.path + ": the list may be incomplete.");
  }
  return out;
}

}  // namespace state::discovery
