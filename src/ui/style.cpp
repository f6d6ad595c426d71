/*
 * Converts colours between RGB and HSL, keeps recent hex conversions per thread, and lays optional
 * style overrides over existing styles. `rgb` and `rgba` go through one small table that falls
 * back to `to_hsla`. Text overrides take two steps: `StyleRefinement::apply_to` merges them as
 * they are, and `TextStyle::refine` turns their lengths into pixels.
 */
#include "ui/style.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ui {

// Channels are in 0..1 and so is the hue, as a fraction of a turn. For (1, 0, 0.5) the lightness
// is 0.5, the saturation 1, and the hue (0 - 0.5) / 1 + 6 = 5.5 sixths, about 0.917.
Hsla to_hsla(Rgba c) {
  const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  const float l = (mx + mn) / 2;
  // Greys leave here, since the hue below divides by `d`, which would be zero.
  if (mx == mn) return {0, 0, l, c.a};
  const float d = mx - mn;
  const float s = l > 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
  float h;
  // Adding 6 keeps the hue from going negative when blue exceeds green.
  if (mx == c.r) h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
  else if (mx == c.g) h = (c.b - c.r) / d + 2;
  else h = (c.r - c.g) / d + 4;
  return {h / 6, s, l, c.a};
}

// `q` is the highest channel value and `p` the lowest; red, green and blue read the same curve a
// third of a turn apart. Hue 1/3, saturation 1, lightness 0.5 gives q = 1 and p = 0, which is pure
// green.
Rgba to_rgba(Hsla c) {
  if (c.s == 0) return {c.l, c.l, c.l, c.a};
  auto hue = [](float p, float q, float t) {
    // One wrap is enough for a hue in 0..1, as the shift is only a third.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0f / 6) return p + (q - p) * 6 * t;
    if (t < 0.5f) return q;
    if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
    return p;
  };
  const float q = c.l < 0.5f ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
  const float p = 2 * c.l - q;
  return {hue(p, q, c.h + 1.0f / 3), hue(p, q, c.h), hue(p, q, c.h - 1.0f / 3), c.a};
}

namespace {

// Views write their colours as hex, and a long list converts the same few again for every row:
// the last conversions are kept per thread, by hex (with the alpha's kind in the high bits, so no
// key is zero, the empty slot). Plain arrays need no set-up on a thread's first use.
constexpr std::size_t kKeptColours = 64;
// A key and the colour in the same slot belong together; being per thread, they need no lock.
thread_local std::uint64_t kept_keys[kKeptColours];
thread_local Hsla kept_colours[kKeptColours];

// Each key has one possible slot. Two keys that share it overwrite each other, which costs a new
// conversion but never gives a wrong colour, because the full key is compared.
template <typename Convert>
Hsla kept_colour(std::uint64_t key, Convert convert) {
  // The multiplication runs before the shift, so the slot comes from the product's upper half.
  const std::size_t slot = static_cast<std::uint32_t>(key * 0x9E3779B97F4A7C15ull >> 32) % kKeptColours;
  if (kept_keys[slot] == key) return kept_colours[slot];
  const Hsla c = convert();
  kept_keys[slot] = key;
  kept_colours[slot] = c;
  return c;
}

}  // namespace

