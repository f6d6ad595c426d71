/*
 * Converts between colour text and 8-bit RGB. parse_color_spec takes the "rgb:" form, whose
 * components are scaled to the full range, and the "#" form, whose digits are taken as high bits,
 * so the same digit can give different values. format_color_spec writes the "rgb:" form.
 */
#include "term/color.hpp"

#include "fmt/format.h"

namespace term {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A component of 1 to 4 hex digits, scaled to 8 bits.
std::optional<std::uint8_t> component(std::string_view s) {
  if (s.empty() || s.size() > 4) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<unsigned>(d);
  }
  // The largest value the digits can hold maps to 255, with rounding: "8" gives (8 * 255 + 7) / 15
  // = 136, and "f" gives 255.
  const unsigned max = (1u << (4 * s.size())) - 1;
  return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

}  // namespace

std::optional<Rgb> parse_color_spec(std::string_view spec) {
  if (spec.starts_with("rgb:")) {
    spec.remove_prefix(4);
    const std::size_t a = spec.find('/');
    if (a == std::string_view::npos) return std::nullopt;
    const std::size_t b = spec.find('/', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    auto r = component(spec.substr(0, a));
    auto g = component(spec.substr(a + 1, b - a - 1));
    // Takes everything after the second slash, so a third slash fails as a non-hex digit.
    auto bl = component(spec.substr(b + 1));
    if (!r || !g || !bl) return std::nullopt;
    return Rgb{*r, *g, *bl};
  }
  if (spec.starts_with("#")) {
    spec.remove_prefix(1);
    // Three equal components of 1 to 4 digits: only lengths 3, 6, 9 and 12 pass.
    if (spec.empty() || spec.size() % 3 != 0 || spec.size() > 12) return std::nullopt;
    const std::size_t n = spec.size() / 3;
    // In the "#" forms the digits are the high bits of each component.
    auto take = [&](std::size_t i) -> std::optional<std::uint8_t> {
      std::string_view s = spec.substr(i * n, n);
      unsigned v = 0;
      for (char c : s) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<unsigned>(d);
      }
      if (n == 1) return static_cast<std::uint8_t>(v << 4);
      // Keeps the top two digits: "abc" shifts right by 4 to 0xab. A single digit is shifted up
      // instead, so "8" gives 0x80.
      return static_cast<std::uint8_t>(v >> (4 * (n - 2)));
    };
    auto r = take(0);
    auto g = take(1);
    auto b = take(2);
    if (!r || !g || !b) return std::nullopt;
    return Rgb{*r, *g, *b};
  }
  return std::nullopt;
}

std::string format_color_spec(Rgb c) {
  // Each byte is written twice to make four digits; 0xab becomes "abab", which component scales
  // back to exactly 0xab.
  return fmt::format("rgb:{0:02x}{0:02x}/{1:02x}{1:02x}/{2:02x}{2:02x}", c.r, c.g, c.b);
}

}  // namespace term
