/*
 * Turns pixel buffers, encoded pictures and SVG text into RenderImage objects backed by QImage,
 * and goes the other way to raw RGBA bytes and PNG. decode_image and image_from_pixels both end in
 * wrap, which gives a picture its id, size and platform image. load_image sits on top: it finds
 * the bytes for a source, decodes them and keeps the outcome in a static cache. clear_pixels and
 * image_from_pixels form a loop: a buffer given to a picture can return to a small list when the
 * picture goes, and serve a later request.
 */
#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "core/fs.hpp"
#include "ui/app.hpp"
#include "ui/image.hpp"
#include "ui/platform/qt_image.hpp"
#include "ui/raster.hpp"

namespace ui {

namespace {

std::uint64_t next_image_id() {
  // Counting starts at 1, so 0 is not given out; rasterize_ops counts from 1 << 62, which keeps
  // its ids apart from these.
  static std::atomic<std::uint64_t> next{0};
  return ++next;
}

// Pixel buffers of let-go pictures, kept for the next (a frame's picture is let go when the
// next frame's replaces it).
std::mutex& spare_mutex() {
  static std::mutex m;
  return m;
}
// Touch the list only with spare_mutex held: the last reference to a picture may go on another
// thread than the one asking for a buffer.
std::vector<std::vector<std::uint32_t>>& spare_pixels() {
  static std::vector<std::vector<std::uint32_t>> spare;
  return spare;
}

bool looks_like_svg(std::string_view bytes, std::string_view hint) {
  if (hint == "svg") return true;
  // The tag has to lie whole within these 512 bytes: one starting at byte 508 is found, one at 509
  // is not and needs the "svg" hint.
  const auto head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 512));
  return head.find("<svg") != std::string_view::npos;
}

std::shared_ptr<const RenderImage> wrap(QImage img) {
  auto out = std::make_shared<RenderImage>();
  out->id = next_image_id();
  out->size = {static_cast<float>(img.width()), static_cast<float>(img.height())};
  out->platform = std::make_shared<const PlatformImage>(PlatformImage{std::move(img)});
  return out;
}

}  // namespace

std::shared_ptr<const RenderImage> image_from_pixels(std::vector<std::uint32_t> pixels, int width, int height) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return nullptr;
  // QImage only borrows these pixels, so the vector moves to the heap and lives until the cleanup
  // function runs, when the last QImage sharing them goes.
  auto* held = new std::vector<std::uint32_t>(std::move(pixels));
  QImage img(reinterpret_cast<const uchar*>(held->data()), width, height, width * 4, QImage::Format_ARGB32_Premultiplied,
             [](void* v) {
               // Owned before the lock is taken, so a buffer that finds two spares already kept is
               // freed after the lock is released.
               std::unique_ptr<std::vector<std::uint32_t>> back(static_cast<std::vector<std::uint32_t>*>(v));
               const std::lock_guard lock(spare_mutex());
               if (spare_pixels().size() < 2) spare_pixels().push_back(std::move(*back));
             },
             held);
  return wrap(std::move(img));
}

std::vector<std::uint32_t> clear_pixels(std::size_t count) {
  std::vector<std::uint32_t> out;
  {
    const std::lock_guard lock(spare_mutex());
    auto& spare = spare_pixels();
    // Capacity is compared, not size, so the assign below zeroes the buffer without allocating: a
    // spare of 1920 x 1080 = 2,073,600 pixels also serves 1280 x 720.
    if (const auto it = std::ranges::find_if(spare, [&](const auto& v) { return v.capacity() >= count; }); it != spare.end()) {
      out = std::move(*it);
      spare.erase(it);
    }
  }
  out.assign(count, 0);
  return out;
}

