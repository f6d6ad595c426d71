#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include "app/brand.hpp"
#include "app/tray.hpp"
#include "ui/ui.hpp"

namespace {

// The tray's menu and icon only ask for the window or the end; anything else sends nothing.
TEST(Tray, MenuAndIconEventsBecomeInstanceMessages) {
  using app::InstanceMessage;
  auto [tx, rx] = core::channel<InstanceMessage>();
  const struct {
    std::string_view id;
    std::optional<InstanceMessage> sent;
  } menu[] = {{"show", InstanceMessage::show()}, {"quit", InstanceMessage::quit()}, {"Show", std::nullopt},
              {"pair", std::nullopt},          {"", std::nullopt}};
  for (const auto& c : menu) {
    app::tray::on_menu_event(c.id, tx);
    EXPECT_EQ(rx.try_recv(), c.sent) << c.id;
  }
  using app::tray::IconEvent;
  for (auto e : {IconEvent::DoubleClick, IconEvent::RightClick, IconEvent::MiddleClick, IconEvent::Other}) {
    app::tray::on_icon_event(e, tx);
    EXPECT_EQ(rx.try_recv(), std::nullopt) << static_cast<int>(e);
  }
  app::tray::on_icon_event(IconEvent::LeftClick, tx);
  EXPECT_EQ(rx.try_recv(), InstanceMessage::show());
  // With the receiver gone a send fails quietly.
  rx = {};
  app::tray::on_menu_event("show", tx);
}

TEST(AppIcon, LogoPixelsAreStraightArgbOfTheAskedSide) {
  // The SVG renderer needs the application object the program always has.
  auto platform = ui::make_platform(ui::PlatformKind::Headless);
  EXPECT_EQ(app_icon::render_logo_pixels(0).size(), 4u);
  const auto px = app_icon::render_logo_pixels(32);
  ASSERT_EQ(px.size(), 4096u);
  // The centre of the mark is the accent, fully opaque: alpha first, then red, green, blue.
  const std::size_t centre = (16 * 32 + 4) * 4;
  EXPECT_EQ(px[centre], 255);
  EXPECT_EQ(px[centre + 1], 0xdb);
  EXPECT_EQ(px[centre + 2], 0x27);
  EXPECT_EQ(px[centre + 3], 0x77);
  // A corner outside the rounded square stays fully transparent.
  EXPECT_EQ(px[0], 0);
  EXPECT_EQ(px[1], 0);
}

// Without an installed theme's picture the window icon is the mark at the sizes window managers
// ask for, each drawn as the logo's own pixels.
TEST(AppIcon, TheWindowIconOffersTheMarkAtEachSize) {
  auto platform = ui::make_platform(ui::PlatformKind::Headless);
  if (QIcon::hasThemeIcon(QStringLiteral("dev.vasdel.Vasdel"))) GTEST_SKIP() << "an icon theme has the program's icon";
  app::tray::set_window_icon();
  const QIcon icon = QGuiApplication::windowIcon();
  QList<QSize> expected;
  for (const int side : {16, 24, 32, 48, 64, 128, 256}) expected.push_back(QSize(side, side));
  EXPECT_EQ(icon.availableSizes(), expected);
  for (const int side : {16, 48, 256}) {
    SCOPED_TRACE(side);
    const QImage image = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(side, side));
    const auto px = app_icon::render_logo_pixels(side);
    for (const int at : {0, side / 2 * side + side / 8, side * side / 2 + side / 2}) {
      const QRgb p = image.pixel(at % side, at / side);
      const std::size_t i = static_cast<std::size_t>(at) * 4;
      EXPECT_EQ(qAlpha(p), px[i]) << at;
      if (px[i] == 255) {
        EXPECT_EQ(qRed(p), px[i + 1]) << at;
      }
    }
  }
}

// The program serves the mark's two layers split from the mark it embeds; another source's mark
// that does not split leaves both to that source.
TEST(AppIcon, TheBrandLayersAreSplitFromTheEmbeddedMark) {
  const auto source = assets::asset_source();
  const auto mark = source->load("brand/mark.svg");
  ASSERT_TRUE(mark && *mark);
  const auto layers = assets::split_brand_mark(**mark);
  ASSERT_TRUE(layers);
  EXPECT_EQ(source->load("brand/mark-shape.svg").value(), layers->first);
  EXPECT_EQ(source->load("brand/mark-face.svg").value(), layers->second);

  struct Files final : ui::AssetSource {
    core::Result<std::optional<std::string>> load(const std::string& path) override {
      if (path == "brand/mark.svg") return std::optional<std::string>("<svg><rect/></svg>");
      if (path == "brand/mark-face.svg") return std::optional<std::string>("a face file");
      return std::optional<std::string>();
    }
    core::Result<std::vector<std::string>> list(const std::string&) override { return std::vector<std::string>{}; }
  };
  const auto plain = assets::with_brand_layers(std::make_shared<Files>());
  EXPECT_EQ(plain->load("brand/mark-face.svg").value(), "a face file");
  EXPECT_EQ(plain->load("brand/mark-shape.svg").value(), std::nullopt);
}

TEST(AppIcon, TheMarkSplitsIntoItsLayers) {
  auto layers = assets::split_brand_mark(app_icon::logo_svg());
  ASSERT_TRUE(layers);
  EXPECT_NE(layers->first.find("<path"), std::string::npos);
  EXPECT_EQ(layers->second.find("<path"), std::string::npos);
  EXPECT_NE(layers->second.find("<rect"), std::string::npos);
}

}  // namespace
