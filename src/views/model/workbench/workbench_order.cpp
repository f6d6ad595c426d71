/*
 * Picks and orders records for the workbench, its log search and the tab strip without keeping
 * state. Most functions build a new list in input order; `store_tab` instead changes the caller's
 * list in place.
 */
#include "views/model/workbench/workbench_order.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "records/record_walks.hpp"
#include "views/model/pulls/pulls_order.hpp"

namespace views::order::workbench {

std::vector<records::WaitingKind> collect_waiting_kinds(std::span<const records::PaneSummary> panes) {
  std::vector<records::WaitingKind> out;
  for (const auto& pane : panes)
    if (pane.activity == records::AgentActivity::Idle && pane.waiting && pane.waiting->kind != records::WaitingKind::Other)
      out.push_back(pane.waiting->kind);
  return out;
}

void store_tab(std::vector<records::TabSummary>& tabs, records::TabSummary tab) {
  // The erase must precede the move, since it still reads `tab.id`; removing the old entry first
  // keeps the id from appearing twice.
  std::erase_if(tabs, [&](const records::TabSummary& t) { return t.id == tab.id; });
  tabs.push_back(std::move(tab));
  records::TabSummary::sort_by_number(tabs);
}

std::vector<JobLogMatch> collect_log_matches(std::span<const JobLog> jobs, std::string_view search) {
  std::vector<JobLogMatch> out;
  for (const auto& job : jobs) {
    // A null `steps` is a log not loaded yet and simply adds no matches.
    if (!job.steps) continue;
    for (const auto& m : pulls::find_log_matches(*job.steps, search)) out.push_back({job.key, m.step, m.line});
  }
  return out;
}

}  // namespace views::order::workbench

namespace records {

// The returned pointers are the caller's own, so the items must outlive the result.
std::vector<const LibraryItem*> LibraryItem::select_of_kind(std::span<const LibraryItem* const> items,
                                                            std::string_view kind) {
  std::vector<const LibraryItem*> out;
  for (const auto* i : items)
    if (i->kind == kind) out.push_back(i);
  return out;
}

}  // namespace records

namespace views::tab_strip {

// The views refer to the strings inside `parts`, which must stay alive and unchanged while the
// result is used.
std::vector<std::string_view> collect_present_parts(std::span<const std::optional<std::string>> parts) {
  std::vector<std::string_view> out;
  for (const auto& p : parts)
    if (p && !p->empty()) out.push_back(*p);
  return out;
}

}  // namespace views::tab_strip
