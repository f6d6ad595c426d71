// The hosts section ends with the block that starts pairing with another computer.
#include <gtest/gtest.h>

#include <vector>

#include "view_harness.hpp"
#include "views/host_session.hpp"
#include "views/pages/hosts/hosts_settings.hpp"

namespace {

using views::pages::hosts::AddHostRequested;
using views::pages::hosts::HostsSettings;

// Counts the requests the hosts section emits. The subscription is a member, so listening lasts as
// long as the listener does.
struct Listener {
  int asked = 0;
  ui::Subscription subscription;
  // The handler is given the listener on each event instead of capturing this, so it doesn't
  // matter where the object built here ends up.
  Listener(const ui::View<HostsSettings>& hosts, ui::Context<Listener>& cx)
      : subscription(cx.subscribe<AddHostRequested>(
            hosts, [](Listener& l, const auto&, const AddHostRequested&, ui::Context<Listener>&) { ++l.asked; })) {}
  ui::AnyElement render(ui::Window&, ui::Context<Listener>&) { return ui::AnyElement(ui::div()); }
};

TEST(HostsSection, AddAHostEndsTheListAndAsksThePageEveryTimeItIsClicked) {
  views_test::ViewHarness h;
  records::Host local = records::Host::new_local("127.0.0.1:4780");
  auto [window, view] = h.open<HostsSettings>(
      [&](ui::Context<HostsSettings>& cx) {
        views::tasks::hosts::HostRoutes routes;
        // The api is fetched once, when the lambda is made, and each call hands out that same one.
        routes.open_local_api = [api = views::host_api(h.app())] { return api; };
        return HostsSettings([local] { return std::vector<records::Host>{local}; }, routes, nullptr, cx);
      },
      {820, 900});
  // Subscribed before the first click, and the handle is kept to the end so that the count can be
  // read.
  auto listener = h.app().new_view<Listener>([&](ui::Context<Listener>& cx) { return Listener(view, cx); });
  window.draw();
  ASSERT_TRUE(window.find("add-host"));
  EXPECT_EQ(window.find_all_text("Add a host").size(), 2u);  // the block's heading and the row's title
  EXPECT_TRUE(window.find_text("Every host you add shows in the host switcher, with its own workspaces and agents"));
  EXPECT_TRUE(window.find_text("Pair this computer with another one running vasdel, with a pairing link or its address and "
                               "code. Remove one from the host menu"));
  EXPECT_TRUE(window.find_text("Add a host\u2026"));
  // Below this computer's own card.
  auto card = window.find_text("This computer");
  auto button = window.bounds("add-host");
  ASSERT_TRUE(card && button);
  // y grows downward, so a larger one means lower on the page.
  EXPECT_GT(button->origin.y, card->bounds.origin.y);
  ASSERT_TRUE(window.click("add-host"));
  // Clicked again with no wait between: the block must not swallow a repeat, so two clicks make
  // two requests.
  ASSERT_TRUE(window.click("add-host"));
  h.t.run_until_idle();
  EXPECT_EQ(listener.read(h.app()).asked, 2);
  h.save_both_themes(window, std::string(VASDEL_BINARY_DIR) + "/settings-hosts-add");
}

}  // namespace
