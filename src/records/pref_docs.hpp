#pragma once

// Pieces that the client's preference files share: the enumerations stored in them, the lenient
// readers of the theme mode and of the notification card count, and the check of the program
// folder's name.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "json/describe.hpp"
#include "json/value.hpp"

namespace records {

// theme.json "custom"."base"; "vesper" is read as dark and written back as "dark".
enum class ThemeBase : std::uint8_t { Dark, Light };
namespace theme_base {
// theme.json "custom"."base": "dark" and "vesper" are the dark base, "light" the light one, also
// as a one-member object whose value is null. Any other word is an error naming the three words,
// and a value of another shape one expecting a variant identifier.
core::Result<ThemeBase> read_json(const json::Value& value);
}  // namespace theme_base
// theme.json "accent".
enum class AccentSource : std::uint8_t { Vasdel, System };
// The scope of a page of the embedded settings navigation.
enum class SettingsScope : std::uint8_t { Workspace, Host, Computer };
// pull-request.json "layout".
enum class DiffLayout : std::uint8_t { Split, Unified };
// codebase-graph.json "mode" and "paint".
enum class CodebaseGraphMode : std::uint8_t { Treemap, Dependencies, Architecture };
enum class CodebaseGraphPaint : std::uint8_t { Changes, Agents, Language, Imported };
// mode.json "mode".
enum class AppMode : std::uint8_t { Dev, Studio };
// "view" of agents-view.json and overview.json.
enum class OverviewView : std::uint8_t { List, Kanban, Canvas, Graph };

// theme.json "mode": one of the fixed modes or a theme of the embedded gallery, held by its index.
struct ThemeMode {
  enum class Kind : std::uint8_t { System, Dark, Light, Gallery, Custom };
  Kind kind = Kind::System;
  std::size_t gallery = 0;  // index into the gallery when `kind` is Gallery

  static ThemeMode system() { return {}; }
  static ThemeMode of_gallery(std::size_t index) { return {Kind::Gallery, index}; }

  // Never fails: a value that is not a text, or a text that names nothing, is system. The fixed
  // words are matched before the gallery, so a gallery theme whose id is "dark" cannot be chosen.
  static ThemeMode read_lenient(const json::Value& value, std::span<const std::string> gallery_ids);
  // The word written to theme.json; a gallery index past the gallery's end is "system".
  std::string word(std::span<const std::string> gallery_ids) const;

  bool operator==(const ThemeMode&) const = default;
};

}  // namespace records

namespace json {

template <>
inline constexpr auto description<records::ThemeBase> = enumeration<records::ThemeBase>("dark",
                                                                                                  "light");
JSON_COMPILED_ONCE(records::ThemeBase);
template <>
inline constexpr auto description<records::AccentSource> =
    enumeration<records::AccentSource>("vasdel", "system");
JSON_COMPILED_ONCE(records::AccentSource);
template <>
inline constexpr auto description<records::SettingsScope> =
    enumeration<records::SettingsScope>("workspace", "host", "computer");
JSON_COMPILED_ONCE(records::SettingsScope);
template <>
inline constexpr auto description<records::DiffLayout> =
    enumeration<records::DiffLayout>("split", "unified");
JSON_COMPILED_ONCE(records::DiffLayout);
template <>
inline constexpr auto description<records::CodebaseGraphMode> =
    enumeration<records::CodebaseGraphMode>("treemap", "dependencies", "architecture");
JSON_COMPILED_ONCE(records::CodebaseGraphMode);
template <>
inline constexpr auto description<records::CodebaseGraphPaint> =
    enumeration<records::CodebaseGraphPaint>("changes", "agents", "language", "imported");
JSON_COMPILED_ONCE(records::CodebaseGraphPaint);
template <>
inline constexpr auto description<records::AppMode> = enumeration<records::AppMode>("dev",
                                                                                              "studio");
JSON_COMPILED_ONCE(records::AppMode);
template <>
inline constexpr auto description<records::OverviewView> =
    enumeration<records::OverviewView>("list", "kanban", "canvas", "graph");
JSON_COMPILED_ONCE(records::OverviewView);

}  // namespace json

namespace app_folder {
// True when `name` holds anything but ASCII letters, digits, ".", "+" and "-": the folder name
// read from "current.txt" is trusted only when this is false.
bool has_foreign_name_char(std::string_view name);
}  // namespace app_folder
