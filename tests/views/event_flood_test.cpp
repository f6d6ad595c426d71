// A flood of change events from the host (tens of thousands a minute): the views read their
// lists again, but each list at most once at a time with one read waiting for every view that
// asks meanwhile, a list its loop keeps at most once a look of that loop, and over the
// connections the client keeps rather than new ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "remote/connection.hpp"
#include "root_harness.hpp"
#include "support/fake_host_api.hpp"
#include "ui/task.hpp"
#include "view_harness.hpp"
#include "views/host_session.hpp"
#include "views/page_location.hpp"
#include "views/root/vasdel_app.hpp"

namespace event_flood_test {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTopics[] = {"workspaces", "spaces",  "tabs",  "conversations", "documents",
                                   "vault",      "issues",  "inbox", "shell-agents",  "terminals",
                                   "context",    "library", "heavy", "runners",       "dashboards"};

// Publishes a change of every topic, again and again, until it is dropped.
class Flood {
 public:
  explicit Flood(test_support::FakeHost& host)
      : thread_([this, &host] {
          while (!stop_)
            for (const char* topic : kTopics)
              host.publish_event(fmt::format(R"({{"type":"changed","topic":"{}"}})", topic));
        }) {}
  ~Flood() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::size_t count_of(const std::vector<std::string>& requests, const std::string& request) {
  return static_cast<std::size_t>(std::count(requests.begin(), requests.end(), request));
}

TEST(EventFlood, EachListIsAskedOnceAtATimeOverKeptConnections) {
  views_test::ViewHarness h;
  ASSERT_TRUE(test_support::seed_sample_host(h.host));
  const fs::path dir = views_test::test_folder("vasdel-flood");
  auto paths = views_test::root_paths(dir);
  auto o = views_test::open_root(h, paths, {1200, 800});
  ASSERT_TRUE(h.run_until([&] { return o.view.read(h.app()).sidebar().read(h.app()).has_space_listing(); }));
  ASSERT_TRUE(h.run_until([&] { return h.host.event_listeners() > 0; }));
  const auto api = views::host_api(h.app());

  // With a free terminal's page shown, two views keep the host's terminals: the sidebar and the
  // page. Their answer held, the flood finds one read of them on its way and the other view's
  // waiting, however long the other lists keep coming.
  h.update_in_window(o.window, o.view, [](views::VasdelApp& r, ui::Window& w, ui::Context<views::VasdelApp>& cx) {
    r.open_page_location(views::page_location::FreeTerminal{"term-1"}, w, cx);
  });
  ASSERT_TRUE(h.run_until([&] { return o.view.read(h.app()).page().location == views::PageLocation(views::page_location::FreeTerminal{"term-1"}); }));
  const std::string held = "GET /api/terminals";
  ASSERT_EQ(h.host.set_faults("GET /api/terminals=held"), "");
  h.host.clear_requests();
  {
    Flood flood(h.host);
    ASSERT_TRUE(h.run_until([&] {
      const auto seen = h.host.requests();
      return count_of(seen, held) >= 1 && remote::connection::reads_waiting(*api) >= 1 && seen.size() >= 300;
    })) << h.host.requests().size() << " requests, " << count_of(h.host.requests(), held) << " held, "
         << remote::connection::reads_waiting(*api) << " waiting";
    EXPECT_EQ(count_of(h.host.requests(), held), 1u);
  }
  ASSERT_EQ(h.host.set_faults(""), "");
  h.host.release_held();

  // Answered again, the lists keep coming for as long as the flood goes on, each over one of the
  // connections kept from before. A list kept by a loop that looks at the change counters every
  // 250 ms is read at most once a look by each view that keeps it (two keep the terminals), however
  // many changes came meanwhile: its reads are counted beside the ticks of a 250 ms timer of the
  // same window, run over the same flood.
  ASSERT_TRUE(h.run_until([&] { return remote::connection::reads_waiting(*api) == 0; }));
  h.host.clear_requests();
  const auto connections = h.host.connections_accepted();
  auto ticks = std::make_shared<int>(0);
  auto ticking = std::make_shared<bool>(true);
  h.app().spawn_detached([](std::shared_ptr<int> n, std::shared_ptr<bool> on) -> ui::Task<> {
    while (*on) {
      co_await ui::timer(std::chrono::milliseconds(250));
      ++*n;
    }
  }(ticks, ticking));
  {
    Flood flood(h.host);
    ASSERT_TRUE(h.run_until([&] {
      const auto seen = h.host.requests();
      return seen.size() >= 1000 && count_of(seen, held) >= 2 && *ticks >= 12;
    })) << h.host.requests().size() << " requests, " << *ticks << " ticks";
  }
  const auto seen = h.host.requests();
  const int ticked = *ticks;
  *ticking = false;
  EXPECT_GE(count_of(seen, held), 2u) << "the held list is asked again";
  EXPECT_LE(h.host.connections_accepted() - connections, seen.size() / 50)
      << seen.size() << " requests over " << h.host.connections_accepted() - connections << " new connections";
  // The sidebar's workspace pass reads these three again at each wake-up the events send it, one
  // pass at a time; every other list waits for its loop's next look.
  const std::set<std::string> woken_at_once = {"GET /api/workspaces", "GET /api/spaces?workspace=w-acme",
                                               "GET /api/conversations"};
  const std::set<std::string> lists(seen.begin(), seen.end());
  ASSERT_TRUE(lists.contains(held));
  for (const auto& list : lists) {
    if (woken_at_once.contains(list)) continue;
    EXPECT_LE(count_of(seen, list), static_cast<std::size_t>(2 * (ticked + 2))) << list << " over " << ticked << " ticks";
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace

}  // namespace event_flood_test