// Red is in bits 16 to 23 and alpha is 1: 0xFF8000 gives red 1, green 128/255 and blue 0.
Hsla rgb(std::uint32_t hex) {
  return kept_colour(std::uint64_t{hex} | std::uint64_t{1} << 32, [hex] {
    return to_hsla({((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, 1});
  });
}

// Alpha is the lowest byte, so 0xFF000080 is red at 128/255. The different high bits keep the same
// number passed to `rgb` from matching this entry.
Hsla rgba(std::uint32_t hex) {
  return kept_colour(std::uint64_t{hex} | std::uint64_t{2} << 32, [hex] {
    return to_hsla({((hex >> 24) & 0xff) / 255.0f, ((hex >> 16) & 0xff) / 255.0f,
                    ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f});
  });
}

// Only the fields that are set change. `resolve` reads `font_size` when called, so the order below
// matters.
void TextStyle::refine(const TextStyleRefinement& r, float rem_size) {
  auto resolve = [&](const Length& l) {
    switch (l.kind) {
      case Length::Kind::Px: return l.value;
      case Length::Kind::Rem: return l.value * rem_size;
      case Length::Kind::Fraction: return l.value * font_size;
      case Length::Kind::Auto: return font_size;
    }
    return font_size;
  };
  if (r.font_family) font.family = *r.font_family;
  if (r.font_weight) font.weight = *r.font_weight;
  if (r.font_style) font.style = *r.font_style;
  // A fraction here is of the size before this refinement.
  if (r.font_size) font_size = resolve(*r.font_size);
  // Must follow the font size, so that a fraction uses the new one: with a rem of 16, size 1.5 rem
  // gives 24 and a line height of 1.5 gives 36.
  if (r.line_height) {
    if (r.line_height->kind == Length::Kind::Fraction) line_height = r.line_height->value * font_size;
    else line_height = resolve(*r.line_height);
  }
  if (r.color) color = *r.color;
  if (r.background) background = *r.background;
  if (r.underline) underline = *r.underline;
  if (r.strikethrough) strikethrough = *r.strikethrough;
  if (r.white_space) white_space = *r.white_space;
  if (r.truncate) truncate = *r.truncate;
  if (r.line_clamp) line_clamp = *r.line_clamp;
  if (r.text_align) text_align = *r.text_align;
}

StyleRefinement::StyleRefinement() = default;
StyleRefinement::StyleRefinement(const StyleRefinement&) = default;
StyleRefinement::StyleRefinement(StyleRefinement&&) noexcept = default;
StyleRefinement& StyleRefinement::operator=(const StyleRefinement&) = default;
StyleRefinement& StyleRefinement::operator=(StyleRefinement&&) noexcept = default;
StyleRefinement::~StyleRefinement() = default;

void StyleRefinement::apply_to(Style& style) const {
  if (background) style.background = *background;
  if (border_color) style.border_color = *border_color;
  if (opacity) style.rare.edit().opacity = *opacity;
  if (cursor) style.cursor = *cursor;
  if (visibility) style.visibility = *visibility;
  // Sides are set one by one; an unset side keeps the style's own padding.
  if (padding) {
    if (padding->top) style.padding.top = *padding->top;
    if (padding->right) style.padding.right = *padding->right;
    if (padding->bottom) style.padding.bottom = *padding->bottom;
    if (padding->left) style.padding.left = *padding->left;
  }
  // A flag marks the shadows as set, so an empty list can remove those the style had.
  if (has_box_shadows) style.box_shadows = box_shadows;
  if (!text) return;
  const TextStyleRefinement& t = *text;
  // Reached only when there are text overrides, so otherwise the style's text is not opened for
  // editing.
  TextStyleRefinement& into = style.text.edit();
  if (t.font_family) into.font_family = t.font_family;
  if (t.font_weight) into.font_weight = t.font_weight;
  if (t.font_style) into.font_style = t.font_style;
  // The optional itself is copied, so the length keeps its unit until it is resolved.
  if (t.font_size) into.font_size = t.font_size;
  if (t.line_height) into.line_height = t.line_height;
  if (t.color) into.color = t.color;
  if (t.background) into.background = t.background;
  if (t.underline) into.underline = t.underline;
  if (t.strikethrough) into.strikethrough = t.strikethrough;
}

// This preset and the next two each stack two layers of black at alpha 0.1.
std::vector<BoxShadow> shadow_sm() {
  return {{{0, 1}, 3, 0, hsla(0, 0, 0, 0.1f)}, {{0, 1}, 2, -1, hsla(0, 0, 0, 0.1f)}};
}
std::vector<BoxShadow> shadow_md() {
  return {{{0, 4}, 6, -1, hsla(0, 0, 0, 0.1f)}, {{0, 2}, 4, -2, hsla(0, 0, 0, 0.1f)}};
}
std::vector<BoxShadow> shadow_lg() {
  return {{{0, 10}, 15, -3, hsla(0, 0, 0, 0.1f)}, {{0, 4}, 6, -4, hsla(0, 0, 0, 0.1f)}};
}

}  // namespace ui
