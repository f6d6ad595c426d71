// The desktop's appearance and motion settings as read over a real session bus: a private bus
// (the test runs under its own bus daemon) where this process stands in for the desktop portal.
#include <gtest/gtest.h>

#include <QtCore/QMetaType>
#include <QtCore/QThread>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusVariant>
#include <QtDBus/QDBusVirtualObject>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "ui/platform/qt_services.hpp"

namespace portal_types {

// The accent colour as the portal sends it: a structure of three doubles.
struct Colour {
  double r = 0, g = 0, b = 0;
};

QDBusArgument& operator<<(QDBusArgument& arg, const Colour& c) {
  arg.beginStructure();
  arg << c.r << c.g << c.b;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Colour& c) {
  arg.beginStructure();
  arg >> c.r >> c.g >> c.b;
  arg.endStructure();
  return arg;
}

}  // namespace portal_types

Q_DECLARE_METATYPE(portal_types::Colour)

namespace {

using namespace ui;
using portal_types::Colour;

constexpr auto kPortalService = "org.freedesktop.portal.Desktop";
constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
constexpr auto kAppearance = "org.freedesktop.appearance";

// One setting's answer and how many variants it comes wrapped in (the portal's Read wraps its
// value in a second variant).
struct Answer {
  QVariant value;
  int wraps = 2;
};
using Settings = std::map<std::pair<QString, QString>, Answer>;

// The settings interface's Read, answered from a table; a key not in it is not found, as the
// portal says.
class FakePortal final : public QDBusVirtualObject {
 public:
  void set(Settings settings) {
    std::lock_guard lock(mutex_);
    settings_ = std::move(settings);
  }
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
    if (call.interface() != "org.freedesktop.portal.Settings" || call.member() != "Read" ||
        call.arguments().size() != 2)
      return false;
    std::optional<Answer> answer;
    {
      std::lock_guard lock(mutex_);
      const auto it = settings_.find({call.arguments()[0].toString(), call.arguments()[1].toString()});
      if (it != settings_.end()) answer = it->second;
    }
    if (!answer) {
      bus.send(call.createErrorReply("org.freedesktop.portal.Error.NotFound", "Requested setting not found"));
      return true;
    }
    QVariant v = answer->value;
    for (int i = 0; i < answer->wraps; ++i) v = QVariant::fromValue(QDBusVariant(v));
    bus.send(call.createReply(v));
    return true;
  }

 private:
  std::mutex mutex_;
  Settings settings_;
};

// The stand-in portal on a connection of its own, answering from a thread of its own: the
// readings block the calling thread until the answer comes.
class PortalOnTheBus {
 public:
  PortalOnTheBus() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal")) {
    thread_.start();
    portal_.moveToThread(&thread_);
  }
  ~PortalOnTheBus() {
    leave();
    QDBusConnection::disconnectFromBus("fake-portal");
    thread_.quit();
    thread_.wait();
    portal_.moveToThread(QThread::currentThread());
  }
  bool join(Settings settings) {
    portal_.set(std::move(settings));
    if (joined_) return true;
    joined_ = bus_.registerVirtualObject(kPortalPath, &portal_, QDBusConnection::SingleNode) &&
              bus_.registerService(kPortalService);
    return joined_;
  }
  void leave() {
    if (!joined_) return;
    bus_.unregisterService(kPortalService);
    bus_.unregisterObject(kPortalPath);
    joined_ = false;
  }

 private:
  QDBusConnection bus_;
  QThread thread_;
  FakePortal portal_;
  bool joined_ = false;
};

class DesktopSettingsBus : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only on the test's own bus: the name would clash with a real desktop's portal.
    if (qEnvironmentVariableIsEmpty("VASDEL_PRIVATE_BUS"))
      GTEST_SKIP() << "needs the private bus ctest starts";
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
  }
  // A fresh reading each time: the services read the desktop once, then keep the answer.
  static std::shared_ptr<SystemLook> look() { return platform::qt_services("vasdel-test").look; }
  static QVariant colour(double r, double g, double b) { return QVariant::fromValue(Colour{r, g, b}); }

  PortalOnTheBus portal_;
};

