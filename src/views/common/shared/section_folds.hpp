#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Whether each collapsible section (settings navigation groups, the listing page's agent groups,
// the issue groups) is open, kept across restarts in "sections.json". Each holder loads its own
// copy once and writes the whole file from it on every change.
namespace views::shared {

struct SectionsState {
  // Where changes are saved; none keeps them in memory only.
  std::optional<std::filesystem::path> path;
  std::map<std::string, bool> open;

  // The stored flag; an absent key reads open, except one ending in ".ended", which reads closed.
  bool is_open(std::string_view key) const;
};

// The opposite of what the section reads now, saved.
void toggle_section(SectionsState& state, const std::string& key);
// The file's text: one member per line in byte order of the keys, two-space indent, no final
// newline; "{}" when empty.
std::string write_sections_text(const std::map<std::string, bool>& open);

}  // namespace views::shared

// The reader of such a file, shared with the other small JSON maps of flags.
namespace shared {

// The state kept at `path`; an empty map when the file is missing, unreadable, not valid UTF-8,
// not one JSON object of booleans, or followed by other text.
views::shared::SectionsState load_json_map_file(const std::filesystem::path& path);

}  // namespace shared

// The file's place and its writer, which the sidebar's settings navigation, the listing page and
// the issues page share.
namespace views::sidebar {

// "sections.json" of the current app id in the app data folder.
std::filesystem::path resolve_sections_path();
// Stores the flag, then writes the whole map to the state's path (its folder made first). Write
// failures are ignored: the flag still changes in memory.
void save_section_open_state(shared::SectionsState& state, const std::string& key, bool open);

}  // namespace views::sidebar
