#include "views/model/lists/pane_keys.hpp"

#include "core/text.hpp"
#include "views/model/workbench/arrangement.hpp"
#include "views/model/lists/text_lists.hpp"

namespace state::terminal_pool {

std::vector<std::string> collect_tab_pane_keys(const records::TabSummary* tab) {
  std::vector<std::string> out;
  if (!tab) return out;
  out.reserve(tab->panes.size());
  // Over a long host the tabs' panes lie far apart in memory and each pane's key reads several
  // of its cache lines: asked for all at once, the misses overlap rather than come in turn.
  for (const auto& pane : tab->panes) {
    __builtin_prefetch(&pane.id);
    __builtin_prefetch(&pane.conversation_id);
    __builtin_prefetch(&pane.mode);
    __builtin_prefetch(&pane.file);
  }
  for (const auto& pane : tab->panes)
    if (!pane.file) out.push_back(views::workbench::pane_content_key(pane));
  return out;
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
