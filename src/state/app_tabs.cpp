/*
 * Keeps a host's strip of open tabs, its current tab and its closed tabs consistent while tabs are
 * pinned, synced, closed, reopened and loaded. Tabs are found by id with a linear scan, and the
 * edits keep pinned tabs as a prefix of the strip, so the number of pinned tabs is also the index
 * where the unpinned ones begin. close pushes onto the end of the closed list, from which
 * reopen_last_closed takes its entry.
 */
#include "state/app_tabs.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <unordered_set>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace state {
namespace {

std::size_t pinned_count(const std::vector<AppTab>& tabs) {
  return static_cast<std::size_t>(
      std::count_if(tabs.begin(), tabs.end(), [](const AppTab& t) { return t.pinned; }));
}

std::optional<std::size_t> find_tab(const std::vector<AppTab>& tabs, std::string_view id) {
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i].id == id) return i;
  }
  return std::nullopt;
}

void trim_name(std::optional<std::string>& name) {
  if (!name) return;
  std::string trimmed(core::trim(*name));
  if (trimmed.empty()) name.reset();
  else *name = std::move(trimmed);
}

}  // namespace

std::vector<std::string> AppTabs::collect_other_unpinned_ids(std::string_view id) const {
  std::vector<std::string> out;
  for (const auto& t : tabs)
    if (t.id != id && !t.pinned) out.push_back(t.id);
  return out;
}

bool AppTabs::toggle_pinned(std::string_view id, bool shown_pinned) {
  const auto at = find_tab(tabs, id);
  if (!at) return false;
  // Works from the state the user saw rather than the stored one: if the tab was shown unpinned
  // but has been pinned meanwhile, the wanted state already holds and the strip stays as it is.
  const bool pinned = !shown_pinned;
  if (tabs[*at].pinned == pinned) return false;
  AppTab tab = std::move(tabs[*at]);
  tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(*at));
  tab.pinned = pinned;
  // Counted after the tab has left the strip, so one number serves both ways. With A and B pinned
  // before x and C, pinning C gives 2, right behind B; unpinning A leaves one pinned tab and gives
  // 1, again right behind B.
  const std::size_t place = pinned_count(tabs);
  tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(place), std::move(tab));
  return true;
}

std::string new_app_tab_id() {
  static std::atomic<std::uint64_t> counter{0};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return std::to_string(ms < 0 ? 0 : ms) + "-" + std::to_string(counter.fetch_add(1));
}

bool AppTabs::select(std::string_view id) {
  if (!find_tab(tabs, id)) return false;
  background_anchor.reset();
  if (active == id) return false;
  active = std::string(id);
  return true;
}

bool AppTabs::sync_current(const AppTabPlace& place, const std::optional<std::string>& title) {
  if (const auto at = find_tab(tabs, active)) {
    auto& tab = tabs[*at];
    const std::string new_title = title.value_or(tab.title);
    if (tab.location == place && tab.title == new_title) return false;
    tab.location = place;
    tab.title = new_title;
    return true;
  }
  AppTab tab{new_app_tab_id(), place, title.value_or(""), false, std::nullopt};
  // The new id is read before the tab goes into the strip, since moving the tab may empty it. The
  // closed list is left alone, so its tabs can still be reopened.
  active = tab.id;
  tabs = {std::move(tab)};
  background_anchor.reset();
  return true;
}

bool AppTabs::close(std::string_view id) {
  const auto at = find_tab(tabs, id);
  if (!at || tabs.size() == 1) return false;
  const bool was_current = tabs[*at].id == active;
  if (was_current || background_anchor == id) background_anchor.reset();
  closed.push_back({std::move(tabs[*at]), *at});
  tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(*at));
  if (closed.size() > kMaxClosedAppTabs) closed.erase(closed.begin());
  // The right neighbour has slid into the freed index and becomes current. Closing the last of 4
  // tabs has index 3 with 3 tabs left, so the minimum gives 2, the left neighbour. The strip
  // cannot be empty here, as the only tab was refused above.
  if (was_current) active = tabs[std::min(*at, tabs.size() - 1)].id;
  return true;
}

bool AppTabs::reopen_last_closed() {
  if (tabs.size() >= kMaxOpenAppTabs || closed.empty()) return false;
  ClosedAppTab entry = std::move(closed.back());
  closed.pop_back();
  const std::size_t p = pinned_count(tabs);
  const std::size_t n = tabs.size();
  const auto index = static_cast<std::size_t>(std::min<std::uint64_t>(entry.index, n));
  // The old index is bent to fit the tab's group. With 2 pinned among 5 open tabs, a pinned tab
  // closed at 4 returns at 2, an unpinned one closed at 0 also returns at 2, and an unpinned one
  // closed at 9 is capped to 5.
  const std::size_t place = entry.tab.pinned ? std::min(p, index) : std::min(n, std::max(index, p));
  active = entry.tab.id;
  background_anchor.reset();
  tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(place), std::move(entry.tab));
  return true;
}

namespace app_tabs {

bool rename_tab(std::vector<AppTab>& tabs, std::string_view id, std::string_view text) {
  const auto at = find_tab(tabs, id);
  if (!at) return false;
  auto& tab = tabs[*at];
  const std::string_view name = core::trim_unicode(text);
  if (!name.empty()) {
    if (tab.name == name) return false;
    tab.name = std::string(name);
    return true;
  }
  if (!tab.name) return false;
  tab.name.reset();
  return true;
}

}  // namespace app_tabs

void AppTabs::sort_pinned_first(std::vector<AppTab>& tabs) {
  // The sort must be stable: the comparison treats two tabs of one group as equal, so another sort
  // could shuffle them.
  std::stable_sort(tabs.begin(), tabs.end(), AppTab::is_pinned_before);
}

void AppTabs::normalise() {
  std::unordered_set<std::string> seen;
  std::vector<AppTab> kept;
  for (auto& tab : tabs) {
    // Of tabs sharing an id the first stays; lookups return the first match, so a later twin could
    // not be reached by id.
    if (tab.id.empty() || !seen.insert(tab.id).second) continue;
    kept.push_back(std::move(tab));
    if (kept.size() == kMaxOpenAppTabs) break;
  }
  sort_pinned_first(kept);
  for (auto& tab : kept) trim_name(tab.name);
  for (auto& entry : closed) trim_name(entry.tab.name);
  tabs = std::move(kept);
  // Checked once the kept tabs are in place, as the current tab may be among those dropped.
  if (!find_tab(tabs, active)) active = tabs.empty() ? std::string() : tabs.front().id;
  if (closed.size() > kMaxClosedAppTabs) {
    closed.erase(closed.begin(), closed.end() - static_cast<std::ptrdiff_t>(kMaxClosedAppTabs));
  }
}

}  // namespace state
