/*
 * Turns a theme choice into the full set of colours the views paint with. Hex texts are parsed to
 * 24-bit RGB, fourteen base colours are resolved in token order, and derive_theme_colors expands
 * that array into interface entries held as HSLA and terminal entries held as RGBA. The base array
 * has to be resolved before deriving. Gallery colours that are missing or unreadable become
 * magenta, while custom ones fall back to the built-in dark or light base.
 */
#include "theme/colors.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/strings.hpp"
#include "state/theme/theme_file.hpp"
#include "ui/style.hpp"

namespace theme {

// The order is a contract: index i here is index i in BaseColors and in the first fourteen Entry
// values, and derive_theme_colors reads 1, 2, 9 and 13 by number. The names are also the keys
// looked up in theme maps, so after a rename, colours stored under the old name go unread.
const std::array<Token, kTokenCount> TOKENS = {{
    {"app", "Background", "Behind every panel"},
    {"panel", "Panel", "Sidebar and page surfaces"},
    {"panel-line", "Panel border", "Edges between panels"},
    {"line", "Border", "Fields and separators"},
    {"control", "Control", "Cards, buttons and inputs"},
    {"control-active", "Control active", "Selected and pressed controls"},
    {"hover", "Hover", "Rows under the pointer"},
    {"menu", "Menu", "Menus, popovers and dialogs"},
    {"menu-line", "Menu border", "Edges of menus and dialogs"},
    {"fg", "Text", "Titles and primary text"},
    {"fg-muted", "Text muted", "Body text"},
    {"fg-subtle", "Text subtle", "Descriptions and secondary labels"},
    {"fg-faint", "Text faint", "Placeholders and hints"},
    {"accent", "Accent", "Focus rings, links and highlights"},
}};

// Values follow the order of TOKENS, so the last one is the accent.
const BaseColors DARK_BASE = {0x09090a, 0x121213, 0x1a1b1d, 0x28282b, 0x1c1c1d, 0x29292b, 0x1c1c1e,
                              0x18191a, 0x252628, 0xffffff, 0xe3e4e6, 0x959597, 0x5e5e60, 0xdb2777};
const BaseColors LIGHT_BASE = {0xefeff0, 0xf9f9fa, 0xe6e7e8, 0xd3d3d3, 0xffffff, 0xe6e7e7, 0xe4e4e5,
                               0xfdfeff, 0xddddde, 0x1b1b1b, 0x2f2f31, 0x5c5c5e, 0x969698, 0xdb2777};
const std::array<Rgb, 16> DARK_ANSI = {0x929292, 0xe27373, 0x94b979, 0xffba7b, 0x97bedc, 0xe1c0fa,
                                       0x00988e, 0xdedede, 0xbdbdbd, 0xffa1a1, 0xbddeab, 0xffdca0,
                                       0xb1d8f6, 0xfbdaff, 0x1ab2a8, 0xffffff};
const std::array<Rgb, 16> LIGHT_ANSI = {0x1b1b1b, 0xc4302b, 0x2c7a39, 0x9a6400, 0x1f5fbf, 0x9b3cb5,
                                        0x08788a, 0x6b6b6e, 0x6e6e72, 0xd6453d, 0x3a8a46, 0xa87500,
                                        0x2f73d6, 0xab4fc4, 0x14879a, 0x8a8a8e};

namespace {

// An accent equal to this one gets the fixed bright partner below; other accents have theirs
// computed.
constexpr Rgb kDefaultAccent = 0xdb2777;
constexpr Rgb kDefaultAccentBright = 0xf472b6;

// Tests for white space starting at byte i, which must lie inside s. On a match len receives its
// UTF-8 byte count; otherwise len keeps its old value.
bool is_unicode_space(std::string_view s, std::size_t i, std::size_t& len) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0d)) {
    len = 1;
    return true;
  }
  // The non-ASCII white space a pasted colour may carry: NBSP, the U+2000 block, U+3000 and friends.
  static constexpr std::string_view kWide[] = {"\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002",
                                               "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
                                               "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f",
                                               "\u3000"};
  for (auto w : kWide) {
    // substr stops at the end of s, so a sequence cut short there compares unequal instead of
    // reading past the text.
    if (s.substr(i, w.size()) == w) {
      len = w.size();
      return true;
    }
  }
  return false;
}

