/*
 * Edits the ordered tab list of a `state::AppTabs` in place, keeping the pinned tabs as one block
 * at the front. Tabs are found by id on each call, because an insert or erase shifts the positions
 * behind it. `active` and `background_anchor` hold ids for the same reason, and together they
 * decide where the next tab lands.
 */
#include "views/app_tabs/tab_set.hpp"

#include <algorithm>

namespace views::app_tabs {

namespace {

// While the pinned tabs lead the list, this count is also the first index an unpinned tab may
// take.
std::size_t pinned_count(const std::vector<state::AppTab>& tabs) {
  return static_cast<std::size_t>(std::count_if(tabs.begin(), tabs.end(), [](const auto& t) { return t.pinned; }));
}

}  // namespace

std::optional<std::size_t> index_of(const state::AppTabs& tabs, std::string_view id) {
  for (std::size_t i = 0; i < tabs.tabs.size(); ++i)
    if (tabs.tabs[i].id == id) return i;
  return std::nullopt;
}

std::optional<std::string> open_new_tab(state::AppTabs& set, state::AppTabPlace place, std::string title,
                                        std::optional<std::size_t> index, bool make_current) {
  auto& tabs = set.tabs;
  if (tabs.size() >= state::kMaxOpenAppTabs) return std::nullopt;
  const std::size_t p = pinned_count(tabs), n = tabs.size();
  std::size_t at = n;
  if (index) {
    at = std::max(std::min(*index, n), p);
  } else {
    // Background tabs line up in opening order: with [A, B] and A current, the first lands at 1
    // and the next at 2, behind the first. An anchor that has been closed gives way to the current
    // tab, and without either the tab goes last.
    std::optional<std::size_t> anchor;
    if (set.background_anchor) anchor = index_of(set, *set.background_anchor);
    if (!anchor) anchor = index_of(set, set.active);
    if (anchor) at = std::max(*anchor + 1, p);
  }
  state::AppTab tab{state::new_app_tab_id(), std::move(place), std::move(title), false, std::nullopt};
  const std::string id = tab.id;
  // When `active` names no open tab, as in an empty set, the new tab becomes current even if
  // `make_current` is false.
  const bool has_current = index_of(set, set.active).has_value();
  tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
  if (make_current || !has_current) {
    set.active = id;
    set.background_anchor.reset();
  } else {
    set.background_anchor = id;
  }
  return id;
}

bool move_app_tab(state::AppTabs& tabs, std::string_view id, std::size_t target) {
  auto from = index_of(tabs, id);
  if (!from) return false;
  auto& list = tabs.tabs;
  state::AppTab tab = std::move(list[*from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(*from));
  // Counted after the erase, so a pinned tab does not count itself: in [P1, P2, A], moving P1 to 2
  // is clamped to 1 and gives [P2, P1, A].
  const std::size_t p = pinned_count(list), n = list.size() + 1;
  const std::size_t at = tab.pinned ? std::min(target, p) : std::max(p, std::min(target, n - 1));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
  return at != *from;
}

bool step(state::AppTabs& set, int delta) {
  const auto n = static_cast<long>(set.tabs.size());
  if (n < 2) return false;
  const long i = static_cast<long>(index_of(set, set.active).value_or(0));
  // `%` keeps the sign of a negative number, hence the second round: from 0 by -1 among 3 tabs, -1
  // + 3 gives 2.
  const long next = ((i + delta) % n + n) % n;
  return set.select(set.tabs[static_cast<std::size_t>(next)].id);
}

}  // namespace views::app_tabs
