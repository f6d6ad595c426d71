#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace term {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

// Indexes of the named colours. 0..15 are the sixteen standard colours; the rest are the
// terminal's own roles, which the view maps to its theme.
namespace named {
inline constexpr std::uint16_t kBlack = 0;
inline constexpr std::uint16_t kRed = 1;
inline constexpr std::uint16_t kGreen = 2;
inline constexpr std::uint16_t kYellow = 3;
inline constexpr std::uint16_t kBlue = 4;
inline constexpr std::uint16_t kMagenta = 5;
inline constexpr std::uint16_t kCyan = 6;
inline constexpr std::uint16_t kWhite = 7;
inline constexpr std::uint16_t kBrightBlack = 8;
inline constexpr std::uint16_t kBrightWhite = 15;
inline constexpr std::uint16_t kForeground = 256;
inline constexpr std::uint16_t kBackground = 257;
inline constexpr std::uint16_t kCursor = 258;
inline constexpr std::uint16_t kDimBlack = 259;  // ..266 dim versions of 0..7
inline constexpr std::uint16_t kBrightForeground = 267;
inline constexpr std::uint16_t kDimForeground = 268;
inline constexpr std::uint16_t kCount = 269;
}  // namespace named

// A cell colour packed in 32 bits: a kind in the top byte, the payload below.
class Color {
 public:
  enum class Kind : std::uint8_t { Named = 0, Indexed = 1, Rgb = 2 };

  constexpr Color() : raw_(named::kForeground) {}
  static constexpr Color named(std::uint16_t index) { return Color(index); }
  static constexpr Color indexed(std::uint8_t index) { return Color(0x0100'0000u | index); }
  static constexpr Color rgb(Rgb c) {
    return Color(0x0200'0000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b);
  }

  constexpr Kind kind() const { return static_cast<Kind>(raw_ >> 24); }
  // The index of a named or indexed colour.
  constexpr std::uint16_t index() const { return static_cast<std::uint16_t>(raw_ & 0xFFFF); }
  constexpr Rgb rgb_value() const {
    return Rgb{static_cast<std::uint8_t>(raw_ >> 16), static_cast<std::uint8_t>(raw_ >> 8),
               static_cast<std::uint8_t>(raw_)};
  }
  constexpr std::uint32_t raw() const { return raw_; }
  constexpr bool operator==(const Color&) const = default;

 private:
  explicit constexpr Color(std::uint32_t raw) : raw_(raw) {}
  std::uint32_t raw_;
};

inline constexpr Color kDefaultForeground = Color::named(named::kForeground);
inline constexpr Color kDefaultBackground = Color::named(named::kBackground);

// Reads an X11 colour name as programs send it: "rgb:r/g/b" with 1 to 4 hex digits
// per component, or "#rgb", "#rrggbb", "#rrrgggbbb", "#rrrrggggbbbb".
std::optional<Rgb> parse_color_spec(std::string_view spec);

// "rgb:rrrr/gggg/bbbb", the form of a colour in query replies.
std::string format_color_spec(Rgb c);

}  // namespace term
