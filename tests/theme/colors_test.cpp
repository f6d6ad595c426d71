/*
 * Checks how colour texts become 24-bit values and how a base palette, a kind and an optional
 * accent override are derived into a table of theme entries. Each derivation test builds that
 * table, then reads entries back through one helper that hides two storage formats, so
 * expectations can be plain hex numbers. Gallery and custom themes first resolve their named texts
 * into a base array, which then takes the same derivation path as the built-in bases.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "theme/color_texts.hpp"
#include "theme/colors.hpp"
#include "state/theme/theme_file.hpp"

namespace {

using theme::Entry;
using theme::Rgb;

// Converts an entry back to 24-bit RGB so expectations read like the colour texts users see.
Rgb rgb_of(const theme::ThemeColors& c, Entry e) {
  const auto i = static_cast<std::size_t>(e);
  // Entries 33 to 54 already hold red, green and blue in x, y and z, while the others hold hue,
  // saturation and lightness and must be converted first. If the table's order changes, these
  // bounds must move with it, or channels would be read as hues. Alpha is dropped either way.
  const bool rgba = i >= 33 && i <= 54;
  const theme::Color v = rgba ? c.entries[i] : theme::hsla_to_rgba(c.entries[i]);
  // Rounds rather than truncates, so a channel that comes back as 0.9999 of a step still gives its
  // original byte.
  auto ch = [](float f) { return static_cast<Rgb>(std::lround(f * 255.0f)); };
  return ch(v.x) << 16 | ch(v.y) << 8 | ch(v.z);
}

TEST(ThemeColors, ParsesColourTexts) {
  struct Case {
    std::string_view text;
    std::optional<Rgb> want;
  };
  // Leading hashes and surrounding spaces are dropped, the Unicode ones U+00A0 and U+3000
  // included, and three digits are doubled, F0A giving ff00aa. Five digits or a space between
  // digits give no colour.
  const Case cases[] = {
      {"  ##F0A ", 0xff00aa}, {"#db2777", 0xdb2777}, {"\u00a0#121213\u3000", 0x121213},
      {"#12345", std::nullopt}, {"#", std::nullopt}, {"12 3456", std::nullopt},
      {"#ggg", std::nullopt},  {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(theme::parse_hex_color(c.text), c.want) << c.text;
  EXPECT_EQ(theme::format_hex_color(0x0a0b0c), "#0a0b0c");

  // A theme's named colours as texts keep their slots' order and pad each channel to two digits.
  const theme::ColorSlot slots[] = {{"fg", 0x00ff00}, {"app", 0x000001}, {"accent", 0xdb2777}};
  EXPECT_EQ(theme::list_color_texts(slots),
            (std::vector<std::pair<std::string, std::string>>{{"fg", "#00ff00"}, {"app", "#000001"}, {"accent", "#db2777"}}));
  EXPECT_TRUE(theme::list_color_texts({}).empty());
}

TEST(ThemeColors, DarkDefault) {
  const auto c = theme::derive_theme_colors(theme::DARK_BASE, theme::Kind::dark(), std::nullopt);
  EXPECT_TRUE(c.is_dark);
  EXPECT_EQ(rgb_of(c, Entry::accent_bright), 0xf472b6u);
  EXPECT_EQ(rgb_of(c, Entry::on_accent), 0xffffffu);
  EXPECT_EQ(rgb_of(c, Entry::terminal_background), 0x121213u);
  EXPECT_EQ(c[Entry::tree_guide], c[Entry::panel_line]);
  EXPECT_EQ(rgb_of(c, Entry::ansi1), 0xe27373u);
  EXPECT_EQ(rgb_of(c, Entry::swatch_green), 0x5fd68cu);
}

TEST(ThemeColors, LightBase) {
  const auto c = theme::derive_theme_colors(theme::LIGHT_BASE, theme::Kind::light(), std::nullopt);
  EXPECT_FALSE(c.is_dark);
  EXPECT_EQ(rgb_of(c, Entry::terminal_selection_background), 0xf3cfe0u);
  EXPECT_EQ(rgb_of(c, Entry::terminal_foreground), 0x1b1b1bu);
  EXPECT_EQ(rgb_of(c, Entry::terminal_selection_foreground), 0x1b1b1bu);
  EXPECT_EQ(rgb_of(c, Entry::terminal_cursor), 0xdb2777u);
  EXPECT_EQ(rgb_of(c, Entry::swatch_green), 0x0f6128u);
}

TEST(ThemeColors, AccentOverrides) {
  auto bright = [](Rgb accent) {
    return theme::derive_theme_colors(theme::DARK_BASE, theme::Kind::dark(), accent)[Entry::accent_bright];
  };
  const auto blue = theme::rgb_to_hsla(0x3a7bd5);
  EXPECT_FLOAT_EQ(bright(0x3a7bd5).x, blue.x);
  EXPECT_FLOAT_EQ(bright(0x3a7bd5).y, blue.y);
  // The override's lightness is (213 + 58) / 510 = 0.5314, and the bright accent adds 0.15 while
  // hue and saturation stay.
  EXPECT_NEAR(bright(0x3a7bd5).z, 0.5314f + 0.15f, 1e-3);
  // Here 0.878 + 0.15 would pass 1, so the result stops at 0.95.
  EXPECT_FLOAT_EQ(bright(0xf0e0d0).z, 0.95f);
  // One step of blue away from #db2777 the plain 0.15 rule applies.
  EXPECT_NEAR(bright(0xdb2778).z, theme::rgb_to_hsla(0xdb2778).z + 0.15f, 1e-5);

  auto on_accent = [](Rgb accent) {
    const auto c = theme::derive_theme_colors(theme::DARK_BASE, theme::Kind::dark(), accent);
    return rgb_of(c, Entry::on_accent);
  };
  // Grey and pure green have nearly the same HSL lightness, 0.502 and 0.5, yet take different text
  // colours, so lightness alone cannot make this choice.
  EXPECT_EQ(on_accent(0x808080), 0xffffffu);
  EXPECT_EQ(on_accent(0x00ff00), 0x101010u);
  EXPECT_EQ(on_accent(0xffff00), 0x101010u);
}

TEST(ThemeColors, GalleryThemes) {
  state::theme::GalleryTheme t;
  t.scheme = "Light";  // only the exact word "light" counts as light
  for (std::size_t i = 0; i < theme::kTokenCount; ++i) t.colors[std::string(theme::TOKENS[i].name)] = "#333333";
  t.colors["accent"] = "#00aaff";
  t.terminal.ansi = {"#010101", "#020202", "#030303"};
  const auto base = theme::resolve_gallery_base_colors(&t.colors);
  auto own = theme::derive_theme_colors(base, theme::Kind::of_gallery(t), std::nullopt);
  EXPECT_TRUE(own.is_dark);
  // These entries have no text in the theme, so they show the magenta marker instead of a derived
  // colour.
  for (Entry e : {Entry::accent_bright, Entry::on_accent, Entry::done, Entry::danger, Entry::warning,
                  Entry::status_backlog, Entry::status_todo, Entry::status_waiting, Entry::tree_guide}) {
    EXPECT_EQ(rgb_of(own, e), theme::kMagenta) << static_cast<int>(e);
  }
  // The theme lists three ansi colours, so index 2 is the last one found and index 3 falls back to
  // magenta.
  EXPECT_EQ(rgb_of(own, Entry::ansi2), 0x030303u);
  EXPECT_EQ(rgb_of(own, Entry::ansi3), theme::kMagenta);
  EXPECT_EQ(rgb_of(own, Entry::terminal_foreground), theme::kMagenta);

  // An override equal to the theme's own accent counts as no override: the bright accent stays
  // magenta instead of being computed.
  auto same = theme::derive_theme_colors(base, theme::Kind::of_gallery(t), Rgb{0x00aaff});
  EXPECT_EQ(rgb_of(same, Entry::accent_bright), theme::kMagenta);
  // A different override replaces the accent and its text colour, but leaves unrelated entries
  // such as done as they were.
  auto other = theme::derive_theme_colors(base, theme::Kind::of_gallery(t), Rgb{0x808080});
  EXPECT_EQ(rgb_of(other, Entry::accent), 0x808080u);
  EXPECT_EQ(rgb_of(other, Entry::on_accent), 0xffffffu);
  EXPECT_EQ(rgb_of(other, Entry::done), theme::kMagenta);

  EXPECT_EQ(theme::resolve_gallery_base_colors(nullptr)[5], theme::kMagenta);
}

TEST(ThemeColors, CustomBase) {
  // The flag picks the light base. The unreadable fg text leaves its slot at the base's value, and
  // only slot 13, the accent, changes.
  const auto base = theme::resolve_custom_base_colors({{"accent", "#00ff00"}, {"fg", "nope"}}, true);
  for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(base[i], theme::LIGHT_BASE[i]) << i;
  EXPECT_EQ(base[13], 0x00ff00u);
  const auto c = theme::derive_theme_colors(base, theme::Kind::light(), std::nullopt);
  EXPECT_EQ(rgb_of(c, Entry::on_accent), 0x101010u);
}

TEST(RowHelpers, HexColours) {
  EXPECT_EQ(theme::normalize_hex_color("  ##F0A "), "#ff00aa");
  EXPECT_EQ(theme::normalize_hex_color("ABCDEF"), "#abcdef");
  for (const char* bad : {"#12g", "#1234", "#", ""}) EXPECT_EQ(theme::normalize_hex_color(bad), std::nullopt) << bad;
}

}  // namespace
