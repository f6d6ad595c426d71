#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "records/layout_keys.hpp"

// The window layout file ("layout.json"), one per app id and shared by every host. Older versions
// kept the same keys at the top level of the local host's session file; they are taken from there
// once, when the layout file does not exist yet.
namespace state::layout {

using records::ClientLayout;

// The older form: the layout's keys at the top level of an object, among members of its own that
// are ignored. Only an object reads; anything else, or a layout key that does not read, fails.
struct LegacySession {
  ClientLayout layout;
  static std::optional<LegacySession> read_json(std::string_view text);
};

// `ClientLayout::load_or_migrate` and `ClientLayout::save` are the file's load and save.

// Every member but "library_workspace", nulls and falses included.
std::string to_text(const ClientLayout& layout);

// How the root view takes the stored values, and what it stores back.
inline constexpr float kDefaultPanelWidth = 264.0f;
// None or not finite: 264; then held to 264..560.
float panel_width(std::optional<float> stored);
// None when the width is the default, else the width.
std::optional<float> stored_panel_width(float width);
// None: 100; else rounded to the nearest ten (a value ending in 5 rounds up), held to 50..150.
std::uint32_t ui_zoom(std::optional<std::uint32_t> stored);
std::optional<std::uint32_t> stored_zoom(std::uint32_t zoom);
// "codebase" selects the codebase tab; anything else the library.
bool shows_codebase_tab(const ClientLayout& layout);
// "agent", "worktree", "space" or "workspace" by "library_scope"; otherwise "workspace" when the
// older "library_workspace" is set, else "agent".
std::string library_scope(const ClientLayout& layout);

}  // namespace state::layout