std::string_view trim_unicode(std::string_view s) {
  std::size_t len = 0;
  while (!s.empty() && is_unicode_space(s, 0, len)) s.remove_prefix(len);
  // UTF-8 is awkward to read backwards, so this tries starts one to three bytes from the end,
  // three being the longest listed sequence, until a pass removes nothing.
  for (bool again = true; again && !s.empty();) {
    again = false;
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, s.size()); ++back) {
      const std::size_t at = s.size() - back;
      // The match must reach the very end. In "f ab" the space three bytes back has length 1, and
      // without the second test "ab" would be cut off along with it.
      if (is_unicode_space(s, at, len) && at + len == s.size()) {
        s.remove_suffix(back);
        again = true;
        break;
      }
    }
  }
  return s;
}

Color hsla(float h, float s, float l) { return Color{h, s, l, 1.0f}; }

// Adds 0.15 to the lightness, held in z, and caps it at 0.95: 0.5 becomes 0.65, and 0.85 becomes
// 0.95 rather than pure white.
Color with_lightness_raised(Rgb accent) {
  Color c = rgb_to_hsla(accent);
  c.z = std::min(c.z + 0.15f, 0.95f);
  return c;
}

// Picks near-black or white text by the accent's weighted brightness. For 0xdb2777 the sum is
// about 0.33, below 0.6, so the text is white.
Color on_accent_for(Rgb accent) {
  const float r = static_cast<float>((accent >> 16) & 0xff) / 255.0f;
  const float g = static_cast<float>((accent >> 8) & 0xff) / 255.0f;
  const float b = static_cast<float>(accent & 0xff) / 255.0f;
  const float luminance = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  return luminance > 0.6f ? hsla(0, 0, 16.0f / 255.0f) : hsla(0, 0, 1);
}

// Blends 80% panel with 20% accent per channel. Panel 0xf9f9fa with accent 0xdb2777 gives 243, 207
// and 224, that is 0xf3cfe0.
Rgb mix(Rgb panel, Rgb accent) {
  Rgb out = 0;
  for (int shift : {16, 8, 0}) {
    const double p = (panel >> shift) & 0xff;
    const double a = (accent >> shift) & 0xff;
    const auto v = static_cast<Rgb>(std::clamp(std::lround(0.8 * p + 0.2 * a), 0L, 255L));
    out |= v << shift;
  }
  return out;
}

// An absent key and unreadable text give the same magenta, so a gap in a gallery theme is visible
// on screen and derivation still completes.
Rgb lookup(const std::map<std::string, std::string>& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) return kMagenta;
  return parse_hex_color(it->second).value_or(kMagenta);
}

Rgb parse_or_magenta(const std::string& text) { return parse_hex_color(text).value_or(kMagenta); }

}  // namespace

std::optional<Rgb> parse_hex_color(std::string_view text) {
  text = trim_unicode(text);
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  Rgb value = 0;
  for (char c : text) {
    const int d = strings::hex_digit(c);
    if (d < 0) return std::nullopt;
    // Long input pushes its early digits off the top of the unsigned value; the length checks
    // below then reject it, so the partial value is not returned.
    value = (value << 4) | static_cast<Rgb>(d);
  }
  if (text.size() == 6) return value;
  if (text.size() == 3) {
    const Rgb r = (value >> 8) & 0xf, g = (value >> 4) & 0xf, b = value & 0xf;
    // Multiplying by 0x11 doubles a digit: "f0a" splits into 0xf, 0x0 and 0xa and becomes
    // 0xff00aa.
    return (r * 0x11) << 16 | (g * 0x11) << 8 | (b * 0x11);
  }
  return std::nullopt;
}

// The mask keeps the result at six digits even if bits above 24 are set, and the padding keeps
// leading zeros: 0xf prints as "#00000f".
std::string format_hex_color(Rgb rgb) { return fmt::format("#{:06x}", rgb & 0xffffff); }

