#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/boxed.hpp"
#include "ui/geometry.hpp"

namespace ui {

// A length as written in a style: pixels, rems (of the window's rem size), a fraction of the
// parent's size, or automatic. Pixel lengths are never scaled by the framework; views multiply
// by their zoom themselves.
struct Length {
  enum class Kind : std::uint8_t { Auto, Px, Rem, Fraction };
  Kind kind = Kind::Auto;
  float value = 0;
  bool operator==(const Length&) const = default;
  bool is_auto() const { return kind == Kind::Auto; }
};

inline Length px(float v) { return {Length::Kind::Px, v}; }
inline Length rems(float v) { return {Length::Kind::Rem, v}; }
// A fraction of the parent's size: relative(0.3f) is 30 %.
inline Length relative(float fraction) { return {Length::Kind::Fraction, fraction}; }
inline Length percent(float p) { return {Length::Kind::Fraction, p / 100.0f}; }
inline Length auto_length() { return {}; }

// Block: children stacked top to bottom in order, each as wide as the box's inner width (less its
// margins) unless it sets its own width or alignment, none growing or shrinking; the box's own flex
// settings (direction, wrap, gaps, alignment) play no part.
enum class Display : std::uint8_t { Flex, Block, None };
enum class Position : std::uint8_t { Relative, Absolute };
enum class FlexDirection : std::uint8_t { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap, WrapReverse };
enum class Align : std::uint8_t { Auto, Start, End, Center, Stretch, Baseline };
enum class Justify : std::uint8_t { Start, End, Center, SpaceBetween, SpaceAround, SpaceEvenly };
enum class Overflow : std::uint8_t { Visible, Hidden, Scroll };
enum class BorderStyle : std::uint8_t { Solid, Dashed };
enum class Cursor : std::uint8_t {
  Arrow,
  PointingHand,
  IBeam,
  ResizeLeftRight,
  ResizeUpDown,
  OpenHand,
  ClosedHand,
  NotAllowed,
  // The corner that sizes both ways: up-left to down-right.
  ResizeDiagonal,
};
enum class WhiteSpace : std::uint8_t { Normal, NoWrap };
// Where the lines of a wrapped text sit across its box. The window lays out left to right, so
// `Start` is the box's left side and `End` its right, for a right-to-left text too (its letters
// run right to left within each line, as the line's own order), as every other box in the row.
enum class TextAlign : std::uint8_t { Start, Center, End };
// A hidden element keeps its room in the layout but paints nothing of itself or its children.
enum class Visibility : std::uint8_t { Visible, Hidden };
enum class FontStyle : std::uint8_t { Normal, Italic };

struct FontWeight {
  int value = 400;
  bool operator==(const FontWeight&) const = default;
  static constexpr int kNormal = 400, kMedium = 500, kSemibold = 600, kBold = 700;
};

struct LinearGradient {
  float angle_degrees = 180;  // 180: top to bottom, 90: left to right
  Hsla from;
  float from_position = 0;
  Hsla to;
  float to_position = 1;
  bool operator==(const LinearGradient&) const = default;
};

// A fill is a solid colour or a two-stop linear gradient (rare, so kept out of line).
struct Fill {
  Hsla color;
  Boxed<LinearGradient> gradient;
  Fill() = default;
  Fill(Hsla c) : color(c) {}  // NOLINT
  Fill(LinearGradient g) : gradient(g) {}  // NOLINT
  bool operator==(const Fill&) const = default;
  bool is_transparent() const { return !gradient && color.a <= 0; }
};

inline LinearGradient linear_gradient(float angle_degrees, Hsla from, Hsla to) {
  return {angle_degrees, from, 0, to, 1};
}

struct BoxShadow {
  Point offset;
  float blur = 0;
  float spread = 0;
  Hsla color;
  bool operator==(const BoxShadow&) const = default;
};

struct Decoration {
  float thickness = 1;
  std::optional<Hsla> color;  // the text colour when absent
  bool wavy = false;
  bool operator==(const Decoration&) const = default;
};

struct Font {
  std::string family = "Inter";
  FontWeight weight;
  FontStyle style = FontStyle::Normal;
  bool operator==(const Font&) const = default;
};

// Text style inherited down the tree; every field set on an element overrides its ancestors'.
// The members few elements set are boxed.
struct TextStyleRefinement {
  Boxed<std::string> font_family;
  std::optional<FontWeight> font_weight;
  std::optional<FontStyle> font_style;
  std::optional<Length> font_size;
  std::optional<Length> line_height;
  std::optional<Hsla> color;
  std::optional<Hsla> background;
  Boxed<Decoration> underline;
  Boxed<Decoration> strikethrough;
  std::optional<WhiteSpace> white_space;
  std::optional<bool> truncate;              // end ellipsis when the text does not fit one line
  std::optional<std::uint32_t> line_clamp;     // at most N lines, the last ending in "…"
  std::optional<TextAlign> text_align;
  bool empty() const {
    return !font_family && !font_weight && !font_style && !font_size && !line_height && !color &&
           !background && !underline && !strikethrough && !white_space && !truncate && !line_clamp &&
           !text_align;
  }
};

// The resolved text style of an element.
struct TextStyle {
  Font font;
  float font_size = 16;       // px
  std::optional<float> line_height;  // px; 1.25 × font size when absent
  Hsla color = black();
  std::optional<Hsla> background;
  Boxed<Decoration> underline;
  Boxed<Decoration> strikethrough;
  WhiteSpace white_space = WhiteSpace::Normal;
  bool truncate = false;
  std::uint32_t line_clamp = 0;  // 0: no clamp
  TextAlign text_align = TextAlign::Start;
  float resolved_line_height() const { return line_height ? *line_height : font_size * 1.25f; }
  void refine(const TextStyleRefinement& r, float rem_size);
  bool operator==(const TextStyle&) const = default;
};

// What few elements set of their style: an element that sets none of it pays one pointer.
struct RareStyle {
  Edges<Length> inset;                // auto by default
  Edges<Length> margin{px(0), px(0), px(0), px(0)};
  Length max_width, max_height;       // auto = none
  std::optional<float> aspect_ratio;  // width / height
  std::optional<float> opacity;
  // Stays where it is in sight while the nearest container around it that scrolls sideways is
  // scrolled, and is drawn over its later siblings there: a group's label or a row's name in a
  // wide table belongs to its row, not to the column under it.
  bool stays_in_sight_x = false;
  // Stays at the top of the nearest container around it that scrolls up and down, and is drawn
  // over its later siblings there: a board's column headers over the cards scrolled under them.
  bool stays_in_sight_y = false;
  // With `stays_in_sight_y`: keeps `below_top` under that container's top only while its parent is
  // in sight there, and goes up with the parent's end; never lower than it is laid out. A group's
  // title over its rows, under the table's column titles.
  bool in_parent = false;
  float below_top = 0;
  // In a row short of room: `drops_whole` is left out (laid out zero wide, so that its clip
  // shows nothing) rather than squeezed below its content; `shrink_wrap` is as wide as what its
  // items take once they gave way, not the room it was offered, and hands the rest back to the
  // items beside it. A place label that drops its group part so narrows to the space's name,
  // and the title before it takes the room.
  bool drops_whole = false;
  bool shrink_wrap = false;
};

// Everything an element's own box may say about layout and looks. Refinements (hover, group
// hover) are partial copies applied on top. Every element carries one, so what most elements
// leave unset (text style, shadows, gradients, the rare style) is boxed: an element pays a
// pointer for it. The one-byte members sit together so that the style has no padding to carry.
// What owns memory comes first: dropping a long list's elements then reads one cache line of
// each style rather than its last.
struct Style {
  std::optional<Fill> background;
  SmallList<BoxShadow> box_shadows;
  Boxed<TextStyleRefinement> text;  // absent: inherits everything
  Boxed<RareStyle> rare;            // absent: every member at its default

