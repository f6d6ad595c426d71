#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "json/describe.hpp"
#include "records/layout_keys.hpp"

namespace records {
struct DiffToken;
}

// Four small view preference files: the details panel's sections ("details.json"), the terminal
// font size ("terminal.json"), how code is shown ("code-view.json", camelCase keys) and the hidden
// sidebar tabs ("sidebar.json").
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

struct CodeViewPrefs {
  bool wrap = false;
  bool whitespace = false;
  bool line_numbers = true;
  std::int32_t font_step = 0;  // kept within -3..8
  bool hide_whitespace_changes = false;
  bool hide_viewed = false;
  bool operator==(const CodeViewPrefs&) const = default;

  static std::filesystem::path resolve_path();
  static CodeViewPrefs load(const std::filesystem::path& path);
  [[nodiscard]] core::Result<void> save(const std::filesystem::path& path) const;
  void step_font(std::int32_t delta);
};

// The process-wide code view preferences: loaded on first use, every change saved at once. A change
// whose save fails holds in memory for the rest of the run.
namespace code_view {
enum class Flag { wrap, whitespace, line_numbers, hide_whitespace_changes, hide_viewed };
CodeViewPrefs ensure_global();
// The preferences when they have been loaded or changed in this process; none before (nothing is
// read from the file for it).
std::optional<CodeViewPrefs> loaded();
CodeViewPrefs step_font(std::int32_t delta);
CodeViewPrefs reset_font();
// Sets one option (the text size step kept within -3..8 again) and saves.
CodeViewPrefs set_flag(Flag flag, bool on);

// How a code view shows a white-space character when white space is made visible: a tab as "→"
// and (tab width - 1) spaces (the arrow alone for a width of 0 or 1), any other as "·".
std::string visible_whitespace(char32_t c, std::size_t tab_width);
// A line's coloured runs with white space made visible: each run of spaces and tabs becomes a run
// of its own in `color`, its characters shown as `visible_whitespace` has them; the text between
// keeps its run's colour.
std::vector<records::DiffToken> mark_whitespace(const std::vector<records::DiffToken>& runs, std::size_t tab_width,
                                                std::string_view color);

// A shown path as its folder part (up to and including the last "/" or "\\" that is not the
// text's last character) and its name part (the rest): "src/views/" is "src/" and "views/";
// without such a separator the folder part is empty.
std::pair<std::string_view, std::string_view> split_folder_and_name(std::string_view shown);
}  // namespace code_view

struct SidebarPrefs {
  std::vector<std::string> hidden_tabs;
};
std::filesystem::path resolve_sidebar_prefs_path();
// Unknown names dropped, at most two kept.
std::vector<std::string> load_hidden_sidebar_tabs(const std::filesystem::path& path);
[[nodiscard]] core::Result<void> save_sidebar_prefs(const std::vector<std::string>& hidden_tabs,
                                                    const std::filesystem::path& path);
// Shows a hidden tab (every copy) or hides one while fewer than two are hidden; gives whether
// the list changed.
bool toggle_hidden_tab(std::vector<std::string>& hidden_tabs, std::string_view name);

enum class ScopeWord { agent, worktree, space, workspace };
std::optional<ScopeWord> parse_scope_word(std::string_view word);

}  // namespace state

template <>
inline constexpr auto json::description<state::TerminalPrefs> =
    json::record("TerminalPrefs", json::defaulted("font_points", &state::TerminalPrefs::font_points));

template <>
inline constexpr auto json::description<state::CodeViewPrefs> = json::record(
    "CodeViewPrefs", json::defaulted("wrap", &state::CodeViewPrefs::wrap),
    json::defaulted("whitespace", &state::CodeViewPrefs::whitespace),
    json::defaulted("lineNumbers", &state::CodeViewPrefs::line_numbers),
    json::defaulted("fontStep", &state::CodeViewPrefs::font_step),
    json::defaulted("hideWhitespaceChanges", &state::CodeViewPrefs::hide_whitespace_changes),
    json::defaulted("hideViewed", &state::CodeViewPrefs::hide_viewed));

template <>
inline constexpr auto json::description<state::SidebarPrefs> =
    json::record("SidebarPrefs", json::defaulted("hidden_tabs", &state::SidebarPrefs::hidden_tabs));