std::optional<std::string> normalize_hex_color(std::string_view text) {
  const auto rgb = parse_hex_color(text);
  if (!rgb) return std::nullopt;
  return format_hex_color(*rgb);
}

Color rgb_to_hsla(Rgb rgb) {
  const ui::Hsla c = ui::rgb(rgb);
  return Color{c.h, c.s, c.l, c.a};
}

Color rgb_to_rgba(Rgb rgb) {
  return Color{static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
               static_cast<float>(rgb & 0xff) / 255.0f, 1.0f};
}

// Expects hue, saturation and lightness in x, y and z. Entries 33..54 already hold RGBA, and
// converting them again would read red as a hue.
Color hsla_to_rgba(const Color& c) {
  const ui::Rgba rgba = ui::to_rgba(ui::Hsla{c.x, c.y, c.z, c.a});
  return Color{rgba.r, rgba.g, rgba.b, rgba.a};
}

// A null map is accepted and yields magenta for every token.
BaseColors resolve_gallery_base_colors(const std::map<std::string, std::string>* colors) {
  BaseColors out{};
  for (std::size_t i = 0; i < kTokenCount; ++i) {
    out[i] = colors ? lookup(*colors, std::string(TOKENS[i].name)) : kMagenta;
  }
  return out;
}

BaseColors resolve_custom_base_colors(const std::map<std::string, std::string>& colors, bool light) {
  BaseColors out = light ? LIGHT_BASE : DARK_BASE;
  for (std::size_t i = 0; i < kTokenCount; ++i) {
    auto it = colors.find(std::string(TOKENS[i].name));
    if (it == colors.end()) continue;
    // Unreadable text leaves the built-in colour in place, so one bad value does not affect the
    // other tokens.
    if (auto v = parse_hex_color(it->second)) out[i] = *v;
  }
  return out;
}

