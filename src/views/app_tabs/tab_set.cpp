#include "views/app_tabs/tab_set.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>

#include <fmt/format.h>

namespace views::app_tabs {

namespace {

std::size_t pinned_count(const std::vector<state::AppTab>& tabs) {
  return static_cast<std::size_t>(std::count_if(tabs.begin(), tabs.end(), [](const auto& t) { return t.pinned; }));
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The characters besides ASCII that Unicode counts as white space, as UTF-8: a name pasted with a
// no-break or a thin space around it is still the same name.
constexpr std::string_view kWideSpaces[] = {
    "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000",
};

std::string_view trim(std::string_view s) {
  auto strip = [](std::string_view& v, bool front) {
    for (bool again = true; again && !v.empty();) {
      again = false;
      if (is_space(front ? v.front() : v.back())) {
        front ? v.remove_prefix(1) : v.remove_suffix(1);
        again = true;
        continue;
      }
      for (std::string_view ws : kWideSpaces) {
        if (front ? v.starts_with(ws) : v.ends_with(ws)) {
          front ? v.remove_prefix(ws.size()) : v.remove_suffix(ws.size());
          again = true;
          break;
        }
      }
    }
  };
  strip(s, true);
  strip(s, false);
  return s;
}

}  // namespace

std::string new_app_tab_id() {
  static std::atomic<std::uint64_t> counter{0};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return fmt::format("{}-{}", ms < 0 ? 0 : ms, counter.fetch_add(1));
}

std::optional<std::size_t> index_of(const state::AppTabs& tabs, std::string_view id) {
  for (std::size_t i = 0; i < tabs.tabs.size(); ++i)
    if (tabs.tabs[i].id == id) return i;
  return std::nullopt;
}

bool select(TabSet set, std::string_view id) {
  if (!index_of(set.tabs, id)) return false;
  set.anchor.reset();
  if (set.tabs.active == id) return false;
  set.tabs.active = std::string(id);
  return true;
}

bool sync_current(TabSet set, const state::AppTabPlace& place, const std::optional<std::string>& title) {
  if (auto at = index_of(set.tabs, set.tabs.active)) {
    auto& tab = set.tabs.tabs[*at];
    const std::string new_title = title.value_or(tab.title);
    if (tab.location == place && tab.title == new_title) return false;
    tab.location = place;
    tab.title = new_title;
    return true;
  }
  state::AppTab tab{new_app_tab_id(), place, title.value_or(""), false, std::nullopt};
  set.tabs.active = tab.id;
  set.tabs.tabs = {std::move(tab)};
  set.anchor.reset();
  return true;
}

std::optional<std::string> open_new_tab(TabSet set, state::AppTabPlace place, std::string title,
                                        std::optional<std::size_t> index, bool make_current) {
  auto& tabs = set.tabs.tabs;
  if (tabs.size() >= state::kMaxOpenAppTabs) return std::nullopt;
  const std::size_t p = pinned_count(tabs), n = tabs.size();
  std::size_t at = n;
  if (index) {
    at = std::max(std::min(*index, n), p);
  } else {
    std::optional<std::size_t> anchor;
    if (set.anchor) anchor = index_of(set.tabs, *set.anchor);
    if (!anchor) anchor = index_of(set.tabs, set.tabs.active);
    if (anchor) at = std::max(*anchor + 1, p);
  }
  state::AppTab tab{new_app_tab_id(), std::move(place), std::move(title), false, std::nullopt};
  const std::string id = tab.id;
  const bool has_current = index_of(set.tabs, set.tabs.active).has_value();
  tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
  if (make_current || !has_current) {
    set.tabs.active = id;
    set.anchor.reset();
  } else {
    set.anchor = id;
  }
  return id;
}

bool close(TabSet set, std::string_view id) {
  const bool was_current = set.tabs.active == id;
  if (!set.tabs.close(id)) return false;
  if (was_current || (set.anchor && *set.anchor == id)) set.anchor.reset();
  return true;
}

bool move_app_tab(state::AppTabs& tabs, std::string_view id, std::size_t target) {
  auto from = index_of(tabs, id);
  if (!from) return false;
  auto& list = tabs.tabs;
  state::AppTab tab = std::move(list[*from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(*from));
  const std::size_t p = pinned_count(list), n = list.size() + 1;
  const std::size_t at = tab.pinned ? std::min(target, p) : std::max(p, std::min(target, n - 1));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
  return at != *from;
}

bool step(TabSet set, int delta) {
  const auto n = static_cast<long>(set.tabs.tabs.size());
  if (n < 2) return false;
  const long i = static_cast<long>(index_of(set.tabs, set.tabs.active).value_or(0));
  const long next = ((i + delta) % n + n) % n;
  return select(set, set.tabs.tabs[static_cast<std::size_t>(next)].id);
}

bool rename_tab(std::vector<state::AppTab>& tabs, std::string_view id, std::string_view text) {
  auto it = std::find_if(tabs.begin(), tabs.end(), [&](const auto& t) { return t.id == id; });
  if (it == tabs.end()) return false;
  const std::string_view name = trim(text);
  if (!name.empty()) {
    if (it->name == name) return false;
    it->name = std::string(name);
    return true;
  }
  if (!it->name) return false;
  it->name.reset();
  return true;
}

TabPageState remember_tab_page_state(TabPageMemory& memory, const std::string& tab_key, const records::SavedPage& page,
                                     TabPageState fresh) {
  if (fresh.text) {
    memory.insert_or_assign(tab_key, std::pair{page, fresh});
    return fresh;
  }
  if (const auto it = memory.find(tab_key); it != memory.end() && it->second.first == page) return it->second.second;
  return fresh;
}

}  // namespace views::app_tabs
