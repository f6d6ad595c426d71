#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "term/color.hpp"

namespace term {

enum class UnderlineKind : std::uint8_t { None = 0, Single, Double, Curly, Dotted, Dashed };

// Cell flags. The underline kind lives in three bits of the same word.
namespace flags {
inline constexpr std::uint16_t kBold = 1u << 0;
inline constexpr std::uint16_t kDim = 1u << 1;
inline constexpr std::uint16_t kItalic = 1u << 2;
inline constexpr std::uint16_t kBlink = 1u << 3;
inline constexpr std::uint16_t kInverse = 1u << 4;
inline constexpr std::uint16_t kHidden = 1u << 5;
inline constexpr std::uint16_t kStrikeout = 1u << 6;
// The first cell of a two-column character; the next cell is its spacer.
inline constexpr std::uint16_t kWideChar = 1u << 7;
inline constexpr std::uint16_t kWideCharSpacer = 1u << 8;
// The last cell of a line that a wide character did not fit in; it wrapped to the next line.
inline constexpr std::uint16_t kLeadingWideCharSpacer = 1u << 9;
// The row keeps zero-width characters, a hyperlink or an underline colour for this cell.
inline constexpr std::uint16_t kHasExtra = 1u << 10;
inline constexpr int kUnderlineShift = 11;
inline constexpr std::uint16_t kUnderlineMask = 7u << kUnderlineShift;
// Attributes that SGR sets and that are copied from the cursor's template into written cells.
inline constexpr std::uint16_t kSgrMask =
    kBold | kDim | kItalic | kBlink | kInverse | kHidden | kStrikeout | kUnderlineMask;
}  // namespace flags

struct Hyperlink {
  std::string id;
  std::string uri;
  bool operator==(const Hyperlink&) const = default;
};

// One grid cell: 16 bytes, trivially copyable. Rare extras live beside the row (CellExtra).
struct Cell {
  char32_t ch = U' ';
  Color fg = kDefaultForeground;
  Color bg = kDefaultBackground;
  std::uint16_t flags = 0;
  std::uint16_t reserved = 0;

  UnderlineKind underline() const {
    return static_cast<UnderlineKind>((flags & flags::kUnderlineMask) >> flags::kUnderlineShift);
  }
  void set_underline(UnderlineKind k) {
    flags = static_cast<std::uint16_t>((flags & ~flags::kUnderlineMask) |
                                       (static_cast<unsigned>(k) << flags::kUnderlineShift));
  }
  bool has(std::uint16_t f) const { return (flags & f) != 0; }
  bool operator==(const Cell& o) const {
    return ch == o.ch && fg == o.fg && bg == o.bg && flags == o.flags;
  }
  // A space in the default colours without attributes.
  bool is_default_blank() const {
    return ch == U' ' && fg == kDefaultForeground && bg == kDefaultBackground && flags == 0;
  }
};
static_assert(sizeof(Cell) == 16);

struct CellExtra {
  std::uint16_t column = 0;
  std::u32string zerowidth;
  std::shared_ptr<const Hyperlink> hyperlink;
  std::optional<Color> underline_color;

  bool empty() const { return zerowidth.empty() && !hyperlink && !underline_color; }
};

}  // namespace term
