#include "ui/testing.hpp"

#include <QtGui/QImage>
#include <cstring>
#include <filesystem>

#include "ui/platform/headless.hpp"
#include "ui/platform/qt_paint.hpp"

// The harness's window reaches into the headless platform here, so that the framework's own
// files keep to the platform's interface: its scale and focus are the headless window's, and its
// pixels are what the painter draws of its scene.
namespace ui::harness {

void TestWindow::set_scale(float scale) {
  if (auto* h = dynamic_cast<platform::HeadlessWindow*>(&window().platform_window())) h->set_scale(scale);
  window().refresh();
  app_->draw_dirty_windows();
}
void TestWindow::set_active(bool active) {
  if (auto* h = dynamic_cast<platform::HeadlessWindow*>(&window().platform_window())) h->set_active(active);
  window().on_active_changed(active);
  app_->draw_dirty_windows();
}

Pixels TestWindow::pixels() const {
  const Window& w = window();
  QImage img = platform::render_scene(w.scene(), w.viewport_size(), w.scale_factor(), Qt::transparent)
                   .convertToFormat(QImage::Format_RGBA8888);
  Pixels out;
  out.width = img.width();
  out.height = img.height();
  out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) * 4,
                img.constScanLine(y), static_cast<std::size_t>(out.width) * 4);
  return out;
}

core::Result<void> TestWindow::save_png(const std::filesystem::path& path) const {
  const Window& w = window();
  const QImage img = platform::render_scene(w.scene(), w.viewport_size(), w.scale_factor(), Qt::transparent);
  if (!img.save(QString::fromStdString(path.string()), "PNG"))
    return core::fail("could not write " + path.string());
  return {};
}

}  // namespace ui::harness
