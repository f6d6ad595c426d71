#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace state::theme {
struct GalleryTheme;
}

// The colour set every view paints with, derived from a theme choice.
namespace theme {

// A colour as four floats in 0..1: hue (fraction of a turn), saturation, lightness, alpha for most
// entries; red, green, blue, alpha for the terminal palette.
struct Color {
  float x = 0, y = 0, z = 0, a = 1;
  bool operator==(const Color&) const = default;
};

// 24-bit RGB, red in the high byte.
using Rgb = std::uint32_t;

inline constexpr std::size_t kTokenCount = 14;
using BaseColors = std::array<Rgb, kTokenCount>;

struct Token {
  std::string_view name;
  std::string_view label;
  std::string_view description;
};
extern const std::array<Token, kTokenCount> TOKENS;
extern const BaseColors DARK_BASE;
extern const BaseColors LIGHT_BASE;
extern const std::array<Rgb, 16> DARK_ANSI;
extern const std::array<Rgb, 16> LIGHT_ANSI;
inline constexpr Rgb kMagenta = 0xff00ff;

// The entries of ThemeColors, in order. Entries 33..54 are RGBA, the rest HSLA.
#define VASDEL_THEME_ENTRIES(X)                                                                   \
  X(app) X(panel) X(panel_line) X(line) X(control) X(control_active) X(hover) X(menu)             \
  X(menu_line) X(fg) X(fg_muted) X(fg_subtle) X(fg_faint) X(accent) X(accent_bright) X(on_accent) \
  X(done) X(danger) X(warning) X(pull_merged) X(pull_closed) X(status_blocked)                    \
  X(status_in_progress) X(status_backlog) X(status_todo) X(status_in_review) X(status_done)       \
  X(status_canceled) X(status_waiting) X(status_queued) X(status_background) X(priority)          \
  X(priority_urgent) X(ansi0) X(ansi1) X(ansi2) X(ansi3) X(ansi4) X(ansi5) X(ansi6) X(ansi7)      \
  X(ansi8) X(ansi9) X(ansi10) X(ansi11) X(ansi12) X(ansi13) X(ansi14) X(ansi15)                   \
  X(terminal_foreground) X(terminal_background) X(terminal_cursor) X(terminal_cursor_accent)      \
  X(terminal_selection_background) X(terminal_selection_foreground) X(tree_guide)                \
  X(swatch_green) X(swatch_amber) X(swatch_blue) X(swatch_violet) X(swatch_cyan) X(swatch_pink)   \
  X(swatch_grey)

enum class Entry : std::uint8_t {
#define VASDEL_THEME_ENUM(name) name,
  VASDEL_THEME_ENTRIES(VASDEL_THEME_ENUM)
#undef VASDEL_THEME_ENUM
      count
};
inline constexpr std::size_t kEntryCount = static_cast<std::size_t>(Entry::count);
static_assert(kEntryCount == 63);
inline constexpr std::size_t kFirstAnsi = static_cast<std::size_t>(Entry::ansi0);

struct ThemeColors {
  std::array<Color, kEntryCount> entries{};
  bool is_dark = true;
  bool operator==(const ThemeColors&) const = default;

  const Color& operator[](Entry e) const { return entries[static_cast<std::size_t>(e)]; }
  Color& operator[](Entry e) { return entries[static_cast<std::size_t>(e)]; }
  // ANSI colour 0..15 as RGBA.
  const Color& ansi(std::size_t i) const { return entries[kFirstAnsi + i]; }

#define VASDEL_THEME_ACCESSOR(name) \
  const Color& name() const { return (*this)[Entry::name]; }
  VASDEL_THEME_ENTRIES(VASDEL_THEME_ACCESSOR)
#undef VASDEL_THEME_ACCESSOR
};

// What a theme is derived as.
struct Kind {
  enum class Tag : std::uint8_t { Dark, Light, Gallery };
  Tag tag = Tag::Dark;
  const state::theme::GalleryTheme* gallery = nullptr;  // set for Tag::Gallery

  static Kind dark() { return {Tag::Dark, nullptr}; }
  static Kind light() { return {Tag::Light, nullptr}; }
  static Kind of_gallery(const state::theme::GalleryTheme& t) { return {Tag::Gallery, &t}; }
};

// "#f0a", "  ##FF00AA ": an optional run of "#" then three or six hex digits, white space around.
std::optional<Rgb> parse_hex_color(std::string_view text);
// "#" and six lower-case hex digits.
std::string format_hex_color(Rgb rgb);
// A colour typed as hex in its stored form ("  ##F0A " -> "#ff00aa"); nothing when it does not read.
std::optional<std::string> normalize_hex_color(std::string_view text);

Color rgb_to_hsla(Rgb rgb);
Color rgb_to_rgba(Rgb rgb);
Color hsla_to_rgba(const Color& hsla);

BaseColors resolve_gallery_base_colors(const std::map<std::string, std::string>* colors);
BaseColors resolve_custom_base_colors(const std::map<std::string, std::string>& colors, bool light);

ThemeColors derive_theme_colors(const BaseColors& base, const Kind& kind, std::optional<Rgb> accent_override);

}  // namespace theme
