#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "json/describe.hpp"
#include "records/layout_keys.hpp"

// Three small view preference files: the details panel's sections ("details.json"), the terminal
// font size ("terminal.json") and the hidden sidebar tabs ("sidebar.json"); how code is shown has
// its own (code_view_prefs.hpp).
namespace state {

namespace details_prefs {
using records::DetailsPrefs;

enum class DetailsSection { summary, steps, in_progress, todo, done, files_written, quote };

std::filesystem::path resolve_details_path();
DetailsPrefs load_details_prefs(const std::filesystem::path& path);
[[nodiscard]] core::Result<void> save_details_prefs(const DetailsPrefs& prefs,
                                                    const std::filesystem::path& path);
bool is_section_open(const DetailsPrefs& prefs, DetailsSection section);
void toggle_section(DetailsPrefs& prefs, DetailsSection section);
// Removes the first entry equal to `name`, or appends it; does not save.
void toggle_library_closed(DetailsPrefs& prefs, std::string_view name);
}  // namespace details_prefs

struct TerminalPrefs {
  float font_points = 11.0f;

  static std::filesystem::path resolve_path();
  // Sizes outside 6..36 give 11.
  static float load_font_points(const std::filesystem::path& path);
  [[nodiscard]] static core::Result<void> save(float font_points, const std::filesystem::path& path);
  // The size after a zoom action: rounded, then one point larger (at most 36) or smaller (at
  // least 6); reset gives 11.
  enum class Zoom { in, out, reset };
  static float zoomed(float current, Zoom zoom);
};

// The sidebar's four list tabs, in the tab bar's order.
enum class SidebarTab : std::uint8_t { spaces, agents, pulls, running };
inline constexpr std::array<std::string_view, 4> kSidebarTabNames{"spaces", "agents", "pulls", "running"};
// The name "sidebar.json" stores for the tab.
constexpr std::string_view stored_name(SidebarTab tab) { return kSidebarTabNames[static_cast<std::size_t>(tab)]; }

struct SidebarPrefs {
  std::vector<std::string> hidden_tabs;

  // Unknown names dropped, at most two kept.
  static std::vector<std::string> load_hidden_sidebar_tabs(const std::filesystem::path& path);
  [[nodiscard]] static core::Result<void> save_sidebar_prefs(const std::vector<std::string>& hidden_tabs,
                                                             const std::filesystem::path& path);
  // Shows a hidden tab (every copy) or hides one while fewer than two are hidden; gives whether
  // the list changed.
  static bool toggle_hidden_tab(std::vector<std::string>& hidden_tabs, std::string_view name);
};

enum class ScopeWord { agent, worktree, space, workspace };
std::optional<ScopeWord> parse_scope_word(std::string_view word);

}  // namespace state

template <>
inline constexpr auto json::description<state::TerminalPrefs> =
    json::record("TerminalPrefs", json::defaulted("font_points", &state::TerminalPrefs::font_points));

template <>
inline constexpr auto json::description<state::SidebarPrefs> =
    json::record("SidebarPrefs", json::defaulted("hidden_tabs", &state::SidebarPrefs::hidden_tabs));
