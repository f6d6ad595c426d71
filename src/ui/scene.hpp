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
    bool operator==(const Verb&) const = default;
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
  bool operator==(const Path&) const = default;

 private:
  std::vector<Verb> verbs_;
};

struct PathStroke {
  float width = 1;
  std::vector<float> dash;  // on, off, ... in px; empty: solid
  // How far a miter join may reach, in widths; the joins are round, so it bounds a miter only
  // where one is drawn.
  float miter_limit = 4;
  // The largest distance, in px, between a curve and the lines it is flattened into; 0 leaves
  // it to the painter.
  float tolerance = 0;
  bool operator==(const PathStroke&) const = default;
};

// Decoded pixels shared between frames; the platform holds the actual image.
struct PlatformImage;
struct RenderImage {
  std::uint64_t id = 0;
  Size size;  // in pixels
  std::shared_ptr<const PlatformImage> platform;
};

enum class ObjectFit : std::uint8_t { Fill, Contain, Cover };

// The pixels of a run of draw ops, kept by the platform's painter between frames.
struct PlatformLayer;

class LiveTurn;

namespace draw {
struct Quad {
  Bounds bounds;
  Corners<float> radii;
  Fill background;
  Edges<float> border_widths;
  Hsla border_color;
  BorderStyle border_style = BorderStyle::Solid;
  bool operator==(const Quad&) const = default;
};
struct Shadow {
  Bounds bounds;
  Corners<float> radii;
  BoxShadow shadow;
  bool operator==(const Shadow&) const = default;
};
struct Text {
  Point origin;  // top-left of the first line box
  std::shared_ptr<const TextLayout> layout;
  bool operator==(const Text&) const = default;
};
struct PathFill {
  Path path;
  Fill fill;
  bool operator==(const PathFill&) const = default;
};
struct PathLine {
  Path path;
  PathStroke stroke;
  Hsla color;
  bool operator==(const PathLine&) const = default;
};
struct Image {
  Bounds bounds;
  std::shared_ptr<const RenderImage> image;
  ObjectFit fit = ObjectFit::Fill;
  Corners<float> radii;
  bool grayscale = false;
  bool operator==(const Image&) const = default;
};
struct Svg {
  Bounds bounds;
  std::shared_ptr<const std::string> data;  // the document's bytes
  std::uint64_t data_id = 0;                // stable identity for raster caching
  std::optional<Hsla> tint;                 // fill every painted pixel with this colour
  float rotation = 0;                       // radians, about the centre
  std::shared_ptr<LiveTurn> live;           // read when painted instead of `rotation`
  bool operator==(const Svg&) const = default;
};
struct PushClip {
  Bounds bounds;
  Corners<float> radii;
  bool operator==(const PushClip&) const = default;
};
struct PopClip {
  bool operator==(const PopClip&) const = default;
};
struct PushOpacity {
  float opacity = 1;
  bool operator==(const PushOpacity&) const = default;
};
struct PopOpacity {
  bool operator==(const PopOpacity&) const = default;
};
// The `count` ops that follow, as one picture: a view that drew the same ops as in the frame
// before keeps them rasterised, and the painter draws that raster instead of the ops while they
// stay the same. Without a raster the painter paints the ops as usual; either way they stay in
// the scene, for anything that reads it. `area` bounds what can be seen of them. `version`
// counts the changes of the ops since the raster was first made: the painter brings a raster
// made of another version up to date (where little changed) or paints the ops.
struct Layer {
  Bounds area;
  std::uint32_t count = 0;
  std::shared_ptr<PlatformLayer> raster;
  std::uint64_t version = 0;
  bool operator==(const Layer&) const = default;
};
}  // namespace draw

using DrawOp = std::variant<draw::Quad, draw::Shadow, draw::Text, draw::PathFill, draw::PathLine,
                            draw::Image, draw::Svg, draw::PushClip, draw::PopClip,
                            draw::PushOpacity, draw::PopOpacity, draw::Layer>;

// The display list of one frame, in paint order.
class Scene {
 public:
  // Out of line, as the other members that copy, move or compare ops: the op variant's visitors
  // are then made once, not in every unit that includes this header.
  void clear();
  void push(DrawOp op);
  const std::vector<DrawOp>& ops() const { return ops_; }
  std::vector<DrawOp>& ops() { return ops_; }
  std::size_t size() const { return ops_.size(); }

 private:
  std::vector<DrawOp> ops_;
};

}  // namespace ui