  Length width, height;               // auto by default
  Length min_width{Length::Kind::Auto, 0}, min_height{Length::Kind::Auto, 0};
  Edges<Length> padding{px(0), px(0), px(0), px(0)};
  Edges<float> border_widths;
  Length gap_x = px(0), gap_y = px(0);  // column gap, row gap
  float flex_grow = 0;
  float flex_shrink = 1;
  Length flex_basis;  // auto
  Corners<Length> corner_radii{px(0), px(0), px(0), px(0)};
  std::optional<Hsla> border_color;
  Display display = Display::Flex;
  Position position = Position::Relative;
  FlexDirection flex_direction = FlexDirection::Row;
  FlexWrap flex_wrap = FlexWrap::NoWrap;
  Align align_items = Align::Stretch;
  Align align_self = Align::Auto;
  Align align_content = Align::Stretch;
  Justify justify_content = Justify::Start;
  Overflow overflow_x = Overflow::Visible, overflow_y = Overflow::Visible;
  BorderStyle border_style = BorderStyle::Solid;
  Visibility visibility = Visibility::Visible;
  std::optional<Cursor> cursor;
};

// A partial style laid over an element's style while it is hovered (or its group is).
struct StyleRefinement {
  // Copied and destroyed in every element with a hover look: made once, out of line.
  StyleRefinement();
  StyleRefinement(const StyleRefinement&);
  StyleRefinement(StyleRefinement&&) noexcept;
  StyleRefinement& operator=(const StyleRefinement&);
  StyleRefinement& operator=(StyleRefinement&&) noexcept;
  ~StyleRefinement();
  std::optional<Fill> background;
  std::optional<Hsla> border_color;
  std::optional<float> opacity;
  std::optional<Cursor> cursor;
  std::optional<Visibility> visibility;
  SmallList<BoxShadow> box_shadows;
  bool has_box_shadows = false;
  Boxed<TextStyleRefinement> text;
  // Padding changes the layout, which is made before the pointer is known: it follows a hover
  // group (laid out with the groups hovered in the frame before, laid out again when they
  // change) and is left alone by an element's own hover.
  Boxed<Edges<std::optional<Length>>> padding;
  void apply_to(Style& style) const;
};

// The box-shadow presets the theme uses.
std::vector<BoxShadow> shadow_sm();
std::vector<BoxShadow> shadow_md();
std::vector<BoxShadow> shadow_lg();

}  // namespace ui
