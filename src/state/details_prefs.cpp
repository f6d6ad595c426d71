/*
 * Loads, cleans, changes and saves small view preferences, each kept in a JSON file of its own.
 * Loading starts from the store's defaults and then bounds the values a file could hold out of
 * range, the font size and the hidden tabs. The toggles and the zoom work on values in memory, so
 * a caller has to save afterwards for a change to last. No preference is cached here: every load
 * goes back to the store.
 */
#include "state/details_prefs.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "state/paths.hpp"
#include "state/store.hpp"

namespace state {

namespace details_prefs {
namespace {
// The section's number is the index, so the table must keep the order of `DetailsSection`:
// files_written is 5 and picks `files_open`. A section added to the enum needs its entry at the
// same position.
bool DetailsPrefs::*flag_of(DetailsSection section) {
  static constexpr std::array<bool DetailsPrefs::*, 7> kFlags{
      &DetailsPrefs::summary_open, &DetailsPrefs::steps_open, &DetailsPrefs::in_progress_open,
      &DetailsPrefs::todo_open,    &DetailsPrefs::done_open,  &DetailsPrefs::files_open,
      &DetailsPrefs::quote_open};
  return kFlags[static_cast<std::size_t>(section)];
}
}  // namespace

std::filesystem::path resolve_details_path() { return app_state_file("details.json"); }

DetailsPrefs load_details_prefs(const std::filesystem::path& path) {
  return store::load_or_default<DetailsPrefs>(path);
}

core::Result<void> save_details_prefs(const DetailsPrefs& prefs, const std::filesystem::path& path) {
  return store::save_record(path, prefs);
}

bool is_section_open(const DetailsPrefs& prefs, DetailsSection section) {
  return prefs.*flag_of(section);
}

void toggle_section(DetailsPrefs& prefs, DetailsSection section) {
  prefs.*flag_of(section) = !(prefs.*flag_of(section));
}

void toggle_library_closed(DetailsPrefs& prefs, std::string_view name) {
  auto& list = prefs.library_closed;
  auto it = std::find(list.begin(), list.end(), name);
  if (it != list.end()) list.erase(it);
  else list.emplace_back(name);
}
}  // namespace details_prefs

std::filesystem::path TerminalPrefs::resolve_path() { return app_state_file("terminal.json"); }

float TerminalPrefs::load_font_points(const std::filesystem::path& path) {
  const float size = store::load_or_default<TerminalPrefs>(path).font_points;
  // A NaN fails both comparisons and so gives 11 too.
  return size >= 6.0f && size <= 36.0f ? size : 11.0f;
}

core::Result<void> TerminalPrefs::save(float font_points, const std::filesystem::path& path) {
  return store::save_record(path, TerminalPrefs{font_points});
}

float TerminalPrefs::zoomed(float current, Zoom zoom) {
  // Rounding first puts a fractional size back on whole points: 11.5 becomes 12, so zooming in
  // gives 13 and out gives 11.
  const float rounded = std::round(current);
  switch (zoom) {
    case Zoom::in:
      return std::min(rounded + 1.0f, 36.0f);
    case Zoom::out:
      return std::max(rounded - 1.0f, 6.0f);
    case Zoom::reset:
      break;
  }
  return 11.0f;
}



std::vector<std::string> SidebarPrefs::load_hidden_sidebar_tabs(const std::filesystem::path& path) {
  auto names = store::load_or_default<SidebarPrefs>(path).hidden_tabs;
  // Unknown names go before the cut to two, so they cannot use up a place: [x, agents, pulls]
  // keeps agents and pulls.
  std::erase_if(names, [](const std::string& n) {
    return std::find(kSidebarTabNames.begin(), kSidebarTabNames.end(), n) == kSidebarTabNames.end();
  });
  if (names.size() > 2) names.resize(2);
  return names;
}

core::Result<void> SidebarPrefs::save_sidebar_prefs(const std::vector<std::string>& hidden_tabs, const std::filesystem::path& path) {
  return store::save_record(path, SidebarPrefs{hidden_tabs});
}

bool SidebarPrefs::toggle_hidden_tab(std::vector<std::string>& hidden_tabs, std::string_view name) {
  if (std::find(hidden_tabs.begin(), hidden_tabs.end(), name) != hidden_tabs.end()) {
    std::erase(hidden_tabs, name);
    return true;
  }
  // Checked after the removal branch, so a hidden tab can still be shown again when two are
  // hidden.
  if (hidden_tabs.size() >= 2) return false;
  hidden_tabs.emplace_back(name);
  return true;
}

std::optional<ScopeWord> parse_scope_word(std::string_view word) {
  // Words must match exactly, case included: "Agent" gives none.
  if (word == "agent") return ScopeWord::agent;
  if (word == "worktree") return ScopeWord::worktree;
  if (word == "space") return ScopeWord::space;
  if (word == "workspace") return ScopeWord::workspace;
  return std::nullopt;
}

}  // namespace state
