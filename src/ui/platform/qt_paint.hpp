#pragma once

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ui/platform.hpp"
#include "ui/scene.hpp"

namespace ui::platform {

// What a frame shows, square by square: for each tile of `tile` logical px over the viewport, a
// hash of every op whose ink reaches into it (cut by the clips it is painted under), in paint
// order, with the clips and opacities it is painted under, from op `from` on (`first_shown_op`:
// the ops before it show nowhere). Two frames with the same hash for a tile paint it alike, as
// long as the objects the ops share (text layouts, images, icons) are kept alive by `keep` while
// the two are compared: those are hashed by identity.
struct SceneTiles {
  Size viewport;
  float tile = 32;
  int columns = 0, rows = 0;
  std::vector<std::uint64_t> hashes;
  std::vector<std::shared_ptr<const void>> keep;
};

}  // namespace ui::platform

namespace ui {

// A layer's raster: its ops painted once at `scale` and drawn at `origin` (logical px, on the
// device's pixel grid) while they stay the same. Only ops that begin with an opaque box holding
// all the others' ink are kept so: text blends with what lies under it, and over an opaque box
// that is the same in the raster as on the screen. Other layers are painted op by op.
// When the ops change in a small part of it (a hovered row, one disc of a graph among hundreds),
// only the squares where they differ are painted again into it, from the ops as they are now.
struct PlatformLayer {
  QImage image;
  QPointF origin;
  float scale = 0;      // 0 until first painted
  bool kept = false;    // drawn from `image`; otherwise op by op
  // The image was let go while the window was quiet: painted op by op until the next paint of
  // the whole window makes it again.
  bool let_go = false;
  // Where the kept ops hold icons turned by a live turn (offsets from the first op): the raster
  // holds them as they were when it was made, so they are painted again over it.
  std::vector<std::uint32_t> live;
  // The `draw::Layer::version` of the ops last made into a raster (`made`: whether or not they
  // could be kept so), and the squares of those the image holds.
  std::uint64_t version = 0;
  bool made = false;
  platform::SceneTiles tiles;
  // The version last painted op by op: once the same version comes again the ops have stayed, and
  // a raster is made of them.
  std::optional<std::uint64_t> seen;
  // What its last update painted anew (logical px): all of it when made whole, none when drawn as
  // it was.
  QRegion repainted;
};

}  // namespace ui

namespace ui::platform {

// Paints a display list with QPainter in logical coordinates; with `only` (a region in logical
// px), the ops that reach into it and no others; from op `from` on (`first_shown_op`).
void paint_scene(QPainter& painter, const Scene& scene, float scale, const QRegion* only = nullptr,
                 std::size_t from = 0);
// Whether the icon's picture rendered ahead waits to be painted.
bool svg_ready_ahead(const draw::Svg& svg, float scale);
// Ends the thread that renders icons ahead, dropping what it has not rendered (a later prepare
// starts it again). The platform calls it as it ends: the application object lives on to the
// process's exit, and a picture still being rendered while the exit tears down the painter's
// statics would crash it.
void stop_preparing_svgs();
// Whether the scene's first op gives every pixel of a picture of `device` pixels at `scale` one
// opaque colour, whatever the picture held before.
bool fills_every_pixel(const Scene& scene, QSize device, float scale);
// The first op of the scene whose paint can show in a picture of `device` pixels at `scale`: the
// last op outside every clip, opacity and layer that gives every pixel one opaque colour (a
// screen laid over the whole window, such as the first run's welcome), or 0 when none does. The
// ops before it are painted over whole and leave no pixel.
std::size_t first_shown_op(const Scene& scene, QSize device, float scale);
SceneTiles hash_scene_tiles(const Scene& scene, Size viewport, float tile = 32, std::size_t from = 0);
// The same for the ops [from, to) of a list of ops.
SceneTiles hash_op_tiles(const std::vector<DrawOp>& ops, std::size_t from, std::size_t to, Size viewport, float tile = 32);
// The tiles where two frames differ, in logical px: the whole viewport of `after` when the two
// were not taken over the same grid.
QRegion changed_tiles(const SceneTiles& before, const SceneTiles& after);

// Paints the display list inside `region` (logical px) of a `viewport` alone, pixel for pixel as
// painting all of it would: the region is cleared where the frame paints nothing, and the ops
// that reach into it are painted through a clip to it, straight into what `painter` paints on.
void paint_scene_region(QPainter& painter, const Scene& scene, float scale, const QRegion& region, Size viewport);
// How many repaints of part of a window this thread has made.
std::uint64_t region_repaints();
// Lets go of the rasters of every layer this thread made that still lives; each is made again by
// the next paint of the whole window that shows it. A quiet window needs none of them: a
// spinner's square, painted alone, paints the few ops that reach it.
void let_go_of_layer_rasters();
// How many times the windows' heap trim has run, once they had been quiet for a moment.
std::uint64_t quiet_trims();

// The picture of a box's shadow: the box of `size` (logical px) with its corners, filled with
// `color`, blurred by `blur` and `margin` px bigger on each side, at `scale`. With
// `repeat_middle`, a large box is blurred as a smaller one and its middle stretched, which gives
// the same pixels for a fraction of the work.
QImage blurred_box(QSizeF size, const Corners<float>& radii, float blur, float margin, float scale, QColor color,
                   bool repeat_middle = true);

// The same shadow kept small: the picture (device pixels) of the box less `cut_x` × `cut_y`
// device pixels, whose column `mid_x` and row `mid_y` stand for the cut. `draw_shadow_picture`
// draws the full picture from it with its top left corner at `origin`, in device pixels.
struct ShadowPicture {
  QImage image;
  int mid_x = 0, mid_y = 0, cut_x = 0, cut_y = 0;
};
ShadowPicture blurred_box_picture(QSizeF size, const Corners<float>& radii, float blur, float margin, float scale,
                                  QColor color, bool repeat_middle = true);
// `part`: only the pieces that reach it (device px) are drawn, cut to it. `hidden`: device pixels
// something opaque is painted over next, left as they are.
void draw_shadow_picture(QPainter& p, const ShadowPicture& picture, QPoint origin, const QRect* part = nullptr,
                         const QRect* hidden = nullptr);

// Paints a display list into a new image of `size` logical px at `scale`.
QImage render_scene(const Scene& scene, Size size, float scale, QColor clear = Qt::transparent);

}  // namespace ui::platform
