#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/geometry.hpp"
#include "ui/style.hpp"
#include "ui/text.hpp"

namespace ui {

// A polyline or polygon in window coordinates, built from segments. Curves are kept as curves;
// the painter flattens them.
class Path {
 public:
  struct Verb {
    enum class Kind : std::uint8_t { Move, Line, Quad, Cubic, Close } kind;
    Point p[3];
  };
  Path& move_to(Point p) { verbs_.push_back({Verb::Kind::Move, {p, {}, {}}}); return *this; }
  Path& line_to(Point p) { verbs_.push_back({Verb::Kind::Line, {p, {}, {}}}); return *this; }
  Path& quad_to(Point c, Point p) { verbs_.push_back({Verb::Kind::Quad, {c, p, {}}}); return *this; }
  Path& cubic_to(Point c1, Point c2, Point p) {
    verbs_.push_back({Verb::Kind::Cubic, {c1, c2, p}});
    return *this;
  }
  Path& close() { verbs_.push_back({Verb::Kind::Close, {}}); return *this; }
  const std::vector<Verb>& verbs() const { return verbs_; }
  bool empty() const { return verbs_.empty(); }
  Path translated(Point d) const;

 private:
  std::vector<Verb> verbs_;
};

struct PathStroke {
  float width = 1;
  std::vector<float> dash;  // on, off, ... in px; empty: solid
};

// Decoded pixels shared between frames; the platform holds the actual image.
struct PlatformImage;
struct RenderImage {
  std::uint64_t id = 0;
  Size size;  // in pixels
  std::shared_ptr<const PlatformImage> platform;
};

enum class ObjectFit : std::uint8_t { Fill, Contain, Cover };

namespace draw {
struct Quad {
  Bounds bounds;
  Corners<float> radii;
  Fill background;
  Edges<float> border_widths;
  Hsla border_color;
  BorderStyle border_style = BorderStyle::Solid;
};
struct Shadow {
  Bounds bounds;
  Corners<float> radii;
  BoxShadow shadow;
};
struct Text {
  Point origin;  // top-left of the first line box
  std::shared_ptr<const TextLayout> layout;
};
struct PathFill {
  Path path;
  Fill fill;
};
struct PathLine {
  Path path;
  PathStroke stroke;
  Hsla color;
};
struct Image {
  Bounds bounds;
  std::shared_ptr<const RenderImage> image;
  ObjectFit fit = ObjectFit::Fill;
  Corners<float> radii;
  bool grayscale = false;
};
struct Svg {
  Bounds bounds;
  std::shared_ptr<const std::string> data;  // the document's bytes
  std::uint64_t data_id = 0;                // stable identity for raster caching
  std::optional<Hsla> tint;                 // fill every painted pixel with this colour
  float rotation = 0;                       // radians, about the centre
};
struct PushClip {
  Bounds bounds;
  Corners<float> radii;
};
struct PopClip {};
struct PushOpacity {
  float opacity = 1;
};
struct PopOpacity {};
}  // namespace draw

using DrawOp = std::variant<draw::Quad, draw::Shadow, draw::Text, draw::PathFill, draw::PathLine,
                            draw::Image, draw::Svg, draw::PushClip, draw::PopClip,
                            draw::PushOpacity, draw::PopOpacity>;

// The display list of one frame, in paint order.
class Scene {
 public:
  void clear() { ops_.clear(); }
  void push(DrawOp op) { ops_.push_back(std::move(op)); }
  const std::vector<DrawOp>& ops() const { return ops_; }
  std::size_t size() const { return ops_.size(); }

 private:
  std::vector<DrawOp> ops_;
};

}  // namespace ui
