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

}  // namespace
