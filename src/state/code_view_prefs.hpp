#pragma once

#include <functional>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "json/describe.hpp"

namespace records {
struct DiffToken;
}

// How code is shown ("code-view.json", camelCase keys): wrapping, white space, line numbers and
// the text size, shared by every code view of the process.
namespace state {

struct CodeViewPrefs {
  bool wrap = false;
  bool whitespace = false;
  bool line_numbers = true;
  std::int32_t font_step = 0;  // kept within -3..8
  bool hide_whitespace_changes = false;
  bool hide_viewed = false;
  bool operator==(const CodeViewPrefs&) const = default;

  // "code-view.json" among the app's state files.
  static std::filesystem::path resolve_path();
  static CodeViewPrefs load(const std::filesystem::path& path);
  [[nodiscard]] core::Result<void> save(const std::filesystem::path& path) const;
  void step_font(std::int32_t delta);
};

// The process-wide code view preferences: read from `path` by the first call and changed in
// memory afterwards (later calls ignore `path`); the views' `CodeView::save` writes each change to
// the file.
namespace code_view {
CodeViewPrefs ensure_global(const std::filesystem::path& path);
// The preferences when they have been loaded or changed in this process; none before (nothing is
// read from the file for it).
std::optional<CodeViewPrefs> loaded();
// The changes below act on the preferences as loaded (the defaults when nothing was loaded yet).
CodeViewPrefs step_font(std::int32_t delta);
CodeViewPrefs reset_font();
// Sets one option through `set` (the text size step kept within -3..8 again).
CodeViewPrefs set_option(const std::function<void(CodeViewPrefs&)>& set);

// How a code view shows a white-space character when white space is made visible: a tab as "→"
// and (tab width - 1) spaces (the arrow alone for a width of 0 or 1), any other as "·".
std::string visible_whitespace(char32_t c, std::size_t tab_width);
// A line's coloured runs with white space made visible: each run of spaces and tabs becomes a run
// of its own in `color`, its characters shown as `visible_whitespace` has them; the text between
// keeps its run's colour.
std::vector<records::DiffToken> mark_whitespace(const std::vector<records::DiffToken>& runs, std::size_t tab_width,
                                                std::string_view color);

// A path as its folder part (up to and including its last "/" or "\\") and its name (the rest);
// without a separator the folder part is empty and the name is the whole path.
std::pair<std::string_view, std::string_view> split_file_name(std::string_view path);

// A path with every "\\" made "/" and no "/" at its end (one of only "/" becomes empty).
std::string normalize_path_text(std::string_view path);
// The path shown relative to `root` when it lies inside it (both normalised first); none with no
// root, a root that normalises to nothing, or a path outside it. A path written with "\\" only
// gets its rest back with "\\".
std::optional<std::string> relative_display_path(std::string_view path, const std::optional<std::string>& root);
}  // namespace code_view

}  // namespace state

namespace views::code_view {

// A run of white-space characters as a code view shows it: each character mapped on its own by
// `state::code_view::visible_whitespace` (a tab width of 0 counts as 1).
std::string visible_whitespace(std::string_view run, std::size_t tab_width);

}  // namespace views::code_view

template <>
inline constexpr auto json::description<state::CodeViewPrefs> = json::record(
    "CodeViewPrefs", json::defaulted("wrap", &state::CodeViewPrefs::wrap),
    json::defaulted("whitespace", &state::CodeViewPrefs::whitespace),
    json::defaulted("lineNumbers", &state::CodeViewPrefs::line_numbers),
    json::defaulted("fontStep", &state::CodeViewPrefs::font_step),
    json::defaulted("hideWhitespaceChanges", &state::CodeViewPrefs::hide_whitespace_changes),
    json::defaulted("hideViewed", &state::CodeViewPrefs::hide_viewed));
