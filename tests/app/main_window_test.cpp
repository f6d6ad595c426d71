#include <gtest/gtest.h>

#include "app/main_window.hpp"
#include "ui/testing.hpp"
#include "ui/ui.hpp"
#include "views/common/app/app_keys.hpp"

namespace {

TEST(MainWindow, SizeFollowsTheUiZoom) {
  EXPECT_EQ(app::main_window_size(100), (ui::Size{1440, 900}));
  EXPECT_EQ(app::main_window_size(120), (ui::Size{1728, 1080}));
}

struct Blank {
  ui::AnyElement render(ui::Window&, ui::Context<Blank>&) { return ui::div().size_full(); }
};

TEST(MainWindow, QuitWorksFromAnyWindowThroughTheAppHandler) {
  ui::harness::TestApp t;
  app::register_app_handlers(t.app(), {});
  auto [w, view] = t.open<Blank>({100, 100}, [](ui::Context<Blank>&) { return Blank{}; });
  EXPECT_FALSE(t.app().quitting());
  EXPECT_TRUE(w.window().dispatch_action(views::app::Quit{}));
  EXPECT_TRUE(t.app().quitting());
}

TEST(MainWindow, TheDesktopsReopenRequestBringsTheWindowForward) {
  ui::harness::TestApp t;
  app::register_app_handlers(t.app(), {});
  auto [w, view] = t.open<Blank>({100, 100}, [](ui::Context<Blank>&) { return Blank{}; });
  w.set_active(false);
  ASSERT_FALSE(w.window().is_active());
  // The desktop asks the running program to show itself: its one window comes forward, and no
  // second one opens.
  t.app().reopen();
  EXPECT_TRUE(w.window().is_active());
  EXPECT_EQ(t.app().windows().size(), 1u);
  // Once the program is quitting the request does nothing.
  w.set_active(false);
  t.app().quit();
  t.app().reopen();
  EXPECT_FALSE(w.window().is_active());
}

}  // namespace
