/*
 * Runs the example view against a fake host through its whole cycle: loading, rows, an error after
 * a reload, and a new fetch on a change event. The steps build on one another, since the same view
 * and its loop live through the test.
 */
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "space_list_example.hpp"
#include "state/changes/changes.hpp"
#include "view_harness.hpp"

namespace {

using views_test::SpaceList;

// One space sits in a group and one outside, so both of the view's row loops are exercised.
constexpr const char* kTwoSpaces = R"({"spaces": {"w1": {
  "groups": [{"id": "g1", "name": "Product", "spaces": [
    {"id": "api", "kind": "folder", "name": "api", "path": "/src/api", "tabCount": 0, "customIcon": false,
     "children": [], "agents": {"working": 0, "idle": 1, "blocked": 0}}]}],
  "ungrouped": [{"id": "web", "kind": "folder", "name": "web", "path": "/src/web", "tabCount": 2, "customIcon": false,
     "children": [], "agents": {"working": 1, "idle": 0, "blocked": 0}}],
  "order": ["g1", "web"]}}})";

TEST(SpaceListExample, LoadsShowsAndRefetches) {
  views_test::ViewHarness h;
  ASSERT_TRUE(h.host.seed(kTwoSpaces));
  auto [window, view] = h.open<SpaceList>([](auto& cx) { return SpaceList("w1", cx); });
  EXPECT_TRUE(window.find_text("Loading spaces\u2026"));

  // Rows are drawn together, so once the ungrouped space shows, the grouped one must be there too.
  ASSERT_TRUE(h.run_until([&] { return window.find_text("web").has_value(); }));
  EXPECT_TRUE(window.find_text("api"));
  EXPECT_FALSE(window.find("loading"));
  (void)window.save_png(VASDEL_BINARY_DIR "/views-space-list.png");

  // The host fails from now on: the reload shows its message, after exactly one request.
  h.host.route("GET", "/api/spaces", [](const test_support::Request&) {
    return test_support::Response::error(500, "the store is locked");
  });
  // Cleared before the reload, so that the count below leaves out the first fetch.
  h.host.clear_requests();
  EXPECT_TRUE(window.window().dispatch_action(views_test::Reload{}));
  ASSERT_TRUE(h.run_until([&] { return window.find("error").has_value(); }));
  EXPECT_TRUE(window.find_text("the store is locked"));
  EXPECT_EQ(h.requests_to("GET /api/spaces"), 1u);

  // A "changed" event for spaces makes the loop fetch again.
  h.host.clear_requests();
  // Bumps the counter directly, without a message from the host; the loop is asleep on that topic
  // after its failed fetch.
  state::changes::bump_topic_counter(*json::parse(R"({"type":"changed","topic":"spaces"})"));
  ASSERT_TRUE(h.run_until([&] { return h.requests_to("GET /api/spaces") == 1; }));
}

}  // namespace
