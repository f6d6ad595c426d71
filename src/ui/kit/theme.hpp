#pragma once

#include <string>

#include "ui/app.hpp"
#include "ui/geometry.hpp"

// The widget kit's look: colours, fonts, sizes. One per application, kept as an app global.
namespace ui::kit {

// The base colours the program's theme hands to the kit; everything else is derived.
struct ThemeSlots {
  Hsla panel, fg, menu, fg_muted, menu_line, line, accent, accent_bright, hover, control, fg_faint,
      on_accent, danger, danger_85, control_active, fg_subtle, fg_subtle_70, accent_30, white,
      black_30, transparent;
};

struct ThemeColors {
  Hsla background, foreground, muted_foreground, subtle_foreground, faint_foreground;
  Hsla popover, popover_foreground, popover_border;
  Hsla border, input_border, ring;
  Hsla primary, primary_hover, primary_active, primary_foreground;
  Hsla secondary, secondary_hover, secondary_active, secondary_foreground;
  Hsla danger, danger_hover, danger_active, danger_foreground;
  Hsla info, info_hover, info_active, success, success_hover, success_active, warning, warning_hover,
      warning_active, status_foreground;
  Hsla ghost_hover, ghost_active;
  Hsla link, link_hover;
  Hsla selection, caret, placeholder;
  Hsla switch_off, switch_thumb, checkbox_border;
  Hsla slider_track, slider_fill, slider_thumb;
  Hsla scrollbar_thumb, scrollbar_thumb_hover;
  Hsla overlay, list_hover, list_active, transparent;
};

struct Theme {
  bool dark = true;
  std::string font_family = "Inter";
  std::string mono_font_family = "JetBrainsMono Nerd Font";
  float text_size = 16;  // px, zoom included; one rem of every kit window
  float radius = 12;
  float radius_lg = 12;
  ThemeColors colors;
  ThemeSlots slots;
  // Sizes relative to the text size, so the whole kit follows the zoom.
  float rem(float r) const { return text_size * r; }
};

// The settings the start-up code applies; the kit derives every other colour from the slots.
struct ThemeSettings {
  bool dark = true;
  std::string font_family = "Inter";
  std::string mono_font_family = "JetBrainsMono Nerd Font";
  float text_size = 16;
  float radius = 12;
  float radius_lg = 12;
  ThemeSlots slots;
};

ThemeColors derive_colors(const ThemeSlots& slots, bool dark);
// Applies the settings and redraws every window.
void set_theme(App& app, const ThemeSettings& settings);
const Theme& theme(App& app);

// Slots of the built-in dark look, for tests and for the time before a theme is read.
ThemeSlots default_dark_slots();

// Lighter or darker by `amount` of lightness, clamped.
Hsla lighten(Hsla c, float amount);
Hsla mix(Hsla a, Hsla b, float t);

}  // namespace ui::kit
