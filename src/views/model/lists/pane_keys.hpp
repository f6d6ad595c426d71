#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/discovery.hpp"
#include "records/tabs.hpp"

// Short texts made from host records that other parts compare, look up or show: the terminal
// pool's keys of a tab's panes, the count phrases of the pull-request summary, the notes of the
// discovery roots that had a problem.
namespace state::terminal_pool {

// The keys under which the workbench pools the views of the shown tab's panes (file panes have
// none): "shell:<pane>" without a conversation, "chat:<conversation>" in chat mode, else
// "agent:<conversation>".
std::vector<std::string> collect_tab_pane_keys(const records::TabSummary* tab);
// The canvas knows only two forms: "shell:<pane>", else "agent:<conversation>" whatever the mode.
std::vector<std::string> collect_canvas_pane_keys(const std::vector<records::PaneSummary>& panes);

}  // namespace state::terminal_pool

namespace state::pull_tree {

// "<n> <word>" for each pair whose count is not 0.
std::vector<std::string> collect_count_phrases(const std::vector<std::pair<std::uint64_t, std::string_view>>& pairs);
struct PullSummaryCounts {
  std::uint64_t to_review = 0;
  std::uint64_t failing = 0;
  std::uint64_t ready = 0;
};
// The sidebar's pull-request summary: "2 to review · 1 failing"; empty when nothing needs the
// user (the section words that itself).
std::string summarize_counts(const PullSummaryCounts& counts);

}  // namespace state::pull_tree

namespace state::discovery {

// One note per root that failed or was cut short: its detail, else "<path>: the list may be
// incomplete.".
std::vector<std::string> collect_problem_notes(const std::vector<records::DiscoveryRoot>& roots);

}  // namespace state::discovery
