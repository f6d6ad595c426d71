/*
 * Does the arithmetic for showing a diagram in a frame: where it may lie, how far it is zoomed to
 * fit, and how finely it is rasterised. The functions keep no state, so a caller passes in the
 * current camera and sizes and stores what comes back. The factor from `raster_factor` is of the
 * kind `scale_svg_size` takes to enlarge the SVG's declared size.
 */
#include "views/model/diagram_camera/camera.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace state::diagram_camera {

namespace {

float keep_axis(float offset, float frame, float diagram, float zoom) {
  const float scaled = diagram * zoom;
  if (frame >= scaled + kMargin) return (frame - scaled) * 0.5f;
  // The limits cannot cross, because here the spare room is below `kMargin`, which is twice
  // `kEdgeSlack`. A frame of 800 and a picture of 1000 allow offsets from -216 to 16.
  return std::min(std::max(offset, frame - scaled - kEdgeSlack), kEdgeSlack);
}

// Rewrites the value of ` name="…"` in the root tag; leaves the tag alone when it is not there or
// does not read as a number.
void scale_attribute(std::string& tag, std::string_view name, std::uint32_t factor) {
  // The leading space keeps "width" from matching inside "stroke-width".
  const std::string needle = " " + std::string(name) + "=\"";
  const auto at = tag.find(needle);
  if (at == std::string::npos) return;
  const auto start = at + needle.size();
  const auto end = tag.find('"', start);
  if (end == std::string::npos) return;
  std::string_view value(tag.data() + start, end - start);
  while (value.ends_with("px")) value.remove_suffix(2);
  float number = 0;
  const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole value must be a number: "120px" passes once its unit is gone, "100%" does not.
  if (ec != std::errc() || ptr != value.data() + value.size() || value.empty()) return;
  char out[32];
  const auto written = std::to_chars(out, out + sizeof out, number * static_cast<float>(factor));
  if (written.ec != std::errc()) return;
  tag.replace(start, end - start, std::string(out, written.ptr));
}

}  // namespace

DiagramCamera keep_in_view(DiagramCamera camera, float frame_width, float frame_height, float diagram_width,
                           float diagram_height) {
  camera.offset_x = keep_axis(camera.offset_x, frame_width, diagram_width, camera.zoom);
  camera.offset_y = keep_axis(camera.offset_y, frame_height, diagram_height, camera.zoom);
  return camera;
}

bool is_pannable(ui::Size natural, float zoom, ui::Size viewport) {
  // The half pixel absorbs rounding, so a picture at exactly its fit zoom does not count as
  // pannable.
  return natural.width * zoom + kMargin > viewport.width + 0.5f || natural.height * zoom + kMargin > viewport.height + 0.5f;
}

// A picture of 1000 by 400 in a view of 832 by 632 gives 0.8 and 1.5, so 0.8. The cap of 1 never
// enlarges a small picture, and an empty size returns 1 before the division.
float fit_zoom(ui::Size natural, ui::Size viewport) {
  if (natural.width <= 0 || natural.height <= 0) return 1;
  const float zx = std::max(viewport.width - kMargin, 1.0f) / natural.width;
  const float zy = std::max(viewport.height - kMargin, 1.0f) / natural.height;
  return std::max(std::min({zx, zy, 1.0f}), kMinZoom);
}

std::uint32_t raster_factor(float zoom, float scale, ui::Size natural) {
  // Halved because factor 1 already stands for two pixels per unit, as the size limit below also
  // assumes. Zoom 3 at scale 2 wants 3 and gets 4, but a side of 1500 lowers that to 2, since 4
  // would need 12000 pixels.
  const float wanted = zoom * scale / 2;
  std::uint32_t k = 1;
  while (static_cast<float>(k) < wanted && k < kMaxRasterFactor) k *= 2;
  const float side = std::max({natural.width, natural.height, 1.0f});
  std::uint32_t limit = 1;
  while (limit < kMaxRasterFactor && 2 * side * static_cast<float>(limit * 2) <= kMaxRasterSize) limit *= 2;
  if (2 * side * static_cast<float>(limit) > kMaxRasterSize) limit = 1;
  return std::max<std::uint32_t>(1, std::min(k, limit));
}

std::string scale_svg_size(std::string_view svg, std::uint32_t factor) {
  if (factor <= 1) return std::string(svg);
  const auto open = svg.find("<svg");
  if (open == std::string_view::npos) return std::string(svg);
  const auto close = svg.find('>', open);
  if (close == std::string_view::npos) return std::string(svg);
  // The tag is cut out without its ">", so only root attributes are rewritten and the rest is
  // copied unchanged.
  std::string tag(svg.substr(open, close - open));
  scale_attribute(tag, "width", factor);
  scale_attribute(tag, "height", factor);
  return std::string(svg.substr(0, open)) + tag + std::string(svg.substr(close));
}

}  // namespace state::diagram_camera
