#pragma once

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "json/describe.hpp"
#include "records/pref_docs.hpp"

// The theme setting ("theme.json") and the gallery of ready-made themes carried in the program.
namespace state::theme {

using records::AccentSource;
using records::ThemeBase;
using records::ThemeMode;

struct CustomTheme {
  ThemeBase base = ThemeBase::Dark;
  std::map<std::string, std::string> colors;  // base colour name -> colour text
  bool operator==(const CustomTheme&) const = default;
};

struct ThemeSetting {
  ThemeMode mode;
  CustomTheme custom;
  AccentSource accent = AccentSource::Vasdel;
  bool operator==(const ThemeSetting&) const = default;
};

struct GalleryGroup {
  std::string id;  // matched against a theme's "scheme"
  std::string label;
};

struct GallerySection {
  std::string id;
  std::string label;
  std::vector<GalleryGroup> groups;
};

struct GalleryTerminal {
  std::string foreground;
  std::string cursor;
  std::string cursor_accent;
  std::string selection_background;
  std::string selection_foreground;
  std::vector<std::string> ansi;
};

struct GalleryTheme {
  std::string id;
  std::string label;
  std::string description;
  std::string scheme;
  std::string section;
  std::map<std::string, std::string> colors;
  std::map<std::string, std::string> extras;
  GalleryTerminal terminal;
};

struct GalleryFile {
  std::vector<GallerySection> sections;
  std::vector<GalleryTheme> themes;
};

// The ids of the gallery's themes, in gallery order.
std::span<const std::string> gallery_ids();
// The themes of one group of one section, in gallery order.
std::vector<const GalleryTheme*> themes_in(const GallerySection& section, const GalleryGroup& group);

std::string theme_file_text(const ThemeSetting& setting);
// Writes through "<app id>.theme.tmp".
[[nodiscard]] core::Result<void> save_theme_file(const ThemeSetting& setting,
                                                 const std::filesystem::path& path);

}  // namespace state::theme

// Where the theme setting lives and how it is read back: the start-up, the settings page and the
// onboarding read it; `theme::save_theme_file` writes it.
namespace theme {
// The embedded gallery, read once; a gallery that does not read ends the program.
const state::theme::GalleryFile& gallery_file();
std::filesystem::path resolve_theme_file_path();
// Never fails: anything unusable gives mode system, dark base without colours, accent "vasdel".
state::theme::ThemeSetting read_theme_file(const std::filesystem::path& path);
}  // namespace theme

template <>
inline constexpr auto json::description<state::theme::GalleryGroup> = json::record(
    "GalleryGroup", json::required("id", &state::theme::GalleryGroup::id),
    json::required("label", &state::theme::GalleryGroup::label));

template <>
inline constexpr auto json::description<state::theme::GallerySection> = json::record(
    "GallerySection", json::required("id", &state::theme::GallerySection::id),
    json::required("label", &state::theme::GallerySection::label),
    json::required("groups", &state::theme::GallerySection::groups));

template <>
inline constexpr auto json::description<state::theme::GalleryTerminal> = json::record(
    "GalleryTerminal", json::required("foreground", &state::theme::GalleryTerminal::foreground),
    json::required("cursor", &state::theme::GalleryTerminal::cursor),
    json::required("cursorAccent", &state::theme::GalleryTerminal::cursor_accent),
    json::required("selectionBackground", &state::theme::GalleryTerminal::selection_background),
    json::required("selectionForeground", &state::theme::GalleryTerminal::selection_foreground),
    json::required("ansi", &state::theme::GalleryTerminal::ansi));

template <>
inline constexpr auto json::description<state::theme::GalleryTheme> = json::record(
    "GalleryTheme", json::required("id", &state::theme::GalleryTheme::id),
    json::required("label", &state::theme::GalleryTheme::label),
    json::required("description", &state::theme::GalleryTheme::description),
    json::required("scheme", &state::theme::GalleryTheme::scheme),
    json::required("section", &state::theme::GalleryTheme::section),
    json::required("colors", &state::theme::GalleryTheme::colors),
    json::required("extras", &state::theme::GalleryTheme::extras),
    json::required("terminal", &state::theme::GalleryTheme::terminal));

template <>
inline constexpr auto json::description<state::theme::GalleryFile> = json::record(
    "GalleryFile", json::required("sections", &state::theme::GalleryFile::sections),
    json::required("themes", &state::theme::GalleryFile::themes));
