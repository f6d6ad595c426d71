#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/checks.hpp"
#include "records/library.hpp"
#include "records/tabs.hpp"

// What the workbench, the tab strip, the terminal, the checks pane's log and the
// library search take from the host's records: tabs by number, the panes with agents,
// conversations or files, the link characters, the log's search matches and open groups.
namespace views::order::workbench {

// The waiting kinds of a tab's idle panes that wait in the queue or in the background, in pane
// order (a working pane, or one waiting on something else, gives nothing).
std::vector<records::WaitingKind> collect_waiting_kinds(std::span<const records::PaneSummary> panes);

// The tab from the host replaces the listed one of its id (or joins), then the tabs by number.
void store_tab(std::vector<records::TabSummary>& tabs, records::TabSummary tab);

// ---- The checks pane's log ----
struct JobLog {
  std::uint64_t key = 0;
  const std::vector<records::CheckLogStep>* steps = nullptr;  // none until the log is loaded
};
struct JobLogMatch {
  std::uint64_t job = 0;
  std::uint32_t step = 0;
  std::size_t line = 0;
  bool operator==(const JobLogMatch&) const = default;
};
// The lines holding the search text (trimmed, A to Z folded only) of each loaded job in order.
std::vector<JobLogMatch> collect_log_matches(std::span<const JobLog> jobs, std::string_view search);
using OpenGroup = std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>;  // (job, step, header line)

}  // namespace views::order::workbench

// What the app tab strip's entries make their second line of.
namespace views::tab_strip {

// The parts that are present and not empty, in order.
std::vector<std::string_view> collect_present_parts(std::span<const std::optional<std::string>> parts);

}  // namespace views::tab_strip
