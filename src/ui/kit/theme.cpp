#include "ui/kit/theme.hpp"

#include <algorithm>
#include <cmath>

namespace ui::kit {

Hsla lighten(Hsla c, float amount) { return {c.h, c.s, std::clamp(c.l + amount, 0.0f, 1.0f), c.a}; }

Hsla mix(Hsla a, Hsla b, float t) {
  const Rgba x = to_rgba(a), y = to_rgba(b);
  auto m = [t](float p, float q) { return p + (q - p) * t; };
  return to_hsla(Rgba{m(x.r, y.r), m(x.g, y.g), m(x.b, y.b), m(x.a, y.a)});
}

ThemeColors derive_colors(const ThemeSlots& s, bool dark) {
  // Hover states move towards the foreground so they read on both light and dark panels.
  const float step = dark ? 0.06f : -0.06f;
  auto status = [&](float hue) {
    // Status colours keep the accent's saturation and lightness so they sit with the theme.
    return Hsla{hue, std::max(s.accent.s, 0.6f), std::clamp(s.accent.l, 0.4f, 0.6f), 1};
  };
  ThemeColors c;
  c.background = s.panel;
  c.foreground = s.fg;
  c.muted_foreground = s.fg_muted;
  c.subtle_foreground = s.fg_subtle;
  c.faint_foreground = s.fg_faint;
  c.popover = s.menu;
  c.popover_foreground = s.fg;
  c.popover_border = s.menu_line;
  c.border = s.line;
  c.input_border = s.line;
  c.ring = s.accent_bright;
  c.primary = s.accent;
  c.primary_hover = lighten(s.accent, step);
  c.primary_active = lighten(s.accent, 2 * step);
  c.primary_foreground = s.on_accent;
  c.secondary = s.control;
  c.secondary_hover = s.hover;
  c.secondary_active = s.control_active;
  c.secondary_foreground = s.fg;
  c.danger = s.danger;
  c.danger_hover = s.danger_85;
  c.danger_active = lighten(s.danger, -step);
  c.danger_foreground = s.white;
  c.info = status(0.58f);
  c.info_hover = lighten(c.info, step);
  c.info_active = lighten(c.info, 2 * step);
  c.success = status(0.40f);
  c.success_hover = lighten(c.success, step);
  c.success_active = lighten(c.success, 2 * step);
  c.warning = status(0.10f);
  c.warning_hover = lighten(c.warning, step);
  c.warning_active = lighten(c.warning, 2 * step);
  c.status_foreground = s.white;
  c.ghost_hover = s.hover;
  c.ghost_active = s.control_active;
  c.link = s.accent_bright;
  c.link_hover = lighten(s.accent_bright, step);
  c.selection = s.accent_30;
  c.caret = s.accent_bright;
  c.placeholder = s.fg_faint;
  c.switch_off = s.control_active;
  c.switch_thumb = s.white;
  c.checkbox_border = s.fg_subtle_70;
  // The track lies on cards and panels, which are the control colour or near it.
  c.slider_track = s.line;
  c.slider_fill = s.accent;
  c.slider_thumb = s.white;
  c.scrollbar_thumb = s.fg_subtle_70;
  c.scrollbar_thumb_hover = s.fg_subtle;
  c.overlay = s.black_30;
  c.list_hover = s.hover;
  c.list_active = s.accent_30;
  c.transparent = s.transparent;
  return c;
}

ThemeSlots default_dark_slots() {
  ThemeSlots s;
  s.panel = rgb(0x161618);
  s.fg = rgb(0xe6e6e8);
  s.menu = rgb(0x1e1e21);
  s.fg_muted = rgb(0xa0a0a6);
  s.menu_line = rgb(0x2e2e33);
  s.line = rgb(0x2a2a2e);
  s.accent = rgb(0x5b5bd6);
  s.accent_bright = rgb(0x8080f0);
  s.hover = rgb(0x29292d);
  s.control = rgb(0x232326);
  s.fg_faint = rgb(0x6a6a70);
  s.on_accent = white();
  s.danger = rgb(0xe5484d);
  s.danger_85 = s.danger.alpha(0.85f);
  s.control_active = rgb(0x34343a);
  s.fg_subtle = rgb(0x85858c);
  s.fg_subtle_70 = s.fg_subtle.alpha(0.7f);
  s.accent_30 = s.accent.alpha(0.3f);
  s.white = white();
  s.black_30 = black().alpha(0.3f);
  s.transparent = transparent_black();
  return s;
}

namespace {
struct ThemeGlobal {
  Theme theme;
  ThemeGlobal() {
    theme.slots = default_dark_slots();
    theme.colors = derive_colors(theme.slots, true);
  }
};
}  // namespace

void set_theme(App& app, const ThemeSettings& st) {
  auto& t = app.global<ThemeGlobal>().theme;
  t.dark = st.dark;
  t.font_family = st.font_family;
  t.mono_font_family = st.mono_font_family;
  t.text_size = st.text_size;
  t.radius = st.radius;
  t.radius_lg = st.radius_lg;
  t.slots = st.slots;
  t.colors = derive_colors(st.slots, st.dark);
  app.refresh_windows();
}

const Theme& theme(App& app) { return app.global<ThemeGlobal>().theme; }

}  // namespace ui::kit
