// The reconnecting notice follows the host's health once a second: it shows while the host does
// not answer and redraws every second meanwhile; while the host answers it redraws once for each
// newer answer and never otherwise; it hides and tells its watchers once when the host is back,
// and its watcher ends with the view.
#include <gtest/gtest.h>

#include <memory>

#include "support/fake_host.hpp"
#include "../views_blocks/probe.hpp"  // NOLINT: the builders' probe window
#include "remote/connection.hpp"
#include "views/reconnecting.hpp"

namespace reconnecting_health_test {

namespace {

using namespace std::chrono_literals;

std::unique_ptr<test_support::FakeHost> start_host(std::uint16_t port = 0) {
  test_support::FakeHostOptions options;
  options.port = port;
  auto host = std::make_unique<test_support::FakeHost>(options);
  host->route("POST", "/api/ping", [](const test_support::Request&) { return test_support::Response::empty(); });
  return host;
}

bool ping(remote::connection::HostConnection& c) {
  auto r = remote::connection::perform_request(c, "POST", "/api/ping", std::string("{}"), std::string("application/json"));
  return r.has_value();
}

TEST(Reconnecting, FollowsTheHostsHealth) {
  auto host = start_host();
  const std::uint16_t port = host->port();
  records::Host record;
  record.id = host->options().id;
  record.name = host->options().name;
  record.urls = {host->url()};
  auto connection = remote::connection::build_api_client({}, record);
  ASSERT_TRUE(ping(*connection));

  blocks_test::Fixture f;
  auto view = f.app().new_view<views::Reconnecting>([&](ui::Context<views::Reconnecting>& cx) {
    return views::Reconnecting(connection, cx);
  });
  // Placed as the root view places it: over the window's content.
  auto [w, probe] = f.open([view](ui::App&) { return ui::AnyElement(view); }, {600, 200});
  std::size_t notifies = 0, recovered = 0;
  auto watch = f.app().add_observer(view.id(), [&](ui::App&) { ++notifies; });
  auto heard = f.app().add_subscriber(view.id(), typeid(views::HostRecovered), [&](const void*, ui::App&) { ++recovered; });

  // Two looks of the watcher, so that a redraw due meanwhile has come.
  const auto two_looks = [&] {
    const std::size_t from = f.app().read(view).looks();
    return f.run_until([&] { return f.app().read(view).looks() >= from + 2; });
  };
  // Healthy and asked nothing: no redraw, however many looks go by.
  ASSERT_TRUE(two_looks());
  EXPECT_EQ(notifies, 0u);
  // Each newer answer is taken in and drawn once, on the next pass; then quiet again.
  for (int i = 1; i <= 2; ++i) {
    const auto before = f.app().read(view).shown().last_success;
    ASSERT_TRUE(ping(*connection));
    ASSERT_TRUE(f.run_until([&] { return f.app().read(view).shown().last_success != before; }));
    EXPECT_EQ(notifies, static_cast<std::size_t>(i));
  }
  // Quiet again over the next looks.
  ASSERT_TRUE(two_looks());
  EXPECT_EQ(notifies, 2u);
  EXPECT_FALSE(f.app().read(view).showing());
  EXPECT_FALSE(w.find_text("Reconnecting\u2026"));

  // The host goes away: the next pass shows the notice, and it redraws every second.
  host.reset();
  EXPECT_FALSE(ping(*connection));
  ASSERT_TRUE(f.run_until([&] { return f.app().read(view).showing(); }));
  EXPECT_TRUE(f.app().read(view).showing());
  EXPECT_TRUE(w.find_text("Reconnecting\u2026"));
  bool since = false;
  for (const auto& e : w.all()) since = since || (e.text.starts_with("last answer ") && e.text.ends_with(" s ago"));
  EXPECT_TRUE(since);
  const auto pill = w.bounds("reconnecting-pill");
  ASSERT_TRUE(pill);
  EXPECT_NEAR(pill->center().x, 300, 1);
  EXPECT_NEAR(pill->bottom(), 188, 1);
  (void)w.save_png(VASDEL_BINARY_DIR "/views-blocks-reconnecting.png");
  const std::size_t while_stuck = notifies;
  EXPECT_TRUE(f.run_until([&] { return notifies >= while_stuck + 2; }));

  // Back: one redraw with the notice gone and one event; then quiet again.
  host = start_host(port);
  ASSERT_TRUE(ping(*connection));
  ASSERT_TRUE(f.run_until([&] { return !f.app().read(view).showing(); }));
  EXPECT_FALSE(f.app().read(view).showing());
  EXPECT_FALSE(w.find_text("Reconnecting\u2026"));
  EXPECT_EQ(recovered, 1u);
  const std::size_t after = notifies;
  ASSERT_TRUE(two_looks());
  EXPECT_EQ(notifies, after);
  EXPECT_EQ(recovered, 1u);
}

TEST(Reconnecting, WatcherEndsWithTheView) {
  records::Host record;
  record.id = "h1";
  record.name = "Nowhere";
  record.urls = {"http://127.0.0.1:9"};
  auto connection = remote::connection::build_api_client({}, record);
  blocks_test::Fixture f;
  std::weak_ptr<remote::connection::HostConnection> weak = connection;
  {
    auto view = f.app().new_view<views::Reconnecting>([&](ui::Context<views::Reconnecting>& cx) {
      return views::Reconnecting(connection, cx);
    });
    connection.reset();
    ASSERT_TRUE(f.run_until([&] { return f.app().read(view).looks() > 0; }));
    EXPECT_FALSE(weak.expired());  // the view holds it
  }
  // The view is gone: its watcher ends at its next pass and lets go of everything it held.
  EXPECT_TRUE(f.run_until([&] { return weak.expired(); }));
}

TEST(Reconnecting, AWatcherWhoseViewWentEndsWithEntityReleased) {
  records::Host record;
  record.id = "h1";
  record.name = "Nowhere";
  record.urls = {"http://127.0.0.1:9"};
  blocks_test::Fixture f;
  ui::WeakView<views::Reconnecting> gone;
  {
    auto view = f.app().new_view<views::Reconnecting>([&](ui::Context<views::Reconnecting>& cx) {
      return views::Reconnecting(remote::connection::build_api_client({}, record), cx);
    });
    gone = view.downgrade();
  }
  auto watch = views::Reconnecting::watch_health(
      views::tasks::ViewTask<views::Reconnecting>(gone, ui::AsyncApp(f.app()), std::nullopt));
  watch.schedule_start();
  ASSERT_TRUE(f.run_until([&] { return watch.is_ready(); }));
  const auto ended = watch.take_result();
  ASSERT_FALSE(ended.has_value());
  EXPECT_EQ(ended.error().message(), "entity released");
}

}  // namespace

}  // namespace reconnecting_health_test
