/*
 * Copies a colour set and a zoom factor into the settings struct that themes the widget kit.
 * Opaque slots are converted by to_ui; the faded ones are taken from slots already filled, and
 * white, black and transparent are fixed.
 */
#include "theme/kit.hpp"

namespace theme {

ui::Hsla to_ui(const Color& c) { return ui::hsla(c.x, c.y, c.z, c.a); }

ui::kit::ThemeSettings kit_settings(const ThemeColors& colors, float zoom) {
  ui::kit::ThemeSettings s;
  s.dark = colors.is_dark;
  s.font_family = "Inter";
  s.mono_font_family = "JetBrainsMono Nerd Font";
  // Sizes scale linearly: at zoom 1.5 the text is 24 and both radii are 18.
  s.text_size = 16 * zoom;
  s.radius = 12 * zoom;
  s.radius_lg = 12 * zoom;
  ui::kit::ThemeSlots& k = s.slots;
  k.panel = to_ui(colors.panel());
  k.fg = to_ui(colors.fg());
  k.menu = to_ui(colors.menu());
  k.fg_muted = to_ui(colors.fg_muted());
  k.menu_line = to_ui(colors.menu_line());
  k.line = to_ui(colors.line());
  k.accent = to_ui(colors.accent());
  k.accent_bright = to_ui(colors.accent_bright());
  k.hover = to_ui(colors.hover());
  k.control = to_ui(colors.control());
  k.fg_faint = to_ui(colors.fg_faint());
  k.on_accent = to_ui(colors.on_accent());
  k.danger = to_ui(colors.danger());
  // Must follow the assignment of k.danger, which it reads; the other faded slots depend on their
  // source in the same way.
  k.danger_85 = k.danger.alpha(0.85f);
  k.control_active = to_ui(colors.control_active());
  k.fg_subtle = to_ui(colors.fg_subtle());
  k.fg_subtle_70 = k.fg_subtle.alpha(0.7f);
  k.accent_30 = k.accent.alpha(0.3f);
  k.white = ui::white();
  k.black_30 = ui::black().alpha(0.3f);
  k.transparent = ui::transparent_black();
  return s;
}

}  // namespace theme
