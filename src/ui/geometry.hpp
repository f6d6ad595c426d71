/*
 * Small value types whose operations return new values and leave their operands alone. Bounds
 * stores an origin and a size and works out its right and bottom edges on each call, so moving the
 * origin moves all four edges. Rectangle operations that change edges compute the new ones and go
 * back through from_ltrb.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

// Geometry and colour values shared by layout, paint and input. Coordinates are logical pixels
// with the origin at the window's top-left corner, y growing downwards.
namespace ui {

struct Point {
  float x = 0;
  float y = 0;
  friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend Point operator*(Point a, float s) { return {a.x * s, a.y * s}; }
  bool operator==(const Point&) const = default;
};

struct Size {
  float width = 0;
  float height = 0;
  bool operator==(const Size&) const = default;
  bool empty() const { return width <= 0 || height <= 0; }
};

struct Bounds {
  Point origin;
  Size size;

  // Edges are not reordered: l = 10 and r = 4 give a width of -6, which empty() reports as empty.
  static Bounds from_ltrb(float l, float t, float r, float b) { return {{l, t}, {r - l, b - t}}; }
  float left() const { return origin.x; }
  float top() const { return origin.y; }
  float right() const { return origin.x + size.width; }
  float bottom() const { return origin.y + size.height; }
  Point top_left() const { return origin; }
  Point top_right() const { return {right(), top()}; }
  Point bottom_left() const { return {left(), bottom()}; }
  Point bottom_right() const { return {right(), bottom()}; }
  Point center() const { return {origin.x + size.width / 2, origin.y + size.height / 2}; }
  bool empty() const { return size.empty(); }
  // Left and top edges are inside, right and bottom edges outside, so a point on the line between
  // two adjacent rectangles belongs to one of them. With left 0 and width 10, x = 10 is outside.
  bool contains(Point p) const { return p.x >= left() && p.x < right() && p.y >= top() && p.y < bottom(); }
  // Strict comparisons: rectangles that only share an edge do not intersect.
  bool intersects(const Bounds& o) const {
    return left() < o.right() && o.left() < right() && top() < o.bottom() && o.top() < bottom();
  }
  // For disjoint rectangles the max on the far edges stops the size going negative: spans 0..10
  // and 20..30 give l = 20 and r = 10, so the result is 20..20 with width 0.
  Bounds intersect(const Bounds& o) const {
    float l = std::max(left(), o.left()), t = std::max(top(), o.top());
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return from_ltrb(l, t, std::max(l, r), std::max(t, b));
  }
  Bounds translated(Point d) const { return {origin + d, size}; }
  // Each dimension shrinks by 2 * d, and a negative d grows it. Nothing is clamped: a width of 10
  // inset by 6 becomes -2.
  Bounds inset(float d) const { return from_ltrb(left() + d, top() + d, right() - d, bottom() - d); }
  bool operator==(const Bounds&) const = default;
};

template <typename T>
struct Edges {
  T top{};
  T right{};
  T bottom{};
  T left{};
  static Edges all(T v) { return {v, v, v, v}; }
  bool operator==(const Edges&) const = default;
};

template <typename T>
struct Corners {
  T top_left{};
  T top_right{};
  T bottom_right{};
  T bottom_left{};
  static Corners all(T v) { return {v, v, v, v}; }
  bool operator==(const Corners&) const = default;
};

// A colour as hue, saturation, lightness and alpha, each 0..1 (the theme's form).
struct Hsla {
  float h = 0;
  float s = 0;
  float l = 0;
  float a = 0;
  bool operator==(const Hsla&) const = default;
  bool is_transparent() const { return a <= 0; }
  Hsla alpha(float new_alpha) const { return {h, s, l, new_alpha}; }
  // The product is not clamped, so a factor above 1 can push alpha past 1.
  Hsla scale_alpha(float factor) const { return {h, s, l, a * factor}; }
};

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

inline Hsla hsla(float h, float s, float l, float a) { return {h, s, l, a}; }

Hsla to_hsla(Rgba c);
Rgba to_rgba(Hsla c);
// 0xRRGGBB, fully opaque.
Hsla rgb(std::uint32_t hex);
// 0xRRGGBBAA.
Hsla rgba(std::uint32_t hex);
inline Hsla black() { return {0, 0, 0, 1}; }
inline Hsla white() { return {0, 0, 1, 1}; }
inline Hsla transparent_black() { return {0, 0, 0, 0}; }

}  // namespace ui