// The accent colour and the light or dark choice come from the portal's appearance settings,
// whichever way the value is wrapped; a colour outside 0..1 is the user choosing none, and the
// palette decides when the portal gives no scheme.
TEST_F(DesktopSettingsBus, TheAppearanceComesFromThePortal) {
  QPalette dark_palette;
  dark_palette.setColor(QPalette::Window, QColor(20, 20, 20));
  QGuiApplication::setPalette(dark_palette);
  struct Case {
    const char* name;
    Settings settings;
    std::optional<Rgba> accent;
    bool dark;
  };
  const Case cases[] = {
      {"accent and dark scheme",
       {{{kAppearance, "accent-color"}, {colour(0.2, 0.4, 0.6)}}, {{kAppearance, "color-scheme"}, {1u}}},
       Rgba{0.2f, 0.4f, 0.6f, 1},
       true},
      {"wrapped once, light scheme over a dark palette",
       {{{kAppearance, "accent-color"}, {colour(0.9, 0.1, 0.3), 1}},
        {{kAppearance, "color-scheme"}, {2u, 1}}},
       Rgba{0.9f, 0.1f, 0.3f, 1},
       false},
      {"no accent chosen, no preference",
       {{{kAppearance, "accent-color"}, {colour(-1, -1, -1)}}, {{kAppearance, "color-scheme"}, {0u}}},
       std::nullopt,
       true},
      {"no appearance settings at all", {}, std::nullopt, true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(portal_.join(c.settings)) << c.name;
    const auto look = this->look();
    const auto accent = look->accent_color();
    ASSERT_EQ(accent.has_value(), c.accent.has_value()) << c.name;
    if (accent) {
      const Rgba got = to_rgba(*accent);
      EXPECT_NEAR(got.r, c.accent->r, 1e-4f) << c.name;
      EXPECT_NEAR(got.g, c.accent->g, 1e-4f) << c.name;
      EXPECT_NEAR(got.b, c.accent->b, 1e-4f) << c.name;
    }
    EXPECT_EQ(look->dark(), c.dark) << c.name;
  }
  QGuiApplication::setPalette(QPalette());
}

// Reduced motion: the portal's own setting first, then the desktop's animation switch, then its
// animation speed, each in the type the desktop sends it; none when none is set.
TEST_F(DesktopSettingsBus, ReducedMotionComesFromThePortal) {
  const std::pair<QString, QString> reduced{kAppearance, "reduced-motion"};
  const std::pair<QString, QString> animations{"org.gnome.desktop.interface", "enable-animations"};
  const std::pair<QString, QString> speed{"org.kde.kdeglobals.KDE", "AnimationDurationFactor"};
  struct Case {
    const char* name;
    Settings settings;
    std::optional<bool> reduced;
  };
  const Case cases[] = {
      {"asks for less motion", {{reduced, {1u}}, {animations, {true}}}, true},
      {"the portal's own setting wins", {{reduced, {0u}}, {animations, {false}}}, false},
      {"animations switched off", {{animations, {false}}, {speed, {1.0}}}, true},
      {"animations switched on", {{animations, {true}}}, false},
      {"animations at no speed", {{speed, {0.0}}}, true},
      {"animations at full speed", {{speed, {1.0, 1}}}, false},
      {"nothing set", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(portal_.join(c.settings)) << c.name;
    EXPECT_EQ(platform::read_desktop_reduced_motion(), c.reduced) << c.name;
  }
}

// With no portal on the bus nothing is read: no accent, the palette's own lightness, and no
// answer on motion (the window then takes it as no reduced motion).
TEST_F(DesktopSettingsBus, WithNoPortalTheFallbacksHold) {
  ASSERT_TRUE(portal_.join({{{kAppearance, "accent-color"}, {colour(0.2, 0.4, 0.6)}},
                            {{kAppearance, "color-scheme"}, {1u}},
                            {{kAppearance, "reduced-motion"}, {1u}}}));
  ASSERT_TRUE(look()->accent_color().has_value());
  portal_.leave();

  for (const QColor window : {QColor(20, 20, 20), QColor(240, 240, 240)}) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    QGuiApplication::setPalette(palette);
    const auto look = this->look();
    EXPECT_FALSE(look->accent_color().has_value());
    EXPECT_EQ(look->dark(), window.lightnessF() < 0.5);
  }
  QGuiApplication::setPalette(QPalette());
  EXPECT_EQ(platform::read_desktop_reduced_motion(), std::nullopt);
  EXPECT_EQ(platform::desktop_reduced_motion(), std::nullopt);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  qDBusRegisterMetaType<Colour>();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
