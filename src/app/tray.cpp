#include "app/tray.hpp"

#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QIconEngine>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>

namespace app_icon {

std::string_view logo_svg() {
  return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="125" height="125" viewBox="0 0 125 125"><path d="M28 6h69a22 22 0 0 1 22 22v69a22 22 0 0 1-22 22H28A22 22 0 0 1 6 97V28A22 22 0 0 1 28 6z" fill="#db2777"/><rect x="36" y="44" width="16" height="30" rx="8" fill="#ffffff"/><rect x="73" y="44" width="16" height="30" rx="8" fill="#ffffff"/></svg>)svg";
}

std::vector<unsigned char> render_logo_pixels(int side) {
  side = std::max(side, 1);
  const auto count = static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4;
  std::vector<unsigned char> out(count, 0);
  const std::string_view svg = logo_svg();
  QSvgRenderer renderer(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  if (!renderer.isValid() || side > 536870911) return out;
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF doc = renderer.viewBoxF().size();
    const double scale = std::min(side / doc.width(), side / doc.height());
    renderer.render(&painter, QRectF(0, 0, doc.width() * scale, doc.height() * scale));
  }
  for (int y = 0; y < side; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < side; ++x) {
      const QRgb p = line[x];
      const int a = qAlpha(p);
      auto straight = [a](int c) {
        if (a == 255) return c;
        return std::clamp(static_cast<int>(c / (a / 255.0) + 0.5), 0, 255);
      };
      unsigned char* px = &out[(static_cast<std::size_t>(y) * side + x) * 4];
      if (a == 0) continue;
      px[0] = static_cast<unsigned char>(a);
      px[1] = static_cast<unsigned char>(straight(qRed(p)));
      px[2] = static_cast<unsigned char>(straight(qGreen(p)));
      px[3] = static_cast<unsigned char>(straight(qBlue(p)));
    }
  }
  return out;
}

}  // namespace app_icon

namespace app::tray {
namespace {

IconEvent icon_event_of(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger: return IconEvent::LeftClick;
    case QSystemTrayIcon::DoubleClick: return IconEvent::DoubleClick;
    case QSystemTrayIcon::Context: return IconEvent::RightClick;
    case QSystemTrayIcon::MiddleClick: return IconEvent::MiddleClick;
    default: break;
  }
  return IconEvent::Other;
}

class QtTrayIcon final : public TrayIcon {
 public:
  QtTrayIcon(const QIcon& icon, core::Sender<InstanceMessage> tx) : tx_(std::move(tx)) {
    for (const auto& item : kMenu) {
      if (item.id.empty()) {
        menu_.addSeparator();
        continue;
      }
      auto* action = menu_.addAction(QString::fromUtf8(item.text.data(), static_cast<qsizetype>(item.text.size())));
      action->setData(QString::fromUtf8(item.id.data(), static_cast<qsizetype>(item.id.size())));
    }
    QObject::connect(&menu_, &QMenu::triggered, [this](QAction* action) {
      on_menu_event(action->data().toString().toStdString(), tx_);
    });
    // The menu opens on a right click (the system's context menu); the icon's events go on.
    QObject::connect(&icon_, &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason r) { on_icon_event(icon_event_of(r), tx_); });
    icon_.setIcon(icon);
    icon_.setToolTip("vasdel");
    icon_.setContextMenu(&menu_);
    icon_.show();
  }

 private:
  core::Sender<InstanceMessage> tx_;
  QMenu menu_;
  QSystemTrayIcon icon_;
};

}  // namespace

void on_menu_event(std::string_view id, const core::Sender<InstanceMessage>& tx) {
  if (id == "show") (void)tx.send(InstanceMessage::show());
  else if (id == "quit") (void)tx.send(InstanceMessage::quit());
}

void on_icon_event(IconEvent event, const core::Sender<InstanceMessage>& tx) {
  if (event == IconEvent::LeftClick) (void)tx.send(InstanceMessage::show());
}

namespace {

// The logo drawn at `side` x `side` pixels, or a null image when it could not be drawn.
QImage logo_image(int side) {
  const auto argb = app_icon::render_logo_pixels(side);
  if (argb.size() != static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4) return {};
  // Each pixel comes as alpha, red, green, blue: rotate it to red, green, blue, alpha.
  std::vector<unsigned char> rgba(argb.size());
  for (std::size_t i = 0; i < argb.size(); i += 4) {
    rgba[i] = argb[i + 1];
    rgba[i + 1] = argb[i + 2];
    rgba[i + 2] = argb[i + 3];
    rgba[i + 3] = argb[i];
  }
  return QImage(rgba.data(), side, side, side * 4, QImage::Format_RGBA8888).copy();
}

// The mark at the sizes window managers and task switchers ask for, each drawn when asked: the
// window system keeps its own copy of what it was handed, so the program keeps no pictures of it
// (at seven sizes they came to some 360 KB).
class DrawnLogo final : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    const QImage image = logo_image(std::min(rect.width(), rect.height()));
    if (!image.isNull()) painter->drawImage(rect.topLeft(), image);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    const QImage image = logo_image(std::min(size.width(), size.height()));
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) sizes.push_back(QSize(side, side));
    return sizes;
  }
  QIconEngine* clone() const override { return new DrawnLogo; }
};

}  // namespace

void set_window_icon() {
  // The installed icon theme's picture when there is one; else the mark, drawn. Set on the
  // application, every window carries it.
  QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("dev.vasdel.Vasdel"), QIcon(new DrawnLogo)));
}

core::Result<std::unique_ptr<TrayIcon>> create(core::Sender<InstanceMessage> tx) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return core::fail("the system has no tray");
  const QImage image = logo_image(32);
  if (image.isNull()) return core::fail("the icon is not 32 x 32 pixels");
  const QIcon icon(QPixmap::fromImage(image));
  return std::unique_ptr<TrayIcon>(new QtTrayIcon(icon, std::move(tx)));
}

}  // namespace app::tray
