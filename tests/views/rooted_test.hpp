#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_folder.hpp"
#include "ui/kit/root.hpp"
#include "view_harness.hpp"

// The fixture a test of one page opened inside the window's root starts from:
//
//   class ChatScreen : public views_test::RootedTest<ChatView> {
//     void open() { open_rooted({820, 900}, [&](ChatView::Cx& cx) { return ChatView(..., cx); }); }
//   };
//   TEST_F(ChatScreen, ...) { open(); ASSERT_TRUE(click("send")); EXPECT_TRUE(wait_for([&] { ... })); }
namespace views_test {

template <typename V>
class RootedTest : public ::testing::Test {
 protected:
  // Opens the view `build` makes from its context in a window of `size`, inside the window's root,
  // which draws what the view opens over itself (dialogs, menus, notices).
  template <typename F>
  void open_rooted(ui::Size size, F&& build) {
    auto rooted = h.open_in_root<V>(std::forward<F>(build), size);
    window.emplace(std::move(rooted.window));
    view.emplace(rooted.view);
    root = rooted.root;
  }
  // Runs the loop, drawing where something changed, until `done` says so.
  bool wait_for(const std::function<bool()>& done) { return h.run_until_drawn(*window, done); }
  // Whether the last frame shows the element `id`.
  bool shows(const std::string& id) { return window->find(id).has_value(); }
  // Clicks the element `id` and draws; false when it is not shown.
  bool click(const std::string& id) {
    const bool ok = window->click(id);
    window->draw();
    return ok;
  }
  // The messages of the notifications the root shows, oldest first.
  std::vector<std::string> notices() { return notice_messages(root->read(h.app())); }
  ui::harness::TestWindow& w() { return *window; }

  // A folder of the test's own for the page's files, declared before the harness so that it goes
  // only once the app has let go of them.
  test_support::TestFolder folder{"vasdel-page"};
  ViewHarness h;
  std::optional<ui::harness::TestWindow> window;
  std::optional<ui::View<V>> view;
  std::optional<ui::View<ui::kit::Root>> root;
};

}  // namespace views_test