ThemeColors derive_theme_colors(const BaseColors& given, const Kind& kind, std::optional<Rgb> accent_override) {
  BaseColors base = given;
  const state::theme::GalleryTheme* gallery = kind.tag == Kind::Tag::Gallery ? kind.gallery : nullptr;
  bool own_accent = false;
  if (gallery) {
    // A gallery theme keeps its own accent when there is no override or the override equals it.
    // Only then do its hand-picked bright and on-accent colours apply; a different accent has both
    // computed below.
    own_accent = !accent_override || *accent_override == base[13];
    if (!own_accent) base[13] = *accent_override;
  } else if (accent_override) {
    base[13] = *accent_override;
  }

  ThemeColors out;
  // A gallery theme counts as dark unless its scheme is exactly "light".
  out.is_dark = kind.tag == Kind::Tag::Dark || (gallery && gallery->scheme != "light");
  const bool light_kind = kind.tag == Kind::Tag::Light;

  // Works by position: the first fourteen entries mirror the token order. It runs after the
  // override is written to base[13], so the accent entry picks it up.
  for (std::size_t i = 0; i < kTokenCount; ++i) out.entries[i] = rgb_to_hsla(base[i]);

  const Rgb accent = base[13];
  if (own_accent) {
    out[Entry::accent_bright] = rgb_to_hsla(lookup(gallery->extras, "--color-accent-bright"));
    out[Entry::on_accent] = rgb_to_hsla(lookup(gallery->extras, "--color-on-accent"));
  } else {
    out[Entry::accent_bright] =
        accent == kDefaultAccent ? rgb_to_hsla(kDefaultAccentBright) : with_lightness_raised(accent);
    out[Entry::on_accent] = on_accent_for(accent);
  }

  auto set = [&](Entry e, Rgb rgb) { out[e] = rgb_to_hsla(rgb); };
  auto set_rgba = [&](Entry e, Rgb rgb) { out[e] = rgb_to_rgba(rgb); };
  // Dereferences gallery, so it may be called only inside the gallery branch.
  auto extra = [&](const char* key) { return lookup(gallery->extras, key); };
  // Fixed colours shared by every kind.
  set(Entry::pull_merged, 0xa371f7);
  set(Entry::pull_closed, 0xf85149);
  set(Entry::status_blocked, 0xfe512b);
  set(Entry::status_in_progress, 0xf0bf00);
  set(Entry::status_in_review, 0x26a644);
  set(Entry::status_done, 0x5e6ad2);
  set(Entry::status_canceled, 0x95a2b3);
  set(Entry::status_queued, 0x3b7ddd);
  set(Entry::status_background, 0x1d8f5f);
  set(Entry::priority, 0xd96500);
  set(Entry::priority_urgent, 0xe11d48);
  // The terminal shares the panel colour in every kind, but stored as RGBA like the rest of its
  // palette.
  set_rgba(Entry::terminal_background, base[1]);

  if (gallery) {
    set(Entry::done, extra("--color-done"));
    set(Entry::danger, extra("--color-danger"));
    set(Entry::warning, extra("--color-warning"));
    set(Entry::status_backlog, extra("--status-backlog-glyph"));
    set(Entry::status_todo, extra("--status-todo-glyph"));
    set(Entry::status_waiting, extra("--status-waiting-glyph"));
    set(Entry::tree_guide, extra("--tree-guide"));
    const auto& term = gallery->terminal;
    for (std::size_t i = 0; i < 16; ++i) {
      // A gallery list shorter than 16 is filled up with magenta instead of being read past its
      // end.
      out.entries[kFirstAnsi + i] = rgb_to_rgba(i < term.ansi.size() ? parse_or_magenta(term.ansi[i]) : kMagenta);
    }
    set_rgba(Entry::terminal_foreground, parse_or_magenta(term.foreground));
    set_rgba(Entry::terminal_cursor, parse_or_magenta(term.cursor));
    set_rgba(Entry::terminal_cursor_accent, parse_or_magenta(term.cursor_accent));
    set_rgba(Entry::terminal_selection_background, parse_or_magenta(term.selection_background));
    set_rgba(Entry::terminal_selection_foreground, parse_or_magenta(term.selection_foreground));
  } else {
    set(Entry::done, 0x4cb782);
    set(Entry::danger, 0xeb5757);
    set(Entry::warning, 0xf2994a);
    set(Entry::status_backlog, light_kind ? 0x7d8189 : 0xbec2c8);
    set(Entry::status_todo, light_kind ? 0x858a91 : 0xe2e2e2);
    set(Entry::status_waiting, light_kind ? 0xb67338 : 0xf2994a);
    set(Entry::tree_guide, light_kind ? 0x888a8e : base[2]);
    const auto& ansi = light_kind ? LIGHT_ANSI : DARK_ANSI;
    for (std::size_t i = 0; i < 16; ++i) out.entries[kFirstAnsi + i] = rgb_to_rgba(ansi[i]);
    set_rgba(Entry::terminal_foreground, light_kind ? base[9] : 0xdedede);
    set_rgba(Entry::terminal_cursor, light_kind ? base[13] : 0xffa560);
    set_rgba(Entry::terminal_cursor_accent, 0xffffff);
    // The light selection is derived from panel and accent, so it follows an accent override; the
    // dark one is fixed.
    set_rgba(Entry::terminal_selection_background, light_kind ? mix(base[1], base[13]) : 0x474e91);
    set_rgba(Entry::terminal_selection_foreground, light_kind ? base[9] : 0xf4f4f4);
  }

  // Swatches follow is_dark rather than the kind's tag, so gallery themes get the set that matches
  // their scheme.
  const bool dark_swatches = out.is_dark;
  set(Entry::swatch_green, dark_swatches ? 0x5fd68c : 0x0f6128);
  set(Entry::swatch_amber, dark_swatches ? 0xf0b44c : 0x7f4800);
  set(Entry::swatch_blue, dark_swatches ? 0x6cb0ff : 0x0750a8);
  set(Entry::swatch_violet, dark_swatches ? 0xc39bff : 0x6530b5);
  set(Entry::swatch_cyan, dark_swatches ? 0x45cfe0 : 0x04586c);
  set(Entry::swatch_pink, dark_swatches ? 0xff86b6 : 0x962054);
  set(Entry::swatch_grey, dark_swatches ? 0xb6bac1 : 0x4d5057);
  return out;
}

}  // namespace theme