core::Result<std::shared_ptr<const RenderImage>> decode_image(std::string_view bytes,
                                                              std::string_view format_hint) {
  if (bytes.empty()) return core::fail("empty image data");
  // No copy is made here, so the caller's bytes must stay alive until decoding ends; the finished
  // picture has pixels of its own.
  const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (looks_like_svg(bytes, format_hint)) {
    QSvgRenderer renderer(data);
    if (!renderer.isValid()) return core::fail("could not decode the SVG image");
    QSize size = renderer.defaultSize();
    if (size.isEmpty()) size = QSize(64, 64);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    renderer.render(&p);
    // The painter has to let go of the image before it is moved away.
    p.end();
    return wrap(std::move(img));
  }
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format_hint.empty() ? QByteArray() : QByteArray(format_hint.data(), static_cast<qsizetype>(format_hint.size())));
  // The reader goes by the data itself, so a wrong hint does not make a readable picture fail.
  reader.setDecideFormatFromContent(true);
  QImage img = reader.read();
  if (img.isNull()) return core::fail("could not decode the image: " + reader.errorString().toStdString());
  return wrap(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

core::Result<std::vector<unsigned char>> render_svg_rgba(std::string_view svg, int width, int height) {
  if (width <= 0 || height <= 0) return core::fail("invalid SVG raster size");
  QSvgRenderer renderer(QByteArray::fromRawData(svg.data(), static_cast<qsizetype>(svg.size())));
  if (!renderer.isValid()) return core::fail("could not decode the SVG image");
  QImage img(width, height, QImage::Format_RGBA8888_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  renderer.render(&p, QRectF(0, 0, width, height));
  p.end();
  std::vector<unsigned char> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // Rows are packed with no gap between them: at 2 x 3 the result has 24 bytes and the row y = 2
  // starts at byte 16. Colours stay premultiplied by alpha.
  for (int y = 0; y < height; ++y)
    std::memcpy(out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4,
                img.constScanLine(y), static_cast<std::size_t>(width) * 4);
  return out;
}

core::Result<std::string> encode_png(const RenderImage& image) {
  if (!image.platform) return core::fail("no image to encode");
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.platform->image.save(&buffer, "PNG")) return core::fail("could not encode the image as PNG");
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

ImageLoadResult load_image(const ImageSource& source, Window& window) {
  static std::unordered_map<std::string, ImageLoadResult> cache;
  // Emptied whole, before the lookup. Results are returned by value, so none handed out earlier
  // points into the map.
  if (cache.size() > 512) cache.clear();
  ImageLoadResult failed;
  failed.state = ImageLoadResult::State::Failed;
  std::string key;
  switch (source.kind) {
    case ImageSource::Kind::Loader:
      return source.loader ? source.loader(window, window.app()) : failed;
    case ImageSource::Kind::Url:
      failed.error = "images from URLs are fetched by the program and shown from their data";
      return failed;
    case ImageSource::Kind::Asset: key = "asset:" + source.path; break;
    case ImageSource::Kind::File: key = "file:" + source.path; break;
    case ImageSource::Kind::Data:
      // A nonzero id stands for the content, so new bytes under an old id would show the old
      // picture. Without an id all the bytes are hashed on every call.
      key = "data:" + std::to_string(source.data.id ? source.data.id
                                                    : std::hash<std::string>()(source.data.bytes ? *source.data.bytes : std::string()));
      break;
  }
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  ImageLoadResult result;
  // Starts as a failure, which is what a Data source with no bytes ends up with.
  core::Result<std::shared_ptr<const RenderImage>> decoded = core::fail("no image data");
  if (source.kind == ImageSource::Kind::Asset) {
    auto bytes = window.app().load_asset(source.path);
    if (bytes) decoded = decode_image(**bytes, {});
    else decoded = core::fail(bytes.error());
  } else if (source.kind == ImageSource::Kind::File) {
    auto bytes = core::read_file(source.path, std::size_t(256) << 20);
    if (bytes) decoded = decode_image(*bytes, {});
    else decoded = core::fail(bytes.error());
  } else if (source.data.bytes) {
    decoded = decode_image(*source.data.bytes, source.data.format);
  }
  if (decoded) {
    result.state = ImageLoadResult::State::Ready;
    result.image = *decoded;
  } else {
    result.state = ImageLoadResult::State::Failed;
    result.error = decoded.error().message();
  }
  // Failures are kept too: a file that could not be read is not tried again until the cache is
  // emptied.
  cache.emplace(key, result);
  return result;
}

}  // namespace ui
