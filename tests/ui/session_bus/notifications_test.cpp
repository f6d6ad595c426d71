// The desktop's notification service as the client's notifier meets it over a real session bus:
// this process stands in for the service on the test's private bus, answers each notification
// with its id and sends back what the user did with it.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>
#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/platform/qt_services.hpp"

namespace notifications_test {
namespace {

using namespace ui;

constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";

// A notification the service was asked to show: the id it replaces, its title and its actions.
struct Asked {
  uint replaces = 0;
  QString title;
  QStringList actions;
};

// Notify answered with the id it replaces, else with one id for each title, from 41 on: showing a
// notification again before its id is known gives it the same id.
class FakeNotifications final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
    if (call.interface() != kInterface || call.member() != "Notify" || call.arguments().size() != 8) return false;
    const auto args = call.arguments();
    uint id = 0;
    {
      std::lock_guard lock(mutex_);
      asked_.push_back({args[1].toUInt(), args[3].toString(), args[5].toStringList()});
      id = args[1].toUInt();
      if (id == 0) id = ids_.try_emplace(args[3].toString(), 41 + static_cast<uint>(ids_.size())).first->second;
    }
    bus.send(call.createReply(QVariant::fromValue(id)));
    return true;
  }
  std::vector<Asked> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  std::mutex mutex_;
  std::vector<Asked> asked_;
  std::map<QString, uint> ids_;
};

// Runs the UI thread's events until `done` holds; false when it does not within ten seconds.
bool events_until(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

class NotificationsBus : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only on the test's own bus: the name would clash with a real desktop's service.
    if (qEnvironmentVariableIsEmpty("VASDEL_PRIVATE_BUS")) GTEST_SKIP() << "needs the private bus ctest starts";
    ASSERT_TRUE(bus_.isConnected());
    ASSERT_TRUE(bus_.registerVirtualObject(kPath, &service_, QDBusConnection::SingleNode));
    ASSERT_TRUE(bus_.registerService(kService));
  }
  void TearDown() override {
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus("fake-notifications");
  }
  // What the user did with notification `id`, as the service tells every listener.
  void user_did(const char* signal, uint id, const QVariant& detail) {
    QDBusMessage message = QDBusMessage::createSignal(kPath, kInterface, signal);
    message << id << detail;
    ASSERT_TRUE(bus_.send(message));
  }
  // Shows `n` and gives its id once the notifier knows it too: shown again under its tag, the
  // notification then asks to replace the one with that id.
  std::optional<uint> shown_and_known(Notifier& notifier, const SystemNotification& n) {
    const QString title = QString::fromStdString(n.title);
    const QDeadlineTimer deadline(10000);
    for (;;) {
      const std::size_t before = service_.asked().size();
      if (!notifier.show(n)) return std::nullopt;
      if (!events_until([&] { return service_.asked().size() > before; })) return std::nullopt;
      const Asked last = service_.asked().back();
      if (last.title == title && last.replaces != 0) return last.replaces;
      if (deadline.hasExpired()) return std::nullopt;
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
  }

  QDBusConnection bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-notifications");
  // On the UI thread: the notifier never waits for the service, and the test runs the events.
  FakeNotifications service_;
};

// A click on a shown notification, or on one of its buttons, reaches the app with the
// notification's tag; what the service says of another notification, or of one it closed, does
// not.
TEST_F(NotificationsBus, WhatTheUserDoesWithANotificationReachesTheApp) {
  struct Case {
    const char* name;
    const char* signal;
    bool this_one;  // about the notification shown, or another program's
    QVariant detail;
    std::optional<NotificationActivation> reached;
  };
  const Case cases[] = {
      {"clicked", "ActionInvoked", true, QString("default"), NotificationActivation{"agent-1", std::nullopt}},
      {"its button", "ActionInvoked", true, QString("open"), NotificationActivation{"agent-1", "open"}},
      {"another program's clicked", "ActionInvoked", false, QString("default"), std::nullopt},
      {"closed, then clicked", "NotificationClosed", true, QVariant::fromValue(uint{2}), std::nullopt},
  };
  for (const auto& c : cases) {
    // Made as a start makes it: before anything is shown.
    const auto notifier = platform::qt_services("vasdel-test").notifier;
    std::vector<NotificationActivation> reached;
    notifier->set_activation_handler([&](const NotificationActivation& a) { reached.push_back(a); });
    const std::size_t before = service_.asked().size();
    const auto id = shown_and_known(*notifier, {"agent-1", "Agent waits", "It asks a question", {{"open", "Open"}}});
    ASSERT_TRUE(id) << c.name;
    EXPECT_EQ(service_.asked()[before].title, "Agent waits") << c.name;
    EXPECT_EQ(service_.asked()[before].actions, (QStringList{"default", "", "open", "Open"})) << c.name;
    // Clicked after the case's signals, on the same connection: once it has reached the app, so
    // have they.
    const auto marker = shown_and_known(*notifier, {"marker", "Marker", "", {}});
    ASSERT_TRUE(marker) << c.name;

    const uint about = c.this_one ? *id : 7;
    user_did(c.signal, about, c.detail);
    if (std::string(c.signal) == "NotificationClosed") user_did("ActionInvoked", about, QString("default"));
    user_did("ActionInvoked", *marker, QString("default"));
    const NotificationActivation marker_click{"marker", std::nullopt};
    ASSERT_TRUE(events_until([&] { return !reached.empty() && reached.back() == marker_click; })) << c.name;
    reached.pop_back();
    std::vector<NotificationActivation> expected;
    if (c.reached) expected.push_back(*c.reached);
    EXPECT_EQ(reached, expected) << c.name;
  }
}

}  // namespace
}  // namespace notifications_test
